#include "foundation/archives/file_path.h"

#include <cstring>
#include <string>

namespace {

// The shared values of every path that lacks a part, built on first use so
// that paths made during start-up find them.
const VRKStr& emptyString()
{
    static const VRKStr empty;
    return empty;
}

const StringList& emptyList()
{
    static const StringList empty(true);
    return empty;
}

// The one result of getFullPath().
VRKStr& sharedFullPath()
{
    static VRKStr fullPath;
    return fullPath;
}

VRKStr textRange(const char* text, int from, int to)
{
    if (to < from) return VRKStr();
    return VRKStr(std::string(text + from, static_cast<std::size_t>(to - from + 1)).c_str());
}

}  // namespace

FilePath::FilePath() = default;

FilePath::FilePath(const VRKStr& path) { parse(path); }

FilePath::FilePath(const char* path) { parse(VRKStr(path)); }

FilePath::FilePath(const FilePath& other) { *this = other; }

FilePath::~FilePath() = default;

const char* FilePath::getFullPathText() { return getFullPath().getText(); }

VRKStr& FilePath::getFullPath()
{
    VRKStr& fullPath = sharedFullPath();
    getFullPath(fullPath);
    return fullPath;
}

void FilePath::getFullPath(VRKStr& out) const
{
    out.clear();
    const StringList* directories = getDirectories();
    for (uint16_t i = directories->count(); i >= 1; --i) {
        if (const VRKStr* directory = directories->at(i)) out.append(*directory);
        out.append("\\");
    }
    VRKStr name;
    getFileName(name, true);
    out.append(name);
}

const VRKStr* FilePath::getName() const { return mName ? mName.get() : &emptyString(); }

void FilePath::getFileName(VRKStr& out, bool withExtension) const
{
    out = *getName();
    const VRKStr* extension = getExtension();
    if (withExtension && std::strlen(extension->getText()) > 0) {
        out.append(".");
        out.append(*extension);
    }
}

const VRKStr* FilePath::getExtension() const { return mExtension ? mExtension.get() : &emptyString(); }

const StringList* FilePath::getDirectories() const
{
    return mDirectories ? mDirectories.get() : &emptyList();
}

void FilePath::setPath(const VRKStr& path) { parse(path); }

void FilePath::setName(const char* name) { setName(VRKStr(name)); }

void FilePath::setName(const VRKStr& name)
{
    if (mName) {
        *mName = name;
    } else {
        mName = std::make_unique<VRKStr>(name);
    }
}

void FilePath::setExtension(const char* extension) { setExtension(VRKStr(extension)); }

void FilePath::setExtension(const VRKStr& extension)
{
    if (mExtension) {
        *mExtension = extension;
    } else {
        mExtension = std::make_unique<VRKStr>(extension);
    }
}

void FilePath::addDirectory(const char* directory) { addDirectory(VRKStr(directory)); }

void FilePath::addDirectory(const VRKStr& directory)
{
    if (!mDirectories) mDirectories = std::make_unique<StringList>();
    mDirectories->add(new VRKStr(directory));
}

void FilePath::getDirectory(VRKStr& out, int index) const
{
    if (!mDirectories || index < 1 || index > mDirectories->count()) return;
    if (const VRKStr* directory = mDirectories->at(static_cast<uint16_t>(index))) out = *directory;
}

void FilePath::setDirectories(const StringList& directories)
{
    auto copy = std::make_unique<StringList>();
    for (uint16_t i = 1; i <= directories.count(); ++i) {
        if (const VRKStr* directory = directories.at(i)) copy->add(new VRKStr(*directory));
    }
    mDirectories = std::move(copy);
}

FilePath& FilePath::operator=(const VRKStr& path)
{
    setPath(path);
    return *this;
}

FilePath& FilePath::operator=(const FilePath& other)
{
    if (&other == this) return *this;
    mName = other.mName ? std::make_unique<VRKStr>(*other.mName) : nullptr;
    mExtension = other.mExtension ? std::make_unique<VRKStr>(*other.mExtension) : nullptr;
    if (other.mDirectories) {
        setDirectories(*other.mDirectories);
    } else {
        mDirectories.reset();
    }
    return *this;
}

// Walks the text from its end. The first '.' met before any '\' ends the
// extension (a dot inside a directory name is part of that name); the first
// '\' ends the file name and each later one a directory, so the innermost
// directory is listed first; what precedes the last '\' met (a drive such as
// "c:", or the empty text of a path that starts with "\") is the outermost
// directory. Empty parts are kept, so the full path gives the text back.
// The program runs with a single-byte code page, in which no byte is the
// second half of a double-byte character, so every '\' and '.' separates.
void FilePath::parse(const VRKStr& path)
{
    mName.reset();
    mExtension.reset();
    mDirectories.reset();
    const char* text = path.getText();
    int end = static_cast<int>(std::strlen(text)) - 1;
    bool backslashMet = false;
    for (int i = end; i >= 0; --i) {
        if (text[i] == '.' && !backslashMet && !mExtension) {
            setExtension(textRange(text, i + 1, end));
            end = i - 1;
        } else if (text[i] == '\\') {
            if (!backslashMet) {
                setName(textRange(text, i + 1, end));
                backslashMet = true;
            } else {
                addDirectory(textRange(text, i + 1, end));
            }
            end = i - 1;
        }
    }
    if (backslashMet) {
        addDirectory(textRange(text, 0, end));
    } else {
        setName(textRange(text, 0, end));
    }
}
