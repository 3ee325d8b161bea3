/*
 * Checks positions whose latitude and longitude are held in arc-seconds and altitude in feet, with
 * longitude kept between 0 and 1296000, one full circle. Flat-earth vectors, great-circle range
 * and bearing, polar vectors and text forms are mostly tested by going one way and then back, or
 * against hand-computed values. The last part covers the shared gLatLon object, which passes eye
 * and vertex coordinates to global hooks; that test puts the origin back and clears the hooks when
 * it is done.
 */
#include "foundation/geodesy/position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include <cstring>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/text/vrk_str.h"
#include "engine_pi.h"

namespace {

using geodesy_test::kEnginePi;

// One turn is 1296000 arc-seconds, so -3600 becomes 1292400 and 2592000.5 loses two turns to leave
// 0.5. Values up to 180 turns (233280000) either way are wrapped; beyond that, and for NaN or
// infinity, the result is the fixed value 222. A positive whole turn ends at 1296000, a negative
// one at 0.
TEST(SLongitude, WrapTable) {
  struct Case {
    double in, expected;
  } cases[] = {
      {-3600.0, 1292400.0},       {1296000.0, 1296000.0},   {2592000.5, 0.5},
      {300000000.0, 222.0},       {-233280000.0, 0.0},      {-233280000.5, 222.0},
      {233280000.0, 1296000.0},         {0.0, 0.0},               {648000.0, 648000.0},
      {-1296000.0, 0.0},          {1296000.25, 0.25},
      {std::numeric_limits<double>::quiet_NaN(), 222.0},
      {std::numeric_limits<double>::infinity(), 222.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SLongitude::Wrap(c.in), c.expected) << c.in;
    SLongitude lon;
    // Assigning a plain double must wrap just as the static function does.
    lon = c.in;
    EXPECT_EQ(lon.value(), c.expected) << c.in;
  }
  // Without the guard a far value is simply reduced: 300000000 less 231 turns is 624000, not 222.
  EXPECT_EQ(SLongitude::WrapUnguarded(300000000.0), std::fmod(300000000.0, 1296000.0));
  EXPECT_EQ(SLongitude::WrapUnguarded(-3600.0), 1292400.0);
}

TEST(SLongitude, ArithmeticWraps) {
  SLongitude lon(1290000.0);
  // 1290000 + 10000 passes the full circle by 4000; taking off 5000 then goes below 0 and comes
  // round to 1295000.
  lon += SLongitude(10000.0);
  EXPECT_EQ(lon.value(), 4000.0);
  lon -= 5000.0;
  EXPECT_EQ(lon.value(), 1295000.0);
  double raw = -7200.0;
  SLongitude::Normalize(raw);
  EXPECT_EQ(raw, 1288800.0);
}

TEST(SPosition, ConstructionAndComparison) {
  // The first argument is the column, 1.40625 degrees each eastwards from 0, and the second the
  // row, 0.703125 degrees each southwards from the north pole. Column 128 is therefore 180
  // degrees, and row 0 is 90 north.
  SPosition tile(128, 0);
  EXPECT_EQ(tile.latitude, 324000.0);
  EXPECT_EQ(tile.longitude.value(), 648000.0);
  EXPECT_EQ(tile.flag, 0);
  SPosition corner(255, 255);
  EXPECT_DOUBLE_EQ(corner.latitude, (90.0 - 255 * 0.703125) * 3600.0);
  EXPECT_DOUBLE_EQ(corner.longitude.value(), 255 * 3600.0 * 1.40625);

  SPosition a(100.0, -3600.0, 50.0, 7);
  EXPECT_EQ(a.longitude.value(), 1292400.0);
  EXPECT_EQ(a.flag, 7);
  SPosition b(100.0, 1292400.0, 50.0, 9);
  EXPECT_TRUE(a == b);  // the flag is not compared
  b.altitude = 51.0;
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a.IsSet());
  // Latitude and longitude both 0 count as not set, whatever the altitude.
  EXPECT_FALSE(SPosition(0.0, 0.0, 1000.0).IsSet());
  EXPECT_TRUE(SPosition(0.0, 1.0, 0.0).IsSet());

