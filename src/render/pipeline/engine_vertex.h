#pragma once
// The engine vertex array: every model point the software renderer draws is
// transformed once into one of these entries and then named by index from the
// facets of its list. The layout is fixed (twelve 32-bit words, 48 bytes)
// because the renderer library reads the same records by offset.
#include <cstdint>

struct EngineVertex {
    int32_t x, y, z;  // view space: x and y across the screen, z the depth in front of the eye
    int32_t rz;       // reciprocal depth, (2^31 - 1) / z
    int32_t sx;       // screen x, 16.16; or, with the top bit set, the clip flags
    int32_t sy;       // screen y, 16.16
    int32_t u, v;     // texture coordinates, 16.16, 256.0 spans the texture once
    int32_t shade;    // shade level 256..4351; the red light on the coloured-light path
    int32_t green;    // green light (coloured-light path)
    int32_t blue;     // blue light (coloured-light path)
    int32_t fog;      // fog level 0..65535, or a per-vertex opacity
};
static_assert(sizeof(EngineVertex) == 48, "EngineVertex is a 48-byte record");

// A point or direction of three integers (model units, 1/256 ft world units,
// or a direction scaled to length 65535).
struct SIntVector {
    int32_t x, y, z;
};

// Clip flags kept in the screen-x word of a vertex outside the view pyramid.
inline constexpr uint32_t kClipFlagged = 0x80000000u;  // top bit: the word holds flags
inline constexpr uint32_t kClipXMax = 1;                // x > z
inline constexpr uint32_t kClipXMin = 2;                // x < -z
inline constexpr uint32_t kClipYMax = 4;                // y > z
inline constexpr uint32_t kClipYMin = 8;                // y < -z
inline constexpr uint32_t kClipBehind = 16;             // z <= 0 (z < 1)

inline bool vertexClipped(const EngineVertex& v) { return v.sx < 0; }

inline constexpr int kEngineVertexCount = 10000;
// Entries 9998 and 9999 are the 3-D line drawer's scratch entries.
inline constexpr int kLineScratchA = 9998;
inline constexpr int kLineScratchB = 9999;
extern EngineVertex gEngineVertices[kEngineVertexCount];
