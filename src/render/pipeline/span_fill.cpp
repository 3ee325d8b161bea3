/*
 * Fills one pixel row of a polygon between two edges, and also clears frame and depth rows and
 * blends rows of palette pixels. selectSpanRoutine picks a filler from the frame depth and
 * gUseMMX, and the edge walk reaches it through callSpanFiller. A filler first has setUpSpan turn
 * the two edges into clipped start values and per-pixel steps, then loops over the pixels: depth
 * test, texel or flat colour, and in the MMX variants light, fog or blending. Draw flags, current
 * texture and frame buffer are globals read again for every span, so they must be set before a
 * polygon is walked. In the depth buffer the larger key wins and zero is the cleared value.
 */
#include "render/pipeline/span_fill.h"

#include <algorithm>
#include <cstring>

#include "render/images/color_tables.h"
#include "render/pipeline/fixed_point.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "render/video/processor.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/scan_convert.h"
#include "render/images/texture_cache.h"

// Holds the 16-bit routine until selectSpanRoutine runs; at any other depth that routine returns
// without drawing.
SpanRoutine gSpanRoutine = spanFill16MMX;

namespace {

// Full light on the 4096 scale of the light channels; the flat default is a
// step below it.
constexpr int32_t kDefaultLight = 4080;

// Needs n above 0, which setUpSpan ensures by rejecting empty spans first. Widths beyond the table
// cost one division.
uint32_t reciprocal(int n) {
    return n < kReciprocalCount ? gReciprocal[n] : 0xFFFFFFFFu / static_cast<uint32_t>(n);
}

// (b - a) / n by one multiplication with the reciprocal, keeping the high
// 32 bits of the 64-bit product.
int32_t spanStep(int32_t a, int32_t b, uint32_t recip) {
    // The shift rounds down. With recip = 0xFFFFFFFF / 10 = 429496729, a difference of 1000 gives
    // a step of 99 and one of -1000 gives -100.
    return static_cast<int32_t>((static_cast<int64_t>(wrapSub(b, a)) * static_cast<int64_t>(recip)) >> 32);
}

// The values interpolated across one span, after the clip window has cut its
// ends; every value holds at the first pixel drawn.
struct SSpan {
    // Points at the word of the first drawn pixel, so it is indexed from 0 like the output
    // pointer. When it is null, depth test and depth write are both off.
    uint32_t* depth;  // the row's depth words, or null
    int32_t x0;
    // Pixels left after clipping, at least 1 once setUpSpan has returned true.
    int32_t count;
    // fog doubles as the per-vertex opacity when kDrawVertexOpacity is set; z is compared and
    // stored as an unsigned key.
    int32_t u, du, v, dv, z, dz, fog, dfog;
    int32_t light[3], dlight[3];  // red, green, blue multipliers, 4096 = full
};

// Divides the perspective-prepared u or v of an edge back by its depth key;
// texture mode 1 prepared them against the polygon's largest key instead of 2^24.
int32_t undoPerspective(int32_t value, int32_t depth) {
    // A zero key cannot be divided by, so the value passes through as it is.
    if (depth == 0) return value;
    // Example: u = 1000 at key 50 in a polygon whose largest key is 100 was stored as 500, and 500
    // * 100 / 50 gives 1000 again. The quotient can leave the 32-bit range when the key is small,
    // hence the saturation.
    if (gTextureMode == 1) return saturate32(static_cast<int64_t>(value) * gPerspectiveScale / depth);
    // Example for mode 2: with nearest depth 100, a corner at depth 200 with u = 1000 was stored
    // as u = 500 and key 2^23, and (500 << 24) / 2^23 gives back 1000.
    return static_cast<int32_t>((static_cast<int64_t>(value) << 24) / depth);
}

// Span set-up shared by the four routines; false when nothing is drawn.
bool setUpSpan(int row, const SEdge& a, const SEdge& b, bool withLight, SSpan& s) {
    // The edges may arrive in either order, because the walk does not sort them by x; sorting here
    // keeps the width positive.
    const SEdge* left = &a;
    const SEdge* right = &b;
    if (left->value[kEdgeX] > right->value[kEdgeX]) std::swap(left, right);
    int32_t x0 = left->value[kEdgeX] >> 16;
    int32_t x1 = right->value[kEdgeX] >> 16;
    // The right column is excluded, so polygons sharing an edge do not both draw its pixel. Edges
    // in the same column draw nothing.
    const int32_t n = x1 - x0;
    if (n <= 0) return false;
    if (row < 0 || row >= gFrameBuffer.ySize || row < gFrameBuffer.yMin || row > gFrameBuffer.yMax) return false;
    // Taken from the full width before clipping, so the slopes do not change when the window cuts
    // the span.
    const uint32_t recip = reciprocal(n);

    auto pair = [&](int k, int32_t& value, int32_t& step) {
        value = left->value[k];
        step = spanStep(left->value[k], right->value[k], recip);
    };
    const uint32_t flags = gDrawFlags;
    pair(kEdgeDepth, s.z, s.dz);
    pair(kEdgeFog, s.fog, s.dfog);
    // The division is done at the two span ends only, and u and v run linearly between them. Both
    // ends must be divided before the step is formed, since the stored values are still scaled by
    // depth.
    if (spansUndoPerspective()) {
        const int32_t lz = left->value[kEdgeDepth], rz = right->value[kEdgeDepth];
        const int32_t lu = undoPerspective(left->value[kEdgeU], lz), ru = undoPerspective(right->value[kEdgeU], rz);
        const int32_t lv = undoPerspective(left->value[kEdgeV], lz), rv = undoPerspective(right->value[kEdgeV], rz);
        s.u = lu;
        s.du = spanStep(lu, ru, recip);
        s.v = lv;
        s.dv = spanStep(lv, rv, recip);
    } else {
        pair(kEdgeU, s.u, s.du);
        pair(kEdgeV, s.v, s.dv);
    }
    if (withLight) {
        // Coloured light takes precedence over vertex shade. Channel levels of 0..65535 become
        // 0..4095 by the division by 16.
        if (flags & kDrawColouredLight) {
            const int kinds[3] = {kEdgeShade, kEdgeGreen, kEdgeBlue};
            for (int c = 0; c < 3; ++c) {
                const int32_t l = left->value[kinds[c]] / 16, r = right->value[kinds[c]] / 16;
                s.light[c] = l;
                s.dlight[c] = spanStep(l, r, recip);
            }
        } else if (flags & kDrawVertexShade) {
            // Vertex shade carries an offset of 256, so 256 is dark and 4351 is the brightest. The
            // subtraction is done in 64 bits because an extrapolated edge value near the lower
            // 32-bit limit would overflow.
            const int32_t l = static_cast<int32_t>(std::clamp<int64_t>(int64_t{left->value[kEdgeShade]} - 256, 0, 4095));
            const int32_t r = static_cast<int32_t>(std::clamp<int64_t>(int64_t{right->value[kEdgeShade]} - 256, 0, 4095));
            for (int c = 0; c < 3; ++c) {
                s.light[c] = l;
                s.dlight[c] = spanStep(l, r, recip);
            }
        } else {
            // Flat shade lights every span, textured or not, with the level
            // the pipeline computed for the facet.
            const int32_t level = (flags & kDrawFlatShade) ? 16 * std::clamp((gShadeLevel - 256) / 16, 0, 255)
                                                           : kDefaultLight;
            for (int c = 0; c < 3; ++c) {
                s.light[c] = level;
                s.dlight[c] = 0;
            }
        }
    }

    // A span never reaches outside the clip window: the projection keeps
    // polygons inside it, and rounding at its edges must not write past a row.
    const int32_t lo = std::max(gFrameBuffer.xMin, 0);
    const int32_t hi = std::min(gFrameBuffer.xMax + 1, gFrameBuffer.xSize);
    if (x0 < lo) {
        // Jumping over the cut pixels must leave the same values as stepping through them: a span
        // starting at -3 with lo = 0 adds three steps to each value. Without this the texture and
        // depth would slide along the window's left edge.
        const int64_t skip = lo - x0;
        auto advance = [skip](int32_t& value, int32_t step) { value = static_cast<int32_t>(value + step * skip); };
        advance(s.u, s.du);
        advance(s.v, s.dv);
        advance(s.z, s.dz);
        advance(s.fog, s.dfog);
        for (int c = 0; c < 3; ++c) advance(s.light[c], s.dlight[c]);
        x0 = lo;
    }
    // Cutting the right end needs no adjustment, because values are counted from the left.
    if (x1 > hi) x1 = hi;
    if (x1 <= x0) return false;
    s.x0 = x0;
    s.count = x1 - x0;
    // Rows without depth storage yield null, so such a span is drawn untested.
    s.depth = gFrameBuffer.zRows[row] ? gFrameBuffer.zRows[row] + x0 : nullptr;
    return true;
}

// The two masked parts are simply added, so the v part must come out of its shift and mask already
// as a row offset. The masks make coordinates outside the texture wrap round, and the index cannot
// exceed uMask + vMask.
inline int texelIndex(int32_t u, int32_t v) {
    const SActiveTexture& t = gActiveTexture;
    return static_cast<int>((static_cast<uint32_t>(u >> t.uShift) & t.uMask) +
                            (static_cast<uint32_t>(v >> t.vShift) & t.vMask));
}

// c counts 0 red, 1 green, 2 blue, the order also used by SSpan::light and gChannels16.
inline int channel(uint32_t rgb, int c) { return (rgb >> (16 - 8 * c)) & 0xFF; }

inline uint32_t packRGB(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// The colour of a palette index as 0x00RRGGBB.
inline uint32_t paletteRGB(uint32_t index) {
    const PaletteEntry& p = gPalette[index & 255];
    return packRGB(p.red, p.green, p.blue);
}

// Frame pixels: 32-bit pixels are 0x00RRGGBB; 16-bit ones go through the
// pixel format's masks and shifts.
struct SPixel32 {
    using Type = uint32_t;
    // The top byte of a frame pixel is dropped so that it cannot leak into colour arithmetic.
    static uint32_t toRGB(uint32_t p) { return p & 0xFFFFFF; }
    static uint32_t fromRGB(uint32_t rgb) { return rgb; }
    static uint32_t texelRGB(uint8_t t) { return gActiveTexture.texel32[t]; }
    static uint32_t plainTexel(uint8_t t) { return gActiveTexture.texel32[t]; }
    static uint32_t plainColour(uint32_t index) { return gPixel32[index & 255]; }
};

// The 16-bit pixel format as the fillers use it, taken from the format once
// a span: per channel the mask, its position and the bits an 8-bit channel
// loses (a channel of 8 bits or more is left out).
struct SChannel16 {
    uint32_t mask;
    int shift;
    int dropped;
};
// Shared by the conversions in SPixel16, so loadPixelFormat16 must run before any toRGB or
// fromRGB; spanFill16MMX and blendRow16 see to that.
SChannel16 gChannels16[3];

void loadPixelFormat16() {
    const SPixelFormat& f = gPixelFormat;
    const uint32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
    const SChannelInfo* info[3] = {&f.red, &f.green, &f.blue};
    for (int c = 0; c < 3; ++c) {
        // A channel whose shifts are out of range gets mask 0, and so reads and writes as zero
        // instead of being shifted by an invalid amount.
        const bool usable = info[c]->dropped >= 0 && info[c]->dropped < 8 && info[c]->shift >= 0 && info[c]->shift < 16;
        gChannels16[c] = usable ? SChannel16{masks[c], info[c]->shift, info[c]->dropped} : SChannel16{0, 0, 0};
    }
}

struct SPixel16 {
    using Type = uint16_t;
    // Bits lost in the frame come back as zeros: with mask 0xF800, shift 11 and 3 dropped bits, a
    // full red of 31 reads as 248, not 255.
    static uint32_t toRGB(uint32_t p) {
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c) {
            const SChannel16& ch = gChannels16[c];
            rgb |= (((p & ch.mask) >> ch.shift) << ch.dropped) << (16 - 8 * c);
        }
        return rgb;
    }
    // The reverse of toRGB: with the same red channel, 255 >> 3 = 31 is shifted to 0xF800. The
    // mask keeps a channel from spilling into its neighbour.
    static uint16_t fromRGB(uint32_t rgb) {
        uint32_t p = 0;
        for (int c = 0; c < 3; ++c) {
            const SChannel16& ch = gChannels16[c];
            p |= ((((rgb >> (16 - 8 * c)) & 0xFF) >> ch.dropped) << ch.shift) & ch.mask;
        }
        return static_cast<uint16_t>(p);
    }
    static uint32_t texelRGB(uint8_t t) { return gActiveTexture.texelRGB[t]; }
    static uint16_t plainTexel(uint8_t t) { return gActiveTexture.texel16[t]; }
    static uint16_t plainColour(uint32_t index) { return gPixel16[index & 255]; }
};

// Chosen once per span and compiled into the loop. Keyed tests the colour for zero and may blend;
// OpacityMap weighs each texel by the map and reads the frame whatever kDrawOverFrame says.
enum class EPath { Opaque, Keyed, OpacityMap };

// Computes channel * light / 4096: 200 at light 2048 gives 100. Negative light, which stepping can
// produce, counts as dark, and results are capped at 255 so that strong light cannot carry into
// the next channel. At kDefaultLight a channel of 255 comes out as 254.
inline uint32_t lightColour(uint32_t rgb, const int32_t light[3]) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int64_t lit = (static_cast<int64_t>(channel(rgb, c)) * 16 * std::max(light[c], 0)) >> 16;
        out |= static_cast<uint32_t>(std::min<int64_t>(lit, 255)) << (16 - 8 * c);
    }
    return out;
}

