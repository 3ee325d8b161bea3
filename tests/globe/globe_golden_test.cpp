// A whole window drawn by the globe through the software renderer into a
// 16-bit frame and compared with golden images: a half tile read from files
// (plain, altitude detail, texture detail tiles and globe tile pieces on
// rolling ground) beside a generic half tile, in distance fog, with the
// distant terrain beyond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/ground_tile.h"
#include "globe/image_db_fixtures.h"
#include "globe/tile_files.h"
#include "render/images/color_tables.h"
#include "render/pipeline/matrix_stack.h"
#include "render/scene_fixture.h"
#include "render/pipeline/view_transform.h"

namespace {

using globetest::PckBuilder;

// Half tile (301, 170): ground tiles 9632..9663 x 5440..5471, files in
// data\d150085 (globe tile 150, 85).
constexpr int kHalfX = 301, kHalfZ = 170;
constexpr int kFirstX = 32 * kHalfX, kFirstZ = 32 * kHalfZ;

double elevation(int x, int z) { return 600.0 + 400.0 * std::sin(x * 0.55) * std::cos(z * 0.4); }

class GlobeGolden : public scene::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    CGlobe::BuildLatitudeBands();
    gGlobeDrawState = SGlobeDrawState{};
    gGlobeHooks = SGlobeHooks{};
    gGlobeFrameHooks = SGlobeFrameHooks{};
    gGlobeFrameStatistics = SGlobeFrameStatistics{};
    gTileFiles = STileFiles{};
    gDrawPolygonByKind = drawPolygonByKind;
    CGlobe::sDesiredMinPossibleVisibility = 500.0f;
    CGlobe::sDesiredMaxPossibleVisibility = 58080.0f;
    write("data/tileType.pck", PckBuilder(6, 6, 512, 512, 1).Build());
    write("data/alt.pck", PckBuilder(6, 6, 512, 512, 2).Build());
    write("data/gentiles.txt",
          "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n"
          "<endo>\n<endo>\n");
    const uint8_t green[3] = {60, 150, 60}, olive[3] = {110, 130, 40};
    const uint8_t sand[3] = {200, 180, 120}, brown[3] = {140, 90, 50};
    const uint8_t blue[3] = {50, 90, 200}, white[3] = {230, 230, 230};
    const uint8_t grey[3] = {120, 120, 120}, dark[3] = {70, 70, 70};
    writeCheckerTexture("333s1.raw", 16, green, olive);
    writeCheckerTexture("tilegrn.raw", 64, green, green);
    writeCheckerTexture("a.raw", 32, sand, brown);
    writeCheckerTexture("b.raw", 8, blue, white);
    writeCheckerTexture("test64.raw", 8, grey, dark);
    writeHalfTile();
    globe = std::make_unique<CGlobe>();
    clearGlobeDisplayList();
  }
  void TearDown() override {
    globe.reset();
    gAltitudeImageCache.SetDatabase(nullptr);
    gGlobeDrawState = SGlobeDrawState{};
    gTileFiles = STileFiles{};
    gLatLon->SetOrigin(SPosition());
    gModelEye = {0, 0, 0};
    SceneTest::TearDown();
  }

  void write(const std::string& name, const std::string& bytes) {
    render_test::writeFile(root_ / name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  void copyArt(const char* name, const std::filesystem::path& to) {
    const std::string base(name, std::strchr(name, '.'));
    for (const std::string& file : {std::string(name), base + ".act"}) {
      std::filesystem::create_directories(to);
      render_test::writeFile(to / file, render_test::readFile(root_ / "art" / file));
    }
  }

  // The five text files of the half tile: kinds in bands of three tiles,
  // detail tiles of 2 x 2 cells with a raised middle point, textures a.raw and b.raw.
  void writeHalfTile() {
    const std::filesystem::path folder = root_ / "data" / "d150085";
    std::string typ, alt, al2, ref;
    for (int x = 0; x < 32; ++x)
      for (int z = 0; z < 32; ++z) {
        const int kind = (x / 3 + z / 3) % 4;
        const int cells = (kind == 1 || kind == 2) ? 2 : 1;
        typ += "type:" + std::to_string(kind) + ": " + std::to_string(cells) + "," + std::to_string(cells) + "\n";
        if (cells == 2) {
          // The edges run straight between the corners, as the neighbours'
          // do, so that no crack opens; the middle point is raised.
          const int gx0 = kFirstX + x, gz0 = kFirstZ + z;
          for (int gx = 0; gx <= 2; ++gx) {
            for (int gz = 0; gz <= 2; ++gz) {
              const double fx = gx / 2.0, fz = gz / 2.0;
              double h = (1 - fx) * (1 - fz) * elevation(gx0, gz0) + fx * (1 - fz) * elevation(gx0 + 1, gz0) +
                         (1 - fx) * fz * elevation(gx0, gz0 + 1) + fx * fz * elevation(gx0 + 1, gz0 + 1);
              if (gx == 1 && gz == 1) h += 250.0;
              char value[32];
              std::snprintf(value, sizeof value, "%.3f ", h);
              al2 += value;
            }
            al2 += "\n";
          }
        }
        ref += std::to_string((x / 2 + z) % 2) + "\n";
        if (kind == 2) {
          for (int cx = 0; cx < 2; ++cx) ref += cx == 0 ? "1 0 \n" : "0 1 \n";
          char cellFolder[16];
          std::snprintf(cellFolder, sizeof cellFolder, "d%03d%03d", (kFirstX + x) % 64, (kFirstZ + z) % 64);
          copyArt("a.raw", folder / cellFolder);
          copyArt("b.raw", folder / cellFolder);
        }
      }
    for (int x = 0; x <= 32; ++x)
      for (int z = 0; z <= 32; ++z) {
        const auto value = static_cast<float>(elevation(kFirstX + x, kFirstZ + z));
        char bytes[4];
        std::memcpy(bytes, &value, 4);
        alt.append(bytes, 4);
      }
    write("data/d150085/g10.typ", typ);
    write("data/d150085/g10.alt", alt);
    write("data/d150085/g10.al2", al2);
    write("data/d150085/g10.tex", "2\na.raw\nb.raw\n");
    write("data/d150085/g10.ref", ref);
    copyArt("a.raw", folder);
    copyArt("b.raw", folder);
  }

  // Pages the window to the viewer at (x, z) and sets the eye there, in a
  // light haze that sets the fogged distance off against the black sky.
  void viewFrom(int x, int z, double altitude, int32_t pitch, int32_t heading) {
    setColorRGB(170, 180, 200);
    SPosition a, b;
    CGlobe::GetGroundTileCornerFlat(a, x, z);
    CGlobe::GetGroundTileCornerFlat(b, x + 1, z + 1);
    const SPosition viewer((a.latitude + b.latitude) / 2, (a.longitude.value() + b.longitude.value()) / 2, altitude);
    globe->SetViewerPosition(viewer);
    globe->SetFlags(CGlobe::kPageHalfTiles);
    globe->SetVisibility(52800.0);
    gLatLon->SetOrigin(viewer);
    setGroundEye(viewer);
    buildViewMatrix(pitch, 0, heading);
  }

  void expectGolden(const std::string& name) {
    EXPECT_EQ(golden::compareWithGolden("../globe/" + name, capture()), "");
  }

  std::unique_ptr<CGlobe> globe;
};

// Looking north-west over the half tile's western edge: the generic half
// tile to the west, the file tiles to the east, fogged toward the distance,
// and the distant terrain beyond the window.
TEST_F(GlobeGolden, WindowWithFogAndDistantTerrain) {
  frame(16, 320, 240);
  viewFrom(kFirstX + 3, kFirstZ + 10, 2500.0, 1200, -4000);
  ASSERT_TRUE(globe->IsHalfTileInMemory(kHalfX, kHalfZ));
  ASSERT_TRUE(globe->IsHalfTileInMemory(kHalfX - 1, kHalfZ));
  ASSERT_TRUE(globe->GetGroundTileByIndex(kFirstX - 1, kFirstZ + 10)->IsGeneric());
  ASSERT_EQ(globe->GetGroundTileByIndex(kFirstX + 3, kFirstZ + 3)->GetTileKind(), 2);
  globe->Draw();
  globe->DrawDistantTerrain();
  EXPECT_GT(gGlobeFrameStatistics.tilesDrawn, 50);
  expectGolden("window_fog_16");
}

// From high above, every kind of tile and the seam between the half tiles.
TEST_F(GlobeGolden, WindowFromAbove) {
  frame(16, 320, 240);
  viewFrom(kFirstX + 2, kFirstZ + 6, 40000.0, 16384, 0);
  globe->Draw();
  expectGolden("window_above_16");
}

// The editor's cross-hair: two lines of 200 ft crossing at its position, in
// the blinking colour of mask 4 (red), which every colour map entry of the
// red ramp gives here whatever the time.
TEST_F(GlobeGolden, CrossHair) {
  frame(8, 320, 240);
  std::vector<uint8_t> savedMap(gColorMap, gColorMap + kColorMapSize);
  for (int t = 0; t < 32; ++t) gColorMap[t * 1024] = 249;
  gGlobeFrameHooks.crossHair = [](SPosition& out) {
    out = gGlobeDrawState.viewer;  // right below the eye
    out.altitude = 2000.0;
    return true;
  };
  viewFrom(kFirstX + 5, kFirstZ + 5, 2600.0, 16384, 0);
  globe->Draw();
  std::copy(savedMap.begin(), savedMap.end(), gColorMap);
  gGlobeFrameHooks = SGlobeFrameHooks{};
  // 600 ft above the cross, each arm reaches 100 ft: about a sixth of the
  // way from the middle of the frame to its edge.
  int across = 0, down = 0;
  for (int x = 0; x < 320; ++x) across += pixels_[static_cast<size_t>(120) * 320 + x] == 249;
  for (int y = 0; y < 240; ++y) down += pixels_[static_cast<size_t>(y) * 320 + 160] == 249;
  auto nearby = [](int n, int lo, int hi) { return n >= lo && n <= hi; };
  EXPECT_TRUE(nearby(across, 20, 80)) << across;
  EXPECT_TRUE(nearby(down, 20, 80)) << down;
}

std::vector<std::string>& texts() {
  static std::vector<std::string> list;
  return list;
}

// The diagrams in an 8-bit frame: the visibility of each window place as a
// 5 x 5 square, everything clipped to the square 50..350.
TEST_F(GlobeGolden, Diagrams) {
  frame(8, 420, 420);
  viewFrom(kFirstX + 3, kFirstZ + 10, 2500.0, 1200, -4000);
  globe->Draw();
  frame(8, 420, 420);  // the diagrams alone
  texts().clear();
  gGlobeFrameHooks.drawText = [](int, int, int, const char* text) { texts().push_back(text); };
  globe->DrawVisibilityDiagram();
  auto pixel = [&](int x, int y) { return pixels_[static_cast<size_t>(y) * 420 + x]; };
  const int ax = kFirstX + 3 - globe->GetLowerLeftX(), az = kFirstZ + 10 - globe->GetLowerLeftZ();
  EXPECT_EQ(pixel(50 + 6 * ax + 2, 400 - 6 * az - 2), 2) << "the viewer's place";
  EXPECT_EQ(pixel(50 + 6 * ax + 2, 400 - 6 * (az + 3) - 2), 4) << "ahead, in view";
  EXPECT_EQ(pixel(50 + 6 * ax + 2, 400 - 6 * (az - 5) - 2), 1) << "behind the eye";
  EXPECT_EQ(pixel(50 + 6 * ax + 5, 400 - 6 * az - 2), 0) << "between the squares";
  for (int y = 0; y < 420; ++y) {
    ASSERT_EQ(pixel(45, y), 0) << y;
    ASSERT_EQ(pixel(355, y), 0) << y;
  }
  globe->DrawPagingDiagram();
  // The window holds half tiles 300..301 x 169..170; the diagram starts one
  // west and one south of the viewer's half tile (301, 170).
  const std::vector<std::string> expected = {"300, 169", "300,169", "load", "300,170", "load", "301,169", "load",
                                             "301,170", "load"};
  EXPECT_EQ(texts(), expected);
  gGlobeFrameHooks = SGlobeFrameHooks{};
}

}  // namespace
