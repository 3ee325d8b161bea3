/*
 * Checks how positions in arc-seconds turn into tile indexes and back, for three nested grids: 256
 * globe tiles, 512 half-tiles and 16384 ground tiles each way. Columns divide the circle evenly,
 * while rows follow the latitude bands in gLatitudeBandEdges, mirrored about the equator between
 * rows 127 and 128. The tests share that global table, which is already filled when they read it.
 * Most checks go from a row or corner to a position and back to an index, with extra care on the
 * edges, where the two hemispheres follow different rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "globe/globe.h"
#include "platform/assertion.h"

namespace {

// Positions take latitude first, whereas tile indexes take x, the longitude side, first.
SPosition at(double latitude, double longitude = 0.0) { return SPosition(latitude, longitude, 0.0); }

// Fits the corner call, which answers through a reference, into a single expression for the table
// below.
double cornerLatitude(int x, int z) {
  SPosition p;
  CGlobe::GetGroundTileCornerFlat(p, x, z);
  return p.latitude;
}

// The latitude a fraction of the way north through a globe row.
double partLatitude(int row, double fraction) {
  // Row 255 asks for the south edge of row 256, which is accepted as the north limit. In the south
  // the values are negative but the fraction still goes north: the middle of row 127 is -2531.25,
  // between -5062.5 and 0.
  const double south = CGlobe::GlobeTileSouthLatitude(row);
  return south + fraction * (CGlobe::GlobeTileSouthLatitude(row + 1) - south);
}

// The middle is well away from both edges, so neither rounding nor the edge rules can change its
// row.
double midLatitude(int row) { return partLatitude(row, 0.5); }

// The west bound is larger than the east one, which means the rectangle runs across longitude 0:
// from 1,290,000 to the full circle, then on to 6,000. Latitude 0 lies well within its bounds, so
// longitude alone decides.
bool inRectangle(double longitude) {
  return isPositionInRectangle(at(0.0, longitude), at(-100.0, 1290000.0), at(100.0, 6000.0));
}

// The band table's telling values and the addressing's edge cases, each as a
// computed value beside the value it must have (tolerance 0 means exact).
TEST(GlobeAddressing, BandValuesAndEdgeCases) {
  struct Case {
    const char* what;
    // Indexes and truth values come back as doubles too, which hold them exactly, so one table
    // serves all kinds of results.
    std::function<double()> actual;
    double expected;
    double tolerance;
  };
  // The limit of the banded area, used with both signs: the bands stop here at about 85.2 degrees,
  // short of the poles.
  const double edge128 = gLatitudeBandEdges[128];
  // A globe column is 1,296,000 / 256 = 5062.5 arc-seconds wide and a ground column 1,296,000 /
  // 16384 = 79.1015625. Each globe row holds 64 ground rows: 0.3 of the way up is 19.2, so row 20
  // gives coordinate 1299.2 and index 1299. Half-tiles span 32 ground tiles, so the middle of row
  // 200 is 12832 / 32 = 401. Row 386 keeps its low 8 bits, 130, which is two bands north of the
  // equator.
  const Case cases[] = {
      {"edge 0", [] { return gLatitudeBandEdges[0]; }, 0.0, 0.0},
      {"edge 1 is 1.40625 degrees", [] { return gLatitudeBandEdges[1]; }, 5062.5, 0.0},
      {"edge 32", [] { return gLatitudeBandEdges[32] / 3600.0; }, 41.13, 0.005},
      {"edge 32 arc-seconds", [] { return gLatitudeBandEdges[32]; }, 148064.0, 1.0},
      {"edge 64", [] { return gLatitudeBandEdges[64]; }, 240380.0, 1.0},
      {"edge 64 degrees", [] { return gLatitudeBandEdges[64] / 3600.0; }, 66.77, 0.005},
      {"edge 127", [] { return gLatitudeBandEdges[127]; }, 306284.0, 1.0},
      {"edge 127 degrees", [] { return gLatitudeBandEdges[127] / 3600.0; }, 85.079, 0.0005},
      {"edge 128", [] { return gLatitudeBandEdges[128]; }, 306719.0, 1.0},
      {"edge 128 degrees", [] { return gLatitudeBandEdges[128] / 3600.0; }, 85.1996, 0.0001},
      {"height 0 is the equator's tile width", [] { return gLatitudeBandHeights[0]; }, 512662.5, 0.0},
      {"height 1", [] { return gLatitudeBandHeights[1]; }, 512662.5 * std::cos(3.1415926535898 / 128), 1e-6},
      {"height 128", [] { return gLatitudeBandHeights[128]; }, 42902.0, 1.0},
      // A full circle of longitude is column 0 at both levels.
      {"globe column of 1,296,000", [] { return CGlobe::GlobeTileX(at(0.0, 1296000.0)); }, 0, 0},
      {"ground column of 1,296,000", [] { return CGlobe::GroundTileIndexX(at(0.0, 1296000.0)); }, 0, 0},
      {"globe column just short of the circle", [] { return CGlobe::GlobeTileX(at(0.0, 1295999.0)); }, 255, 0},
      {"ground column of 180 degrees", [] { return CGlobe::GroundTileIndexX(at(0.0, 648000.0)); }, 8192, 0},
      // Columns truncate: 5062.4 arc-seconds is still column 0.
      {"globe column truncates", [] { return CGlobe::GlobeTileX(at(0.0, 5062.4)); }, 0, 0},
      {"globe column at its edge", [] { return CGlobe::GlobeTileX(at(0.0, 5062.5)); }, 1, 0},
      {"ground column truncates", [] { return CGlobe::GroundTileIndexX(at(0.0, 79.09)); }, 0, 0},
      {"ground coordinate x", [] { return CGlobe::GroundTileCoordX(at(0.0, 79.1015625)); }, 1.0, 1e-12},
      // The equator belongs to the northern row.
      {"globe row of the equator", [] { return CGlobe::GlobeTileZ(at(0.0)); }, 128, 0},
      {"ground row of the equator", [] { return CGlobe::GroundTileIndexZ(at(0.0)); }, 8192, 0},
      {"globe row of edge 1", [] { return CGlobe::GlobeTileZ(at(5062.5)); }, 129, 0},
      {"ground row of edge 1", [] { return CGlobe::GroundTileIndexZ(at(5062.5)); }, 8256, 0},
      // In the south a band edge goes to the band further from the equator...
      {"globe row of -edge 1", [] { return CGlobe::GlobeTileZ(at(-5062.5)); }, 126, 0},
      {"globe row just south of the equator", [] { return CGlobe::GlobeTileZ(at(-1.0)); }, 127, 0},
      // ...but its ground row is the first of the row nearer the equator.
      {"ground row of -edge 1", [] { return CGlobe::GroundTileIndexZ(at(-5062.5)); }, 8128, 0},
      {"ground coordinate of -edge 1", [] { return CGlobe::GroundTileCoordZ(at(-5062.5)); }, 8128.0, 0},
      // The fraction counts northwards from the row's south edge in both hemispheres.
      {"ground row inside row 200", [] { return CGlobe::GroundTileIndexZ(at(partLatitude(200, 0.3))); }, 64 * 200 + 19, 0},
      {"ground row inside row 20", [] { return CGlobe::GroundTileIndexZ(at(partLatitude(20, 0.3))); }, 64 * 20 + 19, 0},
      {"ground coordinate inside row 20", [] { return CGlobe::GroundTileCoordZ(at(partLatitude(20, 0.3))); },
       64 * 20 + 19.2, 1e-6},
      {"half-tile row", [] { return CGlobe::GetHalfTileZ(at(midLatitude(200))); }, 401, 0},
      {"half-tile column", [] { return CGlobe::GetHalfTileX(at(0.0, 648000.0 + 3000.0)); }, 256 + 1, 0},
      // Beyond the last band edge: the last row, and a ground row that is not wrapped.
      {"globe row of 89 degrees", [] { return CGlobe::GlobeTileZ(at(89 * 3600.0)); }, 255, 0},
      {"ground row of 89 degrees is past 16383",
       [] { return CGlobe::GroundTileIndexZ(at(89 * 3600.0)) > 16383; }, 1, 0},
      {"globe row of -89 degrees", [] { return CGlobe::GlobeTileZ(at(-89 * 3600.0)); }, 0, 0},
      {"ground coordinate of -89 degrees is below 0",
       [] { return CGlobe::GroundTileCoordZ(at(-89 * 3600.0)) < 0.0; }, 1, 0},
      {"south latitude of row 256", [] { return CGlobe::GlobeTileSouthLatitude(256); }, edge128, 0},
      {"south latitude of row 0", [] { return CGlobe::GlobeTileSouthLatitude(0); }, -edge128, 0},
      {"south latitude of row 127", [] { return CGlobe::GlobeTileSouthLatitude(127); }, -5062.5, 0},
      {"south width of row 128", [] { return CGlobe::GlobeTileSouthWidth(128); }, 512662.5, 0},
      {"south width of row 0", [] { return CGlobe::GlobeTileSouthWidth(0); }, gLatitudeBandHeights[128], 0},
      {"south width takes 8 bits", [] { return CGlobe::GlobeTileSouthWidth(256 + 130); },
       gLatitudeBandHeights[2], 0},
      // Ground-tile corners divide each globe row in 64 equal steps of latitude.
      {"corner on the south edge of row 200", [] { return cornerLatitude(5, 64 * 200); },
       CGlobe::GlobeTileSouthLatitude(200), 0},
      {"corner halfway up row 200", [] { return cornerLatitude(5, 64 * 200 + 32); }, midLatitude(200), 1e-9},
      {"corner halfway up row 3", [] { return cornerLatitude(5, 64 * 3 + 32); }, midLatitude(3), 1e-9},
      {"corner index wraps", [] { return cornerLatitude(5, 16384 + 64 * 200); },
       CGlobe::GlobeTileSouthLatitude(200), 0},
      {"rectangle across 0 holds 0", [] { return inRectangle(0.0); }, 1, 0},
      {"rectangle across 0 holds 1,295,000", [] { return inRectangle(1295000.0); }, 1, 0},
      {"rectangle across 0 holds its bounds", [] { return inRectangle(6000.0) && inRectangle(1290000.0); }, 1, 0},
      {"rectangle across 0 lacks 10,000", [] { return inRectangle(10000.0); }, 0, 0},
      {"rectangle across 0 lacks 1,289,999", [] { return inRectangle(1289999.0); }, 0, 0},
  };
  for (const Case& c : cases) {
    // Exact rows use EXPECT_EQ, so an index off by one or an edge off by a rounding step fails.
    if (c.tolerance == 0.0)
      EXPECT_EQ(c.actual(), c.expected) << c.what;
    else
      EXPECT_NEAR(c.actual(), c.expected, c.tolerance) << c.what;
  }
}

TEST(GlobeAddressing, BandsAreMonotonicAndRebuildingChangesNothing) {
  double edges[129];
  // BuildLatitudeBands writes into the same global table, so the old edges must be copied before
  // the call.
  std::copy(std::begin(gLatitudeBandEdges), std::end(gLatitudeBandEdges), edges);
  CGlobe::BuildLatitudeBands();
  for (int i = 0; i <= 128; ++i) {
    EXPECT_EQ(gLatitudeBandEdges[i], edges[i]) << i;
    // Edges must rise strictly, or a latitude could fit two bands or none. Band 0 has no band
    // before it to compare with.
    if (i > 0) {
      EXPECT_GT(gLatitudeBandEdges[i], gLatitudeBandEdges[i - 1]) << i;
      EXPECT_LT(gLatitudeBandHeights[i], gLatitudeBandHeights[i - 1]) << i;
    }
  }
}

// Every row's middle and both sides of each edge go to the right row,
// whatever band the search tried first.
TEST(GlobeAddressing, RowsOfEveryBand) {
  for (int row = 0; row < 256; ++row) {
    EXPECT_EQ(CGlobe::GlobeTileZ(at(midLatitude(row))), row);
    const double south = CGlobe::GlobeTileSouthLatitude(row);
    // The north edge of a northern row and the south edge of a southern one
    // belong to the neighbour further from the equator.
    if (row >= 128) {
      // In the north a south edge belongs to the row above it, and both levels agree.
      EXPECT_EQ(CGlobe::GlobeTileZ(at(south)), row);
      EXPECT_EQ(CGlobe::GroundTileIndexZ(at(south)), 64 * row);
    } else if (row > 0) {
      // In the south the two levels part on an edge: at -5062.5, the south edge of row 127, the
      // globe row is 126 but the ground row is 8128 = 64 * 127. Dividing a ground row by 64
      // therefore does not give the globe row there. Row 0 is left out, as no row lies south of
      // it.
      EXPECT_EQ(CGlobe::GlobeTileZ(at(south)), row - 1);
      EXPECT_EQ(CGlobe::GroundTileIndexZ(at(south)), 64 * row);
    }
    // The mirrored row is in the same band across the equator: rows 3 and 252 are both in band
    // 124. A lookup must not carry the hemisphere over from the one before.
    EXPECT_EQ(CGlobe::GlobeTileZ(at(midLatitude(255 - row))), 255 - row);
  }
}

TEST(GlobeAddressing, CornersRoundTrip) {
  struct Case {
    int x, z;
  } cases[] = {{0, 0}, {1, 8192}, {16383, 16383}, {8191, 8191}, {4000, 12345}, {123, 64 * 77}};
  // The cases take in the first and last tile, both sides of the equator and, with 64 * 77, a
  // corner lying right on a southern row's edge.
  for (const Case& c : cases) {
    SPosition corner;
    CGlobe::GetGroundTileCornerFlat(corner, c.x, c.z);
    // A point a little inside the tile addresses the tile again.
    SPosition opposite;
    CGlobe::GetGroundTileCornerFlat(opposite, c.x + 1, c.z + 1);
    // A quarter of the way up and 10 arc-seconds in, out of a width of 79.1, keeps the point off
    // the edges and their special rules. For z = 16383 the next corner index wraps round to row 0
    // and its southern latitude, so the northern limit stands in for it. The longitude of the
    // opposite corner is not used, so its wrap does no harm.
    SPosition inside((corner.latitude * 3 + (c.z == 16383 ? gLatitudeBandEdges[128] : opposite.latitude)) / 4,
                     corner.longitude.value() + 10.0, 0.0);
    EXPECT_EQ(CGlobe::GroundTileIndexX(inside), c.x) << c.x << "," << c.z;
    EXPECT_EQ(CGlobe::GroundTileIndexZ(inside), c.z) << c.x << "," << c.z;
    // Whole division nests the grids: ground row 12345 lies in half-tile row 385 and globe row
    // 192.
    EXPECT_EQ(CGlobe::GetHalfTileX(inside), c.x / 32);
    EXPECT_EQ(CGlobe::GetHalfTileZ(inside), c.z / 32);
    EXPECT_EQ(CGlobe::GlobeTileX(inside), c.x / 64);
    EXPECT_EQ(CGlobe::GlobeTileZ(inside), c.z / 64);
    EXPECT_EQ(corner.altitude, 0.0);
    EXPECT_EQ(corner.flag, 0);
  }

  SPosition globe;
  // Column 259 wraps to 3, so the corner is at 15187.5 and not past the full circle.
  CGlobe::GetGlobeTileCorner(globe, 256 + 3, 200);
  EXPECT_EQ(globe.longitude.value(), 3 * 5062.5);
  EXPECT_EQ(globe.latitude, CGlobe::GlobeTileSouthLatitude(200));
  SPosition half;
  CGlobe::GetHalfTileCorner(half, 7, 401);
  SPosition ground;
  // Half-tile (7, 401) starts at ground tile (7 * 32, 401 * 32), and the two positions must be
  // equal in full, not just close.
  CGlobe::GetGroundTileCornerFlat(ground, 224, 401 * 32);
  EXPECT_EQ(half, ground);
}

TEST(GlobeAddressing, RectangleTests) {
  const SPosition aMin = at(0.0, 1000.0), aMax = at(100.0, 2000.0);
  struct Case {
    SPosition bMin, bMax;
    // Here `inside` means that a lies within b, so it is false where a is the larger one.
    bool overlap, inside;
  } cases[] = {
      {at(-10.0, 500.0), at(110.0, 2500.0), true, true},     // b holds a
      {at(10.0, 1200.0), at(90.0, 1800.0), true, false},     // a holds b
      {at(50.0, 1500.0), at(150.0, 2500.0), true, false},    // corners cross
      {at(0.0, 2000.0), at(100.0, 3000.0), true, false},     // shared edge counts
      {at(200.0, 1000.0), at(300.0, 2000.0), false, false},  // north of a
      {at(0.0, 1295000.0), at(100.0, 999.0), false, false},  // across 0, short of a
      {at(0.0, 1295000.0), at(100.0, 2000.0), true, true},   // across 0, holds a
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rectanglesOverlap(aMin, aMax, c.bMin, c.bMax), c.overlap) << c.bMin.latitude << " " << c.bMin.longitude;
    // Overlap must not depend on the order of the rectangles. The sixth case ends at 999, one
    // short of a's west bound at 1000, and must miss from both sides.
    EXPECT_EQ(rectanglesOverlap(c.bMin, c.bMax, aMin, aMax), c.overlap);
    // Only this order is checked, as lying inside is not symmetric. Shared edges count as inside:
    // the last case ends at 2000, just where a does.
    EXPECT_EQ(isRectangleInside(aMin, aMax, c.bMin, c.bMax), c.inside);
  }
}

TEST(GlobeAddressing, KeyAndRowChecks) {
  SGroundTileKey empty;
  EXPECT_TRUE(empty.IsEmpty());
  // The empty key is -1 on both axes because (0, 0) is a real tile.
  EXPECT_EQ(empty.x, -1);
  EXPECT_EQ(empty.z, -1);
  EXPECT_FALSE(SGroundTileKey(0, 0).IsEmpty());
  EXPECT_NE(SGroundTileKey(1, 2), SGroundTileKey(2, 1));

  // A handler that throws turns a failed assertion into something EXPECT_THROW can catch. It
  // applies beyond this test, so the previous one is kept and put back below, which is reached
  // even if an expectation fails.
  auto previous = platform::setAssertionHandler([](const char* expression, const char*, int) {
    throw std::runtime_error(expression);
  });
  // 257 is the first row refused at the top, as 256 still stands for the north limit.
  EXPECT_THROW(CGlobe::GlobeTileSouthLatitude(257), std::runtime_error);
  EXPECT_THROW(CGlobe::GlobeTileSouthLatitude(-1), std::runtime_error);
  platform::setAssertionHandler(previous);
}

}  // namespace
