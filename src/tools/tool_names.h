#pragma once
// File names as the console tools take them from their command lines: folders
// separated by backslashes (slashes are taken too), extensions judged on the
// file name alone, and folder searches that ignore letter case as the
// platform's file search does.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The index just past the last folder separator, 0 when there is none.
size_t fileNameStart(std::string_view name);
// Whether the file name (not its folders) holds a dot.
bool fileNameHasDot(std::string_view name);
// The name with the text from the file name's last dot replaced by extension
// (which starts with its dot), or with extension appended when the file name
// has no dot.
std::string replaceExtension(std::string_view name, std::string_view extension);
// The name with extension appended when its file name has no dot.
std::string withDefaultExtension(std::string_view name, std::string_view extension);

// A name split at its last separator: the folder keeps that separator, so
// folder + rest gives the name back.
struct SFolderSplit {
    std::string folder;
    std::string rest;
};
SFolderSplit splitFolder(std::string_view name);

// The host path of a name given on a command line.
std::string hostPath(std::string_view name);
// fopen on the host path of a name.
std::FILE* openFile(std::string_view name, const char* mode);

// The names of the files (not folders) of a folder that match a search
// pattern, in byte order; the current folder when folder is empty.
std::vector<std::string> findFiles(std::string_view folder, std::string_view pattern);

// A decimal number as the C runtime's atoi reads it (leading blanks, a sign,
// digits up to the first other character, 0 without digits), kept modulo
// 2^64 so that its low bits are right however long it is.
uint64_t decimalLowBits(const char* text);
// A whole positive decimal number that fits an int (leading blanks and a
// trailing remainder are allowed as atoi allows them); false otherwise.
bool parsePositiveInt(const char* text, int& value);

}  // namespace tools
