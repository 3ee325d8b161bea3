/*
 * Takes model points and facets through the software renderer up to the rasterizer. Points are
 * moved into view space and either projected or marked with clip flags; facets are then culled
 * against the model-relative eye, shaded, and sent through a clipper when clipping is needed. The
 * drawing state lives in global words, and the draw flags and texture mode must be set before the
 * span routine is selected and the polygon drawn. Translucent polygons can be collected as full
 * copies and drawn later from far to near. Lines are clipped on copies and projected in two
 * scratch entries of the vertex array.
 */
#include "render/pipeline/pipeline.h"

#include <algorithm>
#include <cstring>

#include "render/pipeline/clipper.h"
#include "render/images/color_tables.h"
#include "render/pipeline/fixed_point.h"
#include "render/pipeline/matrix_stack.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/scan_convert.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_bridge.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"

// Set together with gTextureMode ahead of each selectSpanRoutine call here.
uint32_t gDrawFlags = 0;
int32_t gTextureMode = 0;
int32_t gShadeLevel = 256;
int32_t gTranslucency = 255;
int32_t gBlendMode = 0;
int32_t gLinearDepth = 0;
int32_t gCullingMode = 0;
int32_t gFlatShadeFlag = 0;
int32_t gPathSwitch = 0;
int32_t gObjectFog = 0;
// About half of full light; the diffuse term can fill only the rest up to 65535.
int32_t gAmbientLevel = 32768;
// The light as last set by setLightVector; matrix pushes rotate gLightVector but leave this copy
// alone.
SIntVector gSavedLightVector{0, -65535, 0};
int32_t gSpecular = 1;
int32_t gDiffuseWeight = kFixedOne;
int32_t gSpecularWeight = kFixedOne;
// When zero, polygons go straight to the rasterizer, so their vertices must all be projected ones
// without clip flags.
int32_t gClippingNeeded = 1;
int32_t gFacetCounter = 0;
int32_t gPolygonCounter = 0;
int32_t gCurrentColour = 0;
int32_t gLibrarySwitch = 1;

namespace {

// The renderer library follows these words through its init block.
const bool gWordsBound = (bindRendererPipelineWords(&gBlendMode, &gShadeLevel, &gTranslucency, &gLinearDepth,
                                                    &gLibrarySwitch),
                          true);

// The sum wraps as the engine's 32-bit registers do: a model's normals may be
// any words.
int32_t dotShifted(const SIntVector& a, const SIntVector& b) {
    return static_cast<int32_t>(int64_t{fixedMul(a.x, b.x)} + fixedMul(a.y, b.y) + fixedMul(a.z, b.z));
}

int32_t clampLevel(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 65535)); }

// The light vector points along the light's travel, so a surface facing the light has a negative
// dot product; it is negated, and surfaces turned away clamp to 0. With ambient 32768 and diffuse
// 65535 the level is 32768 + 32766 = 65534. The raw dot product is handed out for the specular
// reflection.
int32_t diffuseLevel(const SIntVector& normal, int32_t* lightDot) {
    const int32_t d = dotShifted(gLightVector, normal);
    if (lightDot) *lightDot = d;
    const int32_t diffuse = clampLevel(-static_cast<int64_t>(d));
    return static_cast<int32_t>(gAmbientLevel + ((static_cast<int64_t>(65535 - gAmbientLevel) * diffuse) >> 16));
}

// The eye direction of the specular term, recomputed only when the
// model-relative eye has moved since the last vertex normal.
SIntVector gEyeDirection{0, 0, 0};
// The eye position that gEyeDirection was computed from.
SIntVector gEyeDirectionFrom{0, 0, 0};
bool gEyeDirectionValid = false;

const SIntVector& eyeDirection() {
    if (!gEyeDirectionValid || gEyeDirectionFrom.x != gModelEye.x || gEyeDirectionFrom.y != gModelEye.y ||
        gEyeDirectionFrom.z != gModelEye.z) {
        gEyeDirection = normalizeVector(gModelEye);
        gEyeDirectionFrom = gModelEye;
        gEyeDirectionValid = true;
    }
    return gEyeDirection;
}

// One sorted translucent polygon: up to four corner copies, the texture it
// was drawn with, its translucency and blend mode, and the nearest depth.
struct SSortedPolygon {
    int count;
    EngineVertex corners[4];
    STextureState texture;
    int32_t translucency;
    int32_t blendMode;
    int32_t key;
};

