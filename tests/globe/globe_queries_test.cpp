#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_detail_tile.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_tile.h"
#include "globe/image_db_fixtures.h"
#include "globe/tile_files.h"
#include "globe/tile_test_support.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/globe_query_hooks.h"
#include "scenery/ground/ground_type.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_globals.h"
#include "support/temp_folder.h"

namespace {

constexpr int kEquatorRow = 128 * 64;
constexpr double kMetresToFeet = 1.0 / 0.3048;

// A globe without paging whose window places are filled by the tests: the
// viewer stands in place (20, 20) of a window at ground tile (3200, 8192),
// just north of the equator. The altitude image is 100 m everywhere.
class GlobeQueries : public tile_test::TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    folder.write("data/tileType.pck", globetest::PckBuilder(6, 6, 512, 512, 1).Build());
    static const std::string altitudes = [] {
      globetest::PckBuilder image(6, 6, 512, 512, 2);
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) image.SetPixel(x, y, 100);
      return image.Build();
    }();
    folder.write("data/alt.pck", altitudes);
    folder.write("data/gentiles.txt",
                 "<bgno>\n<schm>\n<<1>><<2>><<3>>s<<4>>.raw\n<tile>\n<bgno>\n<pixl>\n0\n<txti>\n3\n<tilc>\n1\n"
                 "<endo>\n<endo>\n");
    globe = std::make_unique<CGlobe>();
    globe->SetViewerPosition(at(20.5, 20.5, 1000.0));
    ASSERT_EQ(globe->GetLowerLeftX(), 3200);
    ASSERT_EQ(globe->GetLowerLeftZ(), kEquatorRow);
    ASSERT_EQ(globe->GetVisibleRadius(), 7);
  }
  void TearDown() override {
    globe.reset();
    gAltitudeImageCache.SetDatabase(nullptr);
    TileTest::TearDown();
  }

  // The position at window coordinates (x, z) in ground tiles.
  static SPosition at(double x, double z, double altitude) {
    const double gx = 3200 + x, gz = kEquatorRow + z;
    SPosition south, north;
    CGlobe::GetGroundTileCornerFlat(south, 0, static_cast<int>(std::floor(gz)));
    CGlobe::GetGroundTileCornerFlat(north, 0, static_cast<int>(std::floor(gz)) + 1);
    const double f = gz - std::floor(gz);
    return SPosition(south.latitude + f * (north.latitude - south.latitude), gx * 1296000.0 / 16384.0, altitude);
  }

  // A plain tile at place (ax, az) with its corner elevations.
  CGroundTile* plain(int ax, int az, double sw, double se, double nw, double ne) {
    return place(new CGroundTile, ax, az, sw, se, nw, ne);
  }
  CGroundTile* flat(int ax, int az, double elevation) {
    return plain(ax, az, elevation, elevation, elevation, elevation);
  }
  // A 4 x 4 detail tile, flat at an elevation.
  CAltitudeDetailTile* detail(int ax, int az, float elevation) {
    auto* tile = new CAltitudeDetailTile;
    place(tile, ax, az, elevation, elevation, elevation, elevation);
    for (int x = 0; x <= 4; ++x)
      for (int z = 0; z <= 4; ++z) tile->SetGridAltitude(x, z, elevation);
    return tile;
  }
  CGroundTile* place(CGroundTile* tile, int ax, int az, double sw, double se, double nw, double ne) {
    SGroundTileInfo info;
    globe->GetGroundTileInfo(3200 + ax, kEquatorRow + az, info);
    info.corners[0].altitude = sw;
    info.corners[1].altitude = se;
    info.corners[2].altitude = nw;
    info.corners[3].altitude = ne;
    tile->Init(info);
    tile->ComputeNormals();
    globe->ReplaceGroundTile(tile);
    return tile;
  }

  test_support::TempFolder folder;
  test_support::CurrentFolder current{folder.path()};
  std::unique_ptr<CGlobe> globe;
};

