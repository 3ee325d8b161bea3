#pragma once
// Geodetic positions: latitude and longitude in arc-seconds, altitude in feet,
// on a spherical earth of radius 6076 x 60 x 180 / pi feet.
//
// Longitudes are kept in [0, 1,296,000] arc-seconds east of Greenwich; a value
// above 648,000 is a west longitude of (1,296,000 - value).
#include <cstdint>

#include "foundation/math/vector.h"

class VRKStr;

class SLongitude {
 public:
  SLongitude() = default;
  SLongitude(double arcSeconds) : value_(Wrap(arcSeconds)) {}  // NOLINT: wraps like assignment
  SLongitude& operator=(double arcSeconds);
  SLongitude& operator+=(const SLongitude& other);
  SLongitude& operator-=(double arcSeconds);
  operator double() const { return value_; }
  double value() const { return value_; }

  // Into [0, 1,296,000], both ends included. Values beyond 180 full circles
  // either way, and NaN, become 222.0 instead of being stepped down.
  static double Wrap(double arcSeconds);
  // The same without the 180-circle guard, for the moving map.
  static double WrapUnguarded(double arcSeconds);
  // A difference of two longitudes taken the short way round, into
  // [-648,000, 648,000].
  static double WrapDifference(double arcSeconds);
  static void Normalize(double& arcSeconds) { arcSeconds = Wrap(arcSeconds); }

 private:
  double value_ = 0.0;
};

struct SPolarVector;

struct SPosition {
  double latitude = 0.0;  // arc-seconds, north positive
  SLongitude longitude;   // arc-seconds east, wrapped
  double altitude = 0.0;  // feet
  // Carried along and streamed as the fourth value; its meaning belongs to the
  // readers of stored objects and vehicle files.
  int32_t flag = 0;

  SPosition() = default;
  SPosition(double lat, double lon, double alt, int32_t aFlag = 0)
      : latitude(lat), longitude(lon), altitude(alt), flag(aFlag) {}
  // North-west corner of a tile of the 256 x 256 globe grid.
  SPosition(int globeTileX, int globeTileZ);
  // Texts of blank-separated degrees, minutes, seconds and hemisphere (ParseAngle).
  SPosition(const VRKStr& latitudeText, const VRKStr& longitudeText, double alt);

  void SetFromGlobeTile(int x, int z);
  // Latitude, longitude and altitude compared; the flag is not.
  bool operator==(const SPosition& other) const;
  bool operator!=(const SPosition& other) const { return !(*this == other); }
  bool IsSet() const { return latitude != 0.0 || longitude.value() != 0.0; }

  // Flat-earth moves by an offset in feet (x east, y up, z north).
  SPosition OffsetBy(const SVector& offset) const;
  SPosition operator-(const SVector& offset) const;
  // Flat-earth vector in feet from other to this position.
  SVector VectorFrom(const SPosition& other) const;

  double AngularDistance(const SPosition& other) const;  // arc-seconds
  bool IsWithin(const SPosition& other, double limitArcSeconds) const;
  double DistanceTo(const SPosition& other) const;  // great circle, feet
  double BearingTo(const SPosition& other) const;   // initial course, radians [0, 2 pi]
  // This becomes the destination of a great-circle move (feet, radians);
  // the flag is kept except when the distance is 0 (the origin is copied).
  void SetFromRangeBearing(const SPosition& origin, double distance, double course);
  void SetFromPolar(const SPosition& origin, const SPolarVector& polar);
  SPolarVector PolarVectorTo(const SPosition& other) const;

  void FormatLatitude(VRKStr& out, bool whole) const;
  void FormatLongitude(VRKStr& out, bool whole) const;
  // Arc-seconds from "degrees minutes seconds [S|W]".
  static double ParseAngle(const VRKStr& text);
  // Arc-seconds from texts such as 45-30-15N or 45 30'15N (at most 31 characters used).
  static double ParseLatitude(const char* text);
  static double ParseLongitude(const char* text);

  // Declination in degrees, positive east, here at the simulation's current
  // date (magnetic_variation.h).
  double GetMagneticVariation() const;
};
