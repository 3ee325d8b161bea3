/*
 * Takes command-line file names apart, joins them again, and finds and opens the files they mean.
 * The splitting and joining functions work on text alone; isFolder and openFile first turn the
 * name into a host path with platform::resolvePath, and findFiles filters what
 * platform::listDirectory returns. The functions share no state, so they can be called in any
 * order.
 */
#include "tools/tool_files.h"

#include <cctype>
#include <filesystem>

#include "platform/path.h"

namespace tools {

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

SFileSpec splitPath(std::string_view spec)
{
    SFileSpec parts;
    size_t nameStart = 0;
    // The last separator of either kind wins: "a/b\c.tga" gives directory "a/b\", name "c" and
    // extension "tga".
    for (size_t i = 0; i < spec.size(); ++i)
        if (isPathSeparator(spec[i])) nameStart = i + 1;
    parts.directory = std::string(spec.substr(0, nameStart));
    splitFileName(spec.substr(nameStart), parts.name, parts.extension);
    return parts;
}

void splitFileName(std::string_view fileName, std::string& name, std::string& extension)
{
    // "a.b.tga" splits into "a.b" and "tga". "a." and "a" both give an empty extension, so
    // makePath turns either into "a".
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        name = std::string(fileName);
        extension.clear();
        return;
    }
    name = std::string(fileName.substr(0, dot));
    extension = std::string(fileName.substr(dot + 1));
}

std::string makePath(std::string_view directory, std::string_view name, std::string_view extension)
{
    std::string path(directory);
    if (!path.empty() && !isPathSeparator(path.back())) {
        // A slash is used only when the folder has slashes and no backslash: "a/b" gets "/", while
        // "a" and "a/b\c" get a backslash.
        const bool slashes = path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
        path += slashes ? '/' : '\\';
    }
    path += name;
    if (!extension.empty()) {
        path += '.';
        path += extension;
    }
    return path;
}

bool hasWildcards(std::string_view spec)
{
    return spec.find_first_of("*?") != std::string_view::npos;
}

std::vector<std::string> findFiles(std::string_view directory, std::string_view pattern)
{
    std::vector<std::string> found;
    for (const platform::DirectoryEntry& entry : platform::listDirectory(directory)) {
        if (entry.isDirectory) continue;
        if (platform::matchesFindPattern(entry.name, pattern)) found.push_back(entry.name);
    }
    return found;
}

bool isFolder(std::string_view name)
{
    if (name.empty()) return false;
    std::error_code ignored;
    return std::filesystem::is_directory(platform::resolvePath(name), ignored);
}

FILE* openFile(std::string_view name, const char* mode)
{
    if (name.empty()) return nullptr;
    const std::string path = platform::resolvePath(name);
    // A folder opens for reading on this system; on the tools' own it never
    // does, and a folder is no file to convert.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return nullptr;
    return std::fopen(path.c_str(), mode);
}

void upperCaseInPlace(char* text)
{
    // toupper is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

const char* toolBuildDate() { return __DATE__; }
const char* toolBuildTime() { return __TIME__; }

std::string formatElapsed(long seconds)
{
    if (seconds < 0) seconds = 0;
    char text[48];
    // 3725 seconds give "01:02:05". Hours are not wrapped at a day, so 360000 seconds give
    // "100:00:00".
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

}  // namespace tools
