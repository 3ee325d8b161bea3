/*
 * Checks how ground polygons and display list objects take fog, from the cut at a fog height to
 * the cap on the user's vehicle. Each test sets global state and shared engine vertices, makes a
 * draw call and reads back the polygons gathered in recorded(). That list and the globals outlast
 * a call, so a test clears or resets what it uses again. Fog runs from 0 for clear to 65535 for
 * full.
 */
#include "globe/ground_polygon.h"

#include <gtest/gtest.h>

#include "render/pipeline/pipeline.h"
#include "tile_test_support.h"

using namespace tile_test;

namespace {

class GroundPolygonTest : public TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    // The tests use slots 0 to 3 and the cut adds 16 and 17, all within these 40, so no earlier
    // vertex data leaks in.
    for (int i = 0; i < 40; ++i) gEngineVertices[i] = EngineVertex{};
  }
};

double gFogHeight = 0.0;
bool groundFogAt(double& height) {
  height = gFogHeight;
  return true;
}

TEST_F(GroundPolygonTest, FogBandCutKeepsThePartOnTheViewersSide) {
  gFogHeight = 1000.0;
  gGlobeHooks.groundFog = groundFogAt;
  // A triangle from 900 ft up to 1100 ft; vertex 0 low.
  gEngineVertices[0] = {0, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  gEngineVertices[1] = {2560, 0, 1000, 0, 0, 0, 65536, 0, 0, 0, 0, 0};
  gEngineVertices[2] = {2560, 2560, 1000, 0, 0, 0, 65536, 65536, 0, 0, 0, 0};
  const float altitudes[3] = {900, 1100, 1100};

  struct Case {
    double eye;
    std::vector<int32_t> slots;
    std::vector<int32_t> fog;
  };
  // The cut's new vertices (16 on edge 0-1, 17 on edge 2-0) are fully fogged;
  // vertices inside the 300 ft band above the fog take 65535 less their share.
  const Case cases[] = {{2000, {16, 1, 2, 17}, {65535, 43690, 43690, 65535}}, {500, {0, 16, 17}, {0, 65535, 65535}}};
  // With the high eye, vertices 1 and 2 stand 100 ft above the fog at 1000 ft: 100/300 of 65535 is
  // 21845, which leaves 43690.
  for (const Case& c : cases) {
    recorded().clear();
    gGlobeDrawState.viewer.altitude = c.eye;
    // Fog is kept in the shared vertices, so the second eye height must not start from values the
    // first one left.
    for (int i = 0; i < 3; ++i) gEngineVertices[i].fog = 0;
    SGroundPolygon polygon;
    polygon.count = 3;
    polygon.vertices[0] = 0, polygon.vertices[1] = 1, polygon.vertices[2] = 2;
    splitAtFogBand(polygon, SGroundPolygonTemplate{}, altitudes, 0);
    EXPECT_EQ(polygon.count, 0) << "left empty for the call that follows";
    ASSERT_EQ(recorded().size(), 1u) << c.eye;
    EXPECT_EQ(recorded()[0].slots, c.slots);
    EXPECT_EQ(recorded()[0].fog, c.fog);
  }
  // The cut lies halfway along each edge.
  EXPECT_EQ(gEngineVertices[16].x, 1280);
  // Height 1000 is (1000 - 900) / (1100 - 900) = 0.5 of the way up, so u is half of 65536. The
  // altitude below is in 1/256 ft: 1000 * 256.
  EXPECT_EQ(gEngineVertices[16].u, 32768);
  EXPECT_EQ(gEngineVertices[17].y, 1280);
  EXPECT_EQ(gGroundVertexAltitudes[16], 256000);
}

TEST_F(GroundPolygonTest, WithoutGroundFogTheCellIsDrawnWhole) {
  const int32_t slots[4] = {0, 1, 2, 3};
  const int32_t level[2][3] = {{0, 65536, 0}, {0, 65536, 0}};
  const float altitudes[4] = {10, 10, 10, 10};
  drawGroundCell(0, 0, slots, level, SGroundPolygonTemplate{}, altitudes, 256 * 1000);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].slots, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(GroundPolygonTest, FogLevels) {
  EXPECT_EQ(fastSquareRoot(4.0f), 2.0f);
  EXPECT_EQ(fastSquareRoot(16.0f), 4.0f);
  EXPECT_EQ(fastSquareRoot(0.25f), 0.5f);
  // Halving a float's bits halves its exponent, which is exact for the powers of four above. The
  // odd exponent of 2.0 spills its low bit into the mantissa as a half, giving 1.5.
  EXPECT_EQ(fastSquareRoot(2.0f), 1.5f) << "the bit-pattern approximation, not the true root";

  gGlobeDrawState.minimumFogDistance = 512 * 256;
  gGlobeDrawState.fogRange = 512 * 256;
  struct Case {
    double dx, dz;
    int32_t fog;
  };
  // With 512 ft of clear distance and a 512 ft range, fog is 0 up to 512 ft and full from 1024 ft
  // on, whatever the offset's sign.
  const Case cases[] = {{256, 0, 0}, {0, -512, 0}, {1024, 0, 65535}, {0, 4096, 65535}, {-16384, 0, 65535}};
  for (const Case& c : cases) EXPECT_EQ(fogLevelAtOffset(c.dx, c.dz), c.fog) << c.dx << ", " << c.dz;
  const int32_t middle = fogLevelAtOffset(768, 0);
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, 65535);

  // Positions: the layer's top clears, no visibility fogs everything.
  gGlobeDrawState.viewer = SPosition(0, 0, 100);
  gGlobeDrawState.fogLayerBottom = 1000;
  gGlobeDrawState.fogLayerTop = 2000;
  // Longitude counts seconds of arc: at 364560 ft to a degree, 4096 ft is about 40.4 seconds, well
  // past full fog at 1024 ft.
  const SPosition far(0, 1024.0 * 3600 / 364560 * 4, 0);  // about 4096 ft east
  EXPECT_EQ(fogLevelAtPosition(far), 65535);
  EXPECT_EQ(fogLevelAtPosition(SPosition(far.latitude, far.longitude.value(), 2500)), 0);
  // The position was clear a line ago, so zero visibility must win over the layer's top.
  gGlobeDrawState.visibility = 0;
  EXPECT_EQ(fogLevelAtPosition(SPosition(far.latitude, far.longitude.value(), 2500)), 65535);
}

