// The globe's frame and display list on a window of generic tiles, with the
// renderer's last stage replaced by a recorder: the painter's order, the
// attachment of items to tiles, overlay items, the list's limit, the view and
// fog tests of spheres, the blinking colour and the texture budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/ground_tile.h"
#include "globe/image_db_fixtures.h"
#include "globe/tile_files.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/matrix_stack.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/view_transform.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/startup/settings.h"
#include "support/temp_folder.h"
#include "tile_test_support.h"

namespace {

using globetest::PckBuilder;

constexpr int kViewerX = 9648;
constexpr int kViewerZ = 128 * 64 + 16;  // a little north of the equator
constexpr int32_t kLookDown = 16384;     // pitch

// Contexts of the items drawn, in order.
std::vector<intptr_t>& drawn() {
  static std::vector<intptr_t> list;
  return list;
}
void recordItem(void* context) { drawn().push_back(reinterpret_cast<intptr_t>(context)); }

std::vector<std::string>& reports() {
  static std::vector<std::string> list;
  return list;
}

std::string thrownWithUserText(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const VRK_WinException& e) {
    return std::string(e.getMessage()) + " / " + e.getUserMessageText();
  }
  return "";
}

class GlobeDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    CGlobe::BuildLatitudeBands();
    buildSinCosTables();
    gGlobeDrawState = SGlobeDrawState{};
    gGlobeHooks = SGlobeHooks{};
    gGlobeFrameHooks = SGlobeFrameHooks{};
    gGlobeFrameStatistics = SGlobeFrameStatistics{};
    gTileFiles = STileFiles{};
    gDrawPolygonByKind = tile_test::recordPolygon;
    tile_test::recorded().clear();
    drawn().clear();
    reports().clear();
    gGlobeHooks.reportError = [](const char* message) { reports().push_back(message); };
    CGlobe::sDesiredMinPossibleVisibility = 500.0f;
    CGlobe::sDesiredMaxPossibleVisibility = 58080.0f;
    CGlobe::sGroundTilesPerAltitude = 0;
    folder.write("data/tileType.pck", PckBuilder(6, 6, 512, 512, 1).Build());
    folder.write("data/alt.pck", PckBuilder(6, 6, 512, 512, 2).Build());
    folder.write("data/gentiles.txt",
                 "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n"
                 "<endo>\n<endo>\n");
    globe = std::make_unique<CGlobe>();
    clearGlobeDisplayList();
  }
  void TearDown() override {
    globe.reset();
    clearGlobeDisplayList();
    gDrawPolygonByKind = drawPolygonByKind;
    gGlobeHooks = SGlobeHooks{};
    gGlobeFrameHooks = SGlobeFrameHooks{};
    gTileFiles = STileFiles{};
    CGlobe::sGroundTilesPerAltitude = 0;
    gLatLon->SetOrigin(SPosition());
    gModelEye = {0, 0, 0};
  }

  // The middle of ground tile (x, z) at an altitude.
  static SPosition middle(int x, int z, double altitude) {
    SPosition a, b;
    CGlobe::GetGroundTileCornerFlat(a, x, z);
    CGlobe::GetGroundTileCornerFlat(b, x + 1, z + 1);
    return SPosition((a.latitude + b.latitude) / 2, (a.longitude.value() + b.longitude.value()) / 2, altitude);
  }

  // Pages the window to the viewer at the middle of (x, z) and puts the eye
  // there: pitch 0 looks north, kLookDown straight down with north up.
  void viewFrom(int x, int z, double altitude, int32_t pitch) {
    viewer = middle(x, z, altitude);
    globe->SetViewerPosition(viewer);
    globe->SetFlags(CGlobe::kPageHalfTiles);
    globe->SetVisibility(52800.0);
    gLatLon->SetOrigin(viewer);
    setGroundEye(viewer);
    buildViewMatrix(pitch, 0, 0);
  }

  // The viewer moved east and north by ground tiles.
  SPosition at(double east, double north, double altitude) const {
    const double s = globe->GetGroundTileSize();
    SPosition p = viewer.OffsetBy(SVector(east * s, 0.0, north * s));
    p.altitude = altitude;
    return p;
  }

  SGroundTileKey keyOf(int x, int z) const { return globe->GetGroundTileByIndex(x, z)->GetKey(); }

  const SDisplayListItem& lastItem() const {
    const SGlobeDisplayList& list = gGlobeDrawState.displayList;
    return *list.order[list.count - 1];
  }

  test_support::TempFolder folder;
  test_support::CurrentFolder current{folder.path()};
  std::unique_ptr<CGlobe> globe;
  SPosition viewer;
};