  // 45 30 15 is 45 x 3600 + 30 x 60 + 15 = 163815 arc-seconds. West is negative, so 122 15 0 W is
  // stored as its distance short of a full circle.
  SPosition fromText(VRKStr("45 30 15"), VRKStr("122 15 0 W"), 12.0);
  EXPECT_EQ(fromText.latitude, 163815.0);
  EXPECT_EQ(fromText.longitude.value(), 1296000.0 - 440100.0);
  EXPECT_EQ(fromText.altitude, 12.0);
}

TEST(SPosition, FlatEarthOffsets) {
  const SPosition start(3600.0 * 60, 3600.0, 100.0, 5);  // 60 N, 1 E
  // Vectors are in feet with x east, y up and z north. One degree of latitude is 364560 ft, so
  // this z is one arc-second. The result starts with flag 0 instead of taking the 5 from the
  // start.
  const SPosition moved = start.OffsetBy(SVector(1000.0, 20.0, 364560.0 / 3600.0));
  EXPECT_DOUBLE_EQ(moved.latitude, 3600.0 * 60 + 1.0);  // one arc-second north
  // East: 1000 ft over the cosine of 60 degrees is 2000 ft of longitude.
  EXPECT_NEAR(moved.longitude.value(), 3600.0 + 2000.0 / 364560.0 * 3600.0, 1e-6);
  EXPECT_EQ(moved.altitude, 120.0);
  EXPECT_EQ(moved.flag, 0);

  // At 60 north the cosine is 0.5, so 364560 ft covers two degrees of longitude. From 1 east that
  // leads to 1 west, stored as 1292400.
  const SPosition westward = start.OffsetBy(SVector(-364560.0 * 0.5 * 2, 0, 0));  // 2 degrees west
  EXPECT_NEAR(westward.longitude.value(), 1296000.0 - 3600.0, 1e-6);

  const SPosition back = moved - SVector(1000.0, 20.0, 364560.0 / 3600.0);
  EXPECT_NEAR(back.latitude, start.latitude, 1e-9);
  // Back by the cosine of the moved position's own latitude.
  const double movedCosine = std::cos(moved.latitude * kEnginePi / 648000.0);
  EXPECT_NEAR(back.longitude.value(),
              moved.longitude.value() - 1000.0 / movedCosine / 364560.0 * 3600.0, 1e-9);
  EXPECT_NEAR(back.altitude, 100.0, 1e-12);
  EXPECT_EQ(back.flag, 0);

  // VectorFrom undoes OffsetBy taken from the same latitude.
  const SVector v = moved.VectorFrom(start);
  EXPECT_NEAR(v.z, 364560.0 / 3600.0, 1e-9);
  EXPECT_NEAR(v.y, 20.0, 1e-12);
  // The 2000 ft of longitude at the equator is scaled by the cosine of the moved position's
  // latitude, not the start's.
  EXPECT_NEAR(v.x, 2000.0 * std::cos((3600.0 * 60 + 1.0) * kEnginePi / 648000.0), 1e-6);
}

TEST(SPosition, VectorAcrossTheDateLine) {
  const SPosition east(0.0, 648000.0 - 36.0, 0.0);    // 179.99 E
  const SPosition west(0.0, 648000.0 + 36.0, 0.0);    // 179.99 W
  const SVector v = west.VectorFrom(east);
  EXPECT_NEAR(v.x, 72.0 * 364560.0 / 3600.0, 1e-6);   // 72 arc-seconds east, not 359.98 degrees west
  EXPECT_EQ(west.AngularDistance(east), 72.0);
  const SPosition nearZeroWest(10.0, 1295990.0, 0.0);
  const SPosition nearZeroEast(-5.0, 20.0, 0.0);
  // The angular distance is the larger of the two differences: 15 in latitude and 30 in longitude,
  // counted across 0, give 30.
  EXPECT_EQ(nearZeroEast.AngularDistance(nearZeroWest), 30.0);
  // The limit itself is outside: a distance of exactly 30 is not within 30.
  EXPECT_FALSE(nearZeroEast.IsWithin(nearZeroWest, 30.0));
  EXPECT_TRUE(nearZeroEast.IsWithin(nearZeroWest, 30.0001));
  // The longitude difference is not scaled by the latitude.
  EXPECT_EQ(SPosition(300000.0, 0.0, 0.0).AngularDistance(SPosition(300010.0, 1000.0, 0.0)), 1000.0);
}

