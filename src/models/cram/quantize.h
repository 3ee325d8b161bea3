#pragma once
// The texture cram's colour quantizer: a 24-bit picture becomes 8-bit palette
// indices and a palette of 256 colours. The box splitting is the render
// code's; this adds the picture records, the messages and the plain
// (undithered) nearest-colour mapping that a crammed map needs, so that a
// flat area of a texture stays one index.
//
// Colour order: the components are kept in the order the picture stores
// them (c0, c1, c2); the maps of the cram store red, green, blue, so the
// weights 0.3, 0.59, 0.11 fall on red, green and blue, and the palette handed
// back is c0, c1, c2 per entry, the order of an .ACT file.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/images/color_quantizer.h"

struct QuantBitmap {
    uint16_t width = 0;
    uint16_t height = 0;
    int bytesPerRow = 0;
    uint8_t depth = 0;          // 8, 15, 16, 24 or 32
    uint8_t bytesPerPixel = 0;  // 1, 2, 2, 3, 4
    std::vector<uint8_t> data;  // rows top first
    std::vector<uint8_t*> rows;
    std::vector<uint8_t> palette;  // 768 bytes for 8 bits, else empty

    uint8_t* row(int y) { return rows[static_cast<size_t>(y)]; }
};

// Raises "Invalid bit depth [%d] for bitmap" for a depth it does not know.
std::unique_ptr<QuantBitmap> createQuantBitmap(int width, int height, int depth);

struct ColorQuantizer {
    std::vector<uint8_t> pixels;  // 4 bytes a pixel: c0, c1, c2, brightness
    int64_t pixelCount = 0;
    std::vector<uint8_t> rowBuffer;
    std::vector<uint8_t> indexRow;
    SQuantizerBox boxes[kMaxQuantizerColors];
    SQuantizerPaletteEntry palette[kMaxQuantizerColors];
    uint8_t bytePalette[768] = {};
    int colors = kMaxQuantizerColors;
    // The palette search of the last phase and its answers by colour
    // (c0 << 16 | c1 << 8 | c2; -1 when no entry is near enough).
    std::unique_ptr<CErrorDiffusionDither> search;
    std::unordered_map<uint32_t, int> nearest;
};

// Appends the pixels of a 24-bit bitmap (other depths add none).
void collectPixels(ColorQuantizer& quantizer, QuantBitmap& bitmap);
void measureBox(ColorQuantizer& quantizer, SQuantizerBox& box);
// Splits the box of the largest error until 256 boxes exist or no box has
// an error above 0 (the remaining boxes stay empty and black).
void splitBoxes(ColorQuantizer& quantizer);
// The box means as the float palette sorted by luminance, and the byte palette.
void finishPalette(ColorQuantizer& quantizer);
// Raises "Nothing to quantize." without pixels.
void buildPalette(ColorQuantizer& quantizer);
// 0.3 dc0² + 0.59 dc1² + 0.11 dc2² + 0.15 dl² between an entry and a pixel.
double colorDistance(const SQuantizerPaletteEntry& entry, const uint8_t* pixel);
// Maps one row to palette indices; a colour without an entry nearer than 9999
// repeats the index before it (0 at the row's start).
void mapRowToPalette(ColorQuantizer& quantizer, const uint8_t* row, int width, uint8_t* out, bool rightToLeft);
// Replaces a 24-bit bitmap by its 8-bit form with the byte palette.
void remapBitmap(ColorQuantizer& quantizer, std::unique_ptr<QuantBitmap>& bitmap);

// The three phases over bitmaps that share one palette.
void quantizeBitmaps(int count, std::unique_ptr<QuantBitmap>* bitmaps);
void quantizeBitmap(std::unique_ptr<QuantBitmap>& bitmap);

// Quantizes a picture of the given depth (only 24 bits hold pixels) into
// width x height indices and a 768-byte palette; with messages on, the
// progress goes to the shape screen from the message line down. 1 on
// success; failures raise.
int quantizeImage(const uint8_t* pixels, std::vector<uint8_t>& indices, std::vector<uint8_t>& palette, int width,
                  int height, int depth, int messageLine, bool showMessages);
