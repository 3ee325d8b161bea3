// The questions the rest of the system asks the terrain: elevation and normal
// at a position, corner elevations, the horizon height, the latitude limit,
// and where a segment or a line of sight meets the ground.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_image_cache.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/view_transform.h"

namespace {

constexpr int kMaxWalkSteps = 200;
// Lines of sight are followed this far (20 miles).
constexpr double kPickRange = 105600.0;

// A walk that would cross more lines than this is cut short; the hits found
// so far stand. Told once a run, since a long line of sight may do it every frame.
void reportLongWalk() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "Internal check failed: iterations++< 200 (%s:%d); the segment test stops there\n", __FILE__,
               __LINE__);
}

bool isWhole(float value) { return value == std::trunc(value); }

}  // namespace

double CGlobe::GetElevation(const SPosition& position, bool onlyLoaded) const {
  if (const CGroundTile* tile = GetGroundTile(position)) return tile->GetElevation(position);
  if (onlyLoaded) return -100000.0;
  // The tile as it would be built from the databases.
  const int x = GroundTileIndexX(position);
  const int z = std::clamp(GroundTileIndexZ(position), 0, kGroundTiles - 1);
  SPosition sw, se, ne, nw;
  GetGroundTileCornerFlat(sw, x, z);
  GetGroundTileCornerFlat(se, x + 1, z);
  GetGroundTileCornerFlat(ne, x + 1, z + 1);
  GetGroundTileCornerFlat(nw, x, z + 1);
  if (z + 1 == kGroundTiles) ne.latitude = nw.latitude = GlobeTileSouthLatitude(256);
  if (gAltitudeImageCache.GetDatabase()) {
    const CGlobeImageWindow& heights = gAltitudeImageCache.GetWindow(x / kGroundTilesPerHalfTile, z / kGroundTilesPerHalfTile);
    heights.GetCornerHeights(x, z, sw.altitude, se.altitude, ne.altitude, nw.altitude);
  }
  return cornerElevation(position, sw, se, ne, nw, x, z);
}

double CGlobe::GetCornerElevation(int x, int z) const {
  const int ax = ((x & 16383) - lowerLeftX_) & 16383;
  const int az = (z & 16383) - lowerLeftZ_;
  const CGroundTile* tile = nullptr;
  int corner = CGroundTile::kSouthWest;
  if (ax >= 0 && ax < kWindow && az >= 0 && az < kWindow) {
    tile = tiles_[ax][az];
  } else if (ax == kWindow && az >= 0 && az < kWindow) {
    tile = tiles_[kWindow - 1][az];
    corner = CGroundTile::kSouthEast;
  } else if (ax >= 0 && ax < kWindow && az == kWindow) {
    tile = tiles_[ax][kWindow - 1];
    corner = CGroundTile::kNorthWest;
  } else if (ax == kWindow && az == kWindow) {
    tile = tiles_[kWindow - 1][kWindow - 1];
    corner = CGroundTile::kNorthEast;
  } else {
    VRK_RAISE("array indeces out of range", gMsgUnexpectedError);
  }
  // An empty place (paging off, or a quadrant not yet loaded) is flat.
  return tile ? tile->GetCorner(corner).altitude : 0.0;
}

void CGlobe::GetGroundNormal(SVector& out, const SPosition& position) const {
  if (const CGroundTile* tile = GetGroundTile(position)) {
    tile->GetNormal(out, position);
    return;
  }
  const int gx = GlobeTileX(position);
  const int gz = GlobeTileZ(position);
  SPosition sw, se, ne, nw;
  GetGlobeTileCorner(sw, gx, gz);
  GetGlobeTileCorner(se, gx + 1, gz);
  GetGlobeTileCorner(nw, gx, gz + 1);
  GetGlobeTileCorner(ne, gx + 1, gz + 1);
  // The corner getter wraps rows; the northern row closes at the last edge.
  if (gz == kGlobeTiles - 1) ne.latitude = nw.latitude = GlobeTileSouthLatitude(256);
  if (gx == kGlobeTiles - 1) se.longitude = ne.longitude = 1296000.0;
  cornerNormal(out, position, sw, se, ne, nw, gx, gz);
}