// Example with lit 200, under 100 and weight 128: alpha gives (200 * 128 + 100 * 127) >> 8 = 149,
// additive gives 100 + 100 = 200. The alpha weights add up to 255 and the divisor is 256, so that
// case needs no cap but loses a little: at weight 0 an under value of 100 becomes 99.
inline uint32_t blend(uint32_t lit, uint32_t under, int weight, bool additive) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int l = channel(lit, c), u = channel(under, c);
        const int v = additive ? std::min((l * weight + u * 256) >> 8, 255) : (l * weight + u * (255 - weight)) >> 8;
        out |= static_cast<uint32_t>(v) << (16 - 8 * c);
    }
    return out;
}

// Draws one span with light, and with fog or blending depending on the path. The Keyed and
// OpacityMap paths read texels without checking them, so the caller must have a current texture,
// and an opacity map for the latter.
template <typename Pixel, EPath path>
void drawLitSpan(typename Pixel::Type* out, SSpan& s) {
    const uint32_t flags = gDrawFlags;
    const bool textured = (flags & kDrawTextured) && gActiveTexture.pixels;
    const bool depthTest = (flags & kDrawDepthTest) && s.depth;
    const bool depthWrite = (flags & kDrawDepthWrite) && s.depth;
    const bool fog = (flags & kDrawFog) != 0;
    const bool overFrame = (flags & kDrawOverFrame) != 0;
    const bool vertexOpacity = (flags & kDrawVertexOpacity) != 0;
    const bool additive = gBlendMode != 0;
    // With coloured light the base is white, so the three light channels themselves give an
    // untextured facet its colour.
    const uint32_t flat = (flags & kDrawColouredLight) ? 0xFFFFFFu : paletteRGB(gColor);
    const uint32_t fogColour = packRGB(gTrueColor.red & 255, gTrueColor.green & 255, gTrueColor.blue & 255);
    // Brings 0..255 to the 0..65535 scale of the vertex opacity, so both can be used as a below.
    const int32_t constantOpacity = gTranslucency * 256;
    const uint8_t* texels = gActiveTexture.pixels;
    const uint8_t* opacity = gActiveTexture.opacity;

    for (int i = 0; i < s.count; ++i) {
        const uint32_t key = static_cast<uint32_t>(s.z);
        // Equal keys pass, so of two surfaces at the same depth the one drawn later shows.
        if (!depthTest || key >= s.depth[i]) {
            bool drawn = true;
            if constexpr (path == EPath::Opaque) {
                const uint32_t colour = textured ? Pixel::texelRGB(texels[texelIndex(s.u, s.v)]) : flat;
                uint32_t lit = lightColour(colour, s.light);
                // Fog is applied after lighting, so full fog hides shading too. The other two
                // paths apply none; there the same word may hold opacity.
                if (fog) {
                    const int f = (s.fog >> 8) & 255;
                    uint32_t fogged = 0;
                    for (int c = 0; c < 3; ++c)
                        fogged |= static_cast<uint32_t>((channel(lit, c) * (255 - f) + channel(fogColour, c) * f) >> 8)
                                  << (16 - 8 * c);
                    lit = fogged;
                }
                out[i] = static_cast<typename Pixel::Type>(Pixel::fromRGB(lit));
            } else {
                const int index = texelIndex(s.u, s.v);
                const int32_t a = vertexOpacity ? (s.fog & 0xFFFF) : constantOpacity;
                const uint32_t colour = Pixel::texelRGB(texels[index]);
                if constexpr (path == EPath::Keyed) {
                    // The key is the looked-up colour being zero, not the texel number; the 8-bit
                    // filler tests the texel itself.
                    if (colour == 0) {
                        drawn = false;
                    } else {
                        // Without kDrawOverFrame the texel is weighted against black, so lower
                        // opacity darkens it instead of showing the frame.
                        const uint32_t under = overFrame ? Pixel::toRGB(out[i]) : 0;
                        const uint32_t lit = lightColour(colour, s.light);
                        out[i] = static_cast<typename Pixel::Type>(Pixel::fromRGB(blend(lit, under, (a >> 8) & 255, additive)));
                    }
                } else {
                    const int m = opacity[index];
                    if (m == 0) {
                        drawn = false;
                    } else {
                        const uint32_t lit = lightColour(colour, s.light);
                        // A fully opaque texel under near-full opacity is stored directly, which
                        // avoids the small loss of the blend. Additive mode must still add, so it
                        // never takes this branch.
                        if (a > 0xFF00 && m >= 255 && !additive) {
                            out[i] = static_cast<typename Pixel::Type>(Pixel::fromRGB(lit));
                        } else {
                            // Example: map value 128 with a = 0x8000 gives a weight of 64.
                            const int weight = ((m * a) >> 16) & 255;
                            out[i] = static_cast<typename Pixel::Type>(
                                Pixel::fromRGB(blend(lit, Pixel::toRGB(out[i]), weight, additive)));
                        }
                    }
                }
            }
            // Skipped texels leave their depth word alone, so that something farther away can
            // still be drawn through the holes later.
            if (drawn && depthWrite) s.depth[i] = key;
        }
        // The values advance for rejected pixels as well; otherwise everything right of a hidden
        // pixel would be shifted.
        s.u = wrapAdd(s.u, s.du);
        s.v = wrapAdd(s.v, s.dv);
        s.z = wrapAdd(s.z, s.dz);
        s.fog = wrapAdd(s.fog, s.dfog);
        s.light[0] = wrapAdd(s.light[0], s.dlight[0]);
        s.light[1] = wrapAdd(s.light[1], s.dlight[1]);
        s.light[2] = wrapAdd(s.light[2], s.dlight[2]);
    }
}

