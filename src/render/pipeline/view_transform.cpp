/*
 * Turns model points into view space and then into screen positions, all in fixed point.
 * buildViewMatrix fills gViewMatrix from three angles by way of the sine tables, scales it for
 * aspect and zoom, and finishes by refreshing gInverseViewMatrix. Vertices then take two steps:
 * setVertex places one in gEngineVertices, and projectVertex gives it clip flags or a screen
 * position. screenRayDirection goes the opposite way through the inverse, so it follows the last
 * view built.
 */
#include "render/pipeline/view_transform.h"

#include <cmath>

#include "render/pipeline/fixed_point.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"

int32_t gSinTable[257];
int32_t gCosTable[257];
// Both matrices start as the identity, so they agree before the first build.
int32_t gViewMatrix[9] = {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFixedOne};
int32_t gInverseViewMatrix[9] = {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFixedOne};
int32_t gZoom = kFixedOne;
int32_t gAspectScale = kFixedOne;

namespace {

bool gTablesBuilt = false;

void ensureTables() {
    if (!gTablesBuilt) buildSinCosTables();
}

// The high byte of the 16-bit angle picks the entry and the low byte blends towards the next one:
// 16512 gives i = 64 and f = 128, halfway between entries 64 and 65. The mask wraps angles beyond
// a full turn.
int32_t interpolate(const int32_t* table, int32_t angle) {
    ensureTables();
    const int i = (angle >> 8) & 255;
    const int f = angle & 255;
    return table[i] + (table[i + 1] - table[i]) * f / 256;
}

}  // namespace

void buildSinCosTables() {
    constexpr double kStep = 2.0 * 3.14159265358979323846 / 256.0;
    // Runs to 256 inclusive because interpolate reads table[i + 1] when i is 255.
    for (int i = 0; i <= 256; ++i) {
        gSinTable[i] = static_cast<int32_t>(std::trunc(std::sin(i * kStep) * 65536.0));
        gCosTable[i] = static_cast<int32_t>(std::trunc(std::cos(i * kStep) * 65536.0));
    }
    gTablesBuilt = true;
}

int32_t fixedSin(int32_t angle) { return interpolate(gSinTable, angle); }
int32_t fixedCos(int32_t angle) { return interpolate(gCosTable, angle); }

SIntVector transformToView(const SIntVector& point) {
    const int32_t* m = gViewMatrix;
    const int32_t dx = wrapSub(point.x, gModelEye.x);
    const int32_t dy = wrapSub(point.y, gModelEye.y);
    const int32_t dz = wrapSub(point.z, gModelEye.z);
    return {fixedMul(m[0], dx) + fixedMul(m[3], dy) + fixedMul(m[6], dz),
            fixedMul(m[1], dx) + fixedMul(m[4], dy) + fixedMul(m[7], dz),
            fixedMul(m[2], dx) + fixedMul(m[5], dy) + fixedMul(m[8], dz)};
}

// Divides the cofactors by the determinant. A plain transpose would not do, because the aspect and
// zoom scaling leave the matrix no longer a pure rotation.
void invertViewMatrix() {
    float a[9];
    for (int i = 0; i < 9; ++i) a[i] = static_cast<float>(gViewMatrix[i]) * (1.0f / 65536.0f);
    const float c0 = a[4] * a[8] - a[5] * a[7];
    const float c1 = a[5] * a[6] - a[3] * a[8];
    const float c2 = a[3] * a[7] - a[4] * a[6];
    const float det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    if (det == 0.0f) return;  // a singular view (zero zoom) keeps the last inverse
    const float inv[9] = {c0,
                           a[2] * a[7] - a[1] * a[8],
                           a[1] * a[5] - a[2] * a[4],
                           c1,
                           a[0] * a[8] - a[2] * a[6],
                           a[2] * a[3] - a[0] * a[5],
                           c2,
                           a[1] * a[6] - a[0] * a[7],
                           a[0] * a[4] - a[1] * a[3]};
    for (int i = 0; i < 9; ++i)
        gInverseViewMatrix[i] = static_cast<int32_t>(std::trunc(inv[i] / det * 65536.0f));
}

