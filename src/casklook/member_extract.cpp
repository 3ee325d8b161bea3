/*
 * Writes archive members to disk, each under a temporary name until it is complete.
 * extractArchiveMember() first judges the member's name as text, then createMemberFolders() makes
 * the folders and resolves each one on disk, since a link already there could lead elsewhere. The
 * bytes go into a sibling file that is finally renamed to the target. CPrivateFolder provides a
 * temporary destination that is removed along with the object.
 */
#include "casklook/member_extract.h"

#include "casklook/error_report.h"
#include "casklook/file_info.h"
#include "casklook/viewer_text.h"
#include "foundation/archives/keg_support.h"
#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace casklook {
namespace {

constexpr size_t kCopyBlockSize = 65536;

// Anything that already exists counts as success, even a plain file; the step that next has to
// pass through it then fails.
bool makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    return false;
}

// Whether `path`, followed through its links, lies in `root` or below it.
bool liesBelow(const std::string& path, const std::filesystem::path& root)
{
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) return false;
    // Compares whole path parts, not text: /tmp/out holds /tmp/out/art but not /tmp/output. The
    // root must already be canonical for this to work.
    auto rootEnd = std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first;
    return rootEnd == root.end();
}

// Makes the destination and the member's folders below it, and checks after
// each one that it did not lead out of the destination.
bool createMemberFolders(const std::string& folder, const std::string& relative, bool& escaped)
{
    escaped = false;
    // An empty folder means the current directory. The closing slash makes the loop below create
    // the last folder too.
    std::string destination = folder.empty() ? "." : folder;
    if (!destination.empty() && destination.back() != '/') destination += '/';
    // The search starts at 1 to skip the slash of an absolute path: /a/b/ makes /a and then /a/b.
    for (size_t slash = destination.find('/', 1); slash != std::string::npos;
         slash = destination.find('/', slash + 1))
        if (!makeFolder(destination.substr(0, slash))) return false;
    std::error_code error;
    // Resolved only after the folders exist, because canonical() fails on a missing path.
    const std::filesystem::path root = std::filesystem::canonical(destination, error);
    if (error) return false;

    std::string current = destination;
    // Only parts followed by a slash become folders: ART/MAPS/X.DAT makes ART and ART/MAPS. Each
    // is checked before the next is made inside it.
    for (size_t start = 0, slash = relative.find('/'); slash != std::string::npos;
         start = slash + 1, slash = relative.find('/', start)) {
        current += relative.substr(start, slash - start);
        if (!makeFolder(current)) return false;
        if (!liesBelow(current, root)) {
            escaped = true;
            return false;
        }
        current += '/';
    }
    return true;
}

