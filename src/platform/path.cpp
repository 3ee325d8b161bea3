#include "platform/path.h"

#include "platform/file_stamp.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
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
    // The change watch that keeps the names current as files come and go;
    // -1 when none could be set, and only the stamp tells whether they hold.
    int watch = -1;
    std::unordered_map<std::string, std::vector<std::string>> names;
};

std::string foldedName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) c = foldCase(c);
    return folded;
}

void addName(SFolderListing& listing, std::string_view name)
{
    std::vector<std::string>& spellings = listing.names[foldedName(name)];
    const auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    if (at == spellings.end() || *at != name) spellings.insert(at, std::string(name));
}

void removeName(SFolderListing& listing, std::string_view name)
{
    const auto found = listing.names.find(foldedName(name));
    if (found == listing.names.end()) return;
    std::vector<std::string>& spellings = found->second;
    const auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    if (at != spellings.end() && *at == name) spellings.erase(at);
    if (spellings.empty()) listing.names.erase(found);
}

bool readListing(const std::string& folder, SFolderListing& listing)
{
    DIR* dir = ::opendir(folderPath(folder));
    if (!dir) return false;
    listing.names.clear();
    while (const dirent* entry = ::readdir(dir)) addName(listing, entry->d_name);
    ::closedir(dir);
    return true;
}

enum class ELookup { kNoListing, kFound, kMissing };

// Counts the forks this process descends through, so that a child can tell
// the change reports it inherited (its parent's) from its own.
std::atomic<unsigned> gForks {0};
void countFork() { gForks.fetch_add(1, std::memory_order_relaxed); }

// Listings of the folders names were resolved in. A folder is read once
// however many names are looked up in it: while the file system reports
// each name that comes or goes, the listing follows the changes (a program
// that writes thousands of files into one folder would otherwise read the
// growing folder again for every new name); without such reports a listing
// is used only while its folder's stamp stays the same.
class CFolderListingCache {
public:
    ~CFolderListingCache()
    {
        if (mNotify >= 0) ::close(mNotify);
    }

    // Whether a listing of the folder is kept, current or not: a hint that
    // lookup may answer (which brings the listing up to date first).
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
        const SFolderListing* listing = current(folder, stamp);
        return listing ? spellingIn(*listing, part, stored) : ELookup::kNoListing;
    }

    // As lookup, reading the folder first when its kept listing is missing
    // or out of date.
    ELookup find(const std::string& folder, const SFileStamp& stamp, std::string_view part, std::string& stored)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Before any listing is in hand: a child of fork drops those it
        // inherited here.
        ownReports();
        if (const SFolderListing* listing = current(folder, stamp)) return spellingIn(*listing, part, stored);
        // A program that walks very many folders keeps the memory of a few.
        if (mListings.size() >= kMaxFolders && mListings.count(folder) == 0) forgetAll();
        SFolderListing& listing = mListings[folder];
        // The watch comes first: a change while the folder is read is then
        // reported too, and applying it again changes nothing.
        unwatch(folder, listing);
        listing.watch = watch(folder);
        const timespec readAt = changeClock();
        if (!readListing(folder, listing)) {
            unwatch(folder, listing);
            mListings.erase(folder);
            return ELookup::kMissing;
        }
        listing.stamp = stamp;
        listing.settled = isSettled(stamp, readAt);
        return spellingIn(listing, part, stored);
    }

