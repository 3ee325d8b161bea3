// Small models drawn into headless frames of 8, 16 and 32 bits and compared
// with golden images in tests/data/render.
#include <gtest/gtest.h>

#include <cstring>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/mrgl/keyframe.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "scene_fixture.h"

namespace {

using Points = std::vector<std::array<int32_t, 3>>;
using scene::CStream;

// Corners 0 to 3 go round the near face and 4 to 7 round the far one, with corner i + 4 directly
// behind corner i. The face lists in cubeModel depend on this order.
const Points kCube = {{-1000, -1000, -1000}, {1000, -1000, -1000}, {1000, 1000, -1000}, {-1000, 1000, -1000},
                      {-1000, -1000, 1000},  {1000, -1000, 1000},  {1000, 1000, 1000},  {-1000, 1000, 1000}};

// Builds the cube as a command stream, with kind choosing the facet command, so the same shape
// serves both the plain and the depth-tested scene.
CStream cubeModel(int32_t kind) {
    CStream s;
    s.magnify(65536).points(0, kCube);
    // In each face the cross product of the first two edges points out of the cube. For 0, 3, 2, 1
    // the edges run up and then right, giving a normal toward negative z. Reordering the corners
    // can turn a face away from the eye.
    const std::vector<std::vector<int32_t>> faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                                     {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
    int32_t colour = 1;
    // The colour command comes before the facet it applies to, so the six faces get colours 1 to 6
    // and can be told apart in the golden image.
    for (const auto& f : faces) s.colour(colour++).facet(kind, f, kCube);
    s.end();
    return s;
}

// Joins the scene fixture with a depth parameter; SceneTest itself is not parameterised, so the
// parameter interface is added here.
class RenderScene : public scene::SceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(RenderScene, FlatShadedCube) {
    frame(GetParam());
    clearZBufferRows();
    lookFrom(0, 0, -3200);
    CStream cube = cubeModel(MRGL_FACET);
    pushMatrix(5600, 0, 6200, 0, 0, 0);
    drawMrgl(cube.words.data());
    popMatrix();
    // The comparison returns a text that is empty on a match, so a failure prints its reason. The
    // depth is part of the image's name, since each depth has its own golden image.
    EXPECT_EQ(golden::compareWithGolden("cube_" + std::to_string(GetParam()), capture()), "");
}

TEST_P(RenderScene, DepthBufferedCubeInFrontOfAQuad) {
    frame(GetParam());
    clearZBufferRows();
    lookFrom(0, 0, -3200);
    // A wall through the cube: depth-tested facets cut each other.
    CStream cube = cubeModel(MRGL_ZFACET);
    pushMatrix(5600, 0, 6200, 0, 0, 0);
    drawMrgl(cube.words.data());
    // Popped before the wall is drawn, so the wall is placed without the cube's matrix.
    popMatrix();
    // The wall slants from z 300 on the left to z -300 on the right and passes through the origin,
    // the cube's centre. Neither shape is wholly in front, so drawing order alone could not give
    // the right picture.
    const Points wall = {{-1800, -1200, 300}, {-1800, 1200, 300}, {1800, 1200, -300}, {1800, -1200, -300}};
    CStream w;
    w.magnify(65536).points(0, wall).colour(12).facet(MRGL_ZFACET, {0, 1, 2, 3}, wall).end();
    drawMrgl(w.words.data());
    EXPECT_EQ(golden::compareWithGolden("zcube_" + std::to_string(GetParam()), capture()), "");
}

TEST_P(RenderScene, TexturedFloorAndFoggedWall) {
    frame(GetParam());
    clearZBufferRows();
    const uint8_t light[3] = {230, 220, 120}, dark[3] = {40, 90, 160};
    writeCheckerTexture("check.raw", 8, light, dark);
    lookFrom(0, 0, -2500);
    // Points 0 to 3 are a floor at y -500 reaching back to z 1500; points 4 to 7 are a wall at z
    // 1400, just in front of the floor's far edge.
    const Points p = {{-1000, -500, -800}, {1000, -500, -800}, {1000, -500, 1500}, {-1000, -500, 1500},
                      {-900, -400, 1400}, {900, -400, 1400}, {900, 700, 1400}, {-900, 700, 1400}};
    constexpr int32_t one = 65536;
    CStream s;
    s.magnify(65536).points(0, p).texture("check.raw");
    // Each triple is a point number and two texture coordinates in 16.16 fixed point. The floor
    // spans 256 texels each way and the wall only 128. The floor has no depth test and so goes
    // first.
    s.texturedFacet(MRGL_FACET_TMAP, {{{0, 0, 0}, {3, 0, 256 * one}, {2, 256 * one, 256 * one}, {1, 256 * one, 0}}},
                    p);
    s.texturedFacet(MRGL_ZFACET_TMAP,
                    {{{4, 0, 0}, {7, 0, 128 * one}, {6, 128 * one, 128 * one}, {5, 128 * one, 0}}}, p);
    s.end();
    // Fog halfway toward a pale blue on the depth-buffered wall.
    gObjectFog = 0x8000;
    // The same fog colour is given twice, as the current RGB colour and as the nearest palette
    // index for the fog table. Change both together, or the depths will fog toward different
    // colours.
    setColorRGB(170, 190, 230);
    buildFogTable(findNearestColor(170, 190, 230, 10, 245));
    drawMrgl(s.words.data());
    EXPECT_EQ(golden::compareWithGolden("textured_" + std::to_string(GetParam()), capture()), "");
}

TEST_P(RenderScene, TranslucentPairSortedFarthestFirst) {
    frame(GetParam());
    clearZBufferRows();
    const uint8_t red[3] = {220, 40, 40}, pink[3] = {240, 120, 120};
    const uint8_t blue[3] = {40, 60, 230}, sky[3] = {110, 150, 250};
    writeCheckerTexture("red.raw", 16, red, pink);
    writeCheckerTexture("blue.raw", 16, blue, sky);
    lookFrom(0, 0, -3000);
    constexpr int32_t one = 65536;
    const Points p = {// background
                      {-2500, -2000, 1500}, {-2500, 2000, 1500}, {2500, 2000, 1500}, {2500, -2000, 1500},
                      // near red square, far blue square, overlapping
                      {-1200, -900, 0}, {-1200, 700, 0}, {400, 700, 0}, {400, -900, 0},
                      {-400, -700, 700}, {-400, 1100, 700}, {1400, 1100, 700}, {1400, -700, 700}};
    // One normal for each of the twelve points, pointing to negative z where the eye stands; 65535
    // is just under one in 16.16.
    const std::vector<std::array<int32_t, 3>> towardEye(12, {0, 0, -65535});
    CStream s;
    s.magnify(65536).points(0, p).normals(0, towardEye);
    s.colour(9).facet(MRGL_FACET, {0, 1, 2, 3}, p);
    s.texture("red.raw");
    // The near red square is submitted before the far blue one, so drawing in submission order
    // would put blue on top. The picture is right only if the flush sorts them.
    s.texturedFacet(MRGL_SORTED_TMAP, {{{4, 0, 0}, {5, 0, 64 * one}, {6, 64 * one, 64 * one}, {7, 64 * one, 0}}}, p);
    s.texture("blue.raw");
    s.texturedFacet(MRGL_SORTED_TMAP, {{{8, 0, 0}, {9, 0, 64 * one}, {10, 64 * one, 64 * one}, {11, 64 * one, 0}}},
                    p);
    s.end();
    gObjectFog = 0x8000;  // the sorted list turns it into an opacity of one half
    beginSortedPolygons();
    drawMrgl(s.words.data());
    // Two and not three: the background is an ordinary facet and is not put on the list. The count
    // is read before the flush draws the list.
    EXPECT_EQ(sortedPolygonCount(), 2);
    flushSortedPolygons();
    const golden::SImage image = capture();
    EXPECT_EQ(golden::compareWithGolden("translucent_" + std::to_string(GetParam()), image), "");
    // Where the two overlap the near red one, drawn last, weighs most (an
    // 8-bit frame averages through the blend table instead).
    if (GetParam() == 8) return;
    // Byte offset of the centre pixel, three bytes to a pixel. The eye looks along x = y = 0,
    // which lies inside both squares. At half opacity red drawn last has a weight of one half and
    // blue one quarter, so red must exceed blue.
    const size_t overlap = (static_cast<size_t>(height_ / 2) * width_ + width_ / 2) * 3;
    EXPECT_GT(image.rgb[overlap], image.rgb[overlap + 2]);
}

// A key holds points only; the facets come from the base model, so the corners must be in the same
// order as there. With twist 0 the pose equals the base square. With 700 the upper edge moves
// right, the lower edge left, and one corner goes back in depth.
CStream keyPose(int32_t twist) {
    const Points pose = {{-1000 - twist, -1000, 0}, {-1000 + twist, 1000, 0}, {1000 + twist, 1000, twist},
                         {1000 - twist, -1000, 0}};
    CStream s;
    s.magnify(65536).points(0, pose).end();
    return s;
}

TEST_P(RenderScene, KeyFramedQuadBlendsBetweenKeys) {
    frame(GetParam());
    clearZBufferRows();
    const Points base = {{-1000, -1000, 0}, {-1000, 1000, 0}, {1000, 1000, 0}, {1000, -1000, 0}};
    CStream b;
    b.magnify(65536).points(0, base).word(MRGL_ZBUFFERPOLY).word(0).word(4);
    b.colour(5).facet(MRGL_ZFACET, {0, 1, 2, 3}, base).end();
    writeModel("kfbase.mdl", b);
    writeModel("kfkey1.mdl", keyPose(700));
    CStream k;
    // Word 2 is the number of keys and word 4 the stored phase, which starts at 0 and is read back
    // below as model[4].
    k.word(MRGL_KEYFRAME).word(0).word(2).word(65536).word(0).word(0);
    std::vector<int32_t> names(64 + 16, 0);
    // Names sit in slots of 16 bytes, four words each, so the second starts at word 4. Only the
    // ten letters are copied; the zeros already in the vector end the string.
    std::memcpy(names.data(), "kfbase.mdl", 10);
    std::memcpy(names.data() + 4, "kfkey1.mdl", 10);
    for (int32_t w : names) k.word(w);
    k.end();
    writeModel("kf.mdl", k);

    int32_t* model = loadModel("kf.mdl");
    lookFrom(0, 0, -3000);
    // With two keys the phase wraps at 2 * 65536, so 229376 leaves 98304: key 1 plus one half.
    // Drawing uses the stored phase and then stores the one for the next draw, hence the two
    // calls.
    gRenderAnimationClock = 3 * 65536 + 32768;  // half way into key 1
    drawMrgl(model);                            // draws the stored phase 0: key 0
    // Wipes the first draw's pixels and depths, which would otherwise show in the capture or hide
    // parts of the second pose.
    clearFrameBuffer();
    clearZBufferRows();
    drawMrgl(model);  // phase 32768: half way from key 1 toward key 0
    EXPECT_EQ(model[4], 65536 + 32768);
    EXPECT_EQ(golden::compareWithGolden("keyframe_" + std::to_string(GetParam()), capture()), "");
    freeModel(model);
}

// Every scene builds its golden name from the depth, so a new depth here calls for a new image for
// each of the five scenes.
INSTANTIATE_TEST_SUITE_P(Depths, RenderScene, ::testing::Values(8, 16, 32));

}  // namespace
