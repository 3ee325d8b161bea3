// The span fillers and clears, driven with edge records made by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "render/video/processor.h"
#include "render/pipeline/scan_convert.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "scene_fixture.h"

namespace {

// Positions are 16.16 fixed point, so 10.5 is stored as 688128. Shade defaults to the brightest
// level, 4095 above the base of 256, and fog to none, so a test need name only what it varies.
SEdge edgeAt(double x, int32_t depth = 0, int32_t u = 0, int32_t v = 0) {
    SEdge e{};
    e.value[kEdgeX] = static_cast<int32_t>(x * 65536.0);
    e.value[kEdgeDepth] = depth;
    e.value[kEdgeU] = u;
    e.value[kEdgeV] = v;
    e.value[kEdgeShade] = 256 + 4095;
    e.value[kEdgeFog] = 0;
    return e;
}

// Calls the fillers directly with pairs of edges, leaving out the rest of the pipeline. The
// default frame is 32 by 4 at 32 bits, with a small texture whose texel values equal their column,
// so the u of an edge picks a known colour. Tests that need another depth call frame() again.
class SpanFill : public scene::SceneTest {
protected:
    void SetUp() override {
        scene::SceneTest::SetUp();
        frame(32, 32, 4);
        gDrawFlags = 0;
        gTextureMode = 0;
        // A 32 x 32 texture of palette indices: column x holds index x.
        for (int i = 0; i < 32 * 32; ++i) texels_[i] = static_cast<uint8_t>(i % 32);
        SActiveTexture& t = gActiveTexture;
        // The texture borrows the fixture's own array; the base TearDown() empties the record
        // before that array is destroyed.
        t.pixels = texels_;
        t.opacity = nullptr;
        t.side = 32;
        t.shift = 5;
        // These shifts and masks turn 16.16 coordinates into an index: u = 44 << 16, the middle of
        // column 5, gives 5 after the shift by 19. A v of 8 << 16 gives 32 after the shift by 14,
        // the start of row 1, which is why its mask is 31 * 32 = 992.
        t.uShift = 19;
        t.vShift = 14;
        t.uMask = 31;
        t.vMask = 992;
        // Texel values stop at 31, so the grey reaches at most 248 and does not carry into the
        // next channel.
        for (int i = 0; i < 256; ++i) t.texel32[i] = t.texelRGB[i] = 0x010101u * static_cast<uint32_t>(i * 8);
        t.texel32[5] = t.texelRGB[5] = 0xFFFFFF;  // white
        t.texel32[0] = t.texelRGB[0] = 0;         // black: keyed out
    }
    // Valid for 32-bit frames alone, as it steps four bytes a pixel.
    uint32_t pixel(int x, int y = 0) const {
        uint32_t p;
        std::memcpy(&p, &pixels_[(static_cast<size_t>(y) * width_ + x) * 4], 4);
        return p;
    }
    void setPixel(int x, uint32_t value) { std::memcpy(&pixels_[static_cast<size_t>(x) * 4], &value, 4); }
    // u at texel column c (256.0 spans 32 texels: 8.0 a texel), at the texel's middle.
    static int32_t column(int c) { return (c * 8 + 4) << 16; }
    uint8_t texels_[32 * 32];
};

TEST_F(SpanFill, SpanCoversLeftColumnUpToRightColumnExcluded) {
    gColor = 255;
    struct Case {
        // Both ends are rounded down: 10.9 to 12.0 draws pixels 10 and 11, while 10.2 to 10.8
        // starts and stops in column 10 and draws nothing. Swapped edges must give the same
        // pixels.
        double left, right;
        int first, last;  // pixels drawn, last excluded; first == last: none
    } cases[] = {{10.2, 10.8, 0, 0}, {10.9, 12.0, 10, 12}, {12.0, 10.9, 10, 12}, {3.0, 3.0, 0, 0}};
    for (const Case& c : cases) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        spanFill32MMX(0, edgeAt(c.left), edgeAt(c.right));
        if (c.first == 10) {
            EXPECT_EQ(pixel(10), 0xFEFEFEu);  // white at the default light, a step below full
        }
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= c.first && x < c.last;
            EXPECT_EQ(pixel(x) != 0, inside) << c.left << ".." << c.right << " at " << x;
        }
    }
}