// Stores the keys without comparing them to what is there, so it also replaces nearer ones.
void depthOnlySpan(SSpan& s) {
    if (!s.depth) return;
    for (int i = 0; i < s.count; ++i) {
        s.depth[i] = static_cast<uint32_t>(s.z);
        s.z = wrapAdd(s.z, s.dz);
    }
}

template <typename Pixel>
void fillMMX(int row, const SEdge& left, const SEdge& right) {
    SSpan s;
    if (!setUpSpan(row, left, right, true, s)) return;
    // An exact comparison: any further flag beside kDrawDepthWrite makes this an ordinary drawn
    // span.
    if (gDrawFlags == kDrawDepthWrite) {
        depthOnlySpan(s);
        return;
    }
    auto* out = reinterpret_cast<typename Pixel::Type*>(gFrameBuffer.rows[row]) + s.x0;
    // The opacity map counts only for textured spans: a flat facet drawn while
    // a texture with one is current stays flat.
    const bool hasOpacityMap = gActiveTexture.opacity && (gDrawFlags & kDrawTextured) && gActiveTexture.pixels;
    // The opacity map wins over the keyed flag when both apply.
    if (!hasOpacityMap && !(gDrawFlags & kDrawKeyed)) {
        drawLitSpan<Pixel, EPath::Opaque>(out, s);
    } else if (!gActiveTexture.pixels) {
        return;  // a keyed span needs texels
    } else if (hasOpacityMap) {
        drawLitSpan<Pixel, EPath::OpacityMap>(out, s);
    } else {
        drawLitSpan<Pixel, EPath::Keyed>(out, s);
    }
}