// One overlay item on each tile within the visible radius, its context
// naming the tile by its offset from the viewer.
void enterOneItemPerTile(const CGlobe& g, int r) {
  SGlobeDisplayList& list = gGlobeDrawState.displayList;
  for (int dz = -r; dz <= r; ++dz)
    for (int dx = -r; dx <= r; ++dx) {
      SDisplayListItem& item = list.items[list.count];
      item = SDisplayListItem{};
      item.kind = 3;
      const CGroundTile* tile = g.GetGroundTileByIndex(kViewerX + dx, kViewerZ + dz);
      if (!tile) continue;
      item.tile = tile->GetKey();
      item.position = tile->GetCentre();
      item.callback = recordItem;
      item.context = reinterpret_cast<void*>(static_cast<intptr_t>((dx + 100) * 1000 + dz + 100));
      list.order[list.count++] = &item;
    }
}

intptr_t place(int dx, int dz) { return (dx + 100) * 1000 + dz + 100; }

TEST_F(GlobeDraw, TilesAreDrawnFarToNearAroundTheViewer) {
  viewFrom(kViewerX, kViewerZ, 1000.0, 0);
  ASSERT_EQ(globe->GetVisibleRadius(), 7);
  enterOneItemPerTile(*globe, 7);
  globe->Draw();

  std::vector<intptr_t> expected;
  auto row = [&](int dz) {
    for (int dx = -7; dx <= -1; ++dx) expected.push_back(place(dx, dz));
    for (int dx = 7; dx >= 0; --dx) expected.push_back(place(dx, dz));
  };
  for (int dz = 7; dz >= 1; --dz) row(dz);
  for (int dz = -7; dz <= 0; ++dz) row(dz);
  EXPECT_EQ(drawn(), expected);
  ASSERT_EQ(drawn().size(), 225u);
  EXPECT_EQ(drawn()[0], place(-7, 7));
  EXPECT_EQ(drawn()[7], place(7, 7));
  EXPECT_EQ(drawn()[14], place(0, 7));
  EXPECT_EQ(drawn()[105], place(-7, -7));
  EXPECT_EQ(drawn().back(), place(0, 0));

  // Looking north from 1000 ft: the rows ahead are drawn, those behind culled.
  const SGlobeFrameStatistics& stats = gGlobeFrameStatistics;
  EXPECT_EQ(stats.tilesDrawn + stats.tilesCulledByView, 225);
  EXPECT_GT(stats.tilesDrawn, 0);
  EXPECT_GT(stats.tilesCulledByView, 50);
  EXPECT_FALSE(tile_test::recorded().empty());
  // Each corner of the grid is transformed once: never more than the
  // rectangle's corners.
  const int across = stats.maxArrayX - stats.minArrayX + 3;
  const int down = stats.maxArrayZ - stats.minArrayZ + 3;
  EXPECT_LE(stats.verticesTransformed, across * down);
}

TEST_F(GlobeDraw, MissingTilesArePassedOver) {
  // The window spans two quadrants; the eastern one is emptied.
  const int x = 9660;
  viewFrom(x, kViewerZ, 1000.0, 0);
  globe->FreeQuadrant(1, 0);
  ASSERT_EQ(globe->GetGroundTileByIndex(x + 4, kViewerZ), nullptr);
  ASSERT_NE(globe->GetGroundTileByIndex(x, kViewerZ), nullptr);
  SGlobeDisplayList& list = gGlobeDrawState.displayList;
  SDisplayListItem& item = list.items[0];
  item = SDisplayListItem{};
  item.kind = 3;
  item.tile = keyOf(x, kViewerZ + 2);
  item.callback = recordItem;
  list.order[list.count++] = &item;
  EXPECT_EQ(thrownWithUserText([&] { globe->Draw(); }), "");
  EXPECT_EQ(drawn().size(), 1u);
  EXPECT_EQ(thrownWithUserText([&] { globe->DrawDistantTerrain(); }), "");
}

TEST_F(GlobeDraw, NothingIsDrawnWhileTheSwitchIsOff) {
  viewFrom(kViewerX, kViewerZ, 1000.0, 0);
  enterOneItemPerTile(*globe, 1);
  globe->SetDrawingSwitch(false);
  globe->Draw();
  EXPECT_TRUE(drawn().empty());
  EXPECT_TRUE(tile_test::recorded().empty());
}