TEST_F(GlobeQueries, ReplaceGroundTileTakesThePlaceOfItsKey) {
  CGroundTile* first = flat(5, 6, 10.0);
  EXPECT_EQ(globe->GetArrayTile(5, 6), first);
  CGroundTile* second = flat(5, 6, 20.0);  // the first is deleted (ASan sees a double free or a leak)
  EXPECT_EQ(globe->GetArrayTile(5, 6), second);
  globe->ReplaceGroundTile(second);  // already there: nothing happens
  EXPECT_EQ(globe->GetArrayTile(5, 6), second);
  auto* outside = new CGroundTile;
  SGroundTileInfo info;
  globe->GetGroundTileInfo(3200 + 70, kEquatorRow, info);
  outside->Init(info);
  EXPECT_THROW(globe->ReplaceGroundTile(outside), VRK_WinException);
}

TEST_F(GlobeQueries, CornerElevationAcrossTheWindow) {
  plain(63, 10, 1, 2, 3, 4);
  plain(10, 63, 5, 6, 7, 8);
  plain(63, 63, 9, 10, 11, 12);
  struct Case {
    int ax, az;
    double expected;
  };
  // An empty place is flat.
  const Case cases[] = {{63, 10, 1}, {64, 10, 2}, {64, 11, 0}, {10, 64, 7}, {64, 64, 12}, {30, 30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ax) + " " + std::to_string(c.az));
    EXPECT_DOUBLE_EQ(globe->GetCornerElevation(3200 + c.ax, kEquatorRow + c.az), c.expected);
  }
  for (auto [ax, az] : {std::pair{65, 10}, {10, 65}, {10, -1}}) {
    try {
      globe->GetCornerElevation(3200 + ax, kEquatorRow + az);
      ADD_FAILURE() << ax << " " << az;
    } catch (const VRK_WinException& error) {
      EXPECT_STREQ(error.getMessage(), "array indeces out of range");
      EXPECT_STREQ(error.getUserMessageText(), "An unexpected error has occurred.  The requested action cannot be completed.");
    }
  }
}

TEST_F(GlobeQueries, ElevationFromTilesOrTheAltitudeImage) {
  plain(20, 20, 0, 100, 100, 200);
  EXPECT_NEAR(globe->GetElevation(at(20.5, 20.5, 0), true), 100.0, 1e-6);
  EXPECT_NEAR(globe->GetElevation(at(20.25, 20.25, 0)), 50.0, 1e-6);
  EXPECT_DOUBLE_EQ(globe->GetElevation(at(21.5, 20.5, 0), true), -100000.0);
  EXPECT_NEAR(globe->GetElevation(at(21.5, 20.5, 0)), 100.0 * kMetresToFeet, 1e-3);
  // Far outside the window.
  EXPECT_NEAR(globe->GetElevation(SPosition(30 * 3600.0, 10 * 3600.0, 0)), 100.0 * kMetresToFeet, 1e-3);
}

TEST_F(GlobeQueries, GroundNormal) {
  plain(20, 20, 0, 100, 0, 100);  // rising eastwards
  SVector n;
  globe->GetGroundNormal(n, at(20.5, 20.5, 0));
  EXPECT_NEAR(n.Length(), 1.0, 1e-9);
  EXPECT_LT(n.x, -0.01);
  EXPECT_GT(n.y, 0.9);
  globe->GetGroundNormal(n, at(40.5, 20.5, 0));  // not loaded: the flat globe tile
  EXPECT_NEAR(n.y, 1.0, 1e-6);
}

TEST_F(GlobeQueries, HorizonHeightIsTheLowestEdgeElevation) {
  try {
    globe->GetHorizonHeight();
    ADD_FAILURE();
  } catch (const VRK_WinException& error) {
    EXPECT_STREQ(error.getMessage(), "GetHorizonHeight: no ground tiles loaded");
    EXPECT_STREQ(error.getUserMessageText(), "An internal error has occurred.");
  }
  for (int ax = 13; ax <= 27; ++ax)
    for (int az = 13; az <= 27; ++az)
      if (!(ax == 27 && az == 27)) flat(ax, az, 500.0);  // one edge tile missing
  EXPECT_FLOAT_EQ(globe->GetHorizonHeight(), 500.0f);
  flat(18, 18, 10.0);  // inside the square: not on its edge
  EXPECT_FLOAT_EQ(globe->GetHorizonHeight(), 500.0f);
  plain(13, 20, 500, 500, 40, 500);  // the western column's north-west corner
  EXPECT_FLOAT_EQ(globe->GetHorizonHeight(), 40.0f);
  plain(20, 27, 500, 30, 500, 500);  // the northern row's south-east corner is not on the edge
  EXPECT_FLOAT_EQ(globe->GetHorizonHeight(), 40.0f);
  plain(20, 13, 500, 20, 500, 500);  // the southern row's south-east corner is
  EXPECT_FLOAT_EQ(globe->GetHorizonHeight(), 20.0f);
}