// Copies texels or the flat colour unlit, using values already in the frame's format, so the
// 16-bit variant does not need loadPixelFormat16. Light, fog and blending flags have no effect
// here.
template <typename Pixel>
void fillPlain(int row, const SEdge& left, const SEdge& right) {
    SSpan s;
    if (!setUpSpan(row, left, right, false, s)) return;
    const uint32_t flags = gDrawFlags;
    if (flags == kDrawDepthWrite) {
        depthOnlySpan(s);
        return;
    }
    const bool textured = (flags & kDrawTextured) && gActiveTexture.pixels;
    // Spans that need per-texel transparency are left out altogether, with neither colour nor
    // depth written.
    if ((textured && gActiveTexture.opacity) || (flags & kDrawKeyed)) return;
    const bool depthTest = (flags & kDrawDepthTest) && s.depth;
    const bool depthWrite = (flags & kDrawDepthWrite) && s.depth;
    const auto flat = Pixel::plainColour(gColor);
    auto* out = reinterpret_cast<typename Pixel::Type*>(gFrameBuffer.rows[row]) + s.x0;
    for (int i = 0; i < s.count; ++i) {
        const uint32_t key = static_cast<uint32_t>(s.z);
        if (!depthTest || key >= s.depth[i]) {
            out[i] = textured ? Pixel::plainTexel(gActiveTexture.pixels[texelIndex(s.u, s.v)]) : flat;
            if (depthWrite) s.depth[i] = key;
        }
        s.u = wrapAdd(s.u, s.du);
        s.v = wrapAdd(s.v, s.dv);
        s.z = wrapAdd(s.z, s.dz);
    }
}

