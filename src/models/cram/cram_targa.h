#pragma once
// The cram's own reader of true-colour TGA files: uncompressed (type 2),
// 24 or 32 bits a pixel. The engine's TGA image reads 24 bits only; a cram
// also takes the alpha of 32-bit files into the map's opacity.
//
// Layout: the 18-byte header (id length at 0, colour-map type at 1, image
// type at 2, colour-map length at 5, colour-map entry bits at 7, width at
// 12, height at 14, bits a pixel at 16, descriptor at 17), the image id, the
// colour map, then the pixels: blue, green, red (and alpha). Bit 5 of the
// descriptor set: the first row is the top; bit 4 set: each row runs right
// to left. Bits 0 to 3 (the alpha depth) do not change the layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SCramTarga {
    int width = 0;
    int height = 0;
    int bits = 0;
    uint8_t descriptor = 0;
    // Display order, top row first: red, green, blue per pixel, and one
    // alpha byte per pixel (255 for 24-bit files).
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> alpha;
};

// What went wrong with a file, as the texts the cram shows.
enum class ECramTargaError { kNone, kShort, kNotTrueColor };

// The header only (sizes and depth); the pixels too when withPixels is set.
// A file that is not type 2 with 24 or 32 bits, or has no pixels, is
// kNotTrueColor; one shorter than its header or its pixels is kShort.
ECramTargaError parseCramTarga(const uint8_t* bytes, size_t size, bool withPixels, SCramTarga& out);

// "ERROR: Not a 24- or 32-bit targa file: %s." or "Unable to read file (%s).".
std::string cramTargaMessage(ECramTargaError error, const std::string& name);

// The whole file art\name through the archive file system; false when it
// does not open.
bool readCramTargaFile(const std::string& name, std::vector<uint8_t>& bytes);