TEST_F(GroundPolygonTest, EqualFogIsNeverSubdivided) {
  gGlobeDrawState.minimumFogDistance = 0;
  gGlobeDrawState.fogRange = 25600;
  const int32_t slots[4] = {0, 1, 2, 3};
  const int32_t level[2][3] = {{0, 65536, 0}, {0, 65536, 0}};
  const float altitudes[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) gEngineVertices[i].fog = 1000;
  drawGroundCell(0, 0, slots, level, SGroundPolygonTemplate{}, altitudes, 256 * 400);
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].fog, (std::vector<int32_t>{1000, 1000, 1000, 1000}));

  // Fog that varies across a polygon large against the fog range is cut into
  // quarters until the pieces are small enough: four levels here.
  recorded().clear();
  // Sides of 400 ft halved four times give 25 ft pieces, and four quarterings give at most 4 * 4 *
  // 4 * 4 = 256 polygons.
  gEngineVertices[2].fog = 5000;
  drawGroundCell(0, 0, slots, level, SGroundPolygonTemplate{}, altitudes, 256 * 400);
  EXPECT_GT(recorded().size(), 4u);
  EXPECT_LE(recorded().size(), 256u);
  for (const auto& p : recorded()) EXPECT_EQ(p.slots.size(), 4u);

  // Fog off (the minimum beyond 26400 ft): drawn whole.
  recorded().clear();
  gGlobeDrawState.minimumFogDistance = 26400 * 256;
  drawGroundCell(0, 0, slots, level, SGroundPolygonTemplate{}, altitudes, 256 * 400);
  EXPECT_EQ(recorded().size(), 1u);
}

int gCalls = 0;
void countCall(void*) { ++gCalls; }
int gVehicle = 0;
bool isVehicle(void* context) { return context == &gVehicle; }

TEST_F(GroundPolygonTest, UserVehicleIsNeverMoreThanHalfFogged) {
  gGlobeHooks.isUserVehicle = isVehicle;
  gGlobeDrawState.visibility = 0;  // everything fully fogged
  int other = 0;
  struct Case {
    void* context;
    int32_t fog;
  };
  for (const Case& c : {Case{&gVehicle, 32768}, Case{&other, 65535}}) {
    gCalls = 0;
    SDisplayListItem item;
    item.callback = countCall;
    item.context = c.context;
    drawDisplayListEntry(item);
    // The second call falls in the same frame, so it must add nothing to the counters checked
    // after the loop: two items, one count each.
    drawDisplayListEntry(item);
    EXPECT_EQ(gObjectFog, c.fog);
    EXPECT_EQ(gCalls, 1) << "drawn once a frame";
  }
  EXPECT_EQ(gGlobeDrawState.callbacks, 2);
  EXPECT_EQ(gGlobeDrawState.rotations, 2);

  // Overlay items leave the fog and the vertex alone.
  gObjectFog = 7;
  SDisplayListItem overlay;
  overlay.kind = 3;
  overlay.callback = countCall;
  drawDisplayListEntry(overlay);
  EXPECT_EQ(gObjectFog, 7);
  EXPECT_EQ(gGlobeDrawState.rotations, 2);
}

}  // namespace
