#include "foundation/geodesy/position.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/text/vrk_str.h"

namespace {
constexpr double kFullCircle = 1296000.0;  // arc-seconds
constexpr double kHalfCircle = 648000.0;
constexpr double kWrapLimit = 233280000.0;  // 180 full circles
constexpr double kOutOfRangeLongitude = 222.0;
constexpr double kRadiansPerArcSec = kPi / 648000.0;

double toRadians(double arcSeconds) { return arcSeconds * kRadiansPerArcSec; }

double wrapDifference(double d) { return SLongitude::WrapDifference(d); }

// Initial course from 1 to 2 over the central angle d (radians), clockwise from north.
double courseOver(double lat1, double lon1, double lat2, double lon2, double d) {
  const double w = (std::sin(lat2) - std::sin(lat1) * std::cos(d)) / (std::cos(lat1) * std::sin(d));
  if (std::sin(lon2 - lon1) > 0.0) return SafeAcos(w);
  return kTwoPi - SafeAcos(w);
}
}  // namespace

double SLongitude::Wrap(double x) {
  if (x > kWrapLimit || !(x >= -kWrapLimit)) return kOutOfRangeLongitude;
  while (x > kFullCircle) x -= kFullCircle;
  while (x < 0.0) x += kFullCircle;
  return x;
}

double SLongitude::WrapUnguarded(double x) {
  // Far values are reduced in one step: stepping a period at a time would never
  // end for infinities or for values whose precision is coarser than a circle.
  if (x > kWrapLimit || x < -kWrapLimit) x = std::fmod(x, kFullCircle);
  while (x > kFullCircle) x -= kFullCircle;
  while (x < 0.0) x += kFullCircle;
  return x;
}

double SLongitude::WrapDifference(double d) {
  // Far values in one step, as in WrapUnguarded.
  if (d > kWrapLimit || d < -kWrapLimit) d = std::fmod(d, kFullCircle);
  while (d > kHalfCircle) d -= kFullCircle;
  while (d < -kHalfCircle) d += kFullCircle;
  return d;
}

SLongitude& SLongitude::operator=(double arcSeconds) {
  value_ = Wrap(arcSeconds);
  return *this;
}

SLongitude& SLongitude::operator+=(const SLongitude& other) {
  value_ = Wrap(value_ + other.value_);
  return *this;
}

SLongitude& SLongitude::operator-=(double arcSeconds) {
  value_ = Wrap(value_ - arcSeconds);
  return *this;
}

SPosition::SPosition(int globeTileX, int globeTileZ) { SetFromGlobeTile(globeTileX, globeTileZ); }

SPosition::SPosition(const VRKStr& latitudeText, const VRKStr& longitudeText, double alt)
    : latitude(ParseAngle(latitudeText)), longitude(ParseAngle(longitudeText)), altitude(alt) {}

void SPosition::SetFromGlobeTile(int x, int z) {
  latitude = (90.0 - z * 0.703125) * 3600.0;  // 180 / 256 degrees a row
  longitude = x * 3600.0 * 1.40625;           // 360 / 256 degrees a column
  altitude = 0.0;
  flag = 0;
}

bool SPosition::operator==(const SPosition& other) const {
  return latitude == other.latitude && longitude.value() == other.longitude.value() &&
         altitude == other.altitude;
}

// The position moved by sign (1 or -1) times the offset; the longitude step
// is wrapped before its sign is applied.
static SPosition movedBy(const SPosition& from, const SVector& v, double sign) {
  const double c = std::cos(std::fabs(from.latitude) * kRadiansPerArcSec);
  SPosition p;
  p.latitude = from.latitude + sign * (v.z * 3600.0 / kFeetPerDegree);
  const double dLon = SLongitude::Wrap(v.x / c / kFeetPerDegree * 3600.0);
  p.longitude = from.longitude.value() + sign * dLon;
  p.altitude = from.altitude + sign * v.y;
  p.flag = 0;
  return p;
}

SPosition SPosition::OffsetBy(const SVector& v) const { return movedBy(*this, v, 1.0); }

SPosition SPosition::operator-(const SVector& v) const { return movedBy(*this, v, -1.0); }

