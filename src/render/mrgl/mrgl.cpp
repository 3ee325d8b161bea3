// The MRGL interpreter: each record's handler reads the record in place and
// returns where drawing goes on.
#include "render/mrgl/mrgl.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/clipper.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "render/mrgl/keyframe.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"

// Draws a model by walking its word stream in place. drawMrgl loops over the records, and
// drawRecord picks a handler by the kind word; the handler returns the address where the walk goes
// on, so jumps and splits are just other return values. Lists fill the shared engine vertices that
// later facets and lines refer to by index, while origin, colour, texture and translucency records
// set globals that stay in force for what follows. Called lists, splits and sub-objects re-enter
// drawMrgl. The stream must be writable, because animated textures keep their clock and frame in
// their own record.
int32_t gRenderFrameTime = 0;
int64_t gRenderAnimationClock = 0;

namespace {

// Being noreturn lets the refused kinds in drawRecord end on this call without falling into the
// next case.
[[noreturn]] void mrglFail(const char* text) { VRK_RAISE(text, gMsgUnexpectedError); }

// Kinds 40 and 53 end the stream after their facet: their handlers return
// this zero word.
int32_t gEndOfStream[1] = {MRGL_RETURN};

// The plane of a facet record: words 2..5.
SFacetPlane planeOf(const int32_t* r) { return {r[2], r[3], r[4], r[5]}; }

// Texture coordinates of a corner kept inside the texture, 16.16.
int32_t clampCoordinate(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

// How one facet kind is drawn: facetDraw fills it in from the kind and the current globals, and
// drawFacet carries it out.
struct SFacetDraw {
    uint32_t flags = 0;
    int32_t mode = 0;
    bool lightFromNormal = false;  // shade level from the facet's normal
    bool flatColour = false;       // draw colour = current colour at that level
    bool choosesPath = false;      // main / alt by the path switch
    // Used in place of flags and mode when choosesPath is set and gPathSwitch is 0.
    uint32_t altFlags = 0;
    int32_t altMode = 0;
    bool depthPassFirst = false;   // kinds 58 and 59 without the library
    int32_t clampLow = 0;          // corner u, v clamp (0, 0: none)
    int32_t clampHigh = 0;
};

constexpr int32_t kOne = 65536;

// Draw flags, texture mode and lighting of each facet kind.
SFacetDraw facetDraw(int32_t kind) {
    SFacetDraw d;
    // A translucency below 255 adds 32 to the flags of the kinds that test it, as in 19 to 51 or
    // 195 to 227.
    const bool translucent = gTranslucency < 255;
    const bool library = rendererIsActive();
    // Only records both choices; drawFacet picks one when it draws. In each use the alternative
    // flags are the main flags plus 512, such as 13 and 525.
    auto path = [&d](uint32_t mainFlags, int32_t mainMode, uint32_t altFlags, int32_t altMode) {
        d.flags = mainFlags;
        d.mode = mainMode;
        d.altFlags = altFlags;
        d.altMode = altMode;
        d.choosesPath = true;
    };
    auto set = [&d](uint32_t flags, int32_t mode, bool normal = false, bool colour = false) {
        d.flags = flags;
        d.mode = mode;
        d.lightFromNormal = normal;
        d.flatColour = colour;
    };
    // With a side above 64 the limits are 65536 and 16711679, so the whole part of u and v stays
    // in 1..254; otherwise it stays in 4..251. The 1 taken from the upper limit keeps the whole
    // part below 255 or 252.
    auto clampAs51 = [&d] {
        const bool large = gActiveTexture.side > 64;
        d.clampLow = large ? kOne : 4 * kOne;
        d.clampHigh = large ? 255 * kOne - 1 : 252 * kOne - 1;
    };
    switch (kind) {
        case 5: set(16, 0, true, true); break;
        case 6: path(4, 0, 516, 0); break;
        case 7: set(1, 0, true); break;
        case 8: set(5, 4); break;
        case 14: set(1, 2, true); break;
        case 15: set(3, 0); break;
        case 17:
            set(translucent ? 51 : 19, 0, true);
            // The whole part stays in 2..253 with the library and in 1..254 without it.
            d.clampLow = library ? 2 * kOne : kOne;
            d.clampHigh = library ? 254 * kOne - 1 : 255 * kOne - 1;
            break;
        case 21: set(1, 2); break;
        case 24: set(217, 1, true); break;
        case 25: set(208, 1, true, true); break;
        case 26: set(217, 1, true); break;
        case 27: set(196, 1); break;
        case 30: set(1, 0, true); break;
        case 33: set(35, 0); break;
        case 34:
            // Flat shading swaps the texture mode for one colour worked out from the normal; the
            // record keeps its textured layout, so its corners are still read three words apart.
            if (gFlatShadeFlag) set(208, 1, true, true);
            else set(209, 3, true);
            break;
        case 35: set(209, 3, true); break;
        case 36: path(13, 4, 525, 0); break;
        case 37: path(13, 5, 525, 5); break;
        case 39: set(5, 5); break;
        case 40: set(1, 0); break;
        case 41: set(gObjectFog != 0 ? 205 : 197, 1); break;
        case 42: set(197, 1); break;
        case 43: set(129, 1); break;
        case 44: set(133, 1); break;
        case 45: set(1, 0); break;
        case 46: set(1, 0); break;
        case 47: set(129, 1); break;
        case 48: set(195, 1, true); break;
        case 49: set(193, 1, true); break;
        case 50: set(1, 2); break;
        case 51:
            set(195, 1);
            clampAs51();
            break;
        case 52:
            if (gFlatShadeFlag) set(192, 1, true, true);
            else set(193, 1);
            break;
        case 53: set(3, 0); break;
        case 54: set(16, 0, true, true); break;
        case 55: set(translucent ? 227 : 195, 1, true); break;
        case 56:
            set(translucent ? 243 : 211, 1, true);
            clampAs51();
            break;
        case 57: set(499, 1, true); break;
        case 58:
            if (library) path(141, 4, 653, 0);
            else {
                path(13, 4, 525, 0);
                d.depthPassFirst = true;
            }
            break;
        case 59:
            if (library) path(141, 5, 653, 5);
            else {
                path(13, 5, 525, 5);
                d.depthPassFirst = true;
            }
            break;
        case 60: set(355, 1, true); break;
        case 62: set(translucent ? 51 : 19, 0, true); break;
        case 63:
            path(103, 1, 615, 1);
            // path leaves the lighting fields alone, so this is set separately.
            d.lightFromNormal = true;
            break;
        case 65:
        case 66: set(487, 1); break;
        default: break;
    }
    return d;
}

// The flags and mode go into globals before selectSpanRoutine, which takes no arguments, and they
// stay set after the polygon is drawn.
void drawOnPath(bool alt, uint32_t flags, int32_t mode, int count, const int32_t* indices) {
    gDrawFlags = flags;
    gTextureMode = mode;
    selectSpanRoutine();
    if (alt) drawPolygonAlt(count, indices);
    else drawPolygon(count, indices);
}

int32_t* drawFacet(int32_t* r) {
    const int32_t kind = r[0];
    const int count = r[1];
    // The count comes from the record and sizes both the step to the next record and the copy into
    // the fixed indices array, so it is checked before either.
    checkPolygonCorners(count);
    const bool textured = facetLayout(kind).layout == EFacetLayout::Textured;
    // Worked out before anything is drawn, so that a facet turned away can be stepped over. Four
    // corners take 18 words in the textured layout and 10 in the plain one.
    const int32_t* next = r + (textured ? 6 + 3 * count : 6 + count);
    const bool endsStream = kind == 40 || kind == 53;
    // Done ahead of the visibility test, so the following records find translucency at 255 even
    // when this facet is turned away.
    if (kind == 15 || kind == 48 || kind == 51 || kind == 53) gTranslucency = 255;
    SFacetDraw d = facetDraw(kind);

    // An extra pass over the same corners with the depth-write flag, before the normal pass sets
    // its own flags. It can take r + 6 as the index list because kinds 58 and 59 have the plain
    // layout.
    if (d.depthPassFirst) {
        if (facetVisible(planeOf(r))) drawOnPath(false, kDrawDepthWrite, 1, count, r + 6);
    }
    // Leaving here keeps the vertices' u and v, the shade level and the draw colour as they were.
    // Kinds 40 and 53 skip the test and are drawn whichever way their plane faces.
    if (!endsStream && !facetVisible(planeOf(r))) return const_cast<int32_t*>(next);

    int32_t indices[kMaxPolygonCorners];
    if (textured) {
        for (int i = 0; i < count; ++i) {
            const int32_t* corner = r + 6 + 3 * i;
            // Kind 66 has the size of a textured record but packs its indices together: with four
            // corners it reads words 6 to 9, where kind 65 reads 6, 9, 12 and 15. Its u and v stay
            // as the vertices already hold them.
            indices[i] = kind == 66 ? r[6 + i] : corner[0];
            if (kind == 66) continue;
            // The coordinates go into the shared vertex, so a vertex used by two facets carries
            // those of the facet handled last.
            EngineVertex& v = gEngineVertices[corner[0]];
            if (d.clampHigh != 0) {
                v.u = clampCoordinate(corner[1], d.clampLow, d.clampHigh);
                v.v = clampCoordinate(corner[2], d.clampLow, d.clampHigh);
            } else {
                v.u = corner[1];
                v.v = corner[2];
            }
        }
    } else {
        std::memcpy(indices, r + 6, sizeof(int32_t) * static_cast<size_t>(count));
    }

    // The shade level must come first, since the flat colour is looked up at that level.
    if (d.lightFromNormal) gShadeLevel = shadeFromNormal({r[2], r[3], r[4]});
    if (d.flatColour) gColor = shadedColor(gCurrentColour, gShadeLevel);

    // Sorted kinds are handed to addSortedPolygon instead of being drawn here. It receives only
    // the corners, so flags, mode and span routine are set beforehand.
    if (kind == 65 || kind == 66) {
        gDrawFlags = d.flags;
        gTextureMode = d.mode;
        selectSpanRoutine();
        addSortedPolygon(count, indices);
    } else if (d.choosesPath && gPathSwitch == 0) {
        drawOnPath(true, d.altFlags, d.altMode, count, indices);
    } else {
        drawOnPath(false, d.flags, d.mode, count, indices);
    }
    return endsStream ? gEndOfStream : const_cast<int32_t*>(next);
}

// Offsets count bytes from the first word of the record that holds them and may be negative: 32 is
// eight words on, -8 two words back. validateMrgl refuses one that is not a multiple of 4.
int32_t* atOffset(int32_t* record, int32_t byteOffset) { return record + byteOffset / 4; }

// A colour number: 0..15 a model colour; -1..-2^30 a fixed palette index;
// bit 31 set and bit 30 clear a packed colour (red bits 0-7, green 8-15, blue
// 16-23), turned here into the nearest palette index p and kept as -p.
void setColourNumber(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    // Small negative numbers have both top bits set (-1 is 0xFFFFFFFF, -2^30 is 0xC0000000), so
    // they fail this test and are stored unchanged. 0x80FF0000 passes and means blue 255 with no
    // red or green.
    if ((bits & 0x80000000u) && !(bits & 0x40000000u)) {
        const int red = bits & 0xFF, green = (bits >> 8) & 0xFF, blue = (bits >> 16) & 0xFF;
        gCurrentColour = -static_cast<int32_t>(gColorMap[colorMapIndex(red, green, blue)]);
        return;
    }
    gCurrentColour = value;
}

void selectNamedTexture(const char* name) {
    // A texture record of kind 13 with slot hint 0.
    int32_t record[6] = {MRGL_TEXTURE, 0, 0, 0, 0, 0};
    // Copying at most 15 bytes into the 16 zeroed ones leaves the name terminated.
    std::memcpy(record + 2, name, strnlen(name, 15));
    mrglTexture(reinterpret_cast<uint8_t*>(record));
}

int32_t* drawRecord(int32_t* r);

int32_t* drawAnimatedTexture(int32_t* r) {
    const int32_t frames = r[2];
    const int32_t duration = r[4];
    // Both values are divisors below, so zero must be refused here.
    if (frames < 1 || duration <= 0) mrglFail("Bad MRGL struct");
    // Word 5 gathers the time over successive drawings; the unsigned sum wraps at 2^32 instead of
    // overflowing.
    const uint32_t elapsed = static_cast<uint32_t>(r[5]) + static_cast<uint32_t>(gRenderFrameTime);
    r[5] = static_cast<int32_t>(elapsed);
    // With 4 frames of 6553 units each, an elapsed time of 40000 gives 40000 / 6553 = 6, and 6 % 4
    // selects frame 2.
    const int32_t frame = static_cast<int32_t>((elapsed / static_cast<uint32_t>(duration)) % static_cast<uint32_t>(frames));
    if (frame != r[3]) r[6] = 1;
    r[3] = frame;
    selectNamedTexture(reinterpret_cast<const char*>(r + 7 + 8 * frame));
    r[6] = 0;
    return r + 7 + 8 * frames;
}

int32_t* drawLines(int32_t* r) {
    const int32_t n = r[1];
    const uint8_t index = unshadedColorIndex(gCurrentColour);
    // Repeats the palette index in all four bytes: 0x2A becomes 0x2A2A2A2A.
    gColor = 0x01010101u * index;
    // The indices form one connected line, so n of them give n - 1 segments, and 0 or 1 draws
    // nothing.
    for (int32_t i = 0; i + 1 < n; ++i) {
        const int32_t a = r[2 + i], b = r[3 + i];
        if (a < 0 || a >= kEngineVertexCount || b < 0 || b >= kEngineVertexCount) mrglFail("Bad MRGL struct");
        draw3DLine(gEngineVertices[a], gEngineVertices[b]);
    }
    return r + 2 + std::max(n, 0);
}

int32_t* drawVertexList(int32_t* r) {
    const int32_t first = r[1], n = r[2];
    if (n > kEngineVertexCount) mrglFail("vlist - too many verticies");
    // The sum is taken in 64 bits, because a large first index plus a count could overflow 32 and
    // slip under the limit.
    if (first < 0 || n < 0 || int64_t{first} + n > kEngineVertexCount) mrglFail("vlist - too many verticies");
    const int32_t* points = r + 3;
    int32_t inView = 0;
    for (int32_t i = 0; i < n; ++i) {
        EngineVertex& v = gEngineVertices[first + i];
        transformVertex(v, {points[3 * i], points[3 * i + 1], points[3 * i + 2]});
        v.fog = gObjectFog;
        if (v.sx >= 0) ++inView;
    }
    // When every vertex of the list has sx of 0 or more, the facets after it can go unclipped.
    // This lasts until an MRGL_RETURN switches clipping on again.
    if (inView == n) gClippingNeeded = 0;
    return r + 3 + 3 * n;
}

bool listRangeOk(int32_t first, int32_t n) {
    return first >= 0 && n >= 0 && int64_t{first} + n <= kEngineVertexCount;
}

int32_t* drawRecord(int32_t* r) {
    const int32_t kind = r[0];
    switch (kind) {
        case MRGL_ORIGIN: {
            // The eye relative to the origin wraps within +-2^25 on each axis.
            auto wrap26 = [](int32_t eye, int32_t origin) {
                // Keeps the low 26 bits, which the two shifts then sign-extend from bit 25. A
                // difference of -200 comes back as -200, while 40000000 wraps to 40000000 -
                // 67108864 = -27108864.
                const uint32_t d = (static_cast<uint32_t>(eye) - static_cast<uint32_t>(origin)) & 0x3FFFFFFu;
                return static_cast<int32_t>(d << 6) >> 6;
            };
            // Starts afresh from the view position, so an MRGL_MAGNIFY has to come after the
            // origin it scales; one placed before would be overwritten.
            gModelEye = {wrap26(gViewPosition.x, r[1]), wrap26(gViewPosition.y, r[2]), wrap26(gViewPosition.z, r[3])};
            return r + 4;
        }
        case MRGL_MAGNIFY: {
            // Scales the eye into the units of the stored points, so the points themselves need no
            // multiplication. The factor is 16.16 (131072 doubles), hence the 64-bit products.
            const int64_t m = r[1];
            gModelEye = {static_cast<int32_t>((gModelEye.x * m) >> 16), static_cast<int32_t>((gModelEye.y * m) >> 16),
                         static_cast<int32_t>((gModelEye.z * m) >> 16)};
            return r + 2;
        }
        case MRGL_VLIST: return drawVertexList(r);
        case MRGL_NLIST: {
            if (!listRangeOk(r[1], r[2])) mrglFail("vlist - too many verticies");
            for (int32_t i = 0; i < r[2]; ++i) {
                const int32_t* n = r + 3 + 3 * i;
                gEngineVertices[r[1] + i].shade = shadeNormalSpecular({n[0], n[1], n[2]});
            }
            return r + 3 + 3 * r[2];
        }
        case MRGL_UVLIST: {
            if (!listRangeOk(r[1], r[2])) mrglFail("vlist - too many verticies");
            for (int32_t i = 0; i < r[2]; ++i) {
                gEngineVertices[r[1] + i].u = r[3 + 2 * i];
                gEngineVertices[r[1] + i].v = r[4 + 2 * i];
            }
            return r + 3 + 2 * r[2];
        }
        case MRGL_ULIST: {
            if (!listRangeOk(r[1], r[2])) mrglFail("vlist - too many verticies");
            // Only u is set, from a whole number: 5 becomes 327680. Shifting as unsigned keeps
            // large and negative values well defined.
            for (int32_t i = 0; i < r[2]; ++i)
                gEngineVertices[r[1] + i].u = static_cast<int32_t>(static_cast<uint32_t>(r[3 + i]) << 16);
            return r + 3 + r[2];
        }
        case MRGL_SUBOBJECT: {
            int32_t matrix[9];
            // applyObjectTransform and the sub-list change the view matrix, eye and light, so they
            // are saved here and put back on both the normal and the failing way out. Colour,
            // texture and translucency are not restored and carry over to the records that follow.
            std::memcpy(matrix, gViewMatrix, sizeof matrix);
            const SIntVector eye = gModelEye, light = gLightVector;
            applyObjectTransform(r[2], r[3], r[4], r[5], r[6], r[7]);
            try {
                drawMrgl(atOffset(r, r[1]));
            } catch (...) {
                std::memcpy(gViewMatrix, matrix, sizeof matrix);
                gModelEye = eye;
                gLightVector = light;
                throw;
            }
            std::memcpy(gViewMatrix, matrix, sizeof matrix);
            gModelEye = eye;
            gLightVector = light;
            return r + 8;
        }
        case MRGL_COLOR:
            setColourNumber(r[1]);
            return r + 2;
        case MRGL_CALL:
            // Nothing is saved around a called list: an origin or colour it sets still holds when
            // the caller goes on.
            drawMrgl(atOffset(r, r[1]));
            return r + 2;
        case MRGL_SPLIT:
            // Both lists are drawn whichever way the plane faces; the test decides only their
            // order. The first is drawn by recursion and the second continues this stream, so its
            // MRGL_RETURN ends the stream as well.
            if (facetVisible({r[1], r[2], r[3], r[4]})) {
                drawMrgl(atOffset(r, r[6]));
                return atOffset(r, r[5]);
            }
            drawMrgl(atOffset(r, r[5]));
            return atOffset(r, r[6]);
        case MRGL_TEXTURE: return reinterpret_cast<int32_t*>(mrglTexture(reinterpret_cast<uint8_t*>(r)));
        case MRGL_TEXTURE2: return reinterpret_cast<int32_t*>(mrglTexture2(reinterpret_cast<uint8_t*>(r)));
        case MRGL_ANIMTEXTURE: return drawAnimatedTexture(r);
        case MRGL_TRANSLUCENCY:
            setTranslucency(r[1]);
            return r + 2;
        case MRGL_JUMP: return atOffset(r, r[1]);
        case MRGL_LINES: return drawLines(r);
        case MRGL_KEYFRAME: return drawKeyFrames(r);
        // Written by the model writer after the vertex (and normal) list of a
        // depth-buffered model, ahead of its depth-tested facets, and required
        // there by key frames: a marker that drawing steps over.
        case MRGL_ZBUFFERPOLY: return r + 3;
        case MRGL_MODELSTRUCT: mrglFail("modelStruct not supported");
        case 19: mrglFail("Bad MRGL struct");
        case 16:
        case 28: VRK_RAISE_F(gMsgUnexpectedError, "Old func : %d", kind);
        default: return drawFacet(r);
    }
}

}  // namespace

void drawPlainFacet(int32_t kind, int count, const int32_t* corners) {
    checkPolygonCorners(count);
    // The unnamed words start as zero, which gives the zero plane, and the extra word holds the
    // closing MRGL_RETURN. Only plain-layout kinds fit, since the corners are copied as bare
    // indices.
    int32_t record[6 + kMaxPolygonCorners + 1] = {kind, count};
    std::memcpy(record + 6, corners, sizeof(int32_t) * static_cast<size_t>(count));
    record[6 + count] = MRGL_RETURN;
    // An earlier vertex list may have switched clipping off, and these corners did not pass
    // through that test.
    gClippingNeeded = 1;
    drawMrgl(record);
}

// No length is passed, so nothing here stops a walk that leaves the block; a model file has to
// pass validateMrgl first.
void drawMrgl(int32_t* stream) {
    if (!stream) mrglFail("Bad pointer!");
    int32_t* r = stream;
    for (;;) {
        const int32_t kind = r[0];
        if (kind == MRGL_RETURN) {
            // Also reached at the end of a called list, so the caller's remaining facets are
            // clipped until another vertex list proves to be fully in view.
            gClippingNeeded = 1;
            return;
        }
        if (kind < 0 || kind > 66) mrglFail("Bad code!");
        r = drawRecord(r);
    }
}
