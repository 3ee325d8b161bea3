#pragma once
// palquant: a true-colour TGA to an 8-bit RAW image of 256 colours with its
// ACT palette, both beside the input under its name. The texture export runs
// it on every TGA it writes when asked to.
#include <string>

namespace modeller {

// The RAW and ACT paths of a TGA: the part after the last dot of the file
// name (not of a folder's name) replaced by "raw" and "act", or those
// extensions appended when the name has no dot; in the spelling of a file
// of that name in another letter case, so that an old pair is replaced
// whole (WOOD.RAW with WOOD.act) and never gets a twin.
std::string palquantOutputPath(const std::string& tgaPath, const char* extension);

// Quantizes the TGA and writes the two files. False with the reason when the
// TGA cannot be read or a file cannot be written.
bool palquantFile(const std::string& tgaPath, std::string& reason);

// `palquant file.tga`: 0 when written, 1 with the reason on stderr.
int palquantMain(int argc, char** argv);

}  // namespace modeller