SVector SPosition::VectorFrom(const SPosition& other) const {
  // The globe asks for vectors across its tiles and cells again and again on
  // the few dozen latitudes of their rows: the cosines of recent latitudes
  // are kept, each in a slot chosen by the latitude's bits.
  struct SCosine {
    double latitude = 0.0;
    double cosine = 1.0;
  };
  thread_local SCosine recent[256];
  uint64_t bits;
  std::memcpy(&bits, &latitude, sizeof bits);
  SCosine& slot = recent[(bits ^ (bits >> 17) ^ (bits >> 35)) & 255];
  if (slot.latitude != latitude) {
    slot.latitude = latitude;
    slot.cosine = std::cos(std::fabs(latitude) * kRadiansPerArcSec);
  }
  const double c = slot.cosine;
  const double d = wrapDifference(longitude.value() - other.longitude.value());
  return {d * kFeetPerDegree / 3600.0 * c, altitude - other.altitude,
          (latitude - other.latitude) * kFeetPerDegree / 3600.0};
}

double SPosition::AngularDistance(const SPosition& other) const {
  const double dLat = std::fabs(latitude - other.latitude);
  const double dLon = std::fabs(wrapDifference(longitude.value() - other.longitude.value()));
  return dLat > dLon ? dLat : dLon;
}

bool SPosition::IsWithin(const SPosition& other, double limitArcSeconds) const {
  return AngularDistance(other) < limitArcSeconds;
}

double SPosition::DistanceTo(const SPosition& other) const {
  if (*this == other) return 0.0;
  const double lat1 = toRadians(latitude), lat2 = toRadians(other.latitude);
  const double lon1 = toRadians(longitude.value()), lon2 = toRadians(other.longitude.value());
  const double s1 = std::sin((lat1 - lat2) / 2.0);
  const double s2 = std::sin((lon1 - lon2) / 2.0);
  return kEarthRadiusFeet * 2.0 *
         SafeAsin(SafeSqrt(std::cos(lat1) * std::cos(lat2) * s2 * s2 + s1 * s1));
}

double SPosition::BearingTo(const SPosition& other) const {
  // A course from a place to itself has no direction; it is 0, and so is the
  // course to the same place at another altitude. Neither stops the program:
  // callers ask it of objects that happen to coincide.
  if (*this == other) return 0.0;
  const double d = DistanceTo(other) * kRadiansPerFootOfArc;
  if (!(d > 0.0)) return 0.0;
  return courseOver(toRadians(latitude), toRadians(longitude.value()), toRadians(other.latitude),
                    toRadians(other.longitude.value()), d);
}

void SPosition::SetFromRangeBearing(const SPosition& origin, double distance, double course) {
  // A move of 0 feet is the origin itself, flag included.
  if (distance == 0.0) {
    *this = origin;
    return;
  }
  const double lat1 = toRadians(origin.latitude), lon1 = toRadians(origin.longitude.value());
  const double d = distance * kRadiansPerFootOfArc;
  const double lat = SafeAsin(std::sin(lat1) * std::cos(d) +
                              std::cos(course) * std::cos(lat1) * std::sin(d));
  double lon = lon1;
  if (std::cos(lat) != 0.0) {
    const double east = std::sin(course) * std::sin(d) / std::cos(lat);
    // The arc sine alone cannot tell a longitude change beyond 90 degrees, which
    // a short move near a pole can make; the two-argument form is used there.
    const double north = std::cos(d) - std::sin(lat1) * std::sin(lat);
    if (d < kPi / 180.0 * 90.0 && north >= 0.0)
      lon = lon1 + SafeAsin(east);
    else
      lon = lon1 + SafeAtan2(east, north / (std::cos(lat1) * std::cos(lat)));
    lon = WrapRadiansPi(lon);
  }
  latitude = lat * kArcSecondsPerRadian;
  longitude = lon * kArcSecondsPerRadian;
  altitude = origin.altitude;
}

void SPosition::SetFromPolar(const SPosition& origin, const SPolarVector& polar) {
  SetFromRangeBearing(origin, polar.range, polar.heading);
  altitude = origin.altitude - std::sin(polar.pitch) * polar.range;
}

SPolarVector SPosition::PolarVectorTo(const SPosition& other) const {
  const double h = DistanceTo(other);
  if (!(h > 0.0)) return SPolarVector();
  SPolarVector p;
  p.heading = courseOver(toRadians(latitude), toRadians(longitude.value()),
                         toRadians(other.latitude), toRadians(other.longitude.value()),
                         h * kRadiansPerFootOfArc);
  const double dz = other.altitude - altitude;
  p.range = SafeSqrt(dz * dz + h * h);
  p.pitch = -std::atan(dz / h);
  return p;
}

