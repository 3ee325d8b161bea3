#pragma once
// tgamerge: stacks a numbered series of uncompressed 24-bit TGA strips into
// one tall TGA image (rows top to bottom, left to right), the first strip
// fixing the width; narrower strips are padded with a fill pixel, wider ones
// cut.
#include <cstdint>
#include <string>

class StringList;

namespace tools {

// The three bytes of a pad pixel, in the order they are written.
struct SPadPixel {
    uint8_t bytes[3] = {0, 0, 0};
};

// An error that ends the run: its text is printed with a line end and the
// program exits with code 1.
struct CTgaFatal {
    std::string text;
};

int tgamergeMain(int argc, char** argv);

// "-r", "-g" or "-b" (any case) followed by a decimal number sets the first,
// second or third pad byte to its low 8 bits; anything else changes nothing.
void parsePadOption(const char* argument, SPadPixel& pad);
// Adds the names of the files of folder (the current folder when empty) that
// match pattern, ignoring case.
void listMatchingFiles(const std::string& folder, const std::string& pattern, StringList& list);
// Exchange sort by VRKStr::compare with case: signed bytes, a name before any
// longer one it begins.
void sortSourceNames(StringList& list);
// Appends the rows of one source to the destination, creating the
// destination with the source's width when it does not exist. Throws CTgaFatal.
void TgaAppendRows(const std::string& sourceName, const std::string& destinationName, const SPadPixel& pad);
[[noreturn]] void tgaFatal(const char* text);

}  // namespace tools