// Flag 16 lights an untextured span with the facet's shade level, as it
// lights a textured one: white at level 256 + 2048 is about half white.
TEST_F(SpanFill, FlatShadeLightsUntexturedSpansAtEveryDepth) {
    gColor = 255;
    gShadeLevel = 256 + 2048;
    gDrawFlags = kDrawFlatShade;
    gUseMMX = 1;
    struct Case {
        int bits;
        uint32_t expected;  // the first pixel, as the frame holds it
    } cases[] = {
        {32, 0x7F7F7F},
        {16, (15u << 11) | (31u << 5) | 15u},  // 127 in 5:6:5
        {8, 0},                                 // filled in from the light table below
    };
    for (Case& c : cases) {
        frame(c.bits, 8, 1);
        // The expected value is looked up rather than written out, as it depends on the palette
        // search that built the table.
        if (c.bits == 8) c.expected = gLightTable[8 * 256 + 255];  // level 2048: light row 8
        selectSpanRoutine();
        callSpanFiller(0, edgeAt(0.0), edgeAt(4.0));
        // Starting from zero lets one comparison serve pixels of one, two or four bytes: the copy
        // fills the low bytes and the others stay 0.
        uint32_t out = 0;
        std::memcpy(&out, &pixels_[0], static_cast<size_t>(c.bits / 8));
        EXPECT_EQ(out, c.expected) << c.bits << " bits";
    }
    // SetUp() does not assign the shade level, so it is put back here for the tests that follow.
    gShadeLevel = 256;
}

TEST_F(SpanFill, EqualDepthKeyPassesAndIsStoredAgain) {
    gColor = 255;
    gDrawFlags = kDrawDepthTest | kDrawDepthWrite;
    // Larger keys are nearer. Both edges carry 5000, so the key is constant along the span: it
    // ties with 5000 at pixel 4 and passes, and loses to 5001 at pixel 5.
    depth_[4] = 5000;
    depth_[5] = 5001;
    spanFill32MMX(0, edgeAt(4.0, 5000), edgeAt(6.0, 5000));
    EXPECT_NE(pixel(4), 0u);
    EXPECT_EQ(depth_[4], 5000u);
    EXPECT_EQ(pixel(5), 0u);  // the stored key is nearer
    EXPECT_EQ(depth_[5], 5001u);
}

TEST_F(SpanFill, DepthOnlySpanWritesKeysAndNoPixels) {
    gDrawFlags = kDrawDepthWrite;
    spanFill32MMX(0, edgeAt(0.0, 1000), edgeAt(4.0, 5000));
    EXPECT_EQ(depth_[0], 1000u);
    // The reciprocal is rounded down, so the step is 999 rather than 1000, and the keys run 1000,
    // 1999, 2998, 3997.
    EXPECT_EQ(depth_[2], 2998u);  // step (4000 x (2^32 - 1) / 4) >> 32 = 999
    EXPECT_EQ(pixel(0) | pixel(3), 0u);
}

TEST_F(SpanFill, KeyedTexelOfPixelValueZeroLeavesTheFrame) {
    gDrawFlags = kDrawTextured | kDrawKeyed;
    gTranslucency = 255;
    // The three channels differ from each other and from zero, so a partial write would show as
    // well.
    setPixel(0, 0x123456);
    spanFill32MMX(0, edgeAt(0.0, 0, column(0)), edgeAt(1.0, 0, column(0)));
    EXPECT_EQ(pixel(0), 0x123456u);
}

TEST_F(SpanFill, OpaqueTranslucencyBlendsOneStepDarker) {
    gDrawFlags = kDrawTextured | kDrawKeyed | kDrawOverFrame;
    gTranslucency = 255;
    setPixel(0, 0x808080);
    // The frame's weight is 255 - 255 = 0, so its grey adds nothing; the lost step comes from
    // dividing by 256 after multiplying by 255.
    spanFill32MMX(0, edgeAt(0.0, 0, column(5)), edgeAt(1.0, 0, column(5)));
    // lit white 254, (254 x 255 + 128 x 0) >> 8 = 253
    EXPECT_EQ(pixel(0), 0xFDFDFDu);
}