SSortedPolygon gSorted[kSortedListSize];
int gSortedCount = 0;
// While false, addSortedPolygon draws at once instead of storing.
bool gSortedCollecting = false;

constexpr uint32_t kSortedFlags = 487;

// Both the immediate and the deferred path of the sorted polygons end here, so they share the same
// flags and texture mode.
void drawSortedNow(int count, const int32_t* indices) {
    gDrawFlags = kSortedFlags;
    gTextureMode = 1;
    selectSpanRoutine();
    drawPolygon(count, indices);
}

// A point exactly on a plane counts as inside. The depth is widened before the negation because
// the lowest 32-bit value has no positive counterpart. Plane numbers match those in clipToPlane.
bool outsideStrict(int plane, const EngineVertex& v) {
    switch (plane) {
        case 0: return v.x > v.z;
        case 1: return v.x < -static_cast<int64_t>(v.z);
        case 2: return v.y > v.z;
        default: return v.y < -static_cast<int64_t>(v.z);
    }
}

void clipToPlane(int plane, const EngineVertex& inside, const EngineVertex& outside, EngineVertex& out) {
    switch (plane) {
        case 0: clipEdgeXMax(inside, outside, out); break;
        case 1: clipEdgeXMin(inside, outside, out); break;
        case 2: clipEdgeYMax(inside, outside, out); break;
        default: clipEdgeYMin(inside, outside, out); break;
    }
}

// The two ends of a 3-D line in view, projected into the scratch entries.
bool prepareLine(const EngineVertex& a, const EngineVertex& b) {
    // When both ends carry a common clip flag, the whole line lies beyond that one plane and needs
    // no clipping. The mask leaves out the top bit, which every flagged vertex has.
    if (a.sx < 0 && b.sx < 0 && ((static_cast<uint32_t>(a.sx) & static_cast<uint32_t>(b.sx)) & 0xFF) != 0)
        return false;
    // Clipping moves the ends in place, so it works on copies and the caller's vertices stay as
    // they were.
    EngineVertex p = a, q = b;
    if (!clipSegmentToView(p, q)) return false;
    gEngineVertices[kLineScratchA] = p;
    gEngineVertices[kLineScratchB] = q;
    projectVertex(kLineScratchA);
    projectVertex(kLineScratchB);
    // An end that projection still marks with flags drops the line, since its sx is no screen
    // position.
    return gEngineVertices[kLineScratchA].sx >= 0 && gEngineVertices[kLineScratchB].sx >= 0;
}

}  // namespace

void transformVertex(EngineVertex& out, const SIntVector& point) {
    const int32_t* m = gViewMatrix;
    // The eye difference wraps to 32 bits first; the products are then summed in 64 bits and
    // shifted once, so fractions are dropped only at the end. The point is a row vector here: x
    // takes matrix elements 0, 3 and 6.
    const int64_t dx = wrapSub(point.x, gModelEye.x);
    const int64_t dy = wrapSub(point.y, gModelEye.y);
    const int64_t dz = wrapSub(point.z, gModelEye.z);
    const int32_t x = static_cast<int32_t>((dx * m[0] + dy * m[3] + dz * m[6]) >> 16);
    const int32_t y = static_cast<int32_t>((dx * m[1] + dy * m[4] + dz * m[7]) >> 16);
    const int32_t z = static_cast<int32_t>((dx * m[2] + dy * m[5] + dz * m[8]) >> 16);
    out.x = x;
    out.y = y;
    out.z = z;
    // A vertex outside the view keeps its view-space position for the clipper but is not
    // projected. Being beyond x > z alone gives sx = 0x80000001, which reads as negative.
    uint32_t flags = sideClipCodes(out);
    if (z <= 0) flags |= kClipBehind;
    if (flags != 0) {
        out.sx = static_cast<int32_t>(flags | kClipFlagged);
        return;
    }
    projectPointNoClip(out);
}

// The facet is seen when the eye lies strictly in front of its plane; an eye exactly on the plane
// hides it. Culling mode 1 and an all-zero plane skip the test. The counter also counts facets
// that turn out hidden.
bool facetVisible(const SFacetPlane& plane) {
    ++gFacetCounter;
    if (gCullingMode == 1) return true;
    if (plane.nx == 0 && plane.ny == 0 && plane.nz == 0 && plane.distance == 0) return true;
    // Three products of 32-bit words can pass 63 bits together.
    const __int128 dot = static_cast<__int128>(static_cast<int64_t>(plane.nx) * gModelEye.x) +
                         static_cast<int64_t>(plane.ny) * gModelEye.y + static_cast<int64_t>(plane.nz) * gModelEye.z;
    return dot > plane.distance;
}

