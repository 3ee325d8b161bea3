#pragma once
// Geometry of the ground and of models: the elevation and normal at a point of
// a ground tile (or detail cell) from its four corners, segment tests against a
// tile's two triangles, planes, boxes and model polygons, and angle wrapping.
//
// Inside a tile or cell the diagonal runs south-west to north-east when
// x XOR z is even and south-east to north-west when it is odd; elevation,
// normals and hit tests all follow it.
//
// The model tests work in the model's own frame on 16.16 fixed-point numbers;
// their products and differences are taken in 64 bits.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"

// One ground tile or detail cell as the globe describes it.
struct SGroundTileInfo {
  int32_t x = 0;  // ground-tile indices (a detail cell: its column and row)
  int32_t z = 0;
  int32_t arrayX = 0;  // the same relative to the globe's window of tiles
  int32_t arrayZ = 0;
  // Corners (x, z), (x + 1, z), (x, z + 1), (x + 1, z + 1): south-west,
  // south-east, north-west, north-east.
  SPosition corners[4];
  int32_t reserved[2] = {0, 0};  // carried along; these utilities do not use them
  // Unit normals, 16.16: [0] of the triangle that holds the north edge, [1] of
  // the one that holds the south edge.
  int32_t normals[2][3] = {{0, 0, 0}, {0, 0, 0}};
};

// A segment query against ground tiles and its nearest hit.
struct SGroundRay {
  static constexpr double kNoHit = 1.1;  // the fraction while nothing was hit

  SPosition start;
  SPosition end;
  int32_t hit = 0;
  double hitFraction = kNoHit;  // 0..1 along the segment
  SVector hitNormal;            // unit
  SPosition hitPosition;
  // When set, a walk over several tiles or cells stops at the first hit.
  int32_t firstHitOnly = 0;
  // Filled by the callers that pick objects, cleared by Reset: what was hit
  // (2: a model), a spare, and the object hit.
  int32_t hitKind = 0;
  int32_t spare = 0;
  void* hitObject = nullptr;

  SGroundRay() { Reset(); }
  // Forgets the hit: fraction 1.1; hit, first-hit-only, hit kind, spare and object cleared.
  void Reset();
};

// A segment query against a model, 16.16 in the model's frame.
struct SModelHit {
  int32_t hit = 0;
  int32_t normal[3] = {0, 0, 0};  // of the face hit
  int32_t point[3] = {0, 0, 0};
  int32_t fraction = 0;  // 0..65536 along the segment
  int32_t firstHitOnly = 0;
};

// The difference of two longitudes (arc-seconds) brought into
// -648,000..648,000 by one turn.
double wrapLongitudeDifference(double d);

// Moves an angle by whole turns into -180..180 degrees (both ends kept).
double wrapDegrees(double degrees);
// a - b, wrapped.
double angleDifference(double a, double b);

// Elevation in feet at a position inside the tile of corners sw, se, ne, nw;
// x and z choose the diagonal by their parity.
double cornerElevation(const SPosition& position, const SPosition& sw, const SPosition& se,
                       const SPosition& ne, const SPosition& nw, int x, int z);
// The unit normal of the triangle that holds the position.
void cornerNormal(SVector& out, const SPosition& position, const SPosition& sw, const SPosition& se,
                  const SPosition& ne, const SPosition& nw, int x, int z);

// 1 when the segment hit one of the tile's triangles nearer than the ray's
// hit so far; the ray then holds the new hit.
int segmentHitsTile(const SPosition& start, const SPosition& end, const SGroundTileInfo& info, SGroundRay& ray);
// The same for triangle 0 (north edge) or 1 (south edge) alone.
int segmentHitsTileTriangle(const SPosition& start, const SPosition& end, int triangle,
                            const SGroundTileInfo& info, SGroundRay& ray);
// The segment against a plane through a point, on flat offsets in feet; 1 for
// a hit with the fraction in 0..1.
int segmentPlaneHit(const SPosition& start, const SPosition& end, const SPosition& planePoint,
                    const SVector& planeNormal, double& fraction, SPosition& point);
// 1 when the point's latitude and longitude fall in that triangle of tile
// (x, z); a point on the diagonal lies in both.
int pointInTileTriangle(int x, int z, int triangle, const SPosition& point, const SGroundTileInfo& info);

// The segment against a plane in double precision; 1 for a hit with the
// fraction in -0.001..1.001 (a dot product below 0.01 counts as parallel).
int segmentPlaneIntersection(const SVector& start, const SVector& end, const SVector& planePoint,
                             const SVector& planeNormal, double& fraction, SVector& point);
// The same in 16.16 fixed point; 1 for a hit with the fraction in 0..65536.
int segmentPlaneFixed(const int32_t start[3], const int32_t end[3], const int32_t planePoint[3],
                      const int32_t planeNormal[3], int32_t& fraction, int32_t point[3]);
// 1 when point (a, b) lies in the triangle of corners (0, 0), (c, d), (e, f).
int pointInTriangle2D(int a, int b, int c, int d, int e, int f);

// The segment from origin against an axis-aligned box: 1 for a hit, with the
// point where it enters and the entered face's outward normal (65535 long);
// 0 when the origin is inside.
int segmentBoxHitPoint(const int32_t origin[3], const int32_t end[3], const int32_t boxMin[3],
                       const int32_t boxMax[3], int32_t hitPoint[3], int32_t faceNormal[3]);
// 1 for a hit below maxFraction (16.16), or when the origin is inside.
int segmentHitsBox(const int32_t origin[3], const int32_t end[3], const int32_t boxMin[3],
                   const int32_t boxMax[3], int32_t maxFraction);

// The segment against every polygon of a model's display list (which must
// start with its magnification record and hold a vertex list); 1 when any
// polygon was hit. Throws "This is not a model" or "Could not locate vertex
// list" for a list that is neither.
int segmentModelIntersection(const int32_t* displayList, const int32_t start[3], const int32_t end[3],
                             SModelHit& hit);
// One textured-layout polygon record with the vertex list its corners index;
// 1 when it gave the nearest hit so far.
int segmentHitsPolygon(const int32_t* polygon, const int32_t* vertexList, const int32_t start[3],
                       const int32_t end[3], SModelHit& hit);
// 1 when the point's x and z fall in the polygon.
int pointInPolygonXZ(const int32_t* polygon, const int32_t* vertexList, const int32_t point[3]);
