/*
 * Tests how a globe pages a window of 64 x 64 ground tiles, held as 2 x 2 quadrants of one half
 * tile (32 x 32 ground tiles) each, round a moving viewer, and how half tiles are read, saved and
 * replaced by generic tiles. The fixture writes small images and a generic tile list into a
 * temporary folder and points the globe's hooks at lambdas that append a line to one shared event
 * list. A test calls make() to create a globe, then viewAt() to page it, and checks tiles,
 * quadrant states and the order of events. Hooks, texture list and visibility limits are globals,
 * so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/keg_test_util.h"
#include "globe/altitude_detail_tile.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/globe_raw_image.h"
#include "globe/half_tile_fixture.h"
#include "globe/ground_tile.h"
#include "globe/image_db_fixtures.h"
#include "globe/texture_detail_tile.h"
#include "globe/tile_files.h"
#include "support/joined_text.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using globetest::PckBuilder;

// What the fakes of the surrounding subsystems were told, in order.
std::vector<std::string>& events() {
  // The hook lambdas capture nothing, so the list must be reachable without the fixture. It
  // outlives each test, which is why SetUp clears it.
  static std::vector<std::string> list;
  return list;
}

void note(const std::string& text) { events().push_back(text); }

// Reads in binary so that two results can be compared byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The middle of ground tile (x, z).
SPosition groundTileMiddle(int x, int z) {
  // Takes the mean of two opposite corners. This works only while both longitudes lie on the same
  // side of the wrap at longitude zero.
  SPosition a, b;
  CGlobe::GetGroundTileCornerFlat(a, x, z);
  CGlobe::GetGroundTileCornerFlat(b, x + 1, z + 1);
  return SPosition((a.latitude + b.latitude) / 2, (a.longitude.value() + b.longitude.value()) / 2, 1000.0);
}

// Divided by 32, the ground tiles along one side of a half tile, this gives half tile row 256.
constexpr int kGlobeWindowEquatorRow = 128 * 64;  // the first ground row north of the equator

// Gives each test its own data folder, recording hooks and default limits, but no globe: a test
// calls make() when its files and settings are ready, and only then viewAt(), which uses the globe
// unchecked.
class GlobeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    CGlobe::BuildLatitudeBands();
    gGlobeDrawState = SGlobeDrawState{};
    gGlobeHooks = SGlobeHooks{};
    gTileFiles = STileFiles{};
    events().clear();
    // These limits are static members that RadiusAndFog changes, so they are set here and again in
    // TearDown.
    CGlobe::sDesiredMinPossibleVisibility = 500.0f;
    CGlobe::sDesiredMaxPossibleVisibility = 58080.0f;
    // Creating a globe opens the images, so they have to be on disk before make() runs. A test
    // that needs another image writes over the file first.
    folder.write("data/tileType.pck", PckBuilder(6, 6, 512, 512, 1).Build());
    folder.write("data/alt.pck", PckBuilder(6, 6, 512, 512, 2).Build());
    // A single generic tile entry. With this name pattern the tile at (9632, 5440) gets the
    // texture 333s1.raw.
    folder.write("data/gentiles.txt",
                 "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n"
                 "<endo>\n<endo>\n");
    // Tests compare these texts whole and in order, so a change of wording here has to be made in
    // their expected lists too.
    gGlobeHooks.sceneryLoadHalfTile = [](int hx, int hz, const char* f) {
      note("scenery load " + std::to_string(hx) + " " + std::to_string(hz) + " " + f);
    };
    gGlobeHooks.sceneryUnloadHalfTile = [](int hx, int hz) {
      note("scenery unload " + std::to_string(hx) + " " + std::to_string(hz));
    };
    gGlobeHooks.sceneryHalfTileSaved = [](int hx, int hz) {
      note("scenery saved " + std::to_string(hx) + " " + std::to_string(hz));
    };
    gGlobeHooks.overlayFreeQuadrant = [](int i, int j) {
      note("overlay free " + std::to_string(i) + " " + std::to_string(j));
    };
    gGlobeHooks.overlayMoveQuadrant = [](int a, int b, int c, int d) {
      note("overlay move " + std::to_string(a) + " " + std::to_string(b) + " to " + std::to_string(c) + " " +
           std::to_string(d));
    };
    gGlobeHooks.overlayLoadQuadrant = [](int hx, int hz, int i, int j) {
      note("overlay load " + std::to_string(hx) + " " + std::to_string(hz) + " into " + std::to_string(i) + " " +
           std::to_string(j));
    };
    gGlobeHooks.resetNearbyLists = [] { note("nearby reset"); };
    gGlobeHooks.reportError = [](const char* message) { note(std::string("error ") + message); };
  }
  void TearDown() override {
    // The globe goes first, so that its destructor runs while the hooks, the texture list and the
    // altitude database are still those it worked with.
    globe.reset();
    gGlobeHooks = SGlobeHooks{};
    gTileFiles = STileFiles{};
    // The cache is a global that outlives the test, so it must not keep this test's database.
    gAltitudeImageCache.SetDatabase(nullptr);
    CGlobe::sDesiredMinPossibleVisibility = 500.0f;
    CGlobe::sDesiredMaxPossibleVisibility = 58080.0f;
  }

  // Format 1 is the text form and 2 the binary one. The new globe is built before the assignment
  // deletes the old one, so a test that wants the old globe gone first calls globe.reset() itself.
  // References from an earlier make() are dead afterwards.
  CGlobe& make(int format = 1) {
    globe = std::make_unique<CGlobe>();
    globe->SetFileFormat(format);
    return *globe;
  }

  // Pages the window to ground tile (x, z) at 52,800 ft.
  void viewAt(int x, int z) {
    // Paging is off while the viewer moves, so that the window is paged for the new place and the
    // new visibility together, not for the new place at the old visibility.
    if (globe->TestFlags(CGlobe::kPageHalfTiles)) globe->ClearFlags(CGlobe::kPageHalfTiles);
    globe->SetViewerPosition(groundTileMiddle(x, z));
    globe->SetFlags(CGlobe::kPageHalfTiles);
    try {
      globe->SetVisibility(52800.0);
    } catch (const VRK_WinException& error) {
      // FAIL returns from this helper only and the calling test runs on, so a test has to check
      // that its half tile is in memory before it uses the tiles.
      FAIL() << error.getMessage();
    }
  }

  // The order of these members matters: the current folder is taken from the temporary one, and in
  // destruction the globe goes first, then the current folder is given up, then the temporary
  // folder goes.
  test_support::TempFolder folder;
  test_support::CurrentFolder current{folder.path()};
  std::unique_ptr<CGlobe> globe;
};

TEST_F(GlobeWindow, StartsWithTheFlagsAndNothingLoaded) {
  CGlobe& g = make();
  EXPECT_EQ(g.GetFlags(), 0x1D);
  EXPECT_FALSE(g.TestFlags(CGlobe::kPageHalfTiles));
  for (int ax = 0; ax < 64; ++ax)
    for (int az = 0; az < 64; ++az) ASSERT_FALSE(g.IsArrayTileLoaded(ax, az));
  EXPECT_EQ(g.ClearFlags(0x21), 0x1D);  // not all set: nothing cleared
  // Toggling sets the missing bit and makes 0x3D. Now both bits of 0x21 are set, so the same call
  // that did nothing before leaves 0x1C.
  EXPECT_TRUE(g.ToggleFlags(0x20));
  EXPECT_EQ(g.ClearFlags(0x21), 0x1C);
}

// A tile-type image that cannot index the ground tiles is refused when the
// globe opens it, as the altitude image is.
TEST_F(GlobeWindow, MalformedTileTypeImagesAreRefused) {
  // One case for each part of the rule: 1024 x 512 has powers of two but is not square, and 32768
  // x 32768 is a square power of two but wider than 16384.
  for (auto [w, h] : {std::pair{1024, 512}, {32768, 32768}}) {
    folder.write("data/tileType.pck", PckBuilder(9, 9, w, h, 1).Build());
    try {
      make();
      ADD_FAILURE() << w << " x " << h << " was taken";
    } catch (const VRK_BasicException& e) {
      EXPECT_EQ(std::string(e.getMessage()), "Globe image is not square with a power-of-two width up to 16384: "
                                             "data\\tileType.pck (" + std::to_string(w) + " x " +
                                                 std::to_string(h) + ")");
    }
  }
}

TEST_F(GlobeWindow, RadiusAndFog) {
  struct Case {
    double latitude;
    float desiredMin, desiredMax;
    double visibility;
    // A value of -1 leaves this unchecked too.
    double effective;
    int visible, loaded, minVisible, maxVisible;
    int32_t minFog, fullFog;  // -1: not checked
  };
  // With ground tiles of 8010.35 ft at the equator, 52,800 ft is 6.6 tiles and shows 7, and the
  // distance in force becomes 7 * 8010.35 = 56,072 ft. The maximum of 58,080 ft is 7.25 tiles and
  // allows 7; a minimum of 20,000 ft is 2.5 tiles and gives 2. The loaded radius is one more than
  // the visible one, except at 80 degrees, where both stop at 15.
  const Case cases[] = {
      {0.0, 20000, 58080, 1000, 2640, 2, 3, 2, 7, 0, 4101300},
      {0.0, 500, 58080, 52800, 7 * 8010.3515625, 7, 8, 1, 7, -1, -1},
      {80.0 * 3600, 500, 58080, 1.0e6, -1, 15, 15, 1, 15, -1, -1},
      // A minimum beyond the maximum is capped at it.
      {0.0, 200000, 58080, 1000, -1, 7, 8, 7, 7, -1, -1},
      // Negative and NaN settings fall back to the defaults.
      {0.0, -5, std::numeric_limits<float>::quiet_NaN(), 52800, -1, 7, 8, 1, 7, -1, -1},
  };
  CGlobe& g = make();
  for (const Case& c : cases) {
    // One globe serves all rows, so each row sets both limits again, and does so before the calls
    // that work out the radii.
    CGlobe::sDesiredMinPossibleVisibility = c.desiredMin;
    CGlobe::sDesiredMaxPossibleVisibility = c.desiredMax;
    // Latitudes are in arc-seconds. One second is added because the equator is itself the edge
    // between two tile rows, and the viewer should stand inside a row.
    g.SetViewerPosition(SPosition(c.latitude + 1.0, 3600.0, 1000.0));
    g.SetVisibility(c.visibility);
    SCOPED_TRACE(c.latitude);
    SCOPED_TRACE(c.desiredMin);
    EXPECT_EQ(g.GetMinVisibleRadius(), c.minVisible);
    EXPECT_EQ(g.GetMaxVisibleRadius(), c.maxVisible);
    EXPECT_EQ(g.GetVisibleRadius(), c.visible);
    EXPECT_EQ(g.GetLoadedRadius(), c.loaded);
    if (c.effective >= 0) {
      EXPECT_DOUBLE_EQ(g.GetVisibility(), c.effective);
    }
    if (c.minFog >= 0) {
      EXPECT_EQ(g.GetMinimumFogDistance(), c.minFog);
    }
    if (c.fullFog >= 0) {
      EXPECT_EQ(CGlobe::sFullFogDistance, c.fullFog);
    }
    EXPECT_GE(g.GetFogRange(), 1);
    EXPECT_FLOAT_EQ(gGlobeDrawState.fogLayerTop, 100000.0f);
  }
}

// Follows one half tile through loading, keeping and moving. With a loaded radius of 8, a viewer
// at column 20 of half tile k needs columns 12 to 28, all in k; at column 25 it needs 17 to 33 and
// so k + 1 as well; at column 40 it needs 32 to 48, which lie in k + 1 alone.
TEST_F(GlobeWindow, PagingEastwards) {
  CGlobe& g = make();
  // With scenery loading off, the event list stays free of load lines; unloading is still
  // reported, as the expected list at the end shows.
  g.ClearFlags(CGlobe::kLoadScenery);
  const int k = 100, m = kGlobeWindowEquatorRow / 32;
  viewAt(32 * k + 20, 32 * m + 20);
  EXPECT_EQ(g.GetLoadedRadius(), 8);
  EXPECT_TRUE(g.IsHalfTileInMemory(k, m));
  EXPECT_FALSE(g.IsHalfTileInMemory(k + 1, m));
  EXPECT_EQ(g.GetLowerLeftX(), 32 * k);
  ASSERT_NE(g.GetGroundTileByIndex(32 * k + 20, 32 * m + 20), nullptr);
  EXPECT_EQ(g.GetGroundTileByIndex(32 * k + 20, 32 * m + 20)->GetKey(), SGroundTileKey(32 * k + 20, 32 * m + 20));
  EXPECT_TRUE(g.GetGroundTileByIndex(32 * k + 20, 32 * m + 20)->IsGeneric());

  events().clear();
  viewAt(32 * k + 25, 32 * m + 20);
  EXPECT_TRUE(g.IsHalfTileInMemory(k, m));
  EXPECT_TRUE(g.IsHalfTileInMemory(k + 1, m));
  EXPECT_EQ(g.GetQuadrant(1, 0).state, SHalfTileEntry::kLoaded);
  EXPECT_EQ(g.GetQuadrant(0, 0).state, SHalfTileEntry::kKept);

  CGroundTile* eastern = g.GetGroundTileByIndex(32 * k + 33, 32 * m + 20);
  ASSERT_NE(eastern, nullptr);
  // A copy, since GetNormals points into the tile that is about to move. The check for a value
  // other than zero makes sure that the later comparison is not between normals that were never
  // computed.
  int32_t normals[2][3];
  std::memcpy(normals, eastern->GetNormals(), sizeof normals);
  ASSERT_NE(normals[0][1], 0);
  const SPosition corner = eastern->GetCorner(0);
  events().clear();
  viewAt(32 * k + 40, 32 * m + 20);
  EXPECT_EQ(g.GetLowerLeftX(), 32 * (k + 1));
  EXPECT_FALSE(g.IsHalfTileInMemory(k, m));
  EXPECT_TRUE(g.GetQuadrant(0, 0).Holds(k + 1, m));
  EXPECT_EQ(g.GetQuadrant(0, 0).state, SHalfTileEntry::kMoved);
  // Moved tiles keep their objects and get their new places.
  EXPECT_EQ(g.GetGroundTileByIndex(32 * k + 33, 32 * m + 20), eastern);
  // The window now starts at column 32 of the old one, so ground column 33 is at place 1.
  EXPECT_EQ(eastern->GetArrayX(), 1);
  // A move changes nothing else: the shading and the corners stay.
  EXPECT_EQ(std::memcmp(normals, eastern->GetNormals(), sizeof normals), 0);
  EXPECT_EQ(eastern->GetCorner(0).latitude, corner.latitude);
  EXPECT_EQ(eastern->GetCorner(0).altitude, corner.altitude);
  // Quadrant (0, 0) is emptied before (1, 0) moves into it; the other way round, the half tile
  // just moved in would be freed.
  const std::vector<std::string> expected = {"scenery unload " + std::to_string(k) + " " + std::to_string(m),
                                             "overlay free 0 0", "overlay move 1 0 to 0 0", "nearby reset"};
  EXPECT_EQ(events(), expected);
}

// In each case exactly one half tile is needed both before and after the move. Going west, for
// example, the viewer at column 40 holds only k + 1, in quadrant 0; at column 30 it needs columns
// 22 to 38, the window starts at k again, and k + 1 belongs in quadrant 1.
TEST_F(GlobeWindow, AQuadrantMovedInAnyDirectionIsMarkedMoved) {
  const int k = 100, m = kGlobeWindowEquatorRow / 32;
  struct Case {
    const char* name;
    int fromX, fromZ, toX, toZ;  // ground tiles within half tile (k, m) and its neighbours
    int i, j;                    // the quadrant the half tile moves into
    int hx, hz;                  // the half tile that moves, relative to (k, m)
  } cases[] = {
      {"east", 25, 20, 40, 20, 0, 0, 1, 0},       {"west", 40, 20, 30, 20, 1, 0, 1, 0},
      {"north", 20, 25, 20, 40, 0, 0, 0, 1},      {"south", 20, 40, 20, 30, 0, 1, 0, 1},
      {"north-east", 25, 25, 40, 40, 0, 0, 1, 1}, {"south-west", 40, 40, 30, 30, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    CGlobe& g = make();
    g.ClearFlags(CGlobe::kLoadScenery);
    viewAt(32 * k + c.fromX, 32 * m + c.fromZ);
    ASSERT_TRUE(g.IsHalfTileInMemory(k + c.hx, m + c.hz)) << c.name;
    // The same pointer after the move shows that the tile object was carried over and not loaded
    // anew.
    CGroundTile* moving = g.GetGroundTileByIndex(32 * (k + c.hx) + 5, 32 * (m + c.hz) + 5);
    viewAt(32 * k + c.toX, 32 * m + c.toZ);
    EXPECT_TRUE(g.GetQuadrant(c.i, c.j).Holds(k + c.hx, m + c.hz)) << c.name;
    EXPECT_EQ(g.GetQuadrant(c.i, c.j).state, SHalfTileEntry::kMoved) << c.name;
    EXPECT_EQ(g.GetGroundTileByIndex(32 * (k + c.hx) + 5, 32 * (m + c.hz) + 5), moving) << c.name;
    // The other quadrants were freed or freshly loaded, so none of them may claim to have been
    // moved.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        if (i != c.i || j != c.j) {
          EXPECT_NE(g.GetQuadrant(i, j).state, SHalfTileEntry::kMoved) << c.name;
        }
  }
}

TEST_F(GlobeWindow, PagingTellsTheSceneryManagerWhatIsAboutToLoadAndWhereTheViewerIs) {
  // Static so that the lambda below, which captures nothing, can write to it.
  static SPosition viewer;
  gGlobeHooks.sceneryHalfTilesToLoad = [](int count) { note("to load " + std::to_string(count)); };
  gGlobeHooks.sceneryViewerMoved = [](const SPosition& at) { viewer = at; };
  CGlobe& g = make();
  g.ClearFlags(CGlobe::kLoadScenery);
  const int k = 100, m = kGlobeWindowEquatorRow / 32;
  viewAt(32 * k + 20, 32 * m + 20);
  // The count has to come before any other event, so that it announces the loading instead of
  // following it.
  EXPECT_EQ(events().front(), "to load 1");
  EXPECT_EQ(viewer, groundTileMiddle(32 * k + 20, 32 * m + 20));
  events().clear();
  viewAt(32 * k + 25, 32 * m + 20);
  EXPECT_EQ(events().front(), "to load 1");
  // Moving the window on over half tiles already held loads nothing.
  events().clear();
  viewAt(32 * k + 40, 32 * m + 20);
  // Even a count of 0 would fail here: when nothing is to be loaded, the hook is not to be called.
  for (const std::string& event : events()) EXPECT_EQ(event.find("to load"), std::string::npos) << event;
  EXPECT_EQ(viewer, groundTileMiddle(32 * k + 40, 32 * m + 20));
}

TEST_F(GlobeWindow, WindowAcrossLongitudeZero) {
  CGlobe& g = make();
  // A radius of 8 round column 2 reaches from -6 to 10. The negative columns wrap to 16378 and up,
  // which lie in half tile 511, the last of 16384 / 32 = 512; their keys hold the wrapped index.
  viewAt(2, kGlobeWindowEquatorRow + 20);
  EXPECT_TRUE(g.IsHalfTileInMemory(511, kGlobeWindowEquatorRow / 32));
  EXPECT_TRUE(g.IsHalfTileInMemory(0, kGlobeWindowEquatorRow / 32));
  ASSERT_NE(g.GetGroundTileByIndex(16383, kGlobeWindowEquatorRow + 20), nullptr);
  EXPECT_EQ(g.GetGroundTileByIndex(16383, kGlobeWindowEquatorRow + 20)->GetKey().x, 16383);
  EXPECT_EQ(g.GetGroundTileByIndex(0, kGlobeWindowEquatorRow + 20)->GetKey().x, 0);
}

TEST_F(GlobeWindow, GenericHalfTileLoadsItsSceneryAndOverlays) {
  CGlobe& g = make();
  // This is the middle of half tile (301, 170): 32 * 301 + 16 and 32 * 170 + 16. Eight tiles
  // either way stay inside it, so only this half tile is paged. There are no files for it in the
  // folder, hence the generic tiles.
  viewAt(9648, 5456);
  const std::vector<std::string> expected = {"scenery load 301 170 DATA\\d150085", "overlay load 301 170 into 0 0",
                                             "nearby reset"};
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(g.GetGroundTileByIndex(9632, 5440)->GetTextureName(), "333s1.raw");
  EXPECT_EQ(g.GetGroundTileByIndex(9632, 5440)->GetTexturePath(), "art\\333s1.raw");
}

// The five files of half tile (301, 170) in text form with mixed-case names.
void writeTextHalfTile(const test_support::TempFolder& folder, const std::string& override = "",
                       const std::string& overrideBytes = "") {
  const globetest::SHalfTileText text = globetest::textHalfTile();
  const std::pair<std::string, std::string> files[] = {{"data/d150085/G10.TYP", text.typ},
                                                       {"data/d150085/G10.ALT", text.alt},
                                                       {"data/d150085/G10.Al2", text.al2},
                                                       {"data/d150085/g10.TEX", text.tex},
                                                       {"data/d150085/G10.REF", text.ref}};
  // The override has to match a listed name letter for letter, case included; otherwise all five
  // files get their good contents.
  for (const auto& [name, bytes] : files) folder.write(name, name == override ? overrideBytes : bytes);
}

// The values of one tile that should survive a save and a reload. They are copies, so a snapshot
// can be compared after its globe is gone. The altitude grid value stays 0 and the cell texture -1
// for tiles without such cells.
struct STileSnapshot {
  int kind;
  double corners[4];
  std::string texture;
  float grid11;
  int cellTexture;
  bool operator==(const STileSnapshot&) const = default;
};

// Takes half tile (301, 170) column by column, so tile (x, z) within it is at index 32 * x + z:
// entry 1 is tile (0, 1) and entry 2 is tile (0, 2). The half tile must be in memory, as the tile
// pointers are used unchecked.
std::vector<STileSnapshot> snapshot(const CGlobe& g) {
  std::vector<STileSnapshot> out;
  for (int x = 9632; x < 9664; ++x)
    for (int z = 5440; z < 5472; ++z) {
      const CGroundTile* t = g.GetGroundTileByIndex(x, z);
      STileSnapshot s{t->GetTileKind(), {}, t->GetTextureName(), 0.0f, -1};
      for (int c = 0; c < 4; ++c) s.corners[c] = t->GetCorner(c).altitude;
      if (auto* d = dynamic_cast<const CAltitudeDetailTile*>(t)) s.grid11 = d->GetGridAltitude(1, 1);
      if (auto* d = dynamic_cast<const CTextureDetailTile*>(t)) s.cellTexture = d->GetCellTextureIndex(0, 0);
      out.push_back(s);
    }
  return out;
}

// The terrain of a mounted archive reads as the loose files do; each member
// ends where its file would, not in the next member.
TEST_F(GlobeWindow, HalfTilesReadFromMountedArchives) {
  writeTextHalfTile(folder);
  std::vector<STileSnapshot> loose;
  {
    CGlobe& g = make(1);
    viewAt(9648, 5456);
    loose = snapshot(g);
    globe.reset();
  }
  ASSERT_FALSE(loose[0].texture.empty());
  const globetest::SHalfTileText text = globetest::textHalfTile();
  // The last member is all digits, so a reader that ran past the end of the text before it would
  // find more number characters instead of an end.
  const std::string junk(8192, '7');
  folder.write("world.kgx", kegtest::makeKgx("WORLD", {{"DATA\\D150085\\G10.AL2", text.al2},
                                                        {"DATA\\D150085\\G10.ALT", text.alt},
                                                        {"DATA\\D150085\\G10.REF", text.ref},
                                                        {"DATA\\D150085\\G10.TEX", text.tex},
                                                        {"DATA\\D150085\\G10.TYP", text.typ},
                                                        {"DATA\\ZZZ.BIN", junk}}));
  // With the loose files gone, only the archive can supply the half tile.
  fs::remove_all(folder.path() / "data/d150085");
  CKegManager keg;
  ASSERT_TRUE(keg.mount("world", true));
  CGlobe& g = make(1);
  viewAt(9648, 5456);
  ASSERT_TRUE(g.IsHalfTileInMemory(301, 170));
  // An archive that could not be read would show up here as generic tiles.
  EXPECT_FALSE(g.GetGroundTileByIndex(9632 + 3, 5440 + 5)->IsGeneric());
  EXPECT_TRUE(snapshot(g) == loose);
  // Searching backwards from position 0 matches only at the start of the text, so this is a test
  // for the prefix.
  for (const std::string& event : events()) EXPECT_NE(event.rfind("error", 0), 0u) << event;
  globe.reset();
  keg.release();
}

// Roads and rivers of a half tile read from files load as a generic half
// tile's do, once, after its scenery.
TEST_F(GlobeWindow, FileHalfTileLoadsItsSceneryAndOverlays) {
  writeTextHalfTile(folder);
  CGlobe& g = make(1);
  viewAt(9648, 5456);
  // Makes sure that the files were really used; the generic fallback would give the same three
  // events.
  ASSERT_FALSE(g.GetGroundTileByIndex(9632 + 3, 5440 + 5)->IsGeneric());
  const std::vector<std::string> expected = {"scenery load 301 170 DATA\\d150085", "overlay load 301 170 into 0 0",
                                             "nearby reset"};
  EXPECT_EQ(events(), expected);
}

TEST_F(GlobeWindow, HalfTileRoundTripsInTextAndBinary) {
  writeTextHalfTile(folder);
  CGlobe& g = make(1);
  viewAt(9648, 5456);
  ASSERT_TRUE(g.IsHalfTileInMemory(301, 170));
  const CGroundTile* t = g.GetGroundTileByIndex(9632 + 3, 5440 + 5);
  EXPECT_EQ(t->GetTileKind(), 0);
  EXPECT_FALSE(t->IsGeneric());
  EXPECT_EQ(t->GetTextureName(), "b.raw");
  // The elevations in the file are 10 * x + z for corner (x, z). Tile (3, 5) has its south-west
  // corner at 35 and its north-east corner, (4, 6), at 46.
  EXPECT_DOUBLE_EQ(t->GetCorner(CGroundTile::kSouthWest).altitude, 35.0);
  EXPECT_DOUBLE_EQ(t->GetCorner(CGroundTile::kNorthEast).altitude, 46.0);
  const std::vector<STileSnapshot> text = snapshot(g);
  EXPECT_EQ(text[1].kind, 1);
  EXPECT_FLOAT_EQ(text[1].grid11, 2.5f);
  EXPECT_EQ(text[2].cellTexture, 1);

  g.SaveHalfTiles(2);
  EXPECT_EQ(events().back(), "scenery saved 301 170");
  // The files keep their names and no temporary is left.
  const fs::path dir = folder.path() / "data/d150085";
  // 32 tiles have 33 corners along a side, so the elevations take 33 * 33 * 4 = 4356 bytes. The
  // types take 3 bytes for each of the 1024 tiles.
  EXPECT_EQ(fs::file_size(dir / "G10.ALT"), 4356u);
  EXPECT_EQ(fs::file_size(dir / "G10.TYP"), 3072u);
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    ++entries;
    EXPECT_EQ(e.path().extension().string().find("tmp"), std::string::npos) << e.path();
  }
  EXPECT_EQ(entries, 5);

  // From here on g and t are dangling; the snapshot holds its own copies.
  globe.reset();
  CGlobe& binary = make(2);
  viewAt(9648, 5456);
  EXPECT_EQ(snapshot(binary), text);
  // Writing text from what was read as binary and reading it once more covers both writers and
  // both readers.
  binary.SaveHalfTiles(1);
  globe.reset();
  CGlobe& again = make(1);
  viewAt(9648, 5456);
  EXPECT_EQ(snapshot(again), text);
}

TEST_F(GlobeWindow, ElevationsAreZeroWithoutTheAltitudeFlag) {
  writeTextHalfTile(folder);
  CGlobe& g = make(1);
  // The flag has to be cleared before paging, since that is when the elevations are read.
  g.ClearFlags(CGlobe::kReadElevations);
  viewAt(9648, 5456);
  // With the flag set, this corner, (9, 11) within the half tile, would have 10 * 9 + 11 = 101.
  EXPECT_DOUBLE_EQ(g.GetGroundTileByIndex(9640, 5450)->GetCorner(CGroundTile::kNorthEast).altitude, 0.0);
}

TEST_F(GlobeWindow, SavedAltitudesReadByGdal) {
  writeTextHalfTile(folder);
  make(1);
  viewAt(9648, 5456);
  globe->SaveHalfTiles(2);
  const fs::path dir = folder.path() / "data/d150085";
  // Describes the file to GDAL as raw 33 x 33 little-endian 32-bit floats without a header. The
  // temporary stream closes at the end of the statement, so the header is complete before the
  // program runs.
  std::ofstream(dir / "G10.hdr") << "ENVI\nsamples = 33\nlines = 33\nbands = 1\nheader offset = 0\n"
                                    "file type = ENVI Standard\ndata type = 4\ninterleave = bsq\nbyte order = 0\n";
  for (auto [x, z] : {std::pair{0, 0}, {3, 5}, {32, 7}, {32, 32}}) {
    test_support::ProgramRun run;
    run.program = "/usr/bin/gdallocationinfo";
    // The program takes the pixel first and then the line. Passing z before x states the layout of
    // the file: one line for each x, with z running along it.
    run.args = {"-valonly", (dir / "G10.ALT").string(), std::to_string(z), std::to_string(x)};
    const test_support::ProgramResult result = test_support::runProgram(run);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_DOUBLE_EQ(std::stod(result.out), 10.0 * x + z) << x << " " << z;
  }
}

TEST_F(GlobeWindow, BadHalfTileFallsBackToGenericTiles) {
  std::string longName(24, 'a');
  // One float short of the full 4356 bytes, so the corner missing is the last one, the upper
  // right.
  std::string shortAlt(4352, '\0');
  std::string badTyp;
  for (int i = 0; i < 1024; ++i) badTyp += i == 77 ? "type:7: 1,1\n" : "type:0: 1,1\n";
  std::string tooManyCells;
  for (int i = 0; i < 1024; ++i) tooManyCells += i == 5 ? "type:1: 10,10\n" : "type:0: 1,1\n";
  // One corner of the elevations no number or beyond any terrain: the first,
  // one of the extra row, and the last.
  const auto altWith = [](size_t index, float value) {
    std::string bytes = globetest::textHalfTile().alt;
    std::memcpy(bytes.data() + 4 * index, &value, 4);
    return bytes;
  };
  const std::string badElevation = "Elevation out of range in the alt file DATA\\d150085\\g10.alt";
  struct Case {
    std::string file, bytes, message;
  };
  // Each row spoils one of the five files. The list with only a.raw is well formed in itself and
  // fails because the tile references ask for more textures than it has. The empty message in the
  // last row matches any error text, so there only the fact of an error is checked.
  const Case cases[] = {
      {"data/d150085/G10.ALT", altWith(0, std::numeric_limits<float>::quiet_NaN()), badElevation},
      {"data/d150085/G10.ALT", altWith(32, std::numeric_limits<float>::infinity()), badElevation},
      {"data/d150085/G10.ALT", altWith(1088, -std::numeric_limits<float>::infinity()), badElevation},
      {"data/d150085/G10.ALT", altWith(500, 3.0e38f), badElevation},
      {"data/d150085/G10.ALT", altWith(501, -1.5e6f), badElevation},
      {"data/d150085/g10.TEX", "5000\n", "Bad texture count"},
      {"data/d150085/g10.TEX", "1\n" + longName + "\n", "Bad texture name"},
      {"data/d150085/g10.TEX", "1\n../up.raw\n", "Bad texture name"},
      {"data/d150085/g10.TEX", "2\na.raw\n\n", "Bad texture name"},
      {"data/d150085/g10.TEX", "1\na.raw\n", "Bad texture reference"},
      {"data/d150085/G10.ALT", shortAlt, "Error while reading the alt file (upper right corner)"},
      {"data/d150085/G10.TYP", badTyp, "Unknown tile type read from file"},
      {"data/d150085/G10.TYP", tooManyCells, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " " + c.file);
    // Writes all five files again, which also repairs the one spoilt by the case before.
    writeTextHalfTile(folder, c.file, c.bytes);
    const std::string before = readFile(folder.path() / c.file);
    events().clear();
    CGlobe& g = make(1);
    viewAt(9648, 5456);
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events()[0].rfind("error ", 0), 0u);
    EXPECT_NE(events()[0].find(c.message), std::string::npos) << events()[0];
    EXPECT_TRUE(g.IsQuadrantDamaged(0, 0));
    // One bad file makes the whole half tile generic; good tiles are not mixed with replaced ones.
    for (int x = 9632; x < 9664; ++x)
      for (int z = 5440; z < 5472; ++z) ASSERT_TRUE(g.GetGroundTileByIndex(x, z)->IsGeneric());
    // A damaged quadrant must be left out of saving, or the generic tiles would overwrite the
    // user's file. Its bytes therefore have to be the same as before.
    g.SaveHalfTiles(1);
    EXPECT_EQ(readFile(folder.path() / c.file), before);
    globe.reset();
  }
}

TEST_F(GlobeWindow, FailedSaveLeavesTheOldSet) {
  writeTextHalfTile(folder);
  CGlobe& g = make(1);
  viewAt(9648, 5456);
  const fs::path dir = folder.path() / "data/d150085";
  const std::string typ = readFile(dir / "G10.TYP");
  // A directory under the name of the temporary file keeps the save from opening that file for
  // writing.
  fs::create_directory(dir / "G10.REF.tmp");  // the reference file cannot be written
  EXPECT_THROW(g.SaveHalfTiles(2), VRK_WinException);
  fs::remove(dir / "G10.REF.tmp");
  // The save was to be binary, so a type file that had already been replaced would differ from
  // this text.
  EXPECT_EQ(readFile(dir / "G10.TYP"), typ);
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir)) ++entries, (void)e;
  // Only the five original files remain, so the temporaries written before the failure were
  // removed.
  EXPECT_EQ(entries, 5);
}

TEST_F(GlobeWindow, GenericHalfTileBesideAFileHalfTileSharesItsSeam) {
  writeTextHalfTile(folder);  // half tile (301, 170) from files; (302, 170) generic
  CGlobe& g = make(1);
  // Column 25 with a radius of 8 reaches column 33, the second column of half tile 302, so both
  // half tiles are paged.
  viewAt(32 * 301 + 25, 5455);
  ASSERT_TRUE(g.IsHalfTileInMemory(302, 170));
  // Column 9663 is the last of half tile 301 and 9664 the first of 302. The east corners of one
  // and the west corners of the other are the same points, and a difference would open a gap in
  // the ground.
  for (int z = 5440; z < 5472; ++z) {
    const CGroundTile* west = g.GetGroundTileByIndex(9663, z);
    const CGroundTile* east = g.GetGroundTileByIndex(9664, z);
    ASSERT_FALSE(west->IsGeneric());
    ASSERT_TRUE(east->IsGeneric());
    EXPECT_DOUBLE_EQ(west->GetCorner(CGroundTile::kSouthEast).altitude,
                     east->GetCorner(CGroundTile::kSouthWest).altitude);
    EXPECT_DOUBLE_EQ(west->GetCorner(CGroundTile::kNorthEast).altitude,
                     east->GetCorner(CGroundTile::kNorthWest).altitude);
  }
}

TEST_F(GlobeWindow, TextureListLimits) {
  gTileFiles.textures.clear();
  // Each new name gets the next index, and the list is full at 4095 names.
  for (int i = 0; i < 4095; ++i) ASSERT_EQ(addTexture(test_support::numbered("t", i, ".raw")), i);
  EXPECT_THROW(addTexture("one.more"), VRK_WinException);
  // Tried on the full list: these two names stand for no texture, so they take no place and give
  // -1 instead of throwing.
  EXPECT_EQ(addTexture("null"), -1);
  EXPECT_EQ(addTexture(""), -1);
}

}  // namespace