private:
    static constexpr size_t kMaxFolders = 256;
    static constexpr uint32_t kWatchedChanges =
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

    static ELookup spellingIn(const SFolderListing& listing, std::string_view part, std::string& stored)
    {
        const auto found = listing.names.find(foldedName(part));
        if (found == listing.names.end()) return ELookup::kMissing;
        const std::vector<std::string>& spellings = found->second;
        const bool exact = std::binary_search(spellings.begin(), spellings.end(), part);
        stored = exact ? std::string(part) : spellings.front();
        return ELookup::kFound;
    }

    // The kept listing of the folder when it still holds, else null. A
    // listing holds while the folder's stamp is the one it was last brought
    // up to date at; a watched one of the same folder is brought up to date
    // with the changes reported since. Folders moved or removed lose their
    // listings when reported.
    SFolderListing* current(const std::string& folder, const SFileStamp& stamp)
    {
        auto kept = mListings.find(folder);
        if (kept == mListings.end()) return nullptr;
        SFolderListing& listing = kept->second;
        if (listing.settled && listing.stamp == stamp) return &listing;
        if (listing.watch < 0 || listing.stamp.device != stamp.device || listing.stamp.inode != stamp.inode)
            return nullptr;
        // Every change after the stamp was taken is reported by the time
        // the reports are read, and any after that moves the stamp.
        const timespec readAt = changeClock();
        applyChanges();
        kept = mListings.find(folder);
        if (kept == mListings.end() || kept->second.watch < 0) return nullptr;
        kept->second.stamp = stamp;
        kept->second.settled = isSettled(stamp, readAt);
        return &kept->second;
    }

    // The reports of this process. A child made by fork shares its parent's
    // queue; it leaves it to the parent and starts its own.
    bool ownReports()
    {
        static const bool forksCounted = ::pthread_atfork(nullptr, nullptr, countFork) == 0;
        if (!forksCounted) return false;
        const unsigned generation = gForks.load(std::memory_order_relaxed);
        if (mStarted && mGeneration == generation) return mNotify >= 0;
        if (mNotify >= 0) {
            ::close(mNotify);
            mWatches.clear();
            mListings.clear();
        }
        mStarted = true;
        mGeneration = generation;
        mNotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return mNotify >= 0;
    }

    int watch(const std::string& folder)
    {
        if (!ownReports()) return -1;
        const int wd = ::inotify_add_watch(mNotify, folderPath(folder), kWatchedChanges);
        if (wd >= 0) mWatches[wd].push_back(folder);
        return wd;
    }

    void unwatch(const std::string& folder, SFolderListing& listing)
    {
        const auto watched = mWatches.find(listing.watch);
        listing.watch = -1;
        if (watched == mWatches.end()) return;
        std::vector<std::string>& folders = watched->second;
        folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
        if (!folders.empty()) return;
        ::inotify_rm_watch(mNotify, watched->first);
        mWatches.erase(watched);
    }

    void forgetAll()
    {
        for (const auto& watched : mWatches) ::inotify_rm_watch(mNotify, watched.first);
        mWatches.clear();
        mListings.clear();
    }

    // Brings the watched listings up to date with every change reported
    // since the last look.
    void applyChanges()
    {
        // First of all: a child of fork drops the listings it inherited here,
        // before any of them is in hand.
        if (!ownReports() || mWatches.empty()) return;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(mNotify, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno != EAGAIN) {
                // Reports that cannot be read leave no listing to trust.
                forgetAll();
                return;
            }
            if (got <= 0) return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                applyChange(*event);
            }
        }
    }

    void applyChange(const inotify_event& event)
    {
        if (event.mask & IN_Q_OVERFLOW) {
            forgetAll();
            return;
        }
        const auto watched = mWatches.find(event.wd);
        if (watched == mWatches.end()) return;
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
            // The name may lead to another folder now, or to none.
            for (const std::string& folder : watched->second) mListings.erase(folder);
            if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(mNotify, watched->first);
            mWatches.erase(watched);
            return;
        }
        if (event.len == 0) return;
        const std::string_view name(event.name);
        for (const std::string& folder : watched->second) {
            const auto kept = mListings.find(folder);
            if (kept == mListings.end()) continue;
            if (event.mask & (IN_CREATE | IN_MOVED_TO)) addName(kept->second, name);
            if (event.mask & (IN_DELETE | IN_MOVED_FROM)) removeName(kept->second, name);
        }
    }

    std::mutex mMutex;
    std::unordered_map<std::string, SFolderListing> mListings;
    // The folders each watch reports for: names that lead to one folder
    // share its watch.
    std::unordered_map<int, std::vector<std::string>> mWatches;
    int mNotify = -1;
    bool mStarted = false;
    unsigned mGeneration = 0;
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
