#pragma once
// Golden images of the renderer tests: RGB pictures kept as PNG files. The
// writer stores its image data uncompressed (deflate stored blocks), so that
// the reader stays a few lines; golden files are written by the same writer.
#include <cstdint>
#include <string>
#include <vector>

namespace golden {

struct SImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3, rows top first
};

bool writePng(const std::string& path, const SImage& image);
// False when the file is missing or not a PNG this writer could have made.
bool readPng(const std::string& path, SImage& image);

// Compares `actual` with tests/data/<folder>/<name>.png. On a mismatch (or a
// missing golden file) writes <name>.actual.png beside it and returns a
// description; "" when they match. With ZAV_UPDATE_GOLDEN=1 in the
// environment, writes the golden file instead. They match when at most
// `allowed` pixels differ by more than `tolerance` in a channel (frames of
// the whole program, drawn on other machines, may differ a little).
std::string compareWithGolden(const std::string& name, const SImage& actual, int tolerance = 0, size_t allowed = 0,
                              const std::string& folder = "render");

// The picture of a TGA file's bytes, 24 bits a pixel with rows from the top
// (the program's screen shots); an empty image for any other file.
SImage tgaImage(const std::string& file);

}  // namespace golden