float CGlobe::GetHorizonHeight() const {
  const CGroundTile* centre = GetGroundTileByIndex(viewerX_, viewerZ_);
  if (!centre) VRK_RAISE("GetHorizonHeight: no ground tiles loaded", gMsgInternalError);
  auto lowest = static_cast<float>(centre->GetCorner(CGroundTile::kSouthWest).altitude);
  const int r = visibleRadius_;
  // Edge tiles missing (paging switched off after the viewer moved) are
  // left out rather than read.
  auto take = [&](int x, int z, int cornerA, int cornerB) {
    const CGroundTile* tile = GetGroundTileByIndex(x, z);
    if (!tile) return;
    lowest = std::min(lowest, static_cast<float>(tile->GetCorner(cornerA).altitude));
    lowest = std::min(lowest, static_cast<float>(tile->GetCorner(cornerB).altitude));
  };
  for (int x = viewerX_ - r; x <= viewerX_ + r; ++x) {
    take(x, viewerZ_ - r, CGroundTile::kSouthWest, CGroundTile::kSouthEast);
    take(x, viewerZ_ + r, CGroundTile::kNorthWest, CGroundTile::kNorthEast);
  }
  for (int z = viewerZ_ - r; z <= viewerZ_ + r; ++z) {
    take(viewerX_ - r, z, CGroundTile::kNorthWest, CGroundTile::kSouthWest);
    take(viewerX_ + r, z, CGroundTile::kNorthEast, CGroundTile::kSouthEast);
  }
  return lowest;
}

void CGlobe::GetElevationRange(float& lowest, float& highest) const {
  lowest = lowestElevation_;
  highest = highestElevation_;
}

bool CGlobe::IsNearNorthLimit(const SPosition& position) const {
  const double e = 1.2 * effectiveVisibility_;
  return position.OffsetBy(SVector(0.0, 0.0, e)).latitude >= gLatitudeBandEdges[127];
}

bool CGlobe::IsNearSouthLimit(const SPosition& position) const {
  const double e = 1.2 * effectiveVisibility_;
  return position.OffsetBy(SVector(0.0, 0.0, -e)).latitude <= -gLatitudeBandEdges[127];
}

bool CGlobe::ClampLatitude(SPosition& position) const {
  const double e = 1.2 * effectiveVisibility_;
  if (position.OffsetBy(SVector(0.0, 0.0, e)).latitude > gLatitudeBandEdges[127]) {
    position.latitude = gLatitudeBandEdges[126];
    return true;
  }
  if (position.OffsetBy(SVector(0.0, 0.0, -e)).latitude < -gLatitudeBandEdges[127]) {
    position.latitude = -gLatitudeBandEdges[126];
    return true;
  }
  return false;
}