// 8-bit frames hold palette indices: texels are mapped from the texture's own
// palette to the engine palette by the table made when the texture became
// current, light and fog go through the light and fog tables and
// translucency through the blend tables.

inline int lightRow(const int32_t light[3], bool coloured) {
    // The table has one brightness per row, so coloured light is reduced to the mean of its
    // channels.
    const int32_t level = coloured ? (std::max(light[0], 0) + std::max(light[1], 0) + std::max(light[2], 0)) / 3
                                   : std::max(light[0], 0);
    // Rounds to the nearest of the 256-wide steps: 2048 gives row 8 and 4080 gives row 16, before
    // the cap that keeps the row inside the table.
    return std::min((level + 128) >> 8, kLightRows - 2);
}

// The parameter switches lighting, fog and keyed drawing on; without it the filler stores plain
// indices and rejects keyed spans, as fillPlain does.
template <bool mmx>
void fill8(int row, const SEdge& left, const SEdge& right) {
    SSpan s;
    if (!setUpSpan(row, left, right, mmx, s)) return;
    const uint32_t flags = gDrawFlags;
    if (flags == kDrawDepthWrite) {
        depthOnlySpan(s);
        return;
    }
    const bool textured = (flags & kDrawTextured) && gActiveTexture.pixels;
    const bool opacityMap = textured && gActiveTexture.opacity;
    const bool keyed = (flags & kDrawKeyed) || opacityMap;
    if (keyed && (!mmx || !textured)) return;
    const bool depthTest = (flags & kDrawDepthTest) && s.depth;
    const bool depthWrite = (flags & kDrawDepthWrite) && s.depth;
    const bool fog = mmx && (flags & kDrawFog);
    const bool coloured = (flags & kDrawColouredLight) != 0;
    // Textured spans always pass through the light table, at kDefaultLight if no shading flag is
    // set. Flat colours do so only when a flag asks for it.
    const bool relight = mmx && (textured || (flags & (kDrawVertexShade | kDrawColouredLight | kDrawFlatShade)));
    const bool overFrame = (flags & kDrawOverFrame) || opacityMap;
    const bool additive = gBlendMode != 0;
    const int32_t constantOpacity = gTranslucency * 256;
    // Index 255 stands in for the white base of the true-colour fillers, to be shaded by the light
    // table.
    const uint8_t flat = coloured && !textured ? 255 : static_cast<uint8_t>(gColor & 255);
    uint8_t* out = gFrameBuffer.rows[row] + s.x0;
    for (int i = 0; i < s.count; ++i) {
        const uint32_t key = static_cast<uint32_t>(s.z);
        if (!depthTest || key >= s.depth[i]) {
            const int texel = textured ? texelIndex(s.u, s.v) : 0;
            uint8_t colour = textured ? gActiveTexture.texel8[gActiveTexture.pixels[texel]] : flat;
            if (relight) colour = gLightTable[lightRow(s.light, coloured) * 256 + colour];
            bool drawn = true;
            if (keyed) {
                const int32_t a = (flags & kDrawVertexOpacity) ? (s.fog & 0xFFFF) : constantOpacity;
                int weight = (a >> 8) & 255;
                // -1 marks a texel the map makes fully transparent, which differs from a small
                // weight of 0: that one still counts as drawn and writes depth.
                if (opacityMap) weight = gActiveTexture.opacity[texel] == 0 ? -1 : ((gActiveTexture.opacity[texel] * a) >> 16) & 255;
                if (gActiveTexture.pixels[texel] == 0 || weight < 0) drawn = false;
                else {
                    const uint8_t under = overFrame ? out[i] : 0;
                    if (additive) colour = gBlendAdd[colour * 256 + under];
                    else if (weight < 64) colour = under;
                    else if (weight < 192) colour = gBlendAverage[colour * 256 + under];
                }
            } else if (fog) {
                const int f = (s.fog >> 8) & 255;
                // Maps fog 0..255 to table rows 1..16: 0 gives row 1, 128 gives row 9, 255 gives
                // row 16. Each row holds 256 colours.
                colour = gFogTable[((f * 15 + 127) / 255 + 1) * 256 + colour];
            }
            if (drawn) {
                out[i] = colour;
                if (depthWrite) s.depth[i] = key;
            }
        }
        s.u = wrapAdd(s.u, s.du);
        s.v = wrapAdd(s.v, s.dv);
        s.z = wrapAdd(s.z, s.dz);
        s.fog = wrapAdd(s.fog, s.dfog);
        s.light[0] = wrapAdd(s.light[0], s.dlight[0]);
        s.light[1] = wrapAdd(s.light[1], s.dlight[1]);
        s.light[2] = wrapAdd(s.light[2], s.dlight[2]);
    }
}

}  // namespace