namespace {
// Degrees, minutes and seconds of an angle in degrees, each truncated toward
// zero, worked in single precision; the seconds' fraction is left in fraction.
struct SDms {
  int degrees, minutes, seconds;
  float fraction;
};

// Truncated toward zero; values beyond the int range (a corrupt position
// read from a file) saturate, and NaN gives 0.
int truncatedInt(float value) {
  if (value > -2147483648.0f && value < 2147483648.0f) return static_cast<int>(value);
  if (value > 0.0f) return std::numeric_limits<int>::max();
  if (value < 0.0f) return std::numeric_limits<int>::min();
  return 0;
}

SDms splitDegrees(float degrees) {
  SDms dms;
  dms.degrees = truncatedInt(degrees);
  const float m = (degrees - static_cast<float>(dms.degrees)) * 60.0f;
  dms.minutes = truncatedInt(m);
  const float s = (m - static_cast<float>(dms.minutes)) * 60.0f;
  dms.seconds = truncatedInt(s);
  dms.fraction = s - static_cast<float>(dms.seconds);
  return dms;
}

// The fraction of a second as four decimals without the leading zero (".4971"),
// followed by a double quote and the hemisphere letter.
std::string fractionText(float fraction, char hemisphere) {
  VRKStr number(fraction, static_cast<int16_t>(4));
  std::string text = number.getText();
  text.erase(0, 1);
  text += '"';
  text += hemisphere;
  return text;
}

void formatDms(VRKStr& out, const SDms& dms, char hemisphere, bool whole, const char* fractionalForm) {
  char buffer[64];
  if (whole) {
    std::snprintf(buffer, sizeof buffer, "%3d %02d'%02d%c", dms.degrees, dms.minutes, dms.seconds,
                  hemisphere);
    out = buffer;
    return;
  }
  std::snprintf(buffer, sizeof buffer, fractionalForm, dms.degrees, dms.minutes, dms.seconds);
  out = (std::string(buffer) + fractionText(dms.fraction, hemisphere)).c_str();
}
}  // namespace

void SPosition::FormatLatitude(VRKStr& out, bool whole) const {
  const float v = static_cast<float>(std::fabs(latitude));
  const SDms dms = splitDegrees(v / 3600.0f);
  formatDms(out, dms, latitude >= 0.0 ? 'N' : 'S', whole, "%2d %02d'%02d");
}

void SPosition::FormatLongitude(VRKStr& out, bool whole) const {
  float degrees = static_cast<float>(longitude.value()) / 3600.0f;
  char hemisphere = 'E';
  if (degrees > 180.0f) {
    degrees = 360.0f - degrees;
    hemisphere = 'W';
  }
  formatDms(out, splitDegrees(degrees), hemisphere, whole, "%3d %02d'%02d");
}

double SPosition::ParseAngle(const VRKStr& text) {
  VRKStr rest(text);
  double sum = 0.0;
  for (int word = 1; word <= 4; ++word) {
    // Blank-separated words: runs of separators give no empty words here.
    VRKStr token;
    do {
      if (rest.getLength() == 0) return sum;
      token = rest.splitFirstWord();
    } while (token.getLength() == 0);
    switch (word) {
      case 1: sum += token.toInt() * 3600.0; break;
      case 2: sum += token.toInt() * 60.0; break;
      case 3: sum += token.toDouble(); break;
      default:
        if (token == "S" || token == "W") sum = -sum;
        break;
    }
  }
  return sum;
}

// Shared by latitudes and longitudes; positive is the hemisphere letter given.
static double parseDms(const char* text, char positive) {
  if (!text) return 0.0;
  std::string s(text, strnlen(text, 31));
  size_t pos = s.find_first_not_of(' ');
  s = pos == std::string::npos ? std::string() : s.substr(pos);

  double sum = 0.0;
  // Degrees end at the first '-', or at the first blank when there is none.
  size_t sep = s.find('-');
  if (sep == std::string::npos) sep = s.find(' ');
  if (sep != std::string::npos) {
    sum += std::atoi(s.substr(0, sep).c_str()) * 3600.0;
    s.erase(0, sep + 1);
  }
  // Minutes end at the next '-', or at the next apostrophe.
  sep = s.find('-');
  if (sep == std::string::npos) sep = s.find('\'');
  if (sep != std::string::npos) {
    sum += std::atoi(s.substr(0, sep).c_str()) * 60.0;
    s.erase(0, sep + 1);
  }
  if (s.empty()) return sum;
  const char hemisphere = s.back();
  while (!s.empty() && (s.back() < '0' || s.back() > '9')) s.pop_back();
  sum += std::atof(s.c_str());
  return hemisphere == positive ? sum : -sum;
}

double SPosition::ParseLatitude(const char* text) { return parseDms(text, 'N'); }
double SPosition::ParseLongitude(const char* text) { return parseDms(text, 'E'); }
