// Globe, half-tile and ground-tile addressing. Every float-to-integer
// conversion here truncates toward zero, never rounds: tile files, ground-type
// files and the navigation loader all agree on a tile through this.
#include <cmath>

#include "globe/globe.h"
#include "globe/ground_util.h"
#include "platform/assertion.h"

double gLatitudeBandEdges[129];
double gLatitudeBandHeights[129];

namespace {

// The engine's own value of pi; the band edges depend on its last digits.
constexpr double kGlobeAddressingPi = 3.1415926535898;
constexpr double kGlobeAddressingArcSecondsPerRadian = 3600.0 * 180.0 / kGlobeAddressingPi;
constexpr double kFullCircle = 1296000.0;  // arc-seconds

// The table must exist before anything asks for an address, also in programs
// that never make a globe.
[[maybe_unused]] const bool gBandsBuilt = (CGlobe::BuildLatitudeBands(), true);

// The band b (0..127) with edge[b] <= a < edge[b + 1]; 127 beyond the last
// edge. The last band found is tried first: positions asked for in a row
// mostly lie in one band.
int findBand(double a) {
  static int lastBand = 0;
  if (gLatitudeBandEdges[lastBand] <= a && a < gLatitudeBandEdges[lastBand + 1]) return lastBand;
  if (a >= gLatitudeBandEdges[CGlobe::kLatitudeBands]) return lastBand = CGlobe::kLatitudeBands - 1;
  int band = 0;
  while (band < CGlobe::kLatitudeBands - 1 && a >= gLatitudeBandEdges[band + 1]) ++band;
  return lastBand = band;
}

// Ground-row coordinate of a latitude: 64 steps a globe row, the fraction
// counted northwards from the row's south edge.
double groundRowCoordinate(const SPosition& position) {
  const double a = std::fabs(position.latitude);
  const int band = findBand(a);
  const int row = position.latitude >= 0.0 ? 128 + band : 127 - band;
  double f = (a - gLatitudeBandEdges[band]) / (gLatitudeBandEdges[band + 1] - gLatitudeBandEdges[band]);
  if (position.latitude < 0.0) f = 1.0 - f;
  return 64.0 * row + 64.0 * f;
}

}  // namespace

void CGlobe::BuildLatitudeBands() {
  const double feetPerNauticalMile = 6076.0;
  const double arcMinutesPerCircle = 21600.0;
  const double feetPerStatuteMile = 5280.0;
  const double circumference =
      feetPerStatuteMile * (feetPerNauticalMile * arcMinutesPerCircle / feetPerStatuteMile);
  const double quarter = circumference / 4.0;
  const double tileWidth = circumference / 256.0;  // a globe tile at the equator, feet

  gLatitudeBandEdges[0] = 0.0;
  gLatitudeBandHeights[0] = tileWidth;
  double s = tileWidth;  // feet north of the equator
  for (int i = 1; i <= kLatitudeBands; ++i) {
    const double x = s / quarter * kGlobeAddressingPi / 2.0;
    gLatitudeBandHeights[i] = tileWidth * std::cos(x);
    gLatitudeBandEdges[i] = x * kGlobeAddressingArcSecondsPerRadian;
    s += gLatitudeBandHeights[i];
  }
}

int CGlobe::GlobeTileX(const SPosition& position) {
  const int globeX = static_cast<int>(position.longitude.value() * 256.0 / (3600.0 * 360.0));
  VRK_ASSERT(globeX >= 0);
  return globeX & 255;
}

int CGlobe::GlobeTileZ(const SPosition& position) {
  const int band = findBand(std::fabs(position.latitude));
  return position.latitude >= 0.0 ? 128 + band : 127 - band;
}

double CGlobe::GlobeTileSouthLatitude(int row) {
  VRK_ASSERT(row >= 0 && row <= 256);
  if (row >= 128) return gLatitudeBandEdges[row - 128];
  return -gLatitudeBandEdges[128 - row];
}