int32_t shadeFromNormal(const SIntVector& normal) {
    const int32_t level = diffuseLevel(normal, nullptr);
    if (level < 0) return 256;
    // Level 0 gives 256 and 65535 gives 256 + 4095 = 4351, the two ends of the shade range.
    return 256 + std::min(level, 65535) / 16;
}

int32_t shadeNormalSpecular(const SIntVector& normal) {
    int32_t d = 0;
    const int32_t lit = clampLevel(diffuseLevel(normal, &d));
    int64_t level;
    if (!gSpecular) {
        level = (static_cast<int64_t>(lit) * gDiffuseWeight) >> 16;
    } else {
        // Mirrors the light vector about the normal, 2(n·l)n - l, reusing the dot product from the
        // diffuse step.
        auto reflect = [d](int32_t n, int32_t light) {
            return static_cast<int32_t>(2 * int64_t{fixedMul(n, d)} - light);
        };
        const SIntVector r{reflect(normal.x, gLightVector.x), reflect(normal.y, gLightVector.y),
                           reflect(normal.z, gLightVector.z)};
        const SIntVector& e = eyeDirection();
        // The mirrored vector runs against the reflected ray, so the negation makes s large when
        // the eye looks into the reflection.
        int64_t s = -(static_cast<int64_t>(fixedMul(r.x, e.x)) + fixedMul(r.y, e.y) + fixedMul(r.z, e.z));
        if (s < 0) {
            level = lit;
        } else {
            s = std::min<int64_t>(s, 65535);
            int64_t h = 0;
            // Below this bound the 32nd power would be at most 3 of 65536, less than a fifth of a
            // shade level at the default weight, so the loop is skipped.
            if (s >= 48001) {
                h = s;
                // Five squarings give the power 32. The cap at 65535 keeps the result in range:
                // the full value runs through 65534, 65532, 65528 and 65520 to 65504.
                for (int i = 0; i < 5; ++i) h = (h * h) >> 16;  // s^32 in 16.16
            }
            level = ((h * gSpecularWeight) >> 16) + ((static_cast<int64_t>(lit) * gDiffuseWeight) >> 16);
        }
    }
    return static_cast<int32_t>(level / 16 + 256);
}

namespace {

// Palette index of each model colour number 0..15.
constexpr uint8_t kModelColours[16] = {255, 248, 2, 4, 1, 3, 5, 6, 7, 249, 250, 251, 230, 245, 0, 253};

}  // namespace

// Only the low four bits count, so colour 17 is the same as colour 1.
uint8_t modelColorIndex(int32_t colour) { return kModelColours[colour & 15]; }

uint8_t unshadedColorIndex(int32_t colour) {
    // A negative colour names a palette index directly: -5 is index 5. Widening first lets even
    // the lowest 32-bit value be negated.
    if (colour < 0) return static_cast<uint8_t>(-static_cast<int64_t>(colour) & 255);
    return modelColorIndex(colour);
}

uint32_t shadedColor(int32_t colour, int32_t shade) {
    uint8_t index;
    // Direct palette colours ignore the shade. Model colours go from their palette entry through
    // the colour map to a row of the light table, picked by the high part of the shade: 256 gives
    // row 1, and 4351 gives row 16 if the table has that many.
    if (colour < 0) {
        index = unshadedColorIndex(colour);
    } else {
        const PaletteEntry& p = gPalette[modelColorIndex(colour)];
        const uint8_t q = gColorMap[colorMapIndex(p.red, p.green, p.blue)];
        const int row = std::clamp(shade >> 8, 0, kLightRows - 1);
        index = gLightTable[row * 256 + q];
    }
    return 0x01010101u * index;
}

// The clamp keeps the diffuse share, 65535 minus ambient, from going negative.
void setAmbientLight(int32_t level) { gAmbientLevel = std::clamp(level, 0, 65535); }
int32_t getAmbientLight() { return gAmbientLevel; }

// Sets the light for the current frame; it must be given in that frame's axes, because no rotation
// is applied here.
void setLightVector(int32_t x, int32_t y, int32_t z) {
    gLightVector = {x, y, z};
    gSavedLightVector = gLightVector;
}

void setSpecular(int32_t flag) { gSpecular = flag; }