// With all three angles zero the rotation is the identity. The steps below scale that rotation in
// place, so each call must refill all nine entries first.
void buildViewMatrix(int32_t p, int32_t b, int32_t h) {
    const int32_t sp = fixedSin(p), cp = fixedCos(p);
    const int32_t sb = fixedSin(b), cb = fixedCos(b);
    const int32_t sh = fixedSin(h), ch = fixedCos(h);
    const int32_t spsb = fixedMul(sp, sb);
    const int32_t spcb = fixedMul(sp, cb);
    int32_t* m = gViewMatrix;
    m[0] = fixedMul(sh, spsb) + fixedMul(ch, cb);
    m[1] = fixedMul(sh, spcb) - fixedMul(ch, sb);
    m[2] = fixedMul(sh, cp);
    m[3] = fixedMul(cp, sb);
    m[4] = fixedMul(cp, cb);
    m[5] = -sp;
    m[6] = fixedMul(ch, spsb) - fixedMul(sh, cb);
    m[7] = fixedMul(ch, spcb) + fixedMul(sb, sh);
    m[8] = fixedMul(ch, cp);

    const int32_t width = frameWidth();
    const int32_t height = frameHeight();
    // Only stored here; the matrix takes its aspect from the projection below.
    gAspectScale = height == 200 ? 87381 : height == 400 ? 43690 : kFixedOne;

    // Aspect: the x output scaled so that pixels come out square on a 4:3 screen.
    const SProjection proj = currentProjection();
    if (proj.halfWidth != 0 && height != 0) {
        const int64_t u = (static_cast<int64_t>(proj.halfHeight) * 65536) / proj.halfWidth;
        // A negative halfHeight cancels the minus sign. For halves of 320 and -240 in a 640 x 480
        // frame, u is -49152 and v is 49152, or 0.75.
        const int32_t v = static_cast<int32_t>(u * width * -3 / (static_cast<int64_t>(height) * 4));
        m[0] = fixedMul(m[0], v);
        m[3] = fixedMul(m[3], v);
        m[6] = fixedMul(m[6], v);
    }

    // The x and y columns only; depth stays unscaled, so zoom changes how x and y compare with z.
    static constexpr int kZoomed[6] = {0, 1, 3, 4, 6, 7};
    // Zoom: the window's share of a 640 x 480 screen, over the zoom factor.
    const SClipWindow clip = currentClipWindow();
    if (width != 0 && height != 0 && gZoom != 0) {
        const int64_t w = static_cast<int64_t>(clip.right - clip.left) * 640 / width;
        const int64_t hh = static_cast<int64_t>(clip.bottom - clip.top) * 480 / height;
        if (hh != 0) {
            // A full-frame window gives w = 640, hh = 480 and k = 65536, or 1.0. A gZoom of 2.0
            // then halves x and y, which widens the view.
            const int64_t k = ((w * 3) << 16) / hh / 4;
            for (int i : kZoomed) m[i] = static_cast<int32_t>(m[i] * k / gZoom);
        }
    }
    // Must come last, so that the inverse includes both scalings.
    invertViewMatrix();
}

void setVertex(int index, const SIntVector& point) { transformVertex(gEngineVertices[index], point); }

// The pointer leads into the shared array, so a later setVertex on the same index overwrites what
// it shows.
EngineVertex* setVertexAt(int index, int32_t x, int32_t y, int32_t z)
{
    setVertex(index, {x, y, z});
    return &gEngineVertices[index];
}

void projectVertex(int index) { projectPoint(gEngineVertices[index]); }

uint32_t sideClipCodes(const EngineVertex& v) {
    uint32_t codes = 0;
    if (v.x > v.z) codes |= kClipXMax;
    // Widened before negation, since the lowest 32-bit depth has no positive counterpart.
    if (v.x < -static_cast<int64_t>(v.z)) codes |= kClipXMin;
    if (v.y > v.z) codes |= kClipYMax;
    if (v.y < -static_cast<int64_t>(v.z)) codes |= kClipYMin;
    return codes;
}

// sx doubles as the flag word: a clipped vertex gets its codes there, while rz and sy keep their
// old values. Test kClipFlagged before using sx as a position.
void projectPoint(EngineVertex& v) {
    const uint32_t codes = sideClipCodes(v);
    if (v.z < 1) {
        v.sx = static_cast<int32_t>(kClipFlagged | kClipBehind);
        return;
    }
    if (codes != 0) {
        v.sx = static_cast<int32_t>(codes | kClipFlagged);
        return;
    }
    projectPointNoClip(v);
}

void projectPointNoClip(EngineVertex& v) {
    const SProjection p = currentProjection();
    const int32_t z = v.z > 0 ? v.z : 1;
    v.rz = kMaxDepth / z;
    // The 64-bit product keeps large coordinates from overflowing before the divide.
    v.sx = static_cast<int32_t>(static_cast<int64_t>(v.x) * p.halfWidth / z + p.centreX);
    v.sy = static_cast<int32_t>(static_cast<int64_t>(v.y) * p.halfHeight / z + p.centreY);
}

bool screenRayDirection(int32_t x, int32_t y, int32_t width, int32_t height, double length, SVector& out)
{
    if (width <= 0 || height <= 0) return false;
    constexpr double kDepth = 3840000.0;
    const SProjection projection = currentProjection();
    const int32_t cx = projection.centreX >> 16;
    const int32_t cy = projection.centreY >> 16;
    // A point half the width from the centre gives x equal to the depth, matching the x = z side
    // plane. Screen y grows downwards, hence cy - y.
    const double view[3] = {std::trunc(2.0 * (x - cx) / width * kDepth), std::trunc(2.0 * (cy - y) / height * kDepth),
                            kDepth};
    const int32_t* m = gInverseViewMatrix;
    auto row = [&](int a, int b, int c) { return std::trunc((m[a] * view[0] + m[b] * view[1] + m[c] * view[2]) / 65536.0); };
    SVector direction(row(0, 3, 6), row(1, 4, 7), row(2, 5, 8));
    const double size = direction.Length();
    // Written as a negation so that a NaN length fails too; out is left untouched.
    if (!(size > 0.0)) return false;
    out = direction * (length / size);
    return true;
}
