#include "globe/ground_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "render/mrgl/mrgl.h"
#include "tile_test_support.h"

namespace {

using tile_test::tileInfo;

// The point fx east and fz north through the tile, at an altitude.
SPosition pointIn(const SGroundTileInfo& info, double fx, double fz, double altitude = 0.0) {
  const SPosition& sw = info.corners[0];
  double width = info.corners[1].longitude.value() - sw.longitude.value();
  if (width < 0) width += 1296000.0;
  return SPosition(sw.latitude + fz * (info.corners[2].latitude - sw.latitude),
                   sw.longitude.value() + fx * width, altitude);
}

double elevation(const SGroundTileInfo& info, double fx, double fz) {
  return cornerElevation(pointIn(info, fx, fz), info.corners[0], info.corners[1], info.corners[3], info.corners[2],
                         info.x, info.z);
}

SVector normalAt(const SGroundTileInfo& info, double fx, double fz) {
  SVector n;
  cornerNormal(n, pointIn(info, fx, fz), info.corners[0], info.corners[1], info.corners[3], info.corners[2], info.x,
               info.z);
  return n;
}

// Sets the tile's triangle normals (16.16) from points inside each triangle.
void setNormals(SGroundTileInfo& info) {
  const bool odd = ((info.x ^ info.z) & 1) != 0;
  // Triangle 0 holds the north edge, triangle 1 the south edge.
  const SVector north = odd ? normalAt(info, 0.8, 0.8) : normalAt(info, 0.2, 0.8);
  const SVector south = odd ? normalAt(info, 0.2, 0.2) : normalAt(info, 0.8, 0.2);
  const SVector both[2] = {north, south};
  for (int t = 0; t < 2; ++t) {
    info.normals[t][0] = static_cast<int32_t>(both[t].x * 65536);
    info.normals[t][1] = static_cast<int32_t>(both[t].y * 65536);
    info.normals[t][2] = static_cast<int32_t>(both[t].z * 65536);
  }
}

TEST(GroundUtil, AngleWrapping) {
  struct Case {
    double in, expected;
  } cases[] = {{540, 180}, {-190, 170}, {180, 180}, {-180, -180}, {360, 0}, {-540, -180}, {725, 5}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(wrapDegrees(c.in), c.expected) << c.in;
  EXPECT_EQ(angleDifference(10, 350), 20);
  EXPECT_EQ(angleDifference(350, 10), -20);
}

// Corners SW 100, SE 200, NE 600, NW 300: the centre lies on the diagonal,
// (SW + NE) / 2 on an even tile and (SE + NW) / 2 on an odd one.
TEST(GroundUtil, ElevationAtCornersAndCentre) {
  struct Case {
    int x, z;
    double fx, fz, expected;
  } cases[] = {
      {100, 8200, 0, 0, 100},  {100, 8200, 1, 0, 200},     {100, 8200, 1, 1, 600},
      {100, 8200, 0, 1, 300},  {100, 8200, 0.5, 0.5, 350}, {100, 8200, 0.75, 0.25, 275},
      {100, 8200, 0.25, 0.75, 325},
      {101, 8200, 0, 0, 100},  {101, 8200, 1, 0, 200},     {101, 8200, 1, 1, 600},
      {101, 8200, 0, 1, 300},  {101, 8200, 0.5, 0.5, 250}, {101, 8200, 0.25, 0.25, 175},
      {101, 8200, 0.75, 0.75, 425},
      // Just west of longitude 0 the east corners lie at 0.
      {16383, 8201, 0.5, 0.5, 350}, {16383, 8200, 0.5, 0.5, 250},
  };
  for (const Case& c : cases) {
    const SGroundTileInfo info = tileInfo(c.x, c.z, 100, 200, 600, 300);
    EXPECT_NEAR(elevation(info, c.fx, c.fz), c.expected, 1e-6) << c.x << " " << c.fx << "," << c.fz;
  }
}

TEST(GroundUtil, Normals) {
  // A level tile looks straight up in each of its four possible triangles.
  for (int x : {100, 101}) {
    const SGroundTileInfo level = tileInfo(x, 8200, 50, 50, 50, 50);
    for (auto [fx, fz] : {std::pair{0.2, 0.7}, {0.7, 0.2}, {0.3, 0.2}, {0.8, 0.9}}) {
      const SVector n = normalAt(level, fx, fz);
      EXPECT_NEAR(n.x, 0, 1e-12);
      EXPECT_NEAR(n.y, 1, 1e-12);
      EXPECT_NEAR(n.z, 0, 1e-12);
    }
  }
  // A tile rising 1000 ft to the east and 500 ft to the north: the normal of
  // each triangle is square to its edges and leans west and south.
  for (int x : {100, 101}) {
    const SGroundTileInfo tile = tileInfo(x, 8200, 0, 1000, 1500, 500);
    for (auto [fx, fz] : {std::pair{0.2, 0.7}, {0.7, 0.2}}) {
      const SVector n = normalAt(tile, fx, fz);
      EXPECT_NEAR(n.Length(), 1.0, 1e-12);
      EXPECT_LT(n.x, 0);
      EXPECT_GT(n.y, 0);
      EXPECT_LT(n.z, 0);
      const SPosition& sw = tile.corners[0];
      // Square to within the flat-earth offsets' own error (a tile is about 8000 ft).
      EXPECT_NEAR(n.Dot(tile.corners[1].VectorFrom(sw)), 0, 0.01);
      EXPECT_NEAR(n.Dot(tile.corners[2].VectorFrom(sw)), 0, 0.01);
    }
  }
}

// A vertical segment through each triangle of an even and an odd tile hits
// that triangle alone, at the ground's elevation.
TEST(GroundUtil, SegmentThroughEachTriangle) {
  struct Case {
    int x;
    double fx, fz;
    int triangle;
  } cases[] = {
      {100, 0.25, 0.75, 0}, {100, 0.75, 0.25, 1},  // even: north-west, south-east
      {101, 0.75, 0.75, 0}, {101, 0.25, 0.25, 1},  // odd: north-east, south-west
      // The last column, whose east corners lie at longitude 0.
      {16383, 0.75, 0.75, 0}, {16383, 0.25, 0.25, 1},
  };
  for (const Case& c : cases) {
    SGroundTileInfo info = tileInfo(c.x, 8200, 100, 200, 600, 300);
    setNormals(info);
    const SPosition start = pointIn(info, c.fx, c.fz, 10000);
    const SPosition end = pointIn(info, c.fx, c.fz, -10000);
    SGroundRay other;
    EXPECT_EQ(segmentHitsTileTriangle(start, end, 1 - c.triangle, info, other), 0) << c.x << " " << c.fx;
    EXPECT_EQ(other.hit, 0);
    SGroundRay ray;
    EXPECT_EQ(segmentHitsTileTriangle(start, end, c.triangle, info, ray), 1) << c.x << " " << c.fx;
    ASSERT_EQ(ray.hit, 1);
    const double ground = elevation(info, c.fx, c.fz);
    // The normals are 16.16 numbers: across a tile that is a tenth of a foot.
    EXPECT_NEAR(ray.hitPosition.altitude, ground, 0.15);
    EXPECT_NEAR(ray.hitFraction, (10000 - ground) / 20000, 1e-5);
    EXPECT_EQ(ray.hitNormal.y, info.normals[c.triangle][1] / 65536.0);

    SGroundRay both;
    EXPECT_EQ(segmentHitsTile(start, end, info, both), 1);
    EXPECT_EQ(both.hitFraction, ray.hitFraction);
  }
}

TEST(GroundUtil, SegmentMissesAndNearestHit) {
  SGroundTileInfo info = tileInfo(100, 8200, 100, 200, 600, 300);
  setNormals(info);
  // Both ends above the highest corner: no hit.
  SGroundRay ray;
  EXPECT_EQ(segmentHitsTile(pointIn(info, 0.5, 0.5, 700), pointIn(info, 0.6, 0.5, 601), info, ray), 0);
  EXPECT_EQ(ray.hit, 0);
  EXPECT_EQ(ray.hitFraction, 1.1);
  // Ending above the ground: no hit either.
  EXPECT_EQ(segmentHitsTile(pointIn(info, 0.5, 0.5, 700), pointIn(info, 0.5, 0.5, 400), info, ray), 0);
  // An earlier hit at 0.3 stays when this tile is met at 0.5.
  ray.hit = 1;
  ray.hitFraction = 0.3;
  const double ground = elevation(info, 0.75, 0.25);
  EXPECT_EQ(segmentHitsTile(pointIn(info, 0.75, 0.25, ground + 100), pointIn(info, 0.75, 0.25, ground - 100), info,
                            ray),
            0);
  EXPECT_EQ(ray.hitFraction, 0.3);
  // Without it the hit is recorded at 0.5.
  ray.Reset();
  EXPECT_EQ(segmentHitsTile(pointIn(info, 0.75, 0.25, ground + 100), pointIn(info, 0.75, 0.25, ground - 100), info,
                            ray),
            1);
  EXPECT_NEAR(ray.hitFraction, 0.5, 1e-3);

  // A segment parallel to a level tile's plane never meets it.
  SGroundTileInfo level = tileInfo(100, 8200, 0, 0, 0, 0);
  setNormals(level);
  double t = 0;
  SPosition point;
  EXPECT_EQ(segmentPlaneHit(pointIn(level, 0.1, 0.5), pointIn(level, 0.9, 0.5), level.corners[0],
                            SVector(0, 1, 0), t, point),
            0);
}

TEST(GroundUtil, PointInTileTriangle) {
  SGroundTileInfo even = tileInfo(100, 8200, 0, 0, 0, 0);
  SGroundTileInfo odd = tileInfo(101, 8200, 0, 0, 0, 0);
  struct Case {
    const SGroundTileInfo* info;
    double fx, fz;
    int in0, in1;
  } cases[] = {
      {&even, 0.2, 0.7, 1, 0}, {&even, 0.7, 0.2, 0, 1}, {&even, 0.5, 0.5, 1, 1},
      {&odd, 0.2, 0.2, 0, 1},  {&odd, 0.7, 0.7, 1, 0},  {&odd, 0.5, 0.5, 1, 1},
      {&even, 1.2, 0.5, 0, 0}, {&odd, 0.5, -0.1, 0, 0},
  };
  for (const Case& c : cases) {
    const SPosition p = pointIn(*c.info, c.fx, c.fz);
    EXPECT_EQ(pointInTileTriangle(c.info->x, c.info->z, 0, p, *c.info), c.in0) << c.info->x << " " << c.fx;
    EXPECT_EQ(pointInTileTriangle(c.info->x, c.info->z, 1, p, *c.info), c.in1) << c.info->x << " " << c.fx;
  }
}

TEST(GroundUtil, PlaneIntersectionInDoubles) {
  const SVector up(0, 1, 0);
  struct Case {
    SVector start, end;
    int hit;
    double fraction;
  } cases[] = {
      {{0, 10, 0}, {0, -10, 0}, 1, 0.5},
      {{0, 0.01, 0}, {100, -0.01, 0}, 1, 0.5},     // d . n = -0.02
      {{0, 0.004, 0}, {100, -0.004, 0}, 0, 0},     // d . n = -0.008 counts as parallel
      {{0, 10.005, 0}, {0, 0.005, 0}, 1, 1.0005},  // a little past the end still counts
      {{0, 10.02, 0}, {0, 0.02, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    double t = -1;
    SVector point;
    EXPECT_EQ(segmentPlaneIntersection(c.start, c.end, SVector(5, 0, 5), up, t, point), c.hit) << c.start.y;
    if (c.hit) {
      EXPECT_NEAR(t, c.fraction, 1e-9);
      EXPECT_NEAR(point.y, 0, 1e-9);
    }
  }
}

TEST(GroundUtil, PlaneIntersectionInFixedPoint) {
  const int32_t up[3] = {0, 65536, 0};
  const int32_t origin[3] = {0, 0, 0};
  struct Case {
    int32_t start[3], end[3];
    int hit;
    int32_t fraction;
    int32_t point[3];
  } cases[] = {
      {{0, 655360, 0}, {131072, -655360, 0}, 1, 32768, {65536, 0, 0}},
      {{0, 655360, 0}, {0, 655360 + 65536, 0}, 0, 0, {0, 0, 0}},    // moving away
      {{0, 655360, 0}, {65536, 655360, 0}, 0, 0, {0, 0, 0}},        // parallel
      // n . d is -1: the quotient lies far beyond an integer's range.
      {{0, 1 << 30, 0}, {0, (1 << 30) - 1, 0}, 0, 0, {0, 0, 0}},
      {{0, -655360, 0}, {0, -65536, 0}, 0, 0, {0, 0, 0}},           // stops short
      // Just past the end (65536.5) and just before the start (-0.5): the
      // fraction is tested before it is truncated.
      {{0, 131073, 0}, {0, 1, 0}, 0, 0, {0, 0, 0}},
      {{0, -1, 0}, {0, -131073, 0}, 0, 0, {0, 0, 0}},
      {{0, 131072, 0}, {0, 0, 0}, 1, 65536, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t t = -7;
    int32_t point[3] = {0, 0, 0};
    EXPECT_EQ(segmentPlaneFixed(c.start, c.end, origin, up, t, point), c.hit) << c.start[1] << " " << c.end[1];
    if (c.hit) {
      EXPECT_EQ(t, c.fraction);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(point[i], c.point[i]) << i;
    }
  }
}

TEST(GroundUtil, PointInTriangle2D) {
  struct Case {
    int a, b, c, d, e, f, inside;
  } cases[] = {
      {256, 256, 2560, 0, 0, 2560, 1},     {2560, 2560, 2560, 0, 0, 2560, 0},
      {1280, 1280, 2560, 0, 0, 2560, 1},   {-10, 100, 2560, 0, 0, 2560, 0},
      {100, 100, 0, 2560, 2560, 0, 1},     {100, -100, 0, 2560, 2560, 0, 0},  // c = 0 takes the other branch
      {0, 0, 2560, 0, 0, 2560, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pointInTriangle2D(c.a, c.b, c.c, c.d, c.e, c.f), c.inside) << c.a << "," << c.b;
}

TEST(GroundUtil, BoxFaces) {
  const int32_t lo[3] = {-1000, -1000, -1000};
  const int32_t hi[3] = {1000, 1000, 1000};
  struct Case {
    int32_t origin[3], end[3];
    int32_t point[3], normal[3];
  } cases[] = {
      {{5000, 10, 20}, {-5000, 10, 20}, {1000, 10, 20}, {65535, 0, 0}},
      {{-5000, 10, 20}, {5000, 10, 20}, {-1000, 10, 20}, {-65535, 0, 0}},
      {{10, 5000, 20}, {10, -5000, 20}, {10, 1000, 20}, {0, 65535, 0}},
      {{10, -5000, 20}, {10, 5000, 20}, {10, -1000, 20}, {0, -65535, 0}},
      {{10, 20, 5000}, {10, 20, -5000}, {10, 20, 1000}, {0, 0, 65535}},
      {{10, 20, -5000}, {10, 20, 5000}, {10, 20, -1000}, {0, 0, -65535}},
      // Entering across an edge: the axis of the largest fraction wins.
      {{3000, 2000, 0}, {-3000, -2000, 0}, {1000, 667, 0}, {65535, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    ASSERT_EQ(segmentBoxHitPoint(c.origin, c.end, lo, hi, point, normal), 1) << c.origin[0] << "," << c.origin[1];
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(point[i], c.point[i]) << i;
      EXPECT_EQ(normal[i], c.normal[i]) << i;
    }
    EXPECT_EQ(segmentHitsBox(c.origin, c.end, lo, hi, 65536), 1);
  }

  // Fraction 0.4 (26214): a hit below a maximum above it, not below one equal to it.
  const int32_t from[3] = {5000, 0, 0}, to[3] = {-5000, 0, 0};
  EXPECT_EQ(segmentHitsBox(from, to, lo, hi, 26215), 1);
  EXPECT_EQ(segmentHitsBox(from, to, lo, hi, 26214), 0);
  // Inside: the hit test says yes, the hit point test no.
  const int32_t inside[3] = {0, 0, 0};
  int32_t point[3], normal[3];
  EXPECT_EQ(segmentHitsBox(inside, to, lo, hi, 1), 1);
  EXPECT_EQ(segmentBoxHitPoint(inside, to, lo, hi, point, normal), 0);
  // Passing beside the box, and stopping short of it.
  const int32_t besideFrom[3] = {5000, 1500, 0}, besideTo[3] = {-5000, 1500, 0};
  EXPECT_EQ(segmentBoxHitPoint(besideFrom, besideTo, lo, hi, point, normal), 0);
  const int32_t shortTo[3] = {3000, 0, 0};
  EXPECT_EQ(segmentBoxHitPoint(from, shortTo, lo, hi, point, normal), 0);
  EXPECT_EQ(segmentHitsBox(from, shortTo, lo, hi, 65536), 0);
}

// A cube of side 2 (16.16) centred on the origin as a display list: the
// magnification record, the vertex list, six textured faces and the end.
// The bottom face comes first in the list.
std::vector<int32_t> cubeModel() {
  const int32_t s = 65536;
  std::vector<int32_t> list = {MRGL_MAGNIFY, 1, MRGL_VLIST, 0, 8};
  for (int i = 0; i < 8; ++i) {
    list.push_back(i & 1 ? s : -s);
    list.push_back(i & 2 ? s : -s);
    list.push_back(i & 4 ? s : -s);
  }
  struct Face {
    int32_t nx, ny, nz;
    int corners[4];
  } faces[] = {
      {0, -s, 0, {0, 1, 5, 4}}, {0, s, 0, {2, 6, 7, 3}},  {-s, 0, 0, {0, 4, 6, 2}},
      {s, 0, 0, {1, 3, 7, 5}},  {0, 0, -s, {0, 2, 3, 1}}, {0, 0, s, {4, 5, 7, 6}},
  };
  for (const Face& f : faces) {
    list.insert(list.end(), {24, 4, f.nx, f.ny, f.nz, s});
    for (int c : f.corners) list.insert(list.end(), {c, 0, 0});
  }
  list.push_back(MRGL_RETURN);
  return list;
}

TEST(GroundUtil, CubeModel) {
  const std::vector<int32_t> cube = cubeModel();
  const int32_t top[3] = {1000, 3 * 65536, -2000};
  const int32_t bottom[3] = {1000, -3 * 65536, -2000};

  SModelHit nearest;
  EXPECT_EQ(segmentModelIntersection(cube.data(), top, bottom, nearest), 1);
  EXPECT_EQ(nearest.hit, 1);
  EXPECT_EQ(nearest.normal[1], 65536);  // the top face, met first
  EXPECT_EQ(nearest.fraction, 21845);   // 2/6 of the way
  EXPECT_EQ(nearest.point[0], 1000);
  EXPECT_NEAR(nearest.point[1], 65536, 3);
  EXPECT_EQ(nearest.point[2], -2000);

  // Asked for the first hit only, the walk stops at the bottom face, which
  // comes first in the list.
  SModelHit first;
  first.firstHitOnly = 1;
  EXPECT_EQ(segmentModelIntersection(cube.data(), top, bottom, first), 1);
  EXPECT_EQ(first.normal[1], -65536);

  // A segment beside the cube, and one that stops above it.
  const int32_t besideTop[3] = {2 * 65536, 3 * 65536, 0}, besideBottom[3] = {2 * 65536, -3 * 65536, 0};
  SModelHit miss;
  EXPECT_EQ(segmentModelIntersection(cube.data(), besideTop, besideBottom, miss), 0);
  EXPECT_EQ(miss.hit, 0);
  const int32_t above[3] = {0, 2 * 65536, 0};
  EXPECT_EQ(segmentModelIntersection(cube.data(), top, above, miss), 0);

  // The fan test in the x-z plane on the top face.
  const int32_t* topFace = cube.data() + 2 + 3 + 24 + 18;
  const int32_t inFace[3] = {65000, 0, -65000}, outFace[3] = {66000, 0, 0};
  EXPECT_EQ(pointInPolygonXZ(topFace, cube.data() + 2, inFace), 1);
  EXPECT_EQ(pointInPolygonXZ(topFace, cube.data() + 2, outFace), 0);
}

TEST(GroundUtil, ModelListErrors) {
  const int32_t start[3] = {0, 0, 0}, end[3] = {0, 65536, 0};
  struct Case {
    std::vector<int32_t> list;
    const char* message;
  } cases[] = {
      {{MRGL_VLIST, 0, 0, MRGL_RETURN}, "This is not a model"},
      {{MRGL_MAGNIFY, 1, MRGL_COLOR, 3, MRGL_RETURN}, "Could not locate vertex list"},
  };
  for (const Case& c : cases) {
    SModelHit hit;
    try {
      segmentModelIntersection(c.list.data(), start, end, hit);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const VRK_WinException& e) {
      EXPECT_STREQ(e.getMessage(), c.message);
      EXPECT_STREQ(e.getUserMessageText(), gMsgInternalError);
    }
  }
}

}  // namespace