// A vector is the same whichever latitudes were met before it (the cosines
// of recent latitudes are kept).
TEST(SPosition, VectorsDoNotDependOnTheLatitudesMetBefore) {
  std::vector<SPosition> positions;
  for (int i = 0; i < 300; ++i) {
    // Rows of ground tiles, repeats, both hemispheres, and zero of both signs.
    const double latitude = i % 5 == 0 ? (i % 10 == 0 ? 0.0 : -0.0) : (i % 97 - 48) * 1234.567 + (i % 3) * 0.001;
    positions.emplace_back(latitude, i * 91.0, i * 0.5);
  }
  const SPosition other(1000.0, 500.0, 10.0);
  std::vector<SVector> forward;
  for (const SPosition& p : positions) forward.push_back(p.VectorFrom(other));
  // Going backwards, with an unrelated position queried in between, meets the latitudes in a
  // different order from the first pass, so a wrongly reused cosine would show.
  for (size_t k = positions.size(); k-- > 0;) {
    (void)positions[(k * 7) % positions.size()].VectorFrom(other);
    const SVector v = positions[k].VectorFrom(other);
    // Comparing bytes also catches a zero of the other sign or a difference in the last bit, which
    // a comparison with tolerance would let pass.
    ASSERT_EQ(std::memcmp(&v, &forward[k], sizeof v), 0) << k;
  }
}

TEST(SPosition, DistanceAndBearingEdges) {
  const SPosition origin(0.0, 0.0, 0.0);
  EXPECT_NEAR(origin.DistanceTo(SPosition(0.0, 3600.0, 0.0)), 364560.0, 1e-6);
  EXPECT_EQ(origin.DistanceTo(origin), 0.0);
  // Distance is measured along the ground, so 5000 ft straight up counts as 0.
  EXPECT_EQ(origin.DistanceTo(SPosition(0.0, 0.0, 5000.0)), 0.0);

  EXPECT_NEAR(origin.BearingTo(SPosition(0.0, 3600.0, 0.0)), kEnginePi / 2, 1e-12);
  // Bearings are in radians clockwise from north and stay positive, so west is three quarters of a
  // turn rather than -pi/2.
  EXPECT_NEAR(origin.BearingTo(SPosition(0.0, 1296000.0 - 3600.0, 0.0)), 3 * kEnginePi / 2, 1e-12);
  // Due north: the sine of a zero longitude difference is not above 0.
  EXPECT_EQ(origin.BearingTo(SPosition(3600.0, 0.0, 0.0)), 6.2831853071796);
  EXPECT_NEAR(origin.BearingTo(SPosition(-3600.0, 0.0, 0.0)), kEnginePi, 1e-12);
  // The same place, and the same place at another altitude, have no course.
  EXPECT_EQ(origin.BearingTo(origin), 0.0);
  EXPECT_EQ(origin.BearingTo(SPosition(0.0, 0.0, 300.0)), 0.0);
}

TEST(SPosition, DestinationFromRangeAndBearing) {
  const SPosition origin(150000.0, 200000.0, 350.0, 4);
  SPosition p(1.0, 2.0, 3.0, 9);
  p.SetFromRangeBearing(origin, 0.0, 1.0);
  EXPECT_TRUE(p == origin);
  EXPECT_EQ(p.flag, 4);  // copied, flag included

  p = SPosition(1.0, 2.0, 3.0, 9);
  p.SetFromRangeBearing(origin, 10000.0, 0.0);
  // Feet become radians of arc through 4.787495205163e-8, then arc-seconds at 206264.806247 per
  // radian: 10000 ft due north is about 98.75 arc-seconds. Altitude comes from the origin, but
  // with a nonzero range the flag does not.
  EXPECT_NEAR(p.latitude - origin.latitude, 10000.0 * 206264.806247 * 4.787495205163e-8, 1e-6);
  EXPECT_NEAR(p.latitude - origin.latitude, 98.75, 0.01);
  EXPECT_NEAR(p.longitude.value(), origin.longitude.value(), 1e-6);
  EXPECT_EQ(p.altitude, 350.0);
  EXPECT_EQ(p.flag, 9);  // left as it was

  // The destination lies at the distance and on the course asked for.
  const double courses[] = {0.3, 1.7, 3.0, 4.4, 6.0};
  for (double course : courses) {
    p.SetFromRangeBearing(origin, 250000.0, course);
    EXPECT_NEAR(origin.DistanceTo(p), 250000.0, 1e-3) << course;
    EXPECT_NEAR(origin.BearingTo(p), course, 1e-9) << course;
  }
}

