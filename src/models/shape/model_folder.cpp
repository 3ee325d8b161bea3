/*
 * Gives the shape tools their file and text helpers. Whole files are read from or written to a
 * folder through keg paths, CTextLines hands out the text of a file line by line, and the
 * formatting helpers append printf-style output to a string of any length.
 */
#include "models/shape/model_folder.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "platform/path.h"
#include "platform/replace_file.h"

bool readFolderFile(const char* folder, const std::string& name, std::string& bytes)
{
    FILE* file = kegOpenDirect(folder, name.c_str(), "rb");
    if (!file) return false;
    // Cleared only once the file is open, so a file that cannot be opened leaves the caller's
    // bytes as they were.
    bytes.clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
    return true;
}

bool writeFolderFile(const char* folder, const std::string& name, std::string_view bytes)
{
    const std::string hostPath = platform::resolvePath(kegMakePath(folder, name.c_str()));
    return platform::replaceFileContents(hostPath, bytes);
}

bool CTextLines::next(std::string& line)
{
    if (mPos >= mText.size()) return false;
    size_t end = mText.find('\n', mPos);
    // A last line without a newline still counts. "a\r\nb" gives "a" and "b", and a newline at the
    // very end adds no empty line.
    if (end == std::string::npos) end = mText.size();
    line.assign(mText, mPos, end - mPos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    mPos = end + 1;
    ++mLine;
    return true;
}

std::string upperName(std::string name)
{
    // Only ASCII letters change, whatever the locale.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::string completeExtension(const std::string& name, const char* extension)
{
    // "TANK" becomes "TANK.MDL", while a name with a dot or of more than 8 characters stays as
    // typed.
    if (name.find('.') == std::string::npos && name.size() <= 8) return name + extension;
    return name;
}

void appendFormatList(std::string& out, const char* format, va_list args)
{
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    char line[512];
    const int length = std::vsnprintf(line, sizeof line, format, args);
    // vsnprintf returns the full length without the terminator: 511 characters fit the buffer, 512
    // need the second pass. A negative result appends nothing.
    if (length >= 0 && length < static_cast<int>(sizeof line)) {
        out.append(line, static_cast<size_t>(length));
    } else if (length >= 0) {
        std::vector<char> big(static_cast<size_t>(length) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        out.append(big.data(), static_cast<size_t>(length));
    }
    va_end(again);
}

void appendFormat(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    appendFormatList(out, format, args);
    va_end(args);
}
