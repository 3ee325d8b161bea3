// Ground tiles drawn through the software renderer into a 16-bit frame and
// compared with golden images. The textures are asymmetric (a red north-west
// quarter and a blue bar at the east edge's southern half), so a flipped u or v
// shows in the picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/texture_detail_tile.h"
#include "render/scene_fixture.h"
#include "render/pipeline/view_transform.h"
#include "shell/startup/settings.h"
#include "sky/sky/sky.h"
#include "sky/sky/sky_hooks.h"
#include "tile_test_support.h"

namespace {

constexpr int kTileX = 10, kTileZ = 8200;
// A view from 300 ft, a twentieth of a tile south of the tile, looking north and
// down at about 22 degrees.
constexpr int32_t kLowPitch = 4096;
constexpr double kEyeSouth = -0.05, kEyeAltitude = 300;

class TileGoldenTest : public scene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    CGlobe::BuildLatitudeBands();
    gGlobeDrawState = SGlobeDrawState{};
    gGlobeHooks = SGlobeHooks{};
    gDrawPolygonByKind = drawPolygonByKind;
    frame(16);
    // Looking straight down, north up the screen.
    buildViewMatrix(16384, 0, 0);
    SPosition origin;
    CGlobe::GetGroundTileCornerFlat(origin, kTileX, kTileZ);
    gLatLon->SetOrigin(origin);
    writeMarkedTexture("ground.raw", {200, 40, 40}, {40, 60, 220}, {60, 170, 70});
    writeMarkedTexture("cell.raw", {250, 220, 40}, {20, 20, 20}, {150, 90, 200});
    writeMarkedTexture("tilegrn.raw", {30, 120, 30}, {30, 120, 30}, {30, 120, 30});
  }
  void TearDown() override {
    gGlobeDrawState = SGlobeDrawState{};
    gLatLon->SetOrigin(SPosition());
    SceneTest::TearDown();
  }

  // 64 x 64: north-west quarter a, the east edge's southern half b, the rest c.
  void writeMarkedTexture(const char* name, std::array<uint8_t, 3> a, std::array<uint8_t, 3> b,
                          std::array<uint8_t, 3> c) {
    std::vector<uint8_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        texels[static_cast<size_t>(y * 64 + x)] = (x < 32 && y < 32) ? 1 : (x >= 48 && y >= 32) ? 2 : 3;
    render_test::writeFile(root_ / "art" / name, texels);
    std::vector<uint8_t> palette(768, 0);
    for (int i = 0; i < 3; ++i) {
      palette[3 + i] = a[static_cast<size_t>(i)];
      palette[6 + i] = b[static_cast<size_t>(i)];
      palette[9 + i] = c[static_cast<size_t>(i)];
    }
    std::string base(name);
    base = base.substr(0, base.find('.'));
    render_test::writeFile(root_ / "art" / (base + ".act"), palette);
  }

  // The eye above the tile's centre; the window's corner cache filled for
  // the tile at place (0, 0).
  SPosition lookFromAbove(const CGroundTile& tile, double altitude) {
    const SPosition eye = tile_test::pointIn(tile, 0.5, 0.5, altitude);
    gGlobeDrawState.viewer = eye;
    setGroundEye(eye);
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
      transformGroundPosition(gGlobeDrawState.corners.vertices[corners[i][0]][corners[i][1]], tile.GetCorner(i));
    return eye;
  }

  // cell.raw in the cell folder of ground tile (10, 8200).
  void writeCellTexture() {
    for (const char* name : {"cell.raw", "cell.act"})
      render_test::writeFile(root_ / "data" / "d000128" / "d010008" / name,
                             render_test::readFile(root_ / "art" / name));
  }

  void expectGolden(const std::string& name) {
    EXPECT_EQ(golden::compareWithGolden("../globe/" + name, capture()), "");
  }
};