TEST(SPosition, PolarVectors) {
  const SPosition a(100000.0, 50000.0, 1000.0);
  const SPosition higher(100000.0, 50000.0, 3000.0);
  // With no ground distance the whole polar vector is 0, even though the second point is 2000 ft
  // higher.
  const SPolarVector none = a.PolarVectorTo(higher);
  EXPECT_EQ(none.range, 0.0);
  EXPECT_EQ(none.pitch, 0.0);
  EXPECT_EQ(none.heading, 0.0);

  SPosition b;
  b.SetFromRangeBearing(a, 30000.0, 1.0);
  b.altitude = 4000.0;  // 3000 ft above a
  const SPolarVector p = a.PolarVectorTo(b);
  EXPECT_NEAR(p.heading, 1.0, 1e-9);
  // The range is the slant distance, about 30149.6 ft for 30000 along the ground and 3000 up.
  EXPECT_NEAR(p.range, std::sqrt(30000.0 * 30000.0 + 3000.0 * 3000.0), 1e-3);
  EXPECT_NEAR(p.pitch, -std::atan(0.1), 1e-9);  // up is negative pitch

  SPosition c;
  c.SetFromPolar(a, p);
  // Going to a polar vector and back does not return to b: the slant range is used as ground
  // distance, so c lies about 150 ft beyond it. The altitude does come back, since 1000 + 3000
  // gives 4000.
  EXPECT_NEAR(a.DistanceTo(c), p.range, 1e-3);  // the range is laid along the ground
  EXPECT_NEAR(c.altitude, 1000.0 - std::sin(p.pitch) * p.range, 1e-9);

  SPolarVector stored(1.0, 2.0, 3.0);
  stored.Set(a, b);
  EXPECT_NEAR(stored.range, p.range, 1e-9);
}

TEST(SPosition, FormatTexts) {
  struct Case {
    double latitude, longitude;
    bool whole;
    const char *lat, *lon;
  } cases[] = {
      {163845.0, 1292400.0, true, " 45 30'45N", "  1 00'00W"},
      {-163845.0, 648000.0, true, " 45 30'45S", "180 00'00E"},
      {163845.5, 0.0, false, "45 30'45.4971\"N", "  0 00'00.0000\"E"},
      {0.0, 3600.0 * 122 + 900.0, true, "  0 00'00N", "122 15'00E"},
      {-324000.0, 1296000.0 - (3600.0 * 122 + 900.0), true, " 90 00'00S", "122 15'00W"},
  };
  // Longitudes above 648000 are written as west, counted back from the full circle: 1292400 is
  // 3600 short of it and reads 1 00'00W. Exactly 648000 is still east.
  for (const Case& c : cases) {
    const SPosition p(c.latitude, c.longitude, 0.0);
    VRKStr out;
    p.FormatLatitude(out, c.whole);
    EXPECT_STREQ(out.getText(), c.lat) << c.latitude;
    p.FormatLongitude(out, c.whole);
    EXPECT_STREQ(out.getText(), c.lon) << c.longitude;
  }
}