TEST_F(GlobeQueries, ClampLatitudeAtTheLastBand) {
  globe->SetVisibility(10000.0);
  ASSERT_DOUBLE_EQ(globe->GetVisibility(), 10000.0);
  struct Case {
    double degrees;
    bool moved, nearNorth, nearSouth;
    double after;  // arc-seconds
  };
  const Case cases[] = {
      {85.05, true, true, false, gLatitudeBandEdges[126]},
      {85.0, false, false, false, 85.0 * 3600},
      {-85.05, true, false, true, -gLatitudeBandEdges[126]},
      {0.0, false, false, false, 0.0},
  };
  EXPECT_NEAR(gLatitudeBandEdges[126] / 3600, 84.955, 0.001);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    SPosition p(c.degrees * 3600, 1000.0, 0.0);
    EXPECT_EQ(globe->IsNearNorthLimit(p), c.nearNorth);
    EXPECT_EQ(globe->IsNearSouthLimit(p), c.nearSouth);
    EXPECT_EQ(globe->ClampLatitude(p), c.moved);
    EXPECT_DOUBLE_EQ(p.latitude, c.after);
  }
}

TEST_F(GlobeQueries, SegmentWithEqualEnds) {
  flat(20, 20, 100.0);
  struct Case {
    double altitude;
    int result;
  };
  for (const Case& c : {Case{50.0, 1}, Case{100.0, 1}, Case{150.0, 0}}) {
    SGroundRay ray;
    const SPosition p = at(20.5, 20.5, c.altitude);
    EXPECT_EQ(globe->IntersectSegment(p, p, ray), c.result) << c.altitude;
    EXPECT_EQ(ray.hit, c.result);
    EXPECT_DOUBLE_EQ(ray.hitFraction, c.result ? 0.0 : SGroundRay::kNoHit);
    if (c.result) {
      // On the surface, not at the point: under the ground the hit is the
      // ground over it, with the ground's normal.
      SPosition surface = p;
      surface.altitude = 100.0;
      EXPECT_EQ(ray.hitPosition, surface);
      EXPECT_NEAR(ray.hitNormal.y, 1.0, 1e-9);
    }
  }
}

TEST_F(GlobeQueries, SegmentWalksToTheTileItMeets) {
  for (int ax = 18; ax <= 26; ++ax)
    for (int az = 18; az <= 22; ++az) flat(ax, az, 100.0);
  SGroundRay ray;
  // Down from 500 ft to -100 ft over three tiles eastwards: 100 ft after two thirds.
  EXPECT_EQ(globe->IntersectSegment(at(20.5, 20.25, 500), at(23.5, 20.25, -100), ray), 1);
  EXPECT_NEAR(ray.hitFraction, 2.0 / 3.0, 1e-3);
  EXPECT_EQ(CGlobe::GroundTileIndexX(ray.hitPosition), 3222);
  EXPECT_NEAR(ray.hitPosition.altitude, 100.0, 1e-6);
  // Westwards and southwards.
  SGroundRay back;
  EXPECT_EQ(globe->IntersectSegment(at(24.5, 21.7, 500), at(20.5, 18.7, -100), back), 1);
  EXPECT_NEAR(back.hitFraction, 2.0 / 3.0, 1e-3);
  EXPECT_EQ(CGlobe::GroundTileIndexX(back.hitPosition), 3200 + 21);
  EXPECT_EQ(CGlobe::GroundTileIndexZ(back.hitPosition), kEquatorRow + 19);
  // Above the ground all the way.
  SGroundRay miss;
  EXPECT_EQ(globe->IntersectSegment(at(20.5, 20.5, 500), at(25.5, 21.5, 200), miss), 0);
  EXPECT_EQ(miss.hit, 0);
}