TEST_F(TileGoldenTest, PlainTileFromAbove) {
  CGroundTile tile;
  tile.Init(tile_test::tileInfo(kTileX, kTileZ, 0, 0, 0, 0));
  tile.ComputeNormals();
  tile.SetTexture("art\\ground.raw");
  tile.Draw(lookFromAbove(tile, 9000));
  EXPECT_EQ(gGlobeDrawState.texturesUsed, 1);
  expectGolden("plain_tile_16");
}

// Seen from low over its south edge, a tile's texture follows perspective:
// the line between the texture's top and bottom halves lies where the tile's
// own middle line is seen, not halfway between its edges on the screen.
TEST_F(TileGoldenTest, ANearTileSeenAtALowAngleHasItsTextureInPerspective) {
  CGroundTile tile;
  tile.Init(tile_test::tileInfo(kTileX, kTileZ, 0, 0, 0, 0));
  tile.ComputeNormals();
  tile.SetTexture("art\\ground.raw");
  buildViewMatrix(kLowPitch, 0, 0);
  const SPosition eye = tile_test::pointIn(tile, 0.25, kEyeSouth, kEyeAltitude);
  gGlobeDrawState.viewer = eye;
  setGroundEye(eye);
  const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    transformGroundPosition(gGlobeDrawState.corners.vertices[corners[i][0]][corners[i][1]], tile.GetCorner(i));
  tile.Draw(eye);

  // The screen column and rows of the west quarter line: its south end, its
  // middle and its north end.
  int32_t column = 0, rows[3] = {};
  for (int k = 0; k < 3; ++k) {
    EngineVertex v;
    transformGroundPosition(v, tile_test::pointIn(tile, 0.25, 0.5 * k, 0));
    ASSERT_FALSE(vertexClipped(v)) << k;
    rows[k] = v.sy >> 16;
    column = v.sx >> 16;
  }
  ASSERT_GE(rows[0] - rows[2], 24) << "a tile tall on the screen";
  ASSERT_GE(std::abs((rows[0] + rows[2]) / 2 - rows[1]), 4) << "where an affine texture would bend";

  // Down the column: the red north-west quarter, then the texture's third colour.
  const golden::SImage image = capture();
  auto red = [&](int row) {
    const uint8_t* p = &image.rgb[3 * (static_cast<size_t>(row) * image.width + column)];
    return p[0] > p[1] + 60 && p[0] > p[2] + 60;
  };
  int lastRed = -1;
  for (int row = rows[2]; row <= rows[0]; ++row)
    if (red(row)) lastRed = row;
  EXPECT_NEAR(lastRed, rows[1], 1);
}

TEST_F(TileGoldenTest, AltitudeDetailTileFromAbove) {
  CAltitudeDetailTile tile;
  tile.Init(tile_test::tileInfo(kTileX, kTileZ, 0, 0, 0, 0));
  tile.SetCellCount(2, 3);
  tile.SetGridAltitude(1, 1, 2500);
  tile.SetGridAltitude(1, 2, 1200);
  tile.SetTexture("art\\ground.raw");
  tile.Draw(lookFromAbove(tile, 9000));
  expectGolden("detail_tile_2x3_16");
}

TEST_F(TileGoldenTest, TextureDetailTileNearAndFar) {
  struct Case {
    double altitude;
    const char* golden;
  };
  for (const Case& c : {Case{9000, "texture_detail_near_16"}, Case{30000, "texture_detail_far_16"}}) {
    frame(16);
    CTextureDetailTile tile;
    tile.Init(tile_test::tileInfo(kTileX, kTileZ, 0, 0, 0, 0));
    tile.SetCellCount(2, 2);
    tile.SetTexture("art\\ground.raw");
    tile.SetCellTextureName(0, 1, "cell.raw");
    EXPECT_EQ(tile.GetCellFolder(), "DATA\\D000128\\D010008\\");
    writeCellTexture();
    tile.Draw(lookFromAbove(tile, c.altitude));
    expectGolden(c.golden);
  }
}

