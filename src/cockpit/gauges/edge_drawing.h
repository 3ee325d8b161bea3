#pragma once
// Antialiasing edges of a gauge picture. On 16- and 32-bit screens the edges
// blend with the picture's own palette in place of the engine's, which is
// put back afterwards, so that a needle or overlay keeps its colours at its
// rim.
#include <cstdint>

class CPackedBitmap;
struct SEdgeList;

// The edges of a picture drawn with its top-left at (x, y); palette is the
// picture's 768-byte palette as drawn (null: the engine's).
void drawEdgesInOwnColours(const CPackedBitmap& bitmap, const uint8_t* palette, int32_t x, int32_t y,
    const SEdgeList& edges);
