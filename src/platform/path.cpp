#include "platform/path.h"

#include "platform/file_stamp.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_map>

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

// The folder a listing is taken of: "" is the current folder.
const char* folderPath(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// The names of one folder by their folded spelling, each with the
// spellings stored on disk in byte order.
struct SFolderListing {
    SFileStamp stamp;
    // Any later change to the folder's names moves its stamp.
    bool settled = false;
    std::unordered_map<std::string, std::vector<std::string>> names;
};

std::string foldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) c = foldCase(c);
    return folded;
}

bool readListing(const std::string& folder, SFolderListing& listing)
{
    DIR* dir = ::opendir(folderPath(folder));
    if (!dir) return false;
    listing.names.clear();
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view entryName(entry->d_name);
        std::vector<std::string>& spellings = listing.names[foldedName(entryName)];
        spellings.insert(std::upper_bound(spellings.begin(), spellings.end(), entryName), std::string(entryName));
    }
    ::closedir(dir);
    return true;
}

enum class ELookup { kNoListing, kFound, kMissing };

// Listings of the folders names were resolved in, each used while its
// folder's stamp stays the same, so a folder is read once however many
// names are looked up in it.
class CFolderListingCache {
public:
    bool has(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mListings.count(folder) != 0;
    }

    // The spelling of `part` in a kept listing that is still current: the
    // one given when it exists, else the smallest in byte order, so the
    // choice is the same on every run.
    ELookup lookup(const std::string& folder, const SFileStamp& stamp, std::string_view part, std::string& stored)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto kept = mListings.find(folder);
        if (kept == mListings.end() || !kept->second.settled || !(kept->second.stamp == stamp))
            return ELookup::kNoListing;
        return spellingIn(kept->second, part, stored);
    }

    // As lookup, reading the folder first when its kept listing is missing
    // or out of date.
    ELookup find(const std::string& folder, const SFileStamp& stamp, std::string_view part, std::string& stored)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A program that walks very many folders keeps the memory of a few.
        if (mListings.size() >= kMaxFolders && mListings.count(folder) == 0) mListings.clear();
        SFolderListing& listing = mListings[folder];
        if (!listing.settled || !(listing.stamp == stamp)) {
            const timespec readAt = changeClock();
            if (!readListing(folder, listing)) {
                mListings.erase(folder);
                return ELookup::kMissing;
            }
            listing.stamp = stamp;
            listing.settled = isSettled(stamp, readAt);
        }
        return spellingIn(listing, part, stored);
    }

private:
    static constexpr size_t kMaxFolders = 256;

    static ELookup spellingIn(const SFolderListing& listing, std::string_view part, std::string& stored)
    {
        const auto found = listing.names.find(foldedName(part));
        if (found == listing.names.end()) return ELookup::kMissing;
        const std::vector<std::string>& spellings = found->second;
        const bool exact = std::binary_search(spellings.begin(), spellings.end(), part);
        stored = exact ? std::string(part) : spellings.front();
        return ELookup::kFound;
    }

    std::mutex mMutex;
    std::unordered_map<std::string, SFolderListing> mListings;
};

CFolderListingCache gFolderListings;

bool isDirectoryPath(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Resolves component by component. `firstMissing` receives the index of the
// first component that does not exist (parts.size() when all exist),
// `existing` the path of the components before it and `status`, when the
// whole name exists, the status of what it names (links followed).
std::string resolveParts(const std::vector<std::string_view>& parts, std::string base, size_t* firstMissing,
                         std::string* existing = nullptr, SResolvedPath* status = nullptr)
{
    size_t missing = parts.size();
    // The status of `base` (not a link) when the step that reached it read it.
    struct stat baseInfo;
    bool baseKnown = false;
    auto missingFrom = [&](size_t i) {
        missing = i;
        if (existing) *existing = base;
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        if (missing != parts.size()) {
            base = joinPath(base, part);
            continue;
        }
        if (part == "..") {
            base = joinPath(base, part);
            baseKnown = false;
            continue;
        }
        std::string stored;
        // A folder whose listing is kept and current answers for every name
        // in it, the spelling given first.
        if (gFolderListings.has(base)) {
            if (!baseKnown) baseKnown = ::stat(folderPath(base), &baseInfo) == 0;
            const ELookup kept =
                baseKnown ? gFolderListings.lookup(base, SFileStamp::of(baseInfo), part, stored) : ELookup::kNoListing;
            if (kept == ELookup::kFound) {
                base = joinPath(base, stored);
                baseKnown = false;
                continue;
            }
            if (kept == ELookup::kMissing) {
                missingFrom(i);
                base = joinPath(base, part);
                continue;
            }
        }
        // The spelling given wins whenever it exists: no listing needed.
        std::string exact = joinPath(base, part);
        struct stat info;
        if (::lstat(exact.c_str(), &info) == 0) {
            base = std::move(exact);
            baseKnown = !S_ISLNK(info.st_mode);
            if (baseKnown) baseInfo = info;
            continue;
        }
        if (!baseKnown) baseKnown = ::stat(folderPath(base), &baseInfo) == 0;
        if (baseKnown && S_ISDIR(baseInfo.st_mode) &&
            gFolderListings.find(base, SFileStamp::of(baseInfo), part, stored) == ELookup::kFound) {
            base = joinPath(base, stored);
            baseKnown = false;
            continue;
        }
        missingFrom(i);
        base = std::move(exact);
    }
    if (firstMissing) *firstMissing = missing;
    if (status) {
        status->exists = false;
        if (missing == parts.size()) {
            if (baseKnown) status->status = baseInfo;
            status->exists = baseKnown || ::stat(folderPath(base), &status->status) == 0;
        }
    }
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

SResolvedPath resolvePathWithStatus(std::string_view name, std::string_view root)
{
    SResolvedPath result;
    result.path = resolveParts(splitName(name), startOf(name, root), nullptr, nullptr, &result);
    if (result.path.empty()) result.path.push_back('.');
    return result;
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

bool isBareFileName(std::string_view name)
{
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos && isConfinedName(name);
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