TEST_F(GlobeQueries, SegmentThroughATileCorner) {
  // Only the tile north-east of corner (22, 22) is loaded; the segment runs
  // diagonally from the middle of (21, 21) to the middle of (23, 23).
  flat(22, 22, 100.0);
  struct Case {
    double startAltitude, endAltitude, fraction;
  };
  const Case cases[] = {
      {125, 25, 0.25},    // at the corner's elevation exactly as it passes the corner
      {300, -100, 0.5},   // through the corner above the ground, down in the tile beyond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startAltitude);
    SGroundRay ray;
    EXPECT_EQ(globe->IntersectSegment(at(21.5, 21.5, c.startAltitude), at(23.5, 23.5, c.endAltitude), ray), 1);
    EXPECT_NEAR(ray.hitFraction, c.fraction, 1e-3);
    EXPECT_NEAR(ray.hitPosition.altitude, 100.0, 1e-3);
  }
  SGroundRay corner;
  globe->IntersectSegment(at(21.5, 21.5, 125), at(23.5, 23.5, 25), corner);
  SPosition expected;
  CGlobe::GetGroundTileCornerFlat(expected, 3222, kEquatorRow + 22);
  EXPECT_NEAR(corner.hitPosition.latitude, expected.latitude, 1e-6);
  EXPECT_NEAR(corner.hitPosition.longitude.value(), expected.longitude.value(), 1e-6);
}

TEST_F(GlobeQueries, FirstHitOnlyStopsAtTheFirstTile) {
  // Ground rising eastwards in tile 21 from 100 ft to 300 ft.
  for (int ax = 20; ax <= 24; ++ax) flat(ax, 20, 100.0);
  plain(21, 20, 100, 300, 100, 300);
  const SPosition start = at(20.5, 20.5, 250), end = at(24.5, 20.5, 0);
  SGroundRay all;
  EXPECT_EQ(globe->IntersectSegment(start, end, all), 1);
  SGroundRay first;
  first.firstHitOnly = 1;
  EXPECT_EQ(globe->IntersectSegment(start, end, first), 1);
  EXPECT_DOUBLE_EQ(first.hitFraction, all.hitFraction);
  // 250 - 62.5 d = 100 + 200 (d - 0.5) tiles from the start.
  EXPECT_NEAR(all.hitFraction, (0.5 + 118.75 / 262.5) / 4.0, 1e-3);
}

TEST_F(GlobeQueries, LongWalkStopsWithWhatItFound) {
  // Ground rising eastwards through 100 ft in the middle of places 2 and 60.
  plain(2, 5, 0, 200, 0, 200);
  plain(60, 5, 0, 200, 0, 200);
  SGroundRay early;
  // Level at 100 ft from far west of the window to far east: the first 200
  // lines reach place 2 but not place 60.
  EXPECT_EQ(globe->IntersectSegment(at(-150.5, 5.5, 100), at(150.5, 5.5, 100), early), 1);
  EXPECT_EQ(CGlobe::GroundTileIndexX(early.hitPosition), 3202);
  SGroundRay late;
  EXPECT_EQ(globe->IntersectSegment(at(-250.5, 5.5, 100), at(150.5, 5.5, 100), late), 0);
}

TEST_F(GlobeQueries, IntersectRayFollowsThePolarVector) {
  flat(20, 20, 100.0);
  SGroundRay ray;
  // Straight down 1000 ft.
  EXPECT_EQ(globe->IntersectRay(at(20.5, 20.5, 500), SPolarVector(1000.0, 1.5707963267948966, 0.0), ray), 1);
  EXPECT_NEAR(ray.hitFraction, 0.4, 1e-6);
}

class GlobePicking : public GlobeQueries {
 protected:
  void SetUp() override {
    GlobeQueries::SetUp();
    saved = gLatLon;
    gLatLon = &origin;
    savedProjection = currentProjection();
    savedClip = currentClipWindow();
    std::copy(std::begin(gInverseViewMatrix), std::end(gInverseViewMatrix), std::begin(savedInverse));
    setProjection({320 << 16, -(240 << 16), 320 << 16, 240 << 16});
    setClipWindow({0, 0, 639, 479});
  }
  void TearDown() override {
    gLatLon = saved;
    setProjection(savedProjection);
    setClipWindow(savedClip);
    std::copy(std::begin(savedInverse), std::end(savedInverse), std::begin(gInverseViewMatrix));
    GlobeQueries::TearDown();
  }
  // View axes to world axes: depth along world y (down or up), view y north.
  void look(int32_t up) {
    const int32_t m[9] = {65536, 0, 0, 0, 0, 65536, 0, up, 0};
    std::copy(std::begin(m), std::end(m), std::begin(gInverseViewMatrix));
  }