void spanFill8MMX(int row, const SEdge& left, const SEdge& right) {
    if (gFrameBuffer.bitsPerPixel == 8) fill8<true>(row, left, right);
}
void spanFill8(int row, const SEdge& left, const SEdge& right) {
    if (gFrameBuffer.bitsPerPixel == 8) fill8<false>(row, left, right);
}

// Each routine draws only into a frame of its own depth: a routine selected
// for another depth would write past the rows.
void spanFill32MMX(int row, const SEdge& left, const SEdge& right) {
    if (gFrameBuffer.bitsPerPixel == 32) fillMMX<SPixel32>(row, left, right);
}
void spanFill16MMX(int row, const SEdge& left, const SEdge& right) {
    if (gFrameBuffer.bitsPerPixel != 16) return;
    // Reloaded for each row, so a change of pixel format takes effect without a separate call.
    loadPixelFormat16();
    fillMMX<SPixel16>(row, left, right);
}
void spanFill32(int row, const SEdge& left, const SEdge& right) {
    if (gFrameBuffer.bitsPerPixel == 32) fillPlain<SPixel32>(row, left, right);
}
void spanFill16(int row, const SEdge& left, const SEdge& right) {
    if (gFrameBuffer.bitsPerPixel == 16) fillPlain<SPixel16>(row, left, right);
}

