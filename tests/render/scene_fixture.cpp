/*
 * Builds the inputs a renderer test needs and turns its output back into plain RGB. Model streams
 * grow as 32-bit words through chained calls and go to disk as they lie in memory, while checker
 * textures are written as raw texels plus a palette. The fixture resets the engine's global state
 * before each test, then frame() points the engine at pixel and depth vectors the fixture owns. A
 * test calls frame() before it draws, and capture() afterwards decodes those pixels by the depth
 * frame() recorded. TearDown() takes the engine's pointers back out before the vectors go.
 */
#include "scene_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "render/pipeline/clipper.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/video/processor.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"
#include "render/video/windows_frame_buffer.h"

namespace scene {

// Three header words come first (the code 2, the first vertex number and the count), then x, y, z
// for each point, so two points take 3 + 6 = 9 words. An empty list still writes its header, with
// count 0.
CStream& CStream::points(int32_t first, const std::vector<std::array<int32_t, 3>>& p) {
    word(2).word(first).word(static_cast<int32_t>(p.size()));
    for (const auto& q : p) word(q[0]).word(q[1]).word(q[2]);
    return *this;
}

CStream& CStream::normals(int32_t first, const std::vector<std::array<int32_t, 3>>& n) {
    word(3).word(first).word(static_cast<int32_t>(n.size()));
    for (const auto& q : n) word(q[0]).word(q[1]).word(q[2]);
    return *this;
}

// The name fills exactly four words, padded with zero bytes. At most 15 characters are copied, so
// the sixteenth byte stays zero and ends the string; a longer name is cut short.
CStream& CStream::texture(const char* name) {
    word(13).word(0);
    int32_t packed[4] = {0, 0, 0, 0};
    std::memcpy(packed, name, std::min<size_t>(std::strlen(name), 15));
    for (int32_t w : packed) word(w);
    return *this;
}

// The corners must not lie on one line, as the cross product would then have length zero and the
// division no meaning. Corner order sets the sign: a = (0, 0, 100), b = (0, 10, 100), c = (10, 0,
// 100) gives the product (0, 0, -100), hence the normal (0, 0, -65535) and the distance -6553500.
std::array<int32_t, 4> planeOf(const std::array<int32_t, 3>& a, const std::array<int32_t, 3>& b,
                               const std::array<int32_t, 3>& c) {
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx = nx / length * 65535;
    ny = ny / length * 65535;
    nz = nz / length * 65535;
    const auto n = std::array<int32_t, 3>{static_cast<int32_t>(std::lround(nx)), static_cast<int32_t>(std::lround(ny)),
                                          static_cast<int32_t>(std::lround(nz))};
    // The sum is taken in 64 bits but handed back in 32, so points must stay close enough to the
    // origin for normal . a to fit. With a normal along one axis that means coordinates up to
    // about 32768.
    const int64_t d = int64_t{n[0]} * a[0] + int64_t{n[1]} * a[1] + int64_t{n[2]} * a[2];
    return {n[0], n[1], n[2], static_cast<int32_t>(d)};
}

// Needs at least three corners, and they must be planar, since the plane comes from the first
// three alone. Corner numbers index p directly, so p has to list vertices under the same numbers
// the stream gives them. A triangle takes 2 + 4 + 3 = 9 words.
CStream& CStream::facet(int32_t kind, const std::vector<int32_t>& corners,
                        const std::vector<std::array<int32_t, 3>>& p) {
    const auto plane = planeOf(p[static_cast<size_t>(corners[0])], p[static_cast<size_t>(corners[1])],
                               p[static_cast<size_t>(corners[2])]);
    word(kind).word(static_cast<int32_t>(corners.size()));
    for (int32_t w : plane) word(w);
    for (int32_t c : corners) word(c);
    return *this;
}

// Differs from facet() in that each corner carries three words, of which the first picks the point
// for the plane. A triangle takes 2 + 4 + 9 = 15 words.
CStream& CStream::texturedFacet(int32_t kind, const std::vector<std::array<int32_t, 3>>& corners,
                                const std::vector<std::array<int32_t, 3>>& p) {
    const auto plane = planeOf(p[static_cast<size_t>(corners[0][0])], p[static_cast<size_t>(corners[1][0])],
                               p[static_cast<size_t>(corners[2][0])]);
    word(kind).word(static_cast<int32_t>(corners.size()));
    for (int32_t w : plane) word(w);
    for (const auto& c : corners) word(c[0]).word(c[1]).word(c[2]);
    return *this;
}

namespace {

// Reserved entries 1..9 and 246..254 hold the model colours; 10..225 a
// 6 x 6 x 6 colour cube; 226..245 a grey ramp.
void makeScenePalette() {
    static const uint8_t kReserved[][3] = {{0, 0, 0},     {200, 40, 40},  {40, 180, 60},  {50, 80, 220},
                                           {230, 210, 60}, {60, 200, 210}, {200, 70, 200}, {240, 140, 40},
                                           {140, 90, 200}, {150, 150, 150}};
    for (int i = 0; i < 10; ++i) gPalette[i] = {kReserved[i][0], kReserved[i][1], kReserved[i][2]};
    // The index i splits into base-6 digits, each scaled by 51 to reach 0..255. For i = 50 the
    // digits are 1, 2, 2, so entry 60 becomes (51, 102, 102).
    for (int i = 0; i < 216; ++i)
        gPalette[10 + i] = {static_cast<uint8_t>(51 * (i / 36)), static_cast<uint8_t>(51 * ((i / 6) % 6)),
                            static_cast<uint8_t>(51 * (i % 6))};
    for (int i = 0; i < 20; ++i) {
        const auto g = static_cast<uint8_t>(12 + i * 12);
        gPalette[226 + i] = {g, g, g};
    }
    // The upper colours reuse the lower ones with their components rotated: (200, 40, 40) at entry
    // 1 becomes (40, 200, 40) at entry 247.
    for (int i = 246; i < 256; ++i) gPalette[i] = {kReserved[i - 246][2], kReserved[i - 246][0], kReserved[i - 246][1]};
    // These three must follow the loops, as they replace two greys of the ramp and the last
    // rotated colour. Tests that draw with colour 255 count on it being white.
    gPalette[230] = {180, 120, 60};
    gPalette[245] = {90, 160, 120};
    gPalette[255] = {255, 255, 255};
}

// Building the colour map is 32768 nearest-colour searches: once a run. The
// brightness of the entries it leaves behind is kept with it, as the light and
// fog tables search with it, and other tests build maps of other palettes.
void buildSceneTables() {
    static bool built = false;
    static uint8_t colourMap[kColorMapSize];
    static float brightness[256];
    // The palette is refilled on each call because other tests overwrite gPalette. It comes out
    // the same each time, which is what keeps the saved map valid.
    makeScenePalette();
    if (!built) {
        buildColorMap();
        std::memcpy(colourMap, gColorMap, sizeof colourMap);
        std::memcpy(brightness, gBrightness, sizeof brightness);
        built = true;
    } else {
        std::memcpy(gColorMap, colourMap, sizeof colourMap);
        std::memcpy(gBrightness, brightness, sizeof brightness);
    }
    buildLightTable(0);
    buildFogTable(226);
    buildBlendTables();
    fillReciprocalTable();
}

}  // namespace

// Engine state is global and outlives a test, so each value a scene depends on is set again here.
// gDrawFlags, gTextureMode and gShadeLevel are not assigned, so a test that uses them has to set
// them itself.
void SceneTest::SetUp() {
    render_test::ScratchFolderTest::SetUp();
    std::filesystem::create_directories(root_ / "models");
    buildSinCosTables();
    buildSceneTables();
    gUseMMX = 1;
    gPathSwitch = 1;
    gCullingMode = 0;
    gLinearDepth = 0;
    gTranslucency = 255;
    gBlendMode = 0;
    gObjectFog = 0;
    gFlatShadeFlag = 0;
    gClippingNeeded = 1;
    setAmbientLight(16384);
    setSpecular(1);
    setLightingWeights(65536, 65536);
    setLightVector(-22000, -52000, 32000);
    setFarClip(0);
    gZoom = 65536;
    gColor = 0;
    setColorRGB(0, 0, 0);
    gNumTextureSlots = 16;
    createTextureCache();
    std::memset(getCurrentTexture(), 0, sizeof(SCurrentTextureRecord));
    beginSortedPolygons();  // an empty flush leaves the sorted list idle
    flushSortedPolygons();
}

void SceneTest::TearDown() {
    destroyTextureCache();
    // A test may have pointed the active texture at its own arrays, so the record is emptied
    // before those arrays disappear. The depth rows below are cleared for the same reason: they
    // point into depth_.
    gActiveTexture = SActiveTexture{};
    if (mapped_) unmapFrameBuffer();
    mapped_ = false;
    for (auto& row : gFrameBuffer.zRows) row = nullptr;
    render_test::ScratchFolderTest::TearDown();
}

void SceneTest::frame(int bitsPerPixel, int width, int height) {
    // The old frame is unmapped first because the assign() calls below may move the vectors'
    // storage.
    if (mapped_) unmapFrameBuffer();
    width_ = width;
    height_ = height;
    bits_ = bitsPerPixel;
    pixels_.assign(static_cast<size_t>(width) * height * (bitsPerPixel / 8), 0);
    depth_.assign(static_cast<size_t>(width) * height, 0);
    mapFrameBuffer(pixels_.data(), width, height, bitsPerPixel, 0);
    mapped_ = true;
    // Depth rows are packed with no gap, one 32-bit key a pixel, so row y starts at y * width.
    for (int y = 0; y < height; ++y) gFrameBuffer.zRows[y] = depth_.data() + static_cast<size_t>(y) * width;
    if (bitsPerPixel == 32) setChannelMasks(0xFF0000, 0x00FF00, 0x0000FF);
    else setChannelMasks(0xF800, 0x07E0, 0x001F);
    buildPixelColorTables();
    // The viewport over the whole frame, as the 2-D layer sets it.
    const int hw = width / 2, hh = height / 2;
    gFrameBuffer.windowWidth = width;
    gFrameBuffer.windowHeight = height;
    gFrameBuffer.projHalfWidth = (hw - 1) << 16;
    // The negative value turns the y axis over, as rows count downwards. It is multiplied, not
    // shifted, because it is below zero: a height of 120 gives (1 - 60) * 65536 = -3866624.
    gFrameBuffer.projHalfHeight = (1 - hh) * 65536;
    gFrameBuffer.projCenterX = hw << 16;
    gFrameBuffer.projCenterY = hh << 16;
    // The filler depends on both the depth and gUseMMX, so a test that changes gUseMMX after
    // frame() must call this again.
    selectSpanRoutine();
}

void SceneTest::lookFrom(int32_t x, int32_t y, int32_t z) {
    buildViewMatrix(0, 0, 0);
    gModelEye = {x, y, z};
}

// Eight-bit pixels go through gPalette as it stands now, so the palette must not change between
// drawing and capture. At 16 bits the channels are shifted up with their low bits left clear:
// 0xFFFF reads as (248, 252, 248).
golden::SImage SceneTest::capture() const {
    golden::SImage image;
    image.width = width_;
    image.height = height_;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t at = static_cast<size_t>(y) * width_ + x;
            uint8_t r, g, b;
            if (bits_ == 8) {
                const PaletteEntry& p = gPalette[pixels_[at]];
                r = p.red;
                g = p.green;
                b = p.blue;
            } else if (bits_ == 16) {
                uint16_t p;
                std::memcpy(&p, &pixels_[at * 2], 2);
                r = static_cast<uint8_t>((p >> 8) & 0xF8);
                g = static_cast<uint8_t>((p >> 3) & 0xFC);
                b = static_cast<uint8_t>((p << 3) & 0xF8);
            } else {
                uint32_t p;
                std::memcpy(&p, &pixels_[at * 4], 4);
                r = static_cast<uint8_t>(p >> 16);
                g = static_cast<uint8_t>(p >> 8);
                b = static_cast<uint8_t>(p);
            }
            image.rgb.insert(image.rgb.end(), {r, g, b});
        }
    return image;
}

void SceneTest::writeCheckerTexture(const char* name, int cells, const uint8_t a[3], const uint8_t b[3]) {
    std::vector<uint8_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texels[static_cast<size_t>(y * 64 + x)] = ((x / cells + y / cells) % 2) ? 2 : 1;
    render_test::writeFile(root_ / "art" / name, texels);
    std::vector<uint8_t> palette(768, 0);
    for (int c = 0; c < 3; ++c) {
        palette[3 + c] = a[c];
        palette[6 + c] = b[c];
    }
    // The palette's name is cut at the first dot, so "wall.a.raw" pairs with "wall.act"; a name
    // without a dot is used whole.
    const std::string base(name, std::strchr(name, '.') ? std::strchr(name, '.') - name : std::strlen(name));
    render_test::writeFile(root_ / "art" / (base + ".act"), palette);
}

void SceneTest::writeModel(const char* name, const CStream& stream) {
    std::vector<uint8_t> bytes(stream.bytes());
    std::memcpy(bytes.data(), stream.words.data(), bytes.size());
    render_test::writeFile(root_ / "models" / name, bytes);
}

}  // namespace scene