  CLatLonOrigin origin;
  CLatLonOrigin* saved = nullptr;
  SProjection savedProjection{};
  SClipWindow savedClip{};
  int32_t savedInverse[9] = {};
};

TEST_F(GlobePicking, ScreenCentre) {
  flat(20, 20, 100.0);
  struct Case {
    double altitude;
    int32_t up;
    bool hit;
  };
  const Case cases[] = {{1000, -65536, true}, {1000, 65536, false}, {200000, -65536, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.altitude);
    const SPosition eye = at(20.5, 20.5, c.altitude);
    origin.SetOrigin(eye);
    look(c.up);
    SPosition ground;
    ASSERT_EQ(globe->PickGroundPoint(320, 240, ground), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(ground.altitude, 100.0, 1e-6);
    EXPECT_NEAR(ground.latitude, eye.latitude, 1e-6);
    EXPECT_NEAR(ground.longitude.value(), eye.longitude.value(), 1e-6);
  }
}

TEST_F(GlobeQueries, FlattenRectangleOverAPlainAndHalfADetailTile) {
  flat(19, 20, 50.0);
  flat(20, 20, 50.0);
  CAltitudeDetailTile* d = detail(21, 20, 50.0f);
  flat(22, 20, 50.0);
  // From just inside tile 20 to 1.9 cells into the detail tile.
  globe->FlattenRectangle(at(20.01, 20.01, 0), at(21.475, 20.99, 0), 200.0f);
  const CGroundTile* p = globe->GetArrayTile(20, 20);
  for (int c = 0; c < 4; ++c) EXPECT_DOUBLE_EQ(p->GetCorner(c).altitude, 200.0) << c;
  for (int z = 0; z <= 4; ++z) {
    for (int x = 0; x <= 4; ++x) EXPECT_FLOAT_EQ(d->GetGridAltitude(x, z), x <= 2 ? 200.0f : 50.0f) << x << " " << z;
  }
  EXPECT_DOUBLE_EQ(d->GetCorner(CGroundTile::kSouthWest).altitude, 200.0);
  EXPECT_DOUBLE_EQ(d->GetCorner(CGroundTile::kNorthWest).altitude, 200.0);
  EXPECT_DOUBLE_EQ(d->GetCorner(CGroundTile::kSouthEast).altitude, 50.0);
  // The west neighbour follows the flattened tile's edge.
  EXPECT_DOUBLE_EQ(globe->GetArrayTile(19, 20)->GetCorner(CGroundTile::kSouthEast).altitude, 200.0);
  EXPECT_DOUBLE_EQ(globe->GetArrayTile(19, 20)->GetCorner(CGroundTile::kSouthWest).altitude, 50.0);
  // Missing tiles in the rectangle are left out.
  globe->FlattenRectangle(at(30.5, 30.5, 0), at(40.5, 40.5, 0), 1.0f);
}

TEST_F(GlobeQueries, SetCornerElevationReachesEveryTileOfThePoint) {
  flat(9, 9, 0.0);
  flat(10, 9, 0.0);
  flat(9, 10, 0.0);
  CAltitudeDetailTile* d = detail(10, 10, 0.0f);
  globe->SetCornerElevation(10, 10, 70.0f);
  EXPECT_DOUBLE_EQ(globe->GetArrayTile(9, 9)->GetCorner(CGroundTile::kNorthEast).altitude, 70.0);
  EXPECT_DOUBLE_EQ(globe->GetArrayTile(10, 9)->GetCorner(CGroundTile::kNorthWest).altitude, 70.0);
  EXPECT_DOUBLE_EQ(globe->GetArrayTile(9, 10)->GetCorner(CGroundTile::kSouthEast).altitude, 70.0);
  EXPECT_DOUBLE_EQ(d->GetCorner(CGroundTile::kSouthWest).altitude, 70.0);
  EXPECT_FLOAT_EQ(d->GetGridAltitude(0, 0), 70.0f);
  // The detail tile, finer along both seams, takes its plain neighbours'
  // edges: its first interior points follow their slopes.
  EXPECT_FLOAT_EQ(d->GetGridAltitude(1, 0), 70.0f * 0.75f);
  EXPECT_FLOAT_EQ(d->GetGridAltitude(0, 1), 70.0f * 0.75f);
  EXPECT_FLOAT_EQ(d->GetGridAltitude(1, 1), 0.0f);
}

TEST_F(GlobeQueries, EdgeFitting) {
  // A plain tile between a coarser-or-equal plain west neighbour and a finer
  // detail east neighbour.
  plain(9, 10, 0, 10, 0, 20);
  CGroundTile* middle = plain(10, 10, 1, 2, 3, 4);
  CAltitudeDetailTile* east = detail(11, 10, 5.0f);
  globe->FitTileEdgesToNeighbours(*middle);
  EXPECT_DOUBLE_EQ(middle->GetCorner(CGroundTile::kSouthWest).altitude, 10.0);
  EXPECT_DOUBLE_EQ(middle->GetCorner(CGroundTile::kNorthWest).altitude, 20.0);
  EXPECT_DOUBLE_EQ(middle->GetCorner(CGroundTile::kSouthEast).altitude, 2.0);  // the finer tile is not followed
  globe->FitNeighbourEdgesToTile(*middle);
  EXPECT_DOUBLE_EQ(east->GetCorner(CGroundTile::kSouthWest).altitude, 2.0);
  EXPECT_DOUBLE_EQ(east->GetCorner(CGroundTile::kNorthWest).altitude, 4.0);
  EXPECT_FLOAT_EQ(east->GetGridAltitude(0, 2), 3.0f);

  // Equal tiles: the array fitting takes the west and south edges only.
  CGroundTile* a = plain(30, 30, 1, 1, 1, 1);
  plain(29, 30, 7, 8, 7, 9);
  plain(31, 30, 5, 5, 5, 5);
  globe->FitArrayTileEdges(30, 30);
  EXPECT_DOUBLE_EQ(a->GetCorner(CGroundTile::kSouthWest).altitude, 8.0);
  EXPECT_DOUBLE_EQ(a->GetCorner(CGroundTile::kNorthWest).altitude, 9.0);
  EXPECT_DOUBLE_EQ(a->GetCorner(CGroundTile::kSouthEast).altitude, 1.0);
  globe->FitAllTileEdges();
  EXPECT_DOUBLE_EQ(globe->GetArrayTile(31, 30)->GetCorner(CGroundTile::kSouthWest).altitude, 1.0);
}

TEST_F(GlobeQueries, ElevationRangeOfTheVisibleSquare) {
  flat(20, 20, 30.0);
  plain(25, 21, -20, 500, 500, 500);
  flat(40, 40, 9000.0);  // outside the visible square
  globe->SetVisibility(52800.0);
  float lowest = 0, highest = 0;
  globe->GetElevationRange(lowest, highest);
  EXPECT_FLOAT_EQ(lowest, -20.0f);
  EXPECT_FLOAT_EQ(highest, 30.0f);
}

TEST_F(GlobeQueries, HooksAnswerFromTheGlobe) {
  const SWorldGlobeHooks savedWorld = gWorldGlobeHooks;
  flat(20, 20, 123.0);
  gGlobe = globe.get();
  installGlobeQueryHooks();
  double elevation = 0;
  EXPECT_TRUE(worldGroundElevation(at(20.5, 20.5, 0), elevation));
  EXPECT_DOUBLE_EQ(elevation, 123.0);
  EXPECT_DOUBLE_EQ(navaidGroundElevation(at(20.5, 20.5, 0)), 123.0);
  EXPECT_DOUBLE_EQ(gWorldGlobeHooks.getElevation(at(21.5, 20.5, 0), true), -100000.0);
  globe->SetVisibility(10000.0);
  EXPECT_TRUE(gWorldGlobeHooks.isPastLatitudeLimit(SPosition(-85.05 * 3600, 0, 0)));
  EXPECT_FALSE(gWorldGlobeHooks.isPastLatitudeLimit(SPosition(85.0 * 3600, 0, 0)));
  SPosition north(85.05 * 3600, 0, 0);
  gWorldGlobeHooks.clampLatitude(north);
  EXPECT_DOUBLE_EQ(north.latitude, gLatitudeBandEdges[126]);
  ASSERT_NE(gGroundPickHook, nullptr);
  removeGlobeQueryHooks();
  EXPECT_EQ(gWorldGlobeHooks.getElevation, nullptr);
  EXPECT_EQ(gGroundPickHook, nullptr);
  EXPECT_DOUBLE_EQ(navaidGroundElevation(at(20.5, 20.5, 0)), 0.0);
  gGlobe = nullptr;
  gWorldGlobeHooks = savedWorld;
}

}  // namespace