int CGlobe::IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray) {
  if (start == end) {
    const auto ground = static_cast<float>(GetElevation(start, false));
    if (!(ground >= start.altitude)) return 0;
    // The hit is on the surface, not at the point: a caller that reads the
    // ground's height from the hit (a body probing under itself) must see
    // the ground, not its own altitude, when it has sunk into it.
    ray.hit = 1;
    ray.hitFraction = 0.0;
    ray.hitPosition = start;
    ray.hitPosition.altitude = ground;
    GetGroundNormal(ray.hitNormal, start);
    return 1;
  }
  SPosition s = start, e = end;
  ClampLatitude(s);
  ClampLatitude(e);
  // Window coordinates in ground tiles, single precision as the walk's
  // whole-number tests expect.
  auto windowX = [this](const SPosition& p) {
    double x = GroundTileCoordX(p) - lowerLeftX_;
    if (x > 8192.0) x -= 16384.0;
    if (x < -8192.0) x += 16384.0;
    return static_cast<float>(x);
  };
  const float sx = windowX(s), sz = static_cast<float>(GroundTileCoordZ(s) - lowerLeftZ_);
  const float ex = windowX(e), ez = static_cast<float>(GroundTileCoordZ(e) - lowerLeftZ_);
  const auto sy = static_cast<float>(s.altitude), ey = static_cast<float>(e.altitude);
  for (float v : {sx, sz, ex, ez, sy, ey})
    if (!std::isfinite(v) || std::fabs(v) > 1.0e6f) return 0;

  bool found = false;
  auto finished = [&] { return found && ray.firstHitOnly; };
  auto testTile = [&](int ax, int az) {
    if (CGroundTile* tile = GetArrayTile(ax, az))
      if (tile->IntersectSegment(s, e, ray)) found = true;
  };
  const double span = e.VectorFrom(s).Length();
  // The segment passes exactly through the south-west corner of place
  // (ax, az) at altitude y.
  auto testCorner = [&](int ax, int az, float y) {
    const CGroundTile* tile = GetArrayTile(ax, az);
    if (!tile) return;
    const SPosition& corner = tile->GetCorner(CGroundTile::kSouthWest);
    if (y != static_cast<float>(corner.altitude)) return;
    const double fraction = span > 0.0 ? corner.VectorFrom(s).Length() / span : 0.0;
    if (ray.hit && !(fraction < ray.hitFraction)) return;
    found = true;
    ray.hit = 1;
    ray.hitFraction = fraction;
    ray.hitPosition = corner;
  };

  testTile(static_cast<int>(std::trunc(sx)), static_cast<int>(std::trunc(sz)));
  if (finished()) return 1;

  int steps = 0;
  // Crosses the grid lines of one axis (a) from the start towards the end,
  // the other axis (b) and the altitude following linearly. Returns true when
  // the call is over.
  auto walk = [&](float a0, float a1, float b0, float b1, bool alongX) {
    const auto last = static_cast<int>(std::trunc(a1));
    if (last == static_cast<int>(std::trunc(a0))) return false;
    const int step = a1 - a0 >= 0.0f ? 1 : -1;
    const float slopeB = (b1 - b0) / (a1 - a0);
    const float slopeY = (ey - sy) / (a1 - a0);
    float a = isWhole(a0) ? a0 : (step > 0 ? std::ceil(a0) : std::trunc(a0));
    float b = b0 + (a - a0) * slopeB;
    float y = sy + (a - a0) * slopeY;
    for (;;) {
      if (steps++ >= kMaxWalkSteps) {
        reportLongWalk();
        return true;
      }
      const auto line = static_cast<int>(a);
      const int beyond = step > 0 ? line : line - 1;  // the column (row) entered
      const auto across = static_cast<int>(std::trunc(b));
      auto place = [&](int along, int other) {
        return alongX ? std::pair{along, other} : std::pair{other, along};
      };
      if (isWhole(b)) {
        const auto [cx, cz] = place(line, across);
        testCorner(cx, cz, y);
        // Through a corner the segment enters one of the two places beyond
        // it, which the other walk would not test either.
        for (int other : {across, across - 1}) {
          const auto [tx, tz] = place(beyond, other);
          testTile(tx, tz);
        }
      } else {
        const auto [tx, tz] = place(beyond, across);
        testTile(tx, tz);
      }
      if (finished()) return true;
      if (line == last) return false;
      a += static_cast<float>(step);
      b += static_cast<float>(step) * slopeB;
      y += static_cast<float>(step) * slopeY;
    }
  };
  if (walk(sx, ex, sz, ez, true)) return found ? 1 : 0;
  walk(sz, ez, sx, ex, false);
  return found ? 1 : 0;
}

int CGlobe::IntersectRay(const SPosition& start, const SPolarVector& vector, SGroundRay& ray) {
  SPosition end;
  end.SetFromPolar(start, vector);
  return IntersectSegment(start, end, ray);
}

bool CGlobe::PickGroundPoint(int32_t screenX, int32_t screenY, SPosition& out) {
  if (!gLatLon) return false;
  const SClipWindow clip = currentClipWindow();
  SVector direction;
  if (!screenRayDirection(screenX, screenY, clip.right - clip.left + 1, clip.bottom - clip.top + 1, kPickRange,
                          direction))
    return false;
  const SPosition origin = gLatLon->GetOrigin();
  SGroundRay ray;
  ray.start = origin;
  ray.end = origin.OffsetBy(direction);
  IntersectSegment(ray.start, ray.end, ray);
  if (!ray.hit) return false;
  out = ray.hitPosition;
  return true;
}