// With the cell textures switched off a texture detail tile looks exactly
// like an altitude detail tile.
TEST_F(TileGoldenTest, TextureDetailTileWithCellTexturesOffLooksLikeAnAltitudeDetailTile) {
  auto draw = [&](CAltitudeDetailTile& tile) {
    frame(16);
    tile.Init(tile_test::tileInfo(kTileX, kTileZ, 0, 0, 0, 0));
    tile.SetCellCount(2, 2);
    tile.SetGridAltitude(1, 1, 900);
    tile.SetTexture("art\\ground.raw");
    tile.Draw(lookFromAbove(tile, 9000));
    return capture();
  };
  writeCellTexture();
  CAltitudeDetailTile altitude;
  const golden::SImage reference = draw(altitude);
  gGlobeDrawState.textureFitFlag = false;
  CTextureDetailTile texture;
  texture.SetCellTextureName(0, 0, "cell.raw");
  const golden::SImage switchedOff = draw(texture);
  EXPECT_TRUE(reference.rgb == switchedOff.rgb);
  gGlobeDrawState.textureFitFlag = true;
  const golden::SImage switchedOn = draw(texture);
  EXPECT_FALSE(reference.rgb == switchedOn.rgb) << "the cell texture is drawn near the eye";
}

int32_t gLightState = 1;
int32_t lightStateNow() { return gLightState; }

// The night texture is laid over the day texture, translucent, only out of
// daylight and while bit 0x2 of useNightLights is set.
TEST_F(TileGoldenTest, NightPass) {
  gDrawPolygonByKind = tile_test::recordPolygon;
  gGlobeHooks.lightState = lightStateNow;
  const int32_t savedSetting = useNightLights;
  struct Case {
    int32_t lightState, setting;
    size_t polygons;
  };
  for (const Case& c : {Case{2, 2, 2}, Case{2, 1, 1}, Case{1, 3, 1}, Case{0, 3, 2}}) {
    tile_test::recorded().clear();
    gLightState = c.lightState;
    useNightLights = c.setting;
    CGroundTile tile;
    tile.Init(tile_test::tileInfo(kTileX, kTileZ, 0, 0, 0, 0));
    tile.ComputeNormals();
    tile.SetTexture("art\\ground.raw");
    tile.SetNightTexture("art\\cell.raw");
    tile.Draw(lookFromAbove(tile, 9000));
    ASSERT_EQ(tile_test::recorded().size(), c.polygons) << c.lightState << " " << c.setting;
    EXPECT_FALSE(tile_test::recorded()[0].blend);
    if (c.polygons == 2) {
      EXPECT_TRUE(tile_test::recorded()[1].blend);
    }
    EXPECT_EQ(gGlobeDrawState.lightLevel, 65535) << "the light level comes back after the night pass";
  }
  useNightLights = savedSetting;
  gDrawPolygonByKind = drawPolygonByKind;
}

// The light state the program installs follows the sun: a tile with a night
// texture looks as in daylight at noon, and takes its night texture at
// dusk and at midnight.
TEST_F(TileGoldenTest, TheNightTextureComesWithTheSunsSetting) {
  gGlobeHooks.lightState = &skyLightState;
  const double savedAltitude = gSky.mSunAltitude;
  struct Case {
    double sunAltitude;  // radians
    int32_t state;
    const char* golden;
  };
  for (const Case& c : {Case{1.0, 1, "plain_tile_16"}, Case{-0.05, 2, "night_tile_16"}, Case{-0.9, 3, "night_tile_16"}}) {
    SCOPED_TRACE(c.sunAltitude);
    gSky.mSunAltitude = c.sunAltitude;
    EXPECT_EQ(globeLightState(), c.state);
    frame(16);
    CGroundTile tile;
    tile.Init(tile_test::tileInfo(kTileX, kTileZ, 0, 0, 0, 0));
    tile.ComputeNormals();
    tile.SetTexture("art\\ground.raw");
    tile.SetNightTexture("art\\cell.raw");
    tile.Draw(lookFromAbove(tile, 9000));
    expectGolden(c.golden);
  }
  gSky.mSunAltitude = savedAltitude;
}

}  // namespace
