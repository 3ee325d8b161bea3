/*
 * Draws wire-frame helpers and measures sizes on screen. The drawing functions write their points
 * into the low entries of the shared vertex array, overwriting what stood there, and pass pairs of
 * entries to the 3-D line drawers. The size functions read the current projection and zoom, and
 * one also the model-relative eye, so the view must be set first. The stream functions step
 * through a list by the size of each record until the return record.
 */
#include "render/pipeline/graphics_util.h"

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/assertion.h"
#include "render/images/color_tables.h"
#include "render/video/frame_bridge.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"
#include "render/pipeline/matrix_stack.h"

// Corners 0 to 3 lie at a.z and 4 to 7 at b.z, so corner 0 is a itself and corner 6 is b, the two
// that get labels.
void drawBox3D(const SIntVector& a, const SIntVector& b, int32_t colour) {
    const SIntVector corners[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                   {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    for (int i = 0; i < 8; ++i) setVertex(i, corners[i]);
    if (colour != -1) {
        const int32_t record[2] = {MRGL_COLOR, colour};
        int32_t stream[3] = {record[0], record[1], MRGL_RETURN};
        // The clipping flag is kept across the nested stream, so the lines below run with the
        // value it had before.
        const int32_t clipping = gClippingNeeded;
        drawMrgl(stream);  // sets the current colour as the record would
        gClippingNeeded = clipping;
    }
    // Each row is a point count and corner numbers. Together the rows cover all twelve box edges,
    // some more than once; the last row adds edge 0-3.
    static const int32_t kPolylines[][6] = {{4, 0, 1, 2, 3}, {4, 4, 5, 6, 7}, {4, 1, 5, 6, 2}, {4, 3, 2, 6, 7},
                                            {4, 3, 7, 4, 0}, {4, 0, 1, 5, 4}, {2, 0, 3}};
    for (const auto& line : kPolylines) {
        int32_t record[6] = {MRGL_LINES, line[0], line[1], line[2], line[3], line[4]};
        drawDepthPolyline(record);
    }
    const EngineVertex& low = gEngineVertices[0];
    const EngineVertex& high = gEngineVertices[6];
    // A negative sx holds clip flags instead of a position, so a label is drawn only for a corner
    // in view.
    if (low.sx >= 0) drawConsoleString(low.sx >> 16, low.sy >> 16, "min", 0);
    if (high.sx >= 0) drawConsoleString(high.sx >> 16, high.sy >> 16, "max", 0);
}

const int32_t* drawDepthPolyline(const int32_t* record) {
    const int32_t n = record[1];
    // The palette index is repeated in all four bytes: index 2 gives 0x02020202.
    gColor = 0x01010101u * unshadedColorIndex(gCurrentColour);
    for (int32_t i = 0; i + 1 < n; ++i)
        draw3DLineDepth(gEngineVertices[record[2 + i]], gEngineVertices[record[3 + i]]);
    // A negative count draws nothing and skips just the two header words.
    return record + 2 + (n > 0 ? n : 0);
}

// Uses vertices 0 and 1 as scratch; entry 1 is rewritten for each axis.
void drawAxes3D() {
    setVertex(0, {0, 0, 0});
    struct SAxis {
        SIntVector end;
        int red, green, blue;
        const char* label;
    };
    static const SAxis kAxes[3] = {{{2560, 0, 0}, 255, 0, 0, "x"}, {{0, 2560, 0}, 0, 255, 0, "y"},
                                   {{0, 0, 2560}, 0, 0, 255, "z"}};
    for (const SAxis& axis : kAxes) {
        setVertex(1, axis.end);
        gColor = 0x01010101u * static_cast<uint32_t>(findNearestColor(axis.red, axis.green, axis.blue, 0, 255));
        draw3DLine(gEngineVertices[0], gEngineVertices[1]);
        const EngineVertex& end = gEngineVertices[1];
        if (end.sx >= 0) drawConsoleText(end.sx >> 16, end.sy >> 16, axis.label);
    }
}

int32_t screenScaleAtDistance(int32_t distance, int32_t size) {
    // The product wraps at 32 bits, and a zero result is caught before the division.
    const int32_t divisor = static_cast<int32_t>(static_cast<uint32_t>(distance) * static_cast<uint32_t>(gZoom));
    if (divisor == 0) return 0;
    return static_cast<int32_t>(-(static_cast<int64_t>(size) * currentProjection().halfHeight / divisor));
}

int32_t projectedSizeAtPoint(int32_t size, int32_t x, int32_t y, int32_t z) {
    const double dx = (static_cast<double>(x) - gModelEye.x) / 256.0;
    const double dy = (static_cast<double>(y) - gModelEye.y) / 256.0;
    const double dz = (static_cast<double>(z) - gModelEye.z) / 256.0;
    // The distance goes back to 1/256 units and is truncated, so a point less than one unit from
    // the eye gives 0.
    const int64_t d = static_cast<int64_t>(std::trunc(std::sqrt(dx * dx + dy * dy + dz * dz) * 256.0));
    if (d == 0) return 0;
    const int64_t zoomed = (int64_t{size} * gZoom) >> 16;
    // With size 256, zoom 65536, halfWidth 320 x 65536 and distance 2560 this gives 256 x 320 /
    // 2560 = 32.
    return static_cast<int32_t>(((zoomed * currentProjection().halfWidth) / d) >> 16);
}

int32_t projectedSizeOfVector(float size, float dx, float dy, float dz) {
    // The vector already runs from the eye. Length and size are both scaled by 256, so the factor
    // cancels in the quotient.
    const int64_t d = static_cast<int64_t>(std::trunc(std::sqrt(dx * dx + dy * dy + dz * dz) * 256.0f));
    const int64_t s = static_cast<int64_t>(std::trunc(size * 256.0f));
    if (d == 0) return 0;
    const int64_t zoomed = (s * gZoom) >> 16;
    return static_cast<int32_t>(((zoomed * currentProjection().halfWidth) / d) >> 16);
}

void setQuadTextureCoords(int a, int b, int c, int d) {
    int32_t e, p;
    // The texture spans 256 units, so at side 64 a texel is 4 units and the inset is 8, leaving
    // 248 at the far edge. The default values are two texels of a side of 16.
    switch (gActiveTexture.side) {
        case 32: e = 16; p = 240; break;
        case 64: e = 8; p = 248; break;
        case 128: e = 4; p = 252; break;
        case 256: e = 2; p = 254; break;
        default: e = 32; p = 224; break;
    }
    e <<= 16;
    p <<= 16;
    gEngineVertices[a].u = e;
    gEngineVertices[a].v = p;
    gEngineVertices[b].u = p;
    gEngineVertices[b].v = p;
    gEngineVertices[c].u = p;
    gEngineVertices[c].v = e;
    gEngineVertices[d].u = e;
    gEngineVertices[d].v = e;
}

void setVertexFromVector(int index, double x, double y, double z) {
    // The casts truncate toward zero: 1.5 becomes 384, and -0.001 becomes 0.
    setVertex(index, {static_cast<int32_t>(x * 256.0), static_cast<int32_t>(y * 256.0), static_cast<int32_t>(z * 256.0)});
}

int clipSegment3D(EngineVertex& a, EngineVertex& b) { return clipSegmentToView(a, b) ? 1 : 0; }

// Sizes are in bytes while the pointer steps in words, hence the division by 4. The final 4 bytes
// are the return word, so a 12-byte record and its return give 16.
int32_t mrglListSize(const int32_t* stream) {
    int32_t total = 0;
    const int32_t* r = stream;
    while (r[0] != MRGL_RETURN) {
        const int32_t size = MRGLSize(r);
        total += size;
        r += size / 4;
    }
    return total + 4;
}

int32_t* copyMrgl(const int32_t* stream) {
    const int32_t bytes = mrglListSize(stream);
    int32_t* newMrgl = new (std::nothrow) int32_t[static_cast<size_t>(bytes / 4)];
    // A nothrow allocation reports failure as null, which is checked before the copy.
    VRK_ASSERT(newMrgl != NULL);
    std::memcpy(newMrgl, stream, static_cast<size_t>(bytes));
    return newMrgl;
}

namespace {

double roundWith(double value, int mode) {
#if defined(__clang__)
    // The rounding is read from the mode set here: the compiler may neither
    // fold the rounding nor move it across the mode changes.
#pragma STDC FENV_ACCESS ON
#endif
    // nearbyint follows the current rounding mode. Afterwards the mode is to-nearest, whatever it
    // was on entry.
    std::fesetround(mode);
    const double result = std::nearbyint(value);
    std::fesetround(FE_TONEAREST);
    return result;
}

}  // namespace

// For -2.5 the floor is -3 and the ceiling -2.
double fastFloor(double value) { return roundWith(value, FE_DOWNWARD); }
double fastCeil(double value) { return roundWith(value, FE_UPWARD); }