TEST(SPosition, ParseTexts) {
  struct Case {
    const char* text;
    bool latitude;
    double expected;
  } cases[] = {
      {"45-30-15N", true, 163815.0},  {"45 30'15N", true, 163815.0},
      {"33 15'00S", true, -119700.0}, {"12", true, -12.0},
      {"  45 30'15.5\"N", true, 163815.5}, {"122 15'00W", false, -440100.0},
      {"122 15'00E", false, 440100.0}, {"10 20'", true, 37200.0},
      {"", true, 0.0},
  };
  for (const Case& c : cases) {
    const double v = c.latitude ? SPosition::ParseLatitude(c.text) : SPosition::ParseLongitude(c.text);
    EXPECT_EQ(v, c.expected) << c.text;
  }
  // Only the first 31 characters are read.
  const std::string longText = "45 30'15" + std::string(40, ' ') + "N";
  // The N stands after 40 blanks, beyond the characters read, and the result is negative without
  // it.
  EXPECT_EQ(SPosition::ParseLatitude(longText.c_str()), -163815.0);

  EXPECT_EQ(SPosition::ParseAngle(VRKStr("45 30 15.5")), 163815.5);
  EXPECT_EQ(SPosition::ParseAngle(VRKStr("45 30 15 S")), -163815.0);
  EXPECT_EQ(SPosition::ParseAngle(VRKStr("45 30 15 s")), 163815.0);  // case-sensitive
  // A lone number is taken as whole degrees here, 12 x 3600, whereas ParseLatitude above returns
  // -12 for the same text.
  EXPECT_EQ(SPosition::ParseAngle(VRKStr("12")), 43200.0);
  EXPECT_EQ(SPosition::ParseAngle(VRKStr("")), 0.0);
}

int32_t gEye[3];
int gVertexIndex;
int32_t gVertexPoint[3];
void recordEye(int32_t x, int32_t y, int32_t z) {
  gEye[0] = x;
  gEye[1] = y;
  gEye[2] = z;
}
EngineVertex* recordVertex(int index, int32_t x, int32_t y, int32_t z) {
  gVertexIndex = index;
  gVertexPoint[0] = x;
  gVertexPoint[1] = y;
  gVertexPoint[2] = z;
  // Only an address to compare with; the test never reads a vertex through it.
  return reinterpret_cast<EngineVertex*>(&gVertexIndex);
}

TEST(CLatLonOrigin, EyeCoordinates) {
  gSetViewPositionHook = recordEye;
  gSetVertexHook = recordVertex;
  // gLatLon is shared by the whole program, so its origin is kept for restoring at the end.
  const SPosition savedOrigin = gLatLon->GetOrigin();
  const SPosition origin(100000.0, 200000.0, 0.0, 3);
  gLatLon->SetOrigin(origin);
  EXPECT_EQ(gLatLon->GetOrigin().flag, 3);

  // The eye lies north of and above the origin; the offset runs from the eye to the origin.
  const SPosition eye(100000.0 + 1000.0 / 101.2666666666667, 200000.0, 1000.4, 8);
  const SVector& offset = gLatLon->SetEyePosition(eye);
  EXPECT_NEAR(offset.z, -1000.0 * 364560.0 / 3600.0 / 101.2666666666667, 1e-6);
  EXPECT_NEAR(offset.y, -1000.4, 1e-9);
  EXPECT_EQ(gEye[0], 0);
  // The hook receives fixed-point feet with 256 units to the foot. SetEyePosition rounds to the
  // nearest unit.
  EXPECT_EQ(gEye[1], static_cast<int32_t>(std::lround(-1000.4 * 256.0)));
  EXPECT_EQ(gEye[2], static_cast<int32_t>(std::lround(offset.z * 256.0)));
  EXPECT_EQ(gLatLon->GetEye().flag, 8);

  // Setting only the altitude puts the eye over the origin. Here the fixed-point value is
  // truncated: 10.3 x 256 is about 2636.8 and gives -2636, where rounding would give -2637.
  gLatLon->SetEyeAltitude(10.3f);
  EXPECT_EQ(gLatLon->GetEye().latitude, origin.latitude);
  EXPECT_EQ(gLatLon->GetEye().flag, 8);  // left as it was
  EXPECT_EQ(gEye[1], static_cast<int32_t>(-10.3f * 256.0));  // truncated toward zero
  EXPECT_EQ(gEye[1], -2636);

  // The vertex number reaches the hook unchanged, and the hook's pointer is handed back to the
  // caller.
  EXPECT_EQ(gLatLon->TransformFromPosition(42, eye), reinterpret_cast<EngineVertex*>(&gVertexIndex));
  EXPECT_EQ(gVertexIndex, 42);
  EXPECT_EQ(gVertexPoint[0], 0);
  EXPECT_EQ(gVertexPoint[2], 0);

  gSetViewPositionHook = nullptr;
  gSetVertexHook = nullptr;
  gLatLon->SetOrigin(savedOrigin);
}

}  // namespace