// Has to run again after the frame depth or gUseMMX changes: a routine left over from another
// depth draws nothing. Depths other than 8 and 32 get the 16-bit routines.
void selectSpanRoutine() {
    if (gFrameBuffer.bitsPerPixel == 8) {
        gSpanRoutine = gUseMMX ? spanFill8MMX : spanFill8;
        return;
    }
    const bool frame32 = gFrameBuffer.bitsPerPixel == 32;
    if (gUseMMX) gSpanRoutine = frame32 ? spanFill32MMX : spanFill16MMX;
    else gSpanRoutine = frame32 ? spanFill32 : spanFill16;
}

// Rows come from the edge walk, which has already limited them to the clip window; setUpSpan
// checks the row again against the current frame.
void callSpanFiller(int row, const SEdge& left, const SEdge& right) { gSpanRoutine(row, left, right); }

namespace {

// Zeroes `bytes` bytes of each row first..last; rows that follow one another
// in memory are cleared as one block.
template <typename Row>
void clearRows(Row* const* rows, int32_t first, int32_t last, size_t bytes) {
    // Both ends are inclusive, so last below first clears nothing. Rows join a block only when
    // each starts exactly `bytes` after the previous one; with padding between rows every row is
    // cleared separately and the padding stays untouched. Null rows are skipped.
    int32_t y = first;
    while (y <= last) {
        auto* start = reinterpret_cast<uint8_t*>(rows[y]);
        int32_t end = y + 1;
        while (end <= last && start && reinterpret_cast<uint8_t*>(rows[end]) == start + bytes * static_cast<size_t>(end - y))
            ++end;
        if (start) std::memset(start, 0, bytes * static_cast<size_t>(end - y));
        y = end;
    }
}

}  // namespace

