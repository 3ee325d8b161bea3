// Elevation, normal and segment tests on ground tiles, in double precision on
// positions and flat offsets in feet.
#include <algorithm>
#include <cmath>

#include "globe/ground_util.h"

namespace {

constexpr double kFullCircle = 1296000.0;  // arc-seconds
constexpr double kHalfCircle = 648000.0;

bool oddParity(int x, int z) { return ((x ^ z) & 1) != 0; }

// Where a position lies in the tile, 0..1 east from the west edge and north
// from the south edge.
void tileFractions(const SPosition& position, const SPosition& sw, const SPosition& se, const SPosition& nw,
                   double& fx, double& fz) {
  // Both terms are wrapped, so a tile across the 0 meridian still divides properly: with the west
  // edge at 1,295,000, the east at 0 and the position at 1,295,500, this gives 500 / 1,000 = 0.5.
  // Nothing is clamped, so a position outside the tile gives a fraction below 0 or above 1.
  fx = wrapLongitudeDifference(position.longitude.value() - sw.longitude.value()) /
       wrapLongitudeDifference(se.longitude.value() - sw.longitude.value());
  fz = (position.latitude - sw.latitude) / (nw.latitude - sw.latitude);
}

}  // namespace

// Adds or takes off one turn at most, so the input must lie within one and a half turns of zero.
double wrapLongitudeDifference(double d) {
  if (d > kHalfCircle) return d - kFullCircle;
  if (d < -kHalfCircle) return d + kFullCircle;
  return d;
}

// The normal and position of the last hit stay in place and mean something only while hit is set.
// First-hit-only is cleared too, so a caller sets it after this call.
void SGroundRay::Reset() {
  hitFraction = kNoHit;
  hit = 0;
  firstHitOnly = 0;
  hitKind = 0;
  spare = 0;
  hitObject = nullptr;
}

double wrapDegrees(double degrees) {
  // fmod keeps the sign and leaves less than one turn, so a single correction is enough: -190
  // becomes 170, and 540 becomes 180.
  double r = std::fmod(degrees, 360.0);
  if (r > 180.0) r -= 360.0;
  if (r < -180.0) r += 360.0;
  return r;
}

double angleDifference(double a, double b) { return wrapDegrees(a - b); }

// Takes north-east before north-west, the reverse of the order in SGroundTileInfo::corners.
double cornerElevation(const SPosition& position, const SPosition& sw, const SPosition& se,
                       const SPosition& ne, const SPosition& nw, int x, int z) {
  double fx = 0.0, fz = 0.0;
  tileFractions(position, sw, se, nw, fx, fz);
  const double a = sw.altitude, b = se.altitude, c = ne.altitude, d = nw.altitude;
  if (oddParity(x, z)) {
    // Each branch starts at one corner and adds the slopes along two tile edges. On the diagonal
    // both give the same height, so a tie may go either way.
    if (1.0 - fx > fz) return b + (1.0 - fx) * (a - b) + fz * (d - a);  // south-west triangle
    return b + (1.0 - fx) * (d - c) + fz * (c - b);                      // north-east triangle
  }
  // With a = 100, b = 200, c = 400, fx = 0.5 and fz = 0.25 this gives 100 + 50 + 50 = 200.
  if (fx > fz) return a + fx * (b - a) + fz * (c - b);  // south-east triangle
  return a + fx * (c - d) + fz * (d - a);               // north-west triangle
}

void cornerNormal(SVector& out, const SPosition& position, const SPosition& sw, const SPosition& se,
                  const SPosition& ne, const SPosition& nw, int x, int z) {
  double fx = 0.0, fz = 0.0;
  tileFractions(position, sw, se, nw, fx, fz);
  // Two edges of the triangle from one of its corners, as offsets in feet.
  auto edges = [](const SPosition& from, const SPosition& p, const SPosition& q) {
    return p.VectorFrom(from).Cross(q.VectorFrom(from));
  };
  if (oddParity(x, z)) {
    // The first corner is where the triangle's two tile edges meet. The order of the other two
    // keeps all four products on the same side of the ground; swapping them would flip the normal.
    out = 1.0 - fx > fz ? edges(sw, nw, se) : edges(ne, se, nw);
  } else {
    out = fx > fz ? edges(se, sw, ne) : edges(nw, ne, sw);
  }
  out.Normalize();
}

