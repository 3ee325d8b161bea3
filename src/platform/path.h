#pragma once
// Data names as the engine writes them ("DATA\D001002\0000ABCD.TGA",
// ".\system\zav.ini") mapped onto a case-sensitive file system.
//
// A name is split at backslashes and slashes; empty and "." components are
// dropped. Each component that exists on disk is matched whatever its letter
// case (ASCII letters only); the first component that does not exist, and
// every one after it, keep the case the name gives, so files and folders the
// engine creates carry the spelling the engine used.
//
// Host paths (the results, and the roots passed in) are ordinary POSIX paths.
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform {

// The host path of a data name. A relative name is taken relative to `root`,
// or to the current folder when `root` is empty (the result is then relative
// too: "system/zav.ini"); a name that starts with a separator is taken from
// the file system's root. ".." components are kept as they are, and a drive
// ("C:") is an ordinary component: names from data files are checked with
// isConfinedName first.
std::string resolvePath(std::string_view name, std::string_view root = {});

// resolvePath's result with, when it names an existing file or folder, its
// status (links followed): one look at the disk fewer than a stat after it.
struct SResolvedPath {
    std::string path;
    bool exists = false;
    struct stat status {};
};
SResolvedPath resolvePathWithStatus(std::string_view name, std::string_view root = {});

// True when a name read from a data file stays below the folder it is taken
// relative to: not absolute, no drive ("C:", "c:foo"), no ".." component and
// no NUL byte.
bool isConfinedName(std::string_view name);
// A plain file name in the folder it is taken relative to: not empty,
// confined, and without a folder separator of either kind.
bool isBareFileName(std::string_view name);

// Creates every missing folder of a data name (the name itself included), each
// with the case the name gives. True when the whole name exists as a folder
// afterwards.
bool createDirectories(std::string_view name, std::string_view root = {});

// ASCII letters in lower case, every other byte unchanged: names on disk and
// keys in settings files compare this way.
char foldCase(char c);
bool equalIgnoringCase(std::string_view a, std::string_view b);

// One entry of a folder listing.
struct DirectoryEntry {
    std::string name;          // as stored on disk
    bool isDirectory = false;  // a folder, or a link to one
};

// The entries of a folder named by a data name, without "." and "..", in byte
// order of their names. Empty when the folder does not exist.
std::vector<DirectoryEntry> listDirectory(std::string_view name, std::string_view root = {});

// Whether a file name matches a directory-search pattern as the Windows file
// search compares them: letters without case, '*' any run of characters,
// '?' one character other than '.', or none at the end of the name or before
// its '.'; a '.' followed by nothing but wildcards also matches the end of a
// name without a dot, so "*.*" matches every name and "*.S??" matches "A.S".
bool matchesFindPattern(std::string_view fileName, std::string_view pattern);

}  // namespace platform