TEST_F(SpanFill, OpacityMapAtConstantOpacityStillBlends) {
    uint8_t opacity[32 * 32];
    std::memset(opacity, 255, sizeof opacity);
    // The map is a local array, and the record keeps pointing at it until TearDown() clears it, so
    // no drawing may follow the end of this body.
    gActiveTexture.opacity = opacity;
    gDrawFlags = kDrawTextured | kDrawKeyed;
    gTranslucency = 255;  // a = 0xFF00: not above it, so no opaque shortcut
    setPixel(0, 0x000000);
    spanFill32MMX(0, edgeAt(0.0, 0, column(5)), edgeAt(1.0, 0, column(5)));
    EXPECT_EQ(pixel(0), 0xFCFCFCu);  // (254 x 254) >> 8
    // Texel and opacity share one index, so entry 5 governs column 5 of the first row. At zero
    // opacity the black frame must remain, although the texel itself is white.
    opacity[5] = 0;
    setPixel(0, 0x000000);
    spanFill32MMX(0, edgeAt(0.0, 0, column(5)), edgeAt(1.0, 0, column(5)));
    EXPECT_EQ(pixel(0), 0u);
}

TEST_F(SpanFill, AdditiveWhiteOverWhiteStaysWhite) {
    gDrawFlags = kDrawTextured | kDrawKeyed | kDrawOverFrame;
    gBlendMode = 1;
    gTranslucency = 128;
    // The frame is already at 255 in each channel, so whatever is added must saturate; a wrapped
    // sum would come out dark.
    setPixel(0, 0xFFFFFF);
    spanFill32MMX(0, edgeAt(0.0, 0, column(5)), edgeAt(1.0, 0, column(5)));
    EXPECT_EQ(pixel(0), 0xFFFFFFu);
}

TEST_F(SpanFill, WithoutMmxTranslucentSpansDrawNothing) {
    gUseMMX = 0;
    // Clearing the flag does not change the routine in use until it is selected again.
    selectSpanRoutine();
    EXPECT_EQ(gSpanRoutine, &spanFill32);
    gDrawFlags = kDrawTextured | kDrawKeyed;
    callSpanFiller(0, edgeAt(0.0, 0, column(5)), edgeAt(4.0, 0, column(5)));
    EXPECT_EQ(pixel(0), 0u);
    gDrawFlags = kDrawTextured;
    callSpanFiller(0, edgeAt(0.0, 0, column(5)), edgeAt(4.0, 0, column(5)));
    EXPECT_EQ(pixel(0), 0xFFFFFFu);  // the plain routine draws the texel unlit
}

TEST_F(SpanFill, RoutineFollowsMmxAndDepth) {
    struct Case {
        int bits;
        int mmx;
        SpanRoutine expected;
    } cases[] = {{32, 1, spanFill32MMX}, {16, 1, spanFill16MMX}, {32, 0, spanFill32},
                 {16, 0, spanFill16},    {8, 1, spanFill8MMX},   {8, 0, spanFill8}};
    for (const Case& c : cases) {
        frame(c.bits, 8, 2);
        gUseMMX = c.mmx;
        // frame() has already selected a routine, but with the flag of the case before, so the
        // choice is repeated once gUseMMX is set.
        selectSpanRoutine();
        EXPECT_EQ(gSpanRoutine, c.expected) << c.bits << " bits, MMX " << c.mmx;
    }
}