// Clears whole rows of the frame regardless of the clip window, unlike clearWindow.
void clearFrameBuffer() {
    if (rendererIsActive()) {
        rendererClear();
        return;
    }
    clearRows(gFrameBuffer.rows, 0, std::min(gFrameBuffer.ySize, kMaxFrameRows) - 1,
              static_cast<size_t>(frameRowBytes()));
}

// Limited to the clip window's rows but covering their full width. Zero is the lowest unsigned
// key, so after clearing any key passes the depth test.
void clearZBufferRows() {
    const int32_t top = std::max(gFrameBuffer.yMin, 0);
    const int32_t bottom = std::min(gFrameBuffer.yMax, std::min(gFrameBuffer.ySize, kMaxFrameRows) - 1);
    clearRows(gFrameBuffer.zRows, top, bottom, static_cast<size_t>(gFrameBuffer.xSize) * sizeof(uint32_t));
}

void clearWindow(int32_t colour) {
    if (rendererIsActive()) {
        rendererClearColor(colour);
        return;
    }
    // Intersects the window with the frame; all four limits are inclusive.
    const int32_t left = std::max(gFrameBuffer.xMin, 0);
    const int32_t right = std::min(gFrameBuffer.xMax, gFrameBuffer.xSize - 1);
    const int32_t top = std::max(gFrameBuffer.yMin, 0);
    const int32_t bottom = std::min(gFrameBuffer.yMax, std::min(gFrameBuffer.ySize, kMaxFrameRows) - 1);
    // An empty window could make the width negative, which would turn into an enormous length once
    // converted to size_t.
    if (right < left) return;
    const int32_t bytesPerPixel = gFrameBuffer.bitsPerPixel / 8;
    for (int32_t y = top; y <= bottom; ++y)
        if (gFrameBuffer.rows[y])
            std::memset(gFrameBuffer.rows[y] + left * bytesPerPixel, 0,
                        static_cast<size_t>(right - left + 1) * bytesPerPixel);
}

namespace {

// Blends a row of palette pixels over the frame, each weighted by its opacity byte times a common
// scale in which 65536 is full. It uses gBlendMode but neither depth nor light.
template <typename Pixel>
void blendRow(typename Pixel::Type* destination, const uint8_t* source, const uint8_t* opacity, int32_t scale,
              int count) {
    const bool additive = gBlendMode != 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t colour = paletteRGB(source[i]);
        const int32_t w = opacity[i] * (scale >> 8);
        const int weight = std::clamp(w >> 8, 0, 255);
        if (!additive) {
            // Near-full opacity copies the colour: 255 at scale 65535 gives 255 * 255 = 65025 and
            // is copied, while 254 gives 64770 and is blended.
            if (w >= 65000) {
                destination[i] = static_cast<typename Pixel::Type>(Pixel::fromRGB(colour));
                continue;
            }
            // These pixels have weight 0, and blending them would still darken the frame by a
            // step, so they are passed over. Additive mode needs no such test, since weight 0 adds
            // nothing there.
            if (w <= 255) continue;
        }
        destination[i] = static_cast<typename Pixel::Type>(
            Pixel::fromRGB(blend(colour, Pixel::toRGB(destination[i]), weight, additive)));
    }
}

}  // namespace

void blendRow32(uint32_t* destination, const uint8_t* source, const uint8_t* opacity, int32_t scale, int count) {
    blendRow<SPixel32>(destination, source, opacity, scale, count);
}

void blendRow16(uint16_t* destination, const uint8_t* source, const uint8_t* opacity, int32_t scale, int count) {
    // The frame pixels are unpacked and repacked through gChannels16, which may be unset or stale
    // when no 16-bit span has been drawn before.
    loadPixelFormat16();
    blendRow<SPixel16>(destination, source, opacity, scale, count);
}