// Above a solid overcast no ground is drawn and the overlays are not asked
// for their items; the objects are still drawn.
TEST_F(GlobeDraw, AboveTheOvercastOnlyObjectsAreDrawn) {
  static int overlayCalls = 0;
  overlayCalls = 0;
  gGlobeFrameHooks.solidOvercast = [](double& height) {
    height = 5000.0;
    return true;
  };
  gGlobeFrameHooks.overlayEnterItems = [] { ++overlayCalls; };
  viewFrom(kViewerX, kViewerZ, 9000.0, 0);
  EXPECT_EQ(globe->AddObjectItem(recordItem, nullptr, at(0, 2, 9000.0), 256 * 10), 1);
  globe->Draw();
  EXPECT_TRUE(globe->IsAboveOvercast());
  EXPECT_EQ(overlayCalls, 1) << "the first frame does not know yet";
  EXPECT_TRUE(tile_test::recorded().empty());
  EXPECT_EQ(drawn().size(), 1u);
  globe->Draw();
  EXPECT_EQ(overlayCalls, 1);
}

// Items of kind 1 are drawn before the other objects, and objects farthest
// first.
TEST_F(GlobeDraw, ObjectsAreDrawnFarthestFirstModelsBeforeThem) {
  viewFrom(kViewerX, kViewerZ, 30000.0, kLookDown);
  auto context = [](intptr_t n) { return reinterpret_cast<void*>(n); };
  ASSERT_EQ(globe->AddObjectItem(recordItem, context(1), at(0.2, 0, 0), 2560), 1);
  ASSERT_EQ(globe->AddObjectItem(recordItem, context(2), at(1.5, 0, 0), 2560), 1);
  ASSERT_EQ(globe->AddModelItem(recordItem, context(3), at(0.1, 0, 0), 2560), 1);
  ASSERT_EQ(globe->AddObjectItem(recordItem, context(4), at(-0.8, 0, 0), 2560), 1);
  globe->Draw();
  EXPECT_EQ(drawn(), (std::vector<intptr_t>{3, 2, 4, 1}));
  EXPECT_EQ(gGlobeFrameStatistics.callbacks, 4);
}

// Each item is attached to the tile of its box nearest to the viewer.
TEST_F(GlobeDraw, ItemsAttachToTheNearestTileOfTheirBox) {
  viewFrom(kViewerX, kViewerZ, 30000.0, kLookDown);
  struct Case {
    double east, north;  // ground tiles from the viewer
    int tileDx, tileDz;
  };
  // The viewer stands in the middle of its tile; a radius of one tile puts
  // the box's near edge one tile nearer than its centre.
  const Case cases[] = {
      {0.0, 2.2, 0, 1},    // straddles the viewer's longitude, north: the viewer's X, the southern edge
      {2.2, 0.0, 1, 0},    // wholly east: the western edge
      {-2.2, 0.0, -1, 0},  // wholly west: the eastern edge
      {2.2, -2.2, 1, -1},  // south-east
      {0.0, 0.0, 0, 0},    // around the viewer
  };
  const int32_t radius = static_cast<int32_t>(globe->GetGroundTileSize() * 256.0);
  for (const Case& c : cases) {
    ASSERT_EQ(globe->AddObjectItem(recordItem, nullptr, at(c.east, c.north, 0), radius), 1) << c.east << c.north;
    EXPECT_EQ(lastItem().tile, keyOf(kViewerX + c.tileDx, kViewerZ + c.tileDz)) << c.east << " " << c.north;
    EXPECT_EQ(lastItem().cellX, -1);
    EXPECT_EQ(lastItem().kind, 0);
  }
}

TEST_F(GlobeDraw, ReversedBoxesThrow) {
  viewFrom(kViewerX, kViewerZ, 30000.0, kLookDown);
  const SPosition p = at(0.5, 0.5, 0);
  const std::string user = " / An unexpected error has occurred.  The requested action cannot be completed.";
  EXPECT_EQ(thrownWithUserText([&] { globe->AddObjectItemAlt(recordItem, nullptr, p, 2560, {2560, 0, 0}, {-2560, 0, 0}); }),
            "min and max are reversed in X dir.  This bad." + user);
  EXPECT_EQ(thrownWithUserText([&] { globe->AddObjectItemAlt(recordItem, nullptr, p, 2560, {0, 0, 2560}, {0, 0, -2560}); }),
            "min and max are reversed in Z dir.  This bad." + user);
  EXPECT_EQ(gGlobeDrawState.displayList.count, 0);
  EXPECT_EQ(globe->AddObjectItemAlt(recordItem, nullptr, p, 2560, {-2560, 0, -2560}, {2560, 0, 2560}), 1);
}