double CGlobe::GlobeTileSouthWidth(int row) {
  row &= 255;
  if (row >= 128) return gLatitudeBandHeights[row - 128];
  return gLatitudeBandHeights[128 - row];
}

int CGlobe::GroundTileIndexX(const SPosition& position) {
  return static_cast<int>(position.longitude.value() / (3600.0 * 360.0) * 16384.0) & 16383;
}

int CGlobe::GroundTileIndexZ(const SPosition& position) {
  return static_cast<int>(groundRowCoordinate(position));
}

double CGlobe::GroundTileCoordX(const SPosition& position) {
  return position.longitude.value() / (3600.0 * 360.0) * 16384.0;
}

double CGlobe::GroundTileCoordZ(const SPosition& position) { return groundRowCoordinate(position); }

int CGlobe::GetHalfTileX(const SPosition& position) { return GroundTileIndexX(position) / 32; }

int CGlobe::GetHalfTileZ(const SPosition& position) { return GroundTileIndexZ(position) / 32; }

void CGlobe::GetGlobeTileCorner(SPosition& out, int globeX, int globeZ) {
  globeX &= 255;
  globeZ &= 255;
  out.longitude = globeX * kFullCircle / 256.0;
  out.latitude = GlobeTileSouthLatitude(globeZ);
  out.altitude = 0.0;
  out.flag = 0;
}

void CGlobe::GetGroundTileCornerFlat(SPosition& out, int groundX, int groundZ) {
  groundX &= 16383;
  groundZ &= 16383;
  const int row = groundZ / 64;
  const int step = groundZ % 64;
  const double south = GlobeTileSouthLatitude(row);
  const double north = GlobeTileSouthLatitude(row + 1);
  out.longitude = groundX * kFullCircle / 16384.0;
  out.latitude = south + step / 64.0 * (north - south);
  out.altitude = 0.0;
  out.flag = 0;
}

void CGlobe::GetHalfTileCorner(SPosition& out, int halfX, int halfZ) {
  GetGroundTileCornerFlat(out, (32 * halfX) & 16383, (32 * halfZ) & 16383);
}

bool isPositionInRectangle(const SPosition& position, const SPosition& minimum, const SPosition& maximum) {
  if (position.latitude < minimum.latitude || position.latitude > maximum.latitude) return false;
  const double east = wrapLongitudeDifference(position.longitude.value() - minimum.longitude.value());
  const double west = wrapLongitudeDifference(maximum.longitude.value() - position.longitude.value());
  return east >= 0.0 && west >= 0.0;
}

namespace {

bool anyCornerIn(const SPosition& aMinimum, const SPosition& aMaximum, const SPosition& bMinimum,
                 const SPosition& bMaximum, bool all) {
  const SPosition corners[4] = {
      aMinimum,
      aMaximum,
      SPosition(aMinimum.latitude, aMaximum.longitude.value(), 0.0),
      SPosition(aMaximum.latitude, aMinimum.longitude.value(), 0.0),
  };
  int inside = 0;
  for (const SPosition& corner : corners) {
    if (isPositionInRectangle(corner, bMinimum, bMaximum)) ++inside;
  }
  return all ? inside == 4 : inside > 0;
}

}  // namespace

bool rectanglesOverlap(const SPosition& aMinimum, const SPosition& aMaximum, const SPosition& bMinimum,
                       const SPosition& bMaximum) {
  return anyCornerIn(aMinimum, aMaximum, bMinimum, bMaximum, false) ||
         anyCornerIn(bMinimum, bMaximum, aMinimum, aMaximum, false);
}

bool isRectangleInside(const SPosition& aMinimum, const SPosition& aMaximum, const SPosition& bMinimum,
                       const SPosition& bMaximum) {
  return anyCornerIn(aMinimum, aMaximum, bMinimum, bMaximum, true);
}