// Creates a file next to `target` that nobody else uses, opened for writing.
FILE* createSibling(const std::string& target, mode_t createMode, std::string& siblingPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        siblingPath = target + ".part" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // O_EXCL fails when the name exists, even as a link. Only that failure tries the next
        // number; any other gives up at once. The file lies in the target's folder, so the later
        // rename stays a plain change of name.
        int fd = ::open(siblingPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd >= 0) {
            FILE* file = ::fdopen(fd, "wb");
            if (file == nullptr) {
                ::close(fd);
                ::unlink(siblingPath.c_str());
            }
            return file;
        }
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

enum class CopyResult { Done, ReadFailed, WriteFailed };

// A member of 100000 bytes is copied as 65536 and then 34464. A short read counts as ReadFailed,
// as when the archive ends before the member does. A count of 0 writes nothing and is Done.
CopyResult copyBytes(FILE* from, int64_t count, FILE* to)
{
    std::vector<char> block(kCopyBlockSize);
    while (count > 0) {
        size_t want = count < static_cast<int64_t>(block.size()) ? static_cast<size_t>(count) : block.size();
        if (std::fread(block.data(), 1, want, from) != want) return CopyResult::ReadFailed;
        if (std::fwrite(block.data(), 1, want, to) != want) return CopyResult::WriteFailed;
        count -= static_cast<int64_t>(want);
    }
    return CopyResult::Done;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    // The size is compared first, since the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && platform::equalIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

FILE* createPathAndOpen(const std::string& path, const char* mode)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (!makeFolder(path.substr(0, slash))) return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool isSafeMemberName(std::string_view name)
{
    if (name.empty() || !platform::isConfinedName(name)) return false;
    // An empty part ("ART\\X", "ART\") would name the folder above a file or
    // the folder itself.
    size_t start = 0;
    for (;;) {
        size_t end = name.find_first_of("\\/", start);
        if (end == start || start == name.size()) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string hostMemberName(std::string_view name)
{
    std::string host(name);
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

// Without folders only the file part remains, so members of equal file name from different folders
// share one path and the later one replaces the earlier.
std::string extractionPath(const std::string& folder, std::string_view memberName, bool recreateFolders)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += hostMemberName(recreateFolders ? memberName : filePart(memberName));
    return path;
}

bool extractArchiveMember(const CKegFile& archive, const KegDirEntry& member, const std::string& folder,
                          bool recreateFolders, mode_t createMode, std::string& resultPath)
{
    // Set before any check, so it holds a path even after a failure; the caller may rely on it
    // only when the result is true.
    resultPath = extractionPath(folder, member.name, recreateFolders);
    if (!isSafeMemberName(member.name)) {
        reportError("Refused to extract %s: its name leads outside the destination folder", member.name);
        return false;
    }

    FILE* source = kegOpenDisk(archive.archivePath().c_str(), "rb");
    if (source == nullptr) {
        reportError("Can't open %s", archive.archivePath().c_str());
        return false;
    }
    bool escaped = false;
    std::string sibling;
    FILE* target = nullptr;
    // Has to be built like the tail of extractionPath(), or the folders made would not be those
    // that resultPath needs.
    const std::string relative = hostMemberName(recreateFolders ? std::string_view(member.name) : filePart(member.name));
    if (createMemberFolders(folder, relative, escaped)) target = createSibling(resultPath, createMode, sibling);
    if (target == nullptr) {
        std::fclose(source);
        if (escaped)
            reportError("Refused to extract %s: its name leads outside the destination folder", member.name);
        else
            reportError("Can't create %s", resultPath.c_str());
        return false;
    }

    // The member goes to a file of its own first and takes the target's name
    // only when complete, so that a failed copy leaves no half file and does
    // not destroy a file of that name from before.
    CopyResult result = CopyResult::ReadFailed;
    if (std::fseek(source, member.offset, SEEK_SET) == 0) result = copyBytes(source, member.size, target);
    std::fclose(source);
    // Closing flushes the last buffered bytes, so a full disk may show only here. An earlier
    // failure keeps its own result.
    if (std::fclose(target) != 0 && result == CopyResult::Done) result = CopyResult::WriteFailed;
    if (result == CopyResult::Done && std::rename(sibling.c_str(), resultPath.c_str()) != 0) {
        ::unlink(sibling.c_str());
        reportError("Can't create %s", resultPath.c_str());
        return false;
    }
    if (result != CopyResult::Done) {
        ::unlink(sibling.c_str());
        if (result == CopyResult::ReadFailed)
            reportError("Error reading %s", archive.archivePath().c_str());
        else
            reportError("Error writing %s", resultPath.c_str());
        return false;
    }
    // The time is set last, since writing to the file would have changed it again.
    setFileTime(resultPath, member.time);
    return true;
}

// Either the name or the content is enough. Case does not matter, so SETUP.EXE matches .exe, and
// empty first bytes leave the decision to the name.
bool isRunnableFile(std::string_view name, std::string_view firstBytes)
{
    static constexpr std::array<std::string_view, 20> kRunnable = {
            ".desktop", ".sh",  ".bash", ".csh", ".ksh",      ".zsh", ".fish", ".run", ".appimage", ".jar",
            ".py",      ".pl",  ".rb",   ".so",  ".exe",      ".com", ".bat",  ".cmd", ".msi",      ".lnk"};
    for (std::string_view extension : kRunnable)
        if (endsWithNoCase(name, extension)) return true;
    // Programs and scripts whatever their names: ELF images and "#!" interpreters.
    return firstBytes.starts_with("\x7F" "ELF") || firstBytes.starts_with("#!");
}

CPrivateFolder::~CPrivateFolder()
{
    if (mPath.empty()) return;
    // With an error code, remove_all() does not throw file system errors out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

// The folder is made on the first call and kept for later ones. On failure the path stays empty,
// which callers must test, and the next call tries again.
const std::string& CPrivateFolder::path()
{
    if (!mPath.empty()) return mPath;
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "casklook-XXXXXX").string();
    // mkdtemp() replaces the X characters in place and creates the folder for its owner alone.
    if (::mkdtemp(pattern.data()) != nullptr) mPath = pattern;
    return mPath;
}

}  // namespace casklook
