#pragma once
// What every console tool shares about files and builds: file patterns
// split into folder, name and extension, the directory search that finds the
// files a pattern names, opening a file by such a name, and the build
// stamp the usage texts show.
//
// Names on the command line are Windows-style: "\" and "/" both separate
// folders, and letters match files on disk whatever their case; a name the
// user types keeps its case for the files the tools create. There are no
// drives on this system, so a pattern splits into three parts.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A file pattern in parts. The folder keeps its separators; the
// extension has no dot.
struct SFileSpec {
    std::string directory;
    std::string name;
    std::string extension;
};

bool isPathSeparator(char c);

// Splits at the last separator and, in the name part, at the last dot.
SFileSpec splitPath(std::string_view spec);
// Joins the parts again: a separator after a folder that lacks one (the kind
// the folder already uses, else a backslash), and ".extension" when there is
// one.
std::string makePath(std::string_view directory, std::string_view name, std::string_view extension);
// Splits a found file name into name and extension.
void splitFileName(std::string_view fileName, std::string& name, std::string& extension);

// True when a pattern holds "*" or "?".
bool hasWildcards(std::string_view spec);

// The files (not folders) of `directory` (empty: the current folder) whose
// names match the search pattern (see platform::matchesFindPattern), in the
// order the directory search returns them.
std::vector<std::string> findFiles(std::string_view directory, std::string_view pattern);

// True when the name, matched on disk as above, is an existing folder.
bool isFolder(std::string_view name);

// Opens a file by its command-line name (fopen modes); null on failure.
FILE* openFile(std::string_view name, const char* mode);

// Upper-cases ASCII letters in place (option letters are read this way).
void upperCaseInPlace(char* text);

// The build stamp: the compiler's date ("Dec 14 2026") and time of the
// tools library, and the three-letter build tag.
const char* toolBuildDate();
const char* toolBuildTime();
inline constexpr const char* kToolBuildTag = "LNX";

// "%02u:%02u:%02u" of a span in seconds.
std::string formatElapsed(long seconds);

}  // namespace tools