TEST_F(GlobeDraw, OverlayItemsAttachToTheNearerTileOfTheirCell) {
  viewFrom(kViewerX, kViewerZ, 30000.0, kLookDown);
  struct Case {
    int g, x, z;
    int entered;
    int tileX, tileZ;
  };
  const Case cases[] = {
      {1, kViewerX + 2, kViewerZ - 3, 1, kViewerX + 2, kViewerZ - 3},
      {1, kViewerX + 6, kViewerZ, 1, kViewerX + 6, kViewerZ},  // the radius less one
      {1, kViewerX + 7, kViewerZ, 0, 0, 0},
      {1, kViewerX, kViewerZ - 7, 0, 0, 0},
      // East and north of the viewer: the south-west tile of the cell.
      {2, kViewerX / 2 + 1, kViewerZ / 2 + 1, 1, kViewerX + 2, kViewerZ + 2},
      // West and south: the north-east tile.
      {2, kViewerX / 2 - 2, kViewerZ / 2 - 2, 1, kViewerX - 3, kViewerZ - 3},
  };
  for (const Case& c : cases) {
    CGlobe::sGroundTilesPerAltitude = c.g;
    clearGlobeDisplayList();
    EXPECT_EQ(globe->AddOverlayItem(recordItem, nullptr, c.x, c.z, 4), c.entered) << c.g << " " << c.x;
    if (!c.entered) continue;
    EXPECT_EQ(lastItem().tile, keyOf(c.tileX, c.tileZ)) << c.g << " " << c.x;
    EXPECT_EQ(lastItem().kind, 4);
  }
  CGlobe::sGroundTilesPerAltitude = 3;
  EXPECT_EQ(thrownWithUserText([&] { globe->AddOverlayItem(recordItem, nullptr, kViewerX / 3, kViewerZ / 3, 3); }),
            "Globe can't handle a groundTilesPerAltitude of 3 / An unexpected error has occurred.  The requested "
            "action cannot be completed.");
}

// The pool holds 1024 items, of which 1023 are entered; the next entry is
// dropped (the frame goes on) and the message reported once.
TEST_F(GlobeDraw, TheListTakes1023Entries) {
  viewFrom(kViewerX, kViewerZ, 30000.0, kLookDown);
  const SPosition p = at(0.3, 0.3, 0);
  for (int i = 1; i <= 1023; ++i) ASSERT_EQ(globe->AddObjectItem(recordItem, nullptr, p, 2560), 1) << i;
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(globe->AddObjectItem(recordItem, nullptr, p, 2560), 0);
  EXPECT_EQ(globe->AddOverlayItem(recordItem, nullptr, kViewerX, kViewerZ, 3), 0);
  EXPECT_EQ(gGlobeDrawState.displayList.count, 1023);
  EXPECT_EQ(reports(), std::vector<std::string>{"max display list items exceeded"});
  EXPECT_EQ(thrownWithUserText([&] { globe->Draw(); }), "");
  EXPECT_EQ(drawn().size(), 1023u);
  clearGlobeDisplayList();
  EXPECT_EQ(globe->AddObjectItem(recordItem, nullptr, p, 2560), 1);
}

TEST_F(GlobeDraw, SpheresInView) {
  viewFrom(kViewerX, kViewerZ, 1000.0, 0);
  const double visibility = globe->GetVisibility();
  const double s = globe->GetGroundTileSize();
  struct Case {
    double north, east;  // feet
    int32_t radius;
    bool inView;
  };
  const Case cases[] = {
      {20000, 0, 2560, true},
      {-20000, 0, 2560, false},                    // behind
      {20000, 30000, 2560, false},                 // off to the side
      {20000, 22000, 256 * 3000, true},            // reaches into the view
      {visibility + 2000, 0, 2560, false},         // beyond the visibility
      {visibility + 500, 0, 255999, false},        // within reach but fully fogged
      {visibility + 500, 0, 256000, true},         // big enough to show through the fog
      {visibility - 3 * s, 0, 2560, true},
  };
  for (const Case& c : cases) {
    SPosition p = viewer.OffsetBy(SVector(c.east, 0.0, c.north));
    p.altitude = 1000.0;
    EXPECT_EQ(globe->IsSphereInView(p, c.radius), c.inView) << c.north << " " << c.east << " " << c.radius;
  }
  // An object also needs a loaded tile under it and must not be hidden by the overcast.
  const SPosition ahead = at(0, 2, 1000.0);
  EXPECT_TRUE(globe->IsObjectVisible(ahead, 2560));
  gGlobeFrameHooks.hiddenByOvercast = [](double top, double) { return top < 1500.0; };
  EXPECT_FALSE(globe->IsObjectVisible(ahead, 2560));
  EXPECT_EQ(globe->AddObjectItem(recordItem, nullptr, ahead, 2560), 0);
  EXPECT_TRUE(globe->IsObjectVisible(ahead, 256 * 600));
  gGlobeFrameHooks.hiddenByOvercast = nullptr;
  EXPECT_FALSE(globe->IsObjectVisible(at(0, 20, 1000.0), 2560)) << "no tile loaded there";
}

