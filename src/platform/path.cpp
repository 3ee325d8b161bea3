#include "platform/path.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The components of a data name, without empty and "." parts.
std::vector<std::string_view> splitName(std::string_view name)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string joinPath(const std::string& base, std::string_view part)
{
    if (base.empty()) return std::string(part);
    std::string joined = base;
    if (joined.back() != '/') joined += '/';
    joined += part;
    return joined;
}

bool pathExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool isDirectoryPath(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name under which `part` exists in `folder` ignoring case; when several
// spellings exist the smallest in byte order wins, so the choice is the same
// on every run.
std::optional<std::string> findIgnoringCase(const std::string& folder, std::string_view part)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view entryName(entry->d_name);
        if (!equalIgnoringCase(entryName, part)) continue;
        if (!found || entryName < *found) found = std::string(entryName);
    }
    ::closedir(dir);
    return found;
}

// Resolves component by component. `firstMissing` receives the index of the
// first component that does not exist (parts.size() when all exist) and
// `existing` the path of the components before it.
std::string resolveParts(const std::vector<std::string_view>& parts, std::string base, size_t* firstMissing,
                         std::string* existing = nullptr)
{
    size_t missing = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        if (missing == parts.size()) {
            std::string exact = joinPath(base, part);
            if (part == ".." || pathExists(exact)) {
                base = std::move(exact);
                continue;
            }
            if (std::optional<std::string> stored = findIgnoringCase(base, part)) {
                base = joinPath(base, *stored);
                continue;
            }
            missing = i;
            if (existing) *existing = base;
        }
        base = joinPath(base, part);
    }
    if (firstMissing) *firstMissing = missing;
    return base;
}

std::string startOf(std::string_view name, std::string_view root)
{
    if (!name.empty() && isSeparator(name.front())) return "/";
    return std::string(root);
}

}  // namespace

char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    }
    return true;
}

std::string resolvePath(std::string_view name, std::string_view root)
{
    std::string base = startOf(name, root);
    std::string resolved = resolveParts(splitName(name), base, nullptr);
    return resolved.empty() ? std::string(".") : resolved;
}

bool isConfinedName(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos) return false;
    if (!name.empty() && isSeparator(name.front())) return false;
    if (name.size() >= 2 && name[1] == ':') {
        char drive = foldCase(name[0]);
        if (drive >= 'a' && drive <= 'z') return false;
    }
    for (std::string_view part : splitName(name)) {
        if (part == "..") return false;
    }
    return true;
}

bool createDirectories(std::string_view name, std::string_view root)
{
    std::vector<std::string_view> parts = splitName(name);
    size_t firstMissing = 0;
    std::string path;
    std::string resolved = resolveParts(parts, startOf(name, root), &firstMissing, &path);
    // Make each missing folder in turn below the existing ones.
    for (size_t i = firstMissing; i < parts.size(); ++i) {
        path = joinPath(path, parts[i]);
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return isDirectoryPath(resolved.empty() ? std::string(".") : resolved);
}

std::vector<DirectoryEntry> listDirectory(std::string_view name, std::string_view root)
{
    std::vector<DirectoryEntry> entries;
    std::string folder = resolvePath(name, root);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..") continue;
        DirectoryEntry item;
        item.name = std::string(entryName);
        if (entry->d_type == DT_DIR) {
            item.isDirectory = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            item.isDirectory = isDirectoryPath(joinPath(folder, entryName));
        }
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

bool matchesFindPattern(std::string_view fileName, std::string_view pattern)
{
    // The Windows search turns '*' before '.' into "anything up to the last
    // dot", '.' before a wildcard or at the end into "a dot or the end of the
    // name", and '?' into "one character, or none at a dot or the end".
    const size_t patternSize = pattern.size();
    const size_t nameSize = fileName.size();
    const size_t lastDot = fileName.rfind('.');
    // Memo of (pattern position, name position): 0 unknown, 1 no, 2 yes.
    std::vector<unsigned char> memo((patternSize + 1) * (nameSize + 1), 0);

    auto match = [&](auto& self, size_t p, size_t n) -> bool {
        unsigned char& known = memo[p * (nameSize + 1) + n];
        if (known) return known == 2;
        bool result = false;
        if (p == patternSize) {
            result = n == nameSize;
        } else {
            char c = pattern[p];
            char next = p + 1 < patternSize ? pattern[p + 1] : '\0';
            if (c == '*' && next == '.') {
                bool dotAhead = lastDot != std::string_view::npos && lastDot >= n;
                result = self(self, p + 1, dotAhead ? lastDot : nameSize);
            } else if (c == '*') {
                for (size_t end = n; end <= nameSize && !result; ++end) result = self(self, p + 1, end);
            } else if (c == '?') {
                if (n < nameSize && fileName[n] != '.') result = self(self, p + 1, n + 1);
                if (!result && (n == nameSize || fileName[n] == '.')) {
                    size_t after = p;
                    while (after < patternSize && pattern[after] == '?') ++after;
                    result = self(self, after, n);
                }
            } else if (c == '.' && (next == '\0' || next == '*' || next == '?')) {
                if (n < nameSize && fileName[n] == '.') result = self(self, p + 1, n + 1);
                if (!result && n == nameSize) result = self(self, p + 1, n);
            } else {
                result = n < nameSize && foldCase(fileName[n]) == foldCase(c) && self(self, p + 1, n + 1);
            }
        }
        known = result ? 2 : 1;
        return result;
    };
    return match(match, 0, 0);
}

}  // namespace platform