void setLightingWeights(int32_t diffuse, int32_t specular) {
    gDiffuseWeight = diffuse;
    gSpecularWeight = specular;
}

// Takes a 16-bit scale down to 8 bits: 65535 becomes 255, and 65536 would be 256 and is clamped to
// 255.
void setTranslucency(int32_t value) { gTranslucency = std::clamp(value >> 8, 0, 255); }
void setBlendMode(int32_t mode) { gBlendMode = mode; }
void setLinearDepth(int32_t flag) { gLinearDepth = flag; }
void setReverseWinding(int32_t mode) { gCullingMode = mode; }
void setLibrarySwitch(int32_t flag) { gLibrarySwitch = flag; }

void drawPolygon(int count, const int32_t* indices) {
    checkPolygonCorners(count);
    if (!gClippingNeeded) {
        rasterizeUnclipped(indices, count);
        return;
    }
    // A true result ends the draw. Otherwise the clipped corners are in gClipOutput, and fewer
    // than three enclose no area.
    if (clipPolygon(count, indices)) return;
    if (gClipOutputCount >= 3) rasterizeClipped(gClipOutput, gClipOutputCount);
}

// The same steps through the other clipper, which has its own output array and count; the two must
// not be mixed.
void drawPolygonAlt(int count, const int32_t* indices) {
    checkPolygonCorners(count);
    if (!gClippingNeeded) {
        rasterizeUnclipped(indices, count);
        return;
    }
    if (clipPolygonAlt(count, indices)) return;
    if (gClipOutputCountAlt >= 3) rasterizeClipped(gClipOutputAlt, gClipOutputCountAlt);
}

namespace {

// Words 2 to 5 of the record are the plane and word 1 the corner count; the indices come
// separately because textured records interleave them with coordinates. Returns 0 for a culled
// facet, before any drawing state is changed, and 1 otherwise.
int drawFacetRecord(const int32_t* facet, const int32_t* indices, uint32_t flags, int perspective) {
    const int count = facet[1];
    const SFacetPlane plane{facet[2], facet[3], facet[4], facet[5]};
    if (!facetVisible(plane)) return 0;
    // Flat shading takes one level for the whole facet, using the plane's normal as the surface
    // normal.
    if (flags & kDrawFlatShade) gShadeLevel = shadeFromNormal({plane.nx, plane.ny, plane.nz});
    gDrawFlags = flags;
    // Perspective wins over the depth flags; without either, the mode is 0.
    gTextureMode = perspective ? 5 : (flags & (kDrawDepthTest | kDrawDepthWrite)) ? 1 : 0;
    selectSpanRoutine();
    if (gPathSwitch == 1) drawPolygon(count, indices);
    else drawPolygonAlt(count, indices);
    return 1;
}

}  // namespace

int drawFacetWithFlags(const int32_t* facet, uint32_t flags, int perspective) {
    checkPolygonCorners(facet[1]);
    // In an untextured record the corner indices stand side by side from word 6, so they are
    // passed in place.
    return drawFacetRecord(facet, facet + 6, flags, perspective);
}

int drawTexturedFacetWithFlags(int32_t* facet, uint32_t flags, int perspective) {
    const int count = facet[1];
    // Checked before the loop fills the fixed-size index array.
    checkPolygonCorners(count);
    int32_t indices[kMaxPolygonCorners];
    for (int i = 0; i < count; ++i) {
        // Each corner is three words: vertex index, u and v. The coordinates go into the shared
        // vertex, so a vertex used by several facets holds those of the latest one and the facet
        // must be drawn before the next is loaded.
        const int32_t* corner = facet + 6 + 3 * i;
        indices[i] = corner[0];
        gEngineVertices[corner[0]].u = corner[1];
        gEngineVertices[corner[0]].v = corner[2];
    }
    return drawFacetRecord(facet, indices, flags, perspective);
}

void beginSortedPolygons() {
    // Entries still waiting from an earlier collection are dropped without being drawn.
    gSortedCount = 0;
    gSortedCollecting = true;
}

bool sortedPolygonsCollecting() { return gSortedCollecting; }
int sortedPolygonCount() { return gSortedCount; }

