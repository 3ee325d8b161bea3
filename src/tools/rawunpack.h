#pragma once
// rawunpack: unpacks PBM and PBG packed bitmaps into 8-bit RAW images (the
// frames of a PBG one under the other, transparent pixels as index 0).
#include <cstdint>

class CPackedBitmap;

int rawunpackMain(int argc, char** argv);

namespace tools {
// One row of a packed bitmap as RAW pixels (width bytes), transparent pixels
// as the fill index.
void unpackRow(const CPackedBitmap& bitmap, int32_t row, uint8_t fill, uint8_t* out);
}  // namespace tools
