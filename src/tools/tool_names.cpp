/*
 * Reads names and numbers as the small tools get them from their command lines. The extension
 * functions rest on fileNameStart, so a dot in a folder name never counts as the start of an
 * extension. File access goes through openFile or platform::resolvePath, and the number parsers
 * work on plain C strings and stop at the first character that does not belong.
 */
#include "tools/tool_names.h"

#include <climits>

#include "platform/mapped_file.h"
#include "platform/path.h"

namespace tools {

size_t fileNameStart(std::string_view name)
{
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (isPathSeparator(name[i])) start = i + 1;
    return start;
}

bool fileNameHasDot(std::string_view name)
{
    // The search starts after the folders, so "v1.2/strip" counts as having no dot and
    // withDefaultExtension still adds one.
    return name.find('.', fileNameStart(name)) != std::string_view::npos;
}

std::string replaceExtension(std::string_view name, std::string_view extension)
{
    const size_t dot = name.rfind('.');
    // A last dot before the file name belongs to a folder: "v1.2/strip" with ".tga" becomes
    // "v1.2/strip.tga".
    std::string result(name.substr(0, dot != std::string_view::npos && dot >= fileNameStart(name) ? dot : name.size()));
    result += extension;
    return result;
}

std::string withDefaultExtension(std::string_view name, std::string_view extension)
{
    std::string result(name);
    if (!fileNameHasDot(name)) result += extension;
    return result;
}

SFolderSplit splitFolder(std::string_view name)
{
    const size_t start = fileNameStart(name);
    return {std::string(name.substr(0, start)), std::string(name.substr(start))};
}

std::string hostPath(std::string_view name) { return platform::resolvePath(name); }

bool readFileBytes(std::string_view name, std::string& bytes)
{
    std::FILE* file = openFile(name, "rb");
    if (!file) return false;
    // One allocation for the whole file where its size is known.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // The size is only a hint for the reservation; the loop below reads until nothing more
        // comes. Data is appended to what bytes already holds.
        if (size > 0) bytes.reserve(bytes.size() + static_cast<size_t>(size));
        std::rewind(file);
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    // The error flag has to be read before fclose ends the stream. On false, bytes may hold the
    // part read so far.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool mapFileBytes(std::string_view name, platform::MappedFile& file)
{
    // A folder is refused as openFile refuses it: it is no regular file.
    return !name.empty() && file.open(platform::resolvePath(name));
}

uint64_t decimalLowBits(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint64_t value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<uint64_t>(*text++ - '0');
    // Two's complement negation in unsigned arithmetic: "-1" gives 2^64 - 1, whose low 8 bits are
    // 255.
    return negative ? ~value + 1 : value;
}

bool parsePositiveInt(const char* text, int& value)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    if (*text == '+') ++text;
    long long number = 0;
    bool digits = false;
    while (*text >= '0' && *text <= '9') {
        digits = true;
        number = number * 10 + (*text++ - '0');
        // Checking after every digit keeps number small enough that the next multiplication by ten
        // cannot overflow. value is written only on success.
        if (number > INT_MAX) return false;
    }
    if (!digits || number == 0) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace tools
