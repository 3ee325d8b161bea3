#pragma once
// PNG pictures of 8-bit RGB: screen shots and the tests' golden frames. The
// image data goes in stored (uncompressed) deflate blocks, so the writer
// needs no compression library and any PNG reader takes the files.
#include <cstdint>
#include <string>

// The PNG file's bytes of a picture of width x height pixels, three bytes
// (red, green, blue) a pixel, rows from the top.
std::string encodePng(int width, int height, const uint8_t* rgb);