void addSortedPolygon(int count, const int32_t* indices) {
    // Polygons with more than four corners, or arriving when the list is full, are drawn right
    // away and so fall outside the depth order.
    if (!gSortedCollecting || count > 4 || gSortedCount >= kSortedListSize) {
        drawSortedNow(count, indices);
        return;
    }
    SSortedPolygon& entry = gSorted[gSortedCount++];
    entry.count = count;
    int32_t key = INT32_MAX;
    for (int i = 0; i < count; ++i) {
        // Corners are copied because the vertex array may be refilled before the flush.
        entry.corners[i] = gEngineVertices[indices[i]];
        key = std::min(key, entry.corners[i].z);
    }
    // Texture, translucency and blend mode are kept for each polygon, as the globals may have
    // changed by the time it is drawn.
    saveTextureState(entry.texture);
    entry.translucency = gTranslucency;
    entry.blendMode = gBlendMode;
    entry.key = key;
}

void flushSortedPolygons() {
    // The farthest polygons come first so that nearer ones blend over them. The key is the depth
    // of the nearest corner; polygons with equal keys come in no fixed order.
    std::sort(gSorted, gSorted + gSortedCount,
              [](const SSortedPolygon& a, const SSortedPolygon& b) { return a.key > b.key; });
    // The corner copies carry their own clip flags: go through the clipper
    // whatever the state of the vertex list being drawn.
    const int32_t clipping = gClippingNeeded;
    gClippingNeeded = 1;
    static const int32_t kCorners[4] = {0, 1, 2, 3};
    for (int i = 0; i < gSortedCount; ++i) {
        const SSortedPolygon& entry = gSorted[i];
        for (int k = 0; k < entry.count; ++k) {
            // Overwrites vertices 0 to 3, so a caller must not count on them after a flush.
            gEngineVertices[k] = entry.corners[k];
            // Flipping the low 16 bits turns a level f in 0..65535 into 65535 - f: no fog, 0,
            // becomes full opacity, 65535.
            gEngineVertices[k].fog ^= 0xFFFF;  // the fog level becomes an opacity
        }
        restoreTextureState(entry.texture);
        gBlendMode = entry.blendMode;
        gTranslucency = entry.translucency;
        drawSortedNow(entry.count, kCorners);
    }
    gClippingNeeded = clipping;
    gSortedCount = 0;
    gSortedCollecting = false;
    // The blend mode goes back to 0, not to its value before the flush.
    gBlendMode = 0;
}

// Cuts the segment against the four side planes, replacing an end that lies outside by the cut
// point. The ends may already be moved when the result is false.
bool clipSegmentToView(EngineVertex& a, EngineVertex& b) {
    // A cut against one plane can leave an end slightly outside a plane handled earlier, so a
    // second round repeats the tests.
    for (int round = 0; round < 2; ++round) {
        for (int plane = 0; plane < 4; ++plane) {
            const bool aOut = outsideStrict(plane, a);
            const bool bOut = outsideStrict(plane, b);
            if (aOut && bOut) return false;
            EngineVertex cut;
            if (aOut) {
                clipToPlane(plane, b, a, cut);
                a = cut;
            } else if (bOut) {
                clipToPlane(plane, a, b, cut);
                b = cut;
            }
        }
    }
    // Whatever is still outside after two rounds is rejected, so a true result guarantees both
    // ends are within the planes.
    for (int plane = 0; plane < 4; ++plane)
        if (outsideStrict(plane, a) || outsideStrict(plane, b)) return false;
    // At depth 0 the side planes meet in the eye point, which passes the plane tests but cannot be
    // projected.
    return a.z > 0 && b.z > 0;
}

// The caller sets gColor beforehand; the line is drawn without depth, in whole pixels.
void draw3DLine(const EngineVertex& a, const EngineVertex& b) {
    if (!prepareLine(a, b)) return;
    const EngineVertex& p = gEngineVertices[kLineScratchA];
    const EngineVertex& q = gEngineVertices[kLineScratchB];
    drawScreenLine(p.sx >> 16, p.sy >> 16, q.sx >> 16, q.sy >> 16);
}

void draw3DLineDepth(const EngineVertex& a, const EngineVertex& b) {
    if (!prepareLine(a, b)) return;
    // prepareTextureMode gets its own copies of the ends, and the line then takes position and
    // depth from them rather than from the scratch entries.
    EngineVertex ends[2] = {gEngineVertices[kLineScratchA], gEngineVertices[kLineScratchB]};
    prepareTextureMode(ends, 2, 1);
    drawScreenLineZ(ends[0].sx >> 16, ends[0].sy >> 16, ends[0].z, ends[1].sx >> 16, ends[1].sy >> 16, ends[1].z);
}