TEST_F(GlobeDraw, GroundQuadsNeedALoadedCornerAndTheView) {
  viewFrom(kViewerX, kViewerZ, 30000.0, kLookDown);
  auto quad = [&](double east, double north, double size, SPosition out[4]) {
    out[0] = at(east, north, 0);
    out[1] = at(east + size, north, 0);
    out[2] = at(east + size, north + size, 0);
    out[3] = at(east, north + size, 0);
  };
  SPosition corners[4];
  quad(1.2, 1.2, 0.5, corners);
  ASSERT_EQ(globe->AddGroundQuadItem(recordItem, nullptr, corners), 1);
  EXPECT_EQ(lastItem().kind, 2);
  EXPECT_EQ(lastItem().radius, -1);
  EXPECT_EQ(lastItem().tile, keyOf(kViewerX + 1, kViewerZ + 1));
  // Laid out from its north-east corner, the quad attaches all the same.
  std::swap(corners[0], corners[2]);
  std::swap(corners[1], corners[3]);
  ASSERT_EQ(globe->AddGroundQuadItem(recordItem, nullptr, corners), 1);
  EXPECT_EQ(lastItem().tile, keyOf(kViewerX + 1, kViewerZ + 1));
  quad(20, 0, 0.5, corners);  // beyond the window and the view
  EXPECT_EQ(globe->AddGroundQuadItem(recordItem, nullptr, corners), 0);
  quad(5.5, 0, 0.5, corners);  // loaded but out of the view
  EXPECT_EQ(globe->AddGroundQuadItem(recordItem, nullptr, corners), 0);
}

// The distant terrain: four bands between the visible rectangle's outer
// corners at 300 ft below the horizon height and a square of 1,000,000 ft
// each way at the camera's altitude, all in full fog.
TEST_F(GlobeDraw, DistantTerrainIsFourFoggedBands) {
  gGlobeFrameHooks.horizonHeight = [] { return 800.0; };
  viewFrom(kViewerX, kViewerZ, 1000.0, 0);
  globe->DrawDistantTerrain();
  EXPECT_TRUE(tile_test::recorded().empty()) << "no visible rectangle before the first frame";
  globe->Draw();
  tile_test::recorded().clear();
  globe->DrawDistantTerrain();
  const auto& bands = tile_test::recorded();
  ASSERT_EQ(bands.size(), 4u);
  for (const auto& band : bands) {
    ASSERT_EQ(band.vertices.size(), 4u);
    for (int32_t fog : band.fog) EXPECT_EQ(fog, 0xFFFF);
  }
  // South band (0, 1, 5, 4): two outer corners, then two inner ones; the
  // outer square lies 1,000,000 ft out.
  const std::vector<int32_t> south = {40, 41, 45, 44};
  EXPECT_EQ(bands[0].slots, south);
  const std::vector<int32_t> west = {40, 44, 47, 43};
  EXPECT_EQ(bands[3].slots, west);
  // The view looks north: the north band's outer edge lies ahead.
  EXPECT_GT(bands[2].vertices[3].z, 255000000);
  const double inner = globe->GetGroundTileSize() * 256.0 * 3.0;
  EXPECT_LT(bands[2].vertices[0].z, 10 * inner);
}