TEST_F(SpanFill, SixteenBitFramesPackAndUnpackFiveSixFive) {
    frame(16, 8, 1);
    gDrawFlags = kDrawTextured | kDrawKeyed | kDrawOverFrame;
    gTranslucency = 128;  // A = 128
    const uint16_t under = 0xF800;  // pure red
    std::memcpy(&pixels_[0], &under, 2);
    // The red beneath unpacks to 31 << 3 = 248 before blending. Source and frame weigh 128 and
    // 127, which add up to 255, not 256.
    spanFill16MMX(0, edgeAt(0.0, 0, column(5)), edgeAt(1.0, 0, column(5)));
    uint16_t out;
    std::memcpy(&out, &pixels_[0], 2);
    // red: (254 x 128 + 248 x 127) >> 8 = 250 -> 31; green, blue: 127 -> 31, 15
    EXPECT_EQ(out, (31 << 11) | (31 << 5) | 15);
}

TEST_F(SpanFill, SpansStayInsideTheClipWindow) {
    gColor = 255;
    gFrameBuffer.xMin = 4;
    gFrameBuffer.xMax = 7;
    // The edges lie outside the frame on both sides. xMax is inclusive, unlike the right edge of a
    // span, so pixels 4 to 7 are drawn.
    spanFill32MMX(0, edgeAt(-3.0), edgeAt(40.0));
    for (int x = 0; x < 32; ++x) EXPECT_EQ(pixel(x) != 0, x >= 4 && x <= 7) << x;
}

TEST_F(SpanFill, ClearsWriteExactlyTheirRows) {
    // A frame of 13 pixels inside rows of 20: the clear must stop at 13.
    std::vector<uint32_t> memory(20 * 5, 0xAAAAAAAAu);
    unmapFrameBuffer();
    mapped_ = false;
    // The last argument is the distance between rows in bytes: 20 pixels of 4 bytes make 80. The
    // seven pixels past each visible row must keep their filler value.
    mapFrameBuffer(memory.data(), 13, 5, 32, 80);
    mapped_ = true;
    clearFrameBuffer();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(memory[static_cast<size_t>(y * 20 + x)] == 0, x < 13) << x << "," << y;

    std::vector<uint32_t> depth(13 * 5, 7);
    // The depth rows are repointed at a buffer of this frame's width, with nonzero keys so that
    // cleared rows stand out. yMin and yMax are both inclusive, so rows 1 to 3 are cleared.
    for (int y = 0; y < 5; ++y) gFrameBuffer.zRows[y] = depth.data() + y * 13;
    gFrameBuffer.yMin = 1;
    gFrameBuffer.yMax = 3;
    gFrameBuffer.xMin = 5;  // the depth clear takes whole rows
    clearZBufferRows();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(depth[static_cast<size_t>(y * 13 + x)], (y >= 1 && y <= 3) ? 0u : 7u);

    std::fill(memory.begin(), memory.end(), 0x55u);
    gFrameBuffer.xMin = 2;
    gFrameBuffer.xMax = 4;
    // Here the window counts in both directions: columns 2 to 4 of rows 1 to 3, nine pixels in
    // all.
    clearWindow(0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(memory[static_cast<size_t>(y * 20 + x)] == 0, y >= 1 && y <= 3 && x >= 2 && x <= 4);
}

TEST_F(SpanFill, TranslucentBitmapRows) {
    uint32_t row[4] = {0x000000, 0x000000, 0x000000, 0xFFFFFF};
    const uint8_t source[4] = {255, 255, 255, 255};  // white in the scene palette
    const uint8_t opacity[4] = {255, 1, 128, 255};
    // The expected values fit w = opacity * 65535 >> 8: 255 gives 65279, 1 gives 255 and 128 gives
    // 32767, whose high byte is the 127 used as A.
    blendRow32(row, source, opacity, 65535, 4);
    EXPECT_EQ(row[0], 0xFFFFFFu);  // w >= 65000: the colour
    EXPECT_EQ(row[1], 0x000000u);  // w <= 255: left alone
    EXPECT_EQ(row[2], 0x7E7E7Eu);  // A = 127: (255 x 127) >> 8
    gBlendMode = 1;
    // The offset pointers make this a row of one pixel, white added to white, which has to stay at
    // full white.
    blendRow32(row + 3, source + 3, opacity + 3, 65535, 1);
    EXPECT_EQ(row[3], 0xFFFFFFu);
}

}  // namespace