int segmentHitsTile(const SPosition& start, const SPosition& end, const SGroundTileInfo& info, SGroundRay& ray) {
  double highest = info.corners[0].altitude;
  for (const SPosition& corner : info.corners) highest = std::max(highest, corner.altitude);
  // The triangles are flat, so no point of them rises above the highest corner.
  if (start.altitude > highest && end.altitude > highest) return 0;
  // Both triangles are tested even after a hit, because the second may be hit nearer to the start.
  const int first = segmentHitsTileTriangle(start, end, 0, info, ray);
  const int second = segmentHitsTileTriangle(start, end, 1, info, ray);
  return first || second ? 1 : 0;
}

int segmentHitsTileTriangle(const SPosition& start, const SPosition& end, int triangle,
                            const SGroundTileInfo& info, SGroundRay& ray) {
  const int32_t* n = info.normals[triangle];
  const SVector normal(n[0] / 65536.0, n[1] / 65536.0, n[2] / 65536.0);
  // A corner on the diagonal, which both triangles share.
  const SPosition& planePoint = oddParity(info.x, info.z) ? info.corners[2] : info.corners[0];
  double t = 0.0;
  SPosition point;
  if (!segmentPlaneHit(start, end, planePoint, normal, t, point)) return 0;
  if (!pointInTileTriangle(info.x, info.z, triangle, point, info)) return 0;
  // An equal fraction keeps the earlier hit, so a segment through the diagonal is recorded once. A
  // miss leaves the ray untouched.
  if (ray.hit && ray.hitFraction <= t) return 0;
  ray.hit = 1;
  ray.hitFraction = t;
  ray.hitNormal = normal;
  ray.hitPosition = point;
  return 1;
}

int segmentPlaneHit(const SPosition& start, const SPosition& end, const SPosition& planePoint,
                    const SVector& planeNormal, double& fraction, SPosition& point) {
  const SVector d = end.VectorFrom(start);
  const double dn = d.Dot(planeNormal);
  if (dn == 0.0) return 0;
  // Signed distance of the start over the change along the segment: from 300 feet above to 100
  // below a level plane, t = -300 / -400 = 0.75. Hits from either side count.
  const double t = -start.VectorFrom(planePoint).Dot(planeNormal) / dn;
  // Written as a negated range so that a NaN fraction is also refused.
  if (!(t >= 0.0 && t <= 1.0)) return 0;
  fraction = t;
  point = start.OffsetBy(d * t);
  return 1;
}

int pointInTileTriangle(int x, int z, int triangle, const SPosition& point, const SGroundTileInfo& info) {
  double fx = 0.0, fz = 0.0;
  // Longitudes are compared as wrapped differences, so that the tiles just
  // west of longitude 0 (whose east corners lie at 0) are tested like any other.
  tileFractions(point, info.corners[0], info.corners[1], info.corners[2], fx, fz);
  if (!(fx >= 0.0 && fx <= 1.0 && fz >= 0.0 && fz <= 1.0)) return 0;
  // Mirroring east and west turns the odd diagonal into fx = fz, so one comparison serves both
  // parities: fx = 0.2, fz = 0.5 becomes 0.8, 0.5 and falls in triangle 1.
  if (oddParity(x, z)) fx = 1.0 - fx;
  if (fz < fx) return triangle == 1 ? 1 : 0;
  if (fz > fx) return triangle == 0 ? 1 : 0;
  return 1;
}

int segmentPlaneIntersection(const SVector& start, const SVector& end, const SVector& planePoint,
                             const SVector& planeNormal, double& fraction, SVector& point) {
  const SVector d = end - start;
  const double dn = d.Dot(planeNormal);
  // The limit is absolute and so depends on segment length: with a unit normal, a segment that
  // moves less than 0.01 across the plane counts as parallel, and the outputs stay unset.
  if (std::fabs(dn) < 0.01) return 0;
  const double t = -(start - planePoint).Dot(planeNormal) / dn;
  // Point and fraction are written even when the result is 0 because t is out of range, so the
  // caller must check the return value.
  point = start + d * t;
  fraction = t;
  return t >= -0.001 && t <= 1.001 ? 1 : 0;
}
