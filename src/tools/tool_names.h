#pragma once
// Names and numbers as the single-purpose console tools take them from their
// command lines: extensions judged on the file name alone (not its folders),
// prefixes split at their last folder separator, numbers read as the C
// runtime's atoi reads them. Searching and opening are tool_files.h's.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/tool_files.h"

namespace platform {
class MappedFile;
}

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
// The whole of a file named on a command line; false when it cannot be opened
// or read.
bool readFileBytes(std::string_view name, std::string& bytes);
// The same file mapped: for the large inputs a tool walks once.
bool mapFileBytes(std::string_view name, platform::MappedFile& file);

// A decimal number as the C runtime's atoi reads it (leading blanks, a sign,
// digits up to the first other character, 0 without digits), kept modulo
// 2^64 so that its low bits are right however long it is.
uint64_t decimalLowBits(const char* text);
// A whole positive decimal number that fits an int (leading blanks and a
// trailing remainder are allowed as atoi allows them); false otherwise.
bool parsePositiveInt(const char* text, int& value);

}  // namespace tools