TEST_F(GlobeDraw, LightLevelOfTheFrame) {
  gGlobeHooks.lightValue = [] { return 0.5; };
  viewFrom(kViewerX, kViewerZ, 1000.0, 0);
  const int32_t bits = gFrameBuffer.bitsPerPixel;
  gFrameBuffer.bitsPerPixel = 8;
  globe->Draw();
  EXPECT_EQ(gGlobeDrawState.lightLevel, 256 + 2047);
  gFrameBuffer.bitsPerPixel = 16;
  globe->Draw();
  EXPECT_EQ(gGlobeDrawState.lightLevel, 32767);
  gFrameBuffer.bitsPerPixel = bits;
}

// The blinking colour runs from black to full brightness and back in 512 x
// 4096 timer ticks; masks pick the channels.
TEST(GlobeBlinkingColour, MasksAndPhases) {
  std::vector<uint8_t> saved(gColorMap, gColorMap + kColorMapSize);
  // Marks at the 15-bit colours the masks reach at full brightness.
  struct Case {
    int mask;
    int colour15;
  };
  const Case cases[] = {{0, 0},        {1, 0x001F}, {2, 0x03E0}, {3, 0x03FF},
                        {4, 0x7C00},   {5, 0x7C1F}, {6, 0x7FE0}, {7, 0x7FFF}};
  std::memset(gColorMap, 0, kColorMapSize);
  for (int i = 1; i < 8; ++i) gColorMap[cases[i].colour15] = static_cast<uint8_t>(100 + i);
  gColorMap[0] = 99;
  gColorMap[15 * 1057] = 42;  // grey half way
  constexpr int32_t kPeak = 256 * 4096;
  for (const Case& c : cases)
    EXPECT_EQ(globeBlinkingColour(c.mask, kPeak), c.mask == 0 ? 99 : 100 + c.mask) << c.mask;
  struct Phase {
    int32_t ticks;
    int index;
  };
  const Phase phases[] = {{0, 99},           {kPeak - 4096 * 9, 100},  // one step short of white
                          {kPeak, 107},      {kPeak + 255 * 4096, 99},     // back to black
                          {512 * 4096, 99},  {128 * 4096, 0},              // between the marks
                          {120 * 4096, 42},  {(512 + 256) * 4096, 107}};
  gColorMap[30 * 1057] = 100;
  for (const Phase& p : phases) EXPECT_EQ(globeBlinkingColour(7, p.ticks), p.index) << p.ticks;
  std::copy(saved.begin(), saved.end(), gColorMap);
}

TEST(GlobeTextureBudget, WithoutTheRendererLibraryTheCellTexturesStayOn) {
  gGlobeDrawState.texturesUsed = 5000;
  gGlobeDrawState.textureFitFlag = false;
  CGlobe::CheckTextureBudget();
  EXPECT_TRUE(gGlobeDrawState.textureFitFlag);
  EXPECT_EQ(gGlobeDrawState.texturesUsed, 0);
  CGlobe::SetTileOutlineOption(0);
  EXPECT_EQ(gGlobeDrawState.tileOutlineOption, 0);
  gGlobeDrawState = SGlobeDrawState{};
}

// With the renderer library active the cell textures stay on while the
// textures of a frame fit the library's texture count, unless the setting
// turns the check off.
TEST(GlobeTextureBudget, TheRendererLibrarysTextureCountDecides) {
  ASSERT_EQ(allocDepthBuffer(64, 64), 1);
  setFrameBufferMode(64, 48, 16);
  gRendererSettings = SRendererSettings{};
  gRendererSettings.useDirect3D = 1;
  std::strncpy(gRendererSettings.rendererDLLPath, RENDERER_DOUBLE_COMPLETE, 255);
  int window = 0;
  ASSERT_EQ(initRendererLibrary(&window), 1);
  ASSERT_EQ(rendererSetVideoMode(64, 48, 16), 1);
  ASSERT_TRUE(rendererIsActive());
  const int32_t saved = detailTileAutoDisable;
  struct Case {
    int32_t used, setting;
    bool fit;
  };
  for (const Case& c : {Case{256, 1, true}, Case{257, 1, false}, Case{257, 0, true}, Case{0, 1, true}}) {
    detailTileAutoDisable = c.setting;
    gGlobeDrawState.texturesUsed = c.used;
    CGlobe::CheckTextureBudget();
    EXPECT_EQ(gGlobeDrawState.textureFitFlag, c.fit) << c.used << " " << c.setting;
    EXPECT_EQ(gGlobeDrawState.texturesUsed, 0);
  }
  detailTileAutoDisable = saved;
  shutdownRendererLibrary();
  freeFrameBufferMemory();
  gRendererSettings = SRendererSettings{};
  gGlobeDrawState = SGlobeDrawState{};
}

}  // namespace
