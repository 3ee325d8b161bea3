/*
 * Checks the sun and moon positions of CSky, and the free functions for sunrise, sunset, sidereal
 * time and angle folding, against reference rows and hand-picked limits. The observer reaches CSky
 * only through the global origin gLatLon, so a test sets the origin first, then the Julian day,
 * then calls UpdatePositions and reads the result fields. SunRiseSet and its two time wrappers
 * take the position as an argument instead, which is why their own tests do without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/time/vrk_time.h"
#include "sky/sky/celestial_ephemeris.h"
#include "sky/sky/sky.h"

namespace {

// Degrees per radian from the shortened pi 3.1415926535; the error, about 2e-9, is far below the
// tolerances used here.
constexpr double kDeg = 57.29577951471995;

// Restores the global origin, so tests do not leak state into each other.
class SkyEphemerisTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = gLatLon->GetOrigin(); }
  // Runs even when an ASSERT ends the test body early, so the origin is put back on that path too.
  void TearDown() override { gLatLon->SetOrigin(saved_); }
  SPosition saved_;
};

// The arguments run from year to minute, but SetDate wants month, day, year; swapping them would
// still compile.
CVRKTime utc(int year, int month, int day, int hour, int minute)
{
  CVRKTime t;
  t.SetDate(month, day, year);
  t.SetTime(hour, minute, 0, 0);
  return t;
}

// Difference of two angles in degrees, folded into [-180, 180].
double angleDiff(double a, double b)
{
  // fmod keeps the sign of a - b and leaves less than one turn, so a single correction is enough:
  // 359.9 against 0.1 gives 359.8, then -0.2.
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

// Reference values from PyEphem 4.1.4 (pressure 0): sun altitude and azimuth
// at the observer, geocentric apparent moon right ascension and declination,
// moon phase, sun distance (km) and sunrise and sunset (horizon -0:50, centre
// of the disc, first events after 0h UT) as fractions of the UT day.
struct SPeerCase {
  double lat, lon;
  int year, month, day, hour, minute;
  // Angles are in degrees. set may be smaller than rise, because both are first events after 0h
  // UT: in the first row 0.173571 is about 04:10 UT, still the evening before in local time, and
  // sunrise follows at about 12:12 UT.
  double sunAlt, sunAz, moonRa, moonDec, phase, sunKm, rise, set;
};
const SPeerCase kPeerCases[] = {
    {47.45, -122.31, 2024, 6, 21, 20, 0, 65.8793, 173.6843, 267.9967, -28.2925, 0.99775, 152023916, 0.508554, 0.173571},
    {47.45, -122.31, 2024, 12, 21, 18, 0, 13.5087, 150.0772, 169.0060, 6.1110, 0.61193, 147159360, 0.662714, 0.014303},
    {-33.87, 151.21, 1990, 1, 15, 2, 0, 77.2885, 4.6633, 162.7781, 4.8480, 0.83779, 147142257, 0.791847, 0.381344},
    {-33.87, 151.21, 2030, 7, 4, 23, 30, 23.0700, 37.5222, 150.2559, 6.7844, 0.16146, 152097016, 0.875535, 0.290540},
    {51.48, 0.00, 2000, 1, 1, 12, 0, 15.4817, 179.2156, 222.4522, -10.9007, 0.23046, 147102025, 0.337243, 0.667446},
    {51.48, -0.00, 2015, 3, 20, 9, 45, 30.2085, 137.5975, 359.2040, 0.7003, 0.00007, 148965603, 0.252546, 0.758634},
    {35.68, 139.69, 2010, 9, 22, 3, 0, 54.2005, 191.1049, 344.5924, -1.5924, 0.98429, 150158305, 0.853794, 0.360413},
    {35.68, 139.69, 2021, 9, 23, 21, 0, 5.1549, 94.2313, 32.8503, 10.5936, 0.91827, 150083975, 0.854493, 0.359053},
    {-22.90, -43.20, 1995, 9, 21, 12, 0, 43.1986, 65.3551, 140.3058, 10.4197, 0.11166, 150200000, 0.363785, 0.866945},
    {-22.90, -43.20, 2027, 9, 24, 15, 0, 67.3325, 350.1247, 108.6183, 24.3903, 0.36631, 150074077, 0.361524, 0.867659},
    {64.13, -21.90, 2005, 9, 25, 10, 0, 15.4449, 127.5883, 94.5195, 28.5783, 0.48705, 150010555, 0.305054, 0.803817},
    {40.64, -73.78, 2019, 9, 20, 16, 0, 48.8909, 161.3476, 68.8475, 19.1251, 0.64994, 150239804, 0.444731, 0.955560},
    {-54.80, -68.30, 2012, 12, 1, 17, 0, 56.3848, 344.1464, 104.1902, 18.8865, 0.91582, 147484972, 0.330486, 0.033518},
    {1.35, 103.99, 2001, 4, 10, 5, 0, 83.2495, 11.4109, 225.9777, -13.1705, 0.94483, 149872060, 0.959055, 0.464886},
    {19.43, -99.13, 1998, 8, 8, 18, 0, 79.4134, 106.9881, 326.7181, -12.7168, 0.99438, 151670671, 0.510475, 0.048275},
    {-1.29, 36.82, 2026, 2, 14, 9, 0, 73.5441, 135.7131, 291.1375, -26.0972, 0.10054, 147733071, 0.154334, 0.660708},
    {55.75, 37.62, 2008, 11, 3, 7, 0, 13.7291, 146.9776, 280.8075, -25.9077, 0.24083, 148387202, 0.194663, 0.572952},
    {-45.00, 170.00, 2017, 5, 30, 1, 0, 23.0324, 354.3240, 129.5239, 16.6988, 0.24255, 151646632, 0.838088, 0.214407},
    {30.00, 31.20, 1992, 10, 10, 14, 0, 18.0955, 250.4808, 1.9443, 6.2405, 0.98511, 149341372, 0.162458, 0.645788},
    {60.00, -150.00, 2023, 9, 22, 20, 0, 26.3198, 148.2138, 269.7821, -28.1781, 0.50455, 150153668, 0.655841, 0.168462},
    {-34.60, -58.40, 2029, 9, 23, 13, 0, 38.3130, 57.5457, 7.4896, 8.5816, 0.99137, 150090877, 0.403561, 0.910421},
    {10.00, -84.00, 2003, 9, 21, 23, 0, 7.2458, 269.3091, 128.4545, 23.8022, 0.20714, 150185002, 0.475892, 0.981112},
};

TEST_F(SkyEphemerisTest, AgreesWithPeerEphemeris)
{
  for (const SPeerCase& c : kPeerCases) {
    SCOPED_TRACE(::testing::Message() << c.lat << " " << c.lon << " " << c.year << "-" << c.month << "-" << c.day);
    // SPosition takes latitude and longitude in arc seconds: 47.45 degrees becomes 170820.
    const SPosition where(c.lat * 3600.0, c.lon * 3600.0, 0.0);
    gLatLon->SetOrigin(where);
    CSky sky;
    sky.SetJulianDay(utc(c.year, c.month, c.day, c.hour, c.minute).GetJulianDay());
    // The fields below are read only after this call, which works them out for the day and origin
    // set above.
    sky.UpdatePositions();
    EXPECT_NEAR(sky.mSunAltitude * kDeg, c.sunAlt, 0.05);
    // Near the zenith and the nadir the azimuth spreads.
    if (std::fabs(c.sunAlt) < 60.0) EXPECT_NEAR(angleDiff(sky.mSunAzimuth * kDeg, c.sunAz), 0.0, 0.05);
    else EXPECT_NEAR(angleDiff(sky.mSunAzimuth * kDeg, c.sunAz), 0.0, 0.1);
    // Right ascension wraps at 360, and one row has 359.2040, so it needs angleDiff; declination
    // does not wrap and is compared directly.
    EXPECT_NEAR(angleDiff(sky.mMoonRightAscension * kDeg, c.moonRa), 0.0, 0.2);
    EXPECT_NEAR(sky.mMoonDeclination * kDeg, c.moonDec, 0.2);
    EXPECT_NEAR(sky.mIlluminatedFraction, c.phase, 0.01);
    // 20000 km is little more than a hundredth of a percent of the distance.
    EXPECT_NEAR(sky.mSunDistance, c.sunKm, 20000.0);

    // No fraction of a day is negative, so a result left unwritten fails the comparisons below.
    double rise = -1.0;
    double set = -1.0;
    // The date is passed at 0h UT because the reference fractions count from there.
    ASSERT_TRUE(SunRiseSet(utc(c.year, c.month, c.day, 0, 0), &where, &rise, &set));
    // Both work to the same horizon (the disc's centre at -0.8333 degrees):
    // what is left is the small difference of their sun positions.
    const double tenSeconds = 10.0 / 86400.0;
    // A plain difference works because no reference event lies within ten seconds of 0h UT, where
    // a fraction could jump between 0 and 1.
    EXPECT_NEAR(rise, c.rise, tenSeconds);
    EXPECT_NEAR(set, c.set, tenSeconds);
  }
}

TEST(SkyEphemeris, SiderealTimeAndNormalising)
{
  // 2451545.0 is noon on 1 January 2000; the result is in degrees.
  EXPECT_NEAR(MeanSiderealTime(2451545.0), 280.46061837, 1e-9);
  EXPECT_DOUBLE_EQ(NormalizeDegrees(-30.0), 330.0);
  EXPECT_DOUBLE_EQ(NormalizeDegrees(720.0), 0.0);
  // The full turn here is 6.283185307, not a closer two pi: EXPECT_DOUBLE_EQ allows only a few
  // last-place units, so more digits would fail.
  EXPECT_DOUBLE_EQ(NormalizeRadians(-1.0), 6.283185307 - 1.0);
  // The three values belong to offsets -1, 0 and 1, and the first argument is the offset, so the
  // curve must pass through each of them.
  EXPECT_DOUBLE_EQ(Interpolate3(0.0, 1.0, 2.0, 4.0), 2.0);
  EXPECT_DOUBLE_EQ(Interpolate3(1.0, 1.0, 2.0, 4.0), 4.0);
  EXPECT_DOUBLE_EQ(Interpolate3(-1.0, 1.0, 2.0, 4.0), 1.0);
}

TEST(SkyEphemeris, PolarDayAndNightHaveNoSunriseAndLeaveResults)
{
  // At 80 degrees north the June sun sinks no lower than about 13 degrees above the horizon, and
  // in December it climbs no higher than about 13 below it.
  const SPosition north(80.0 * 3600.0, 15.0 * 3600.0, 0.0);
  for (int month : {6, 12}) {
    // Odd starting values show that a failed call writes nothing, not even a zero.
    double rise = 123.0;
    double set = 456.0;
    EXPECT_FALSE(SunRiseSet(utc(2020, month, 21, 0, 0), &north, &rise, &set)) << month;
    EXPECT_EQ(rise, 123.0);
    EXPECT_EQ(set, 456.0);
    CVRKTime result = utc(1999, 1, 2, 3, 4);
    const CVRKTime before = result;
    EXPECT_EQ(GetSunriseTime(utc(2020, month, 21, 0, 0), &north, result), 0);
    EXPECT_EQ(GetSunsetTime(utc(2020, month, 21, 0, 0), &north, result), 0);
    EXPECT_EQ(result.GetJulianDay(), before.GetJulianDay());
  }
}

TEST(SkyEphemeris, SunriseTimeIsTheDatePlusTheFraction)
{
  const SPosition where(51.48 * 3600.0, 0.0, 0.0);
  const CVRKTime date = utc(2000, 1, 1, 0, 0);
  double rise = 0.0;
  double set = 0.0;
  ASSERT_TRUE(SunRiseSet(date, &where, &rise, &set));
  CVRKTime sunrise;
  CVRKTime sunset;
  ASSERT_EQ(GetSunriseTime(date, &where, sunrise), 1);
  ASSERT_EQ(GetSunsetTime(date, &where, sunset), 1);
  // 1e-7 of a day is about 9 milliseconds.
  EXPECT_NEAR(sunrise.GetJulianDay() - date.GetJulianDay(), rise, 1e-7);
  EXPECT_NEAR(sunset.GetJulianDay() - date.GetJulianDay(), set, 1e-7);
  // The day field counts from 0, so 1 January reads as 0. The sunrise fraction of about 0.3372 is
  // 8.09 hours, hence hour 8.
  EXPECT_EQ(sunrise.day, 0);
  EXPECT_EQ(sunrise.hour, 8);
}

TEST_F(SkyEphemerisTest, SunBrightnessAtTheHorizonDependsOnTheCloudBand)
{
  // Find an instant with the sun on the horizon by bisection on the day.
  gLatLon->SetOrigin(SPosition(0.0, 0.0, 0.0));
  CSky sky;
  sky.mDistantCloudsFlag = 0;
  // Throughout the search the sun is up at lo and not up at hi; at longitude 0 noon and midnight
  // UT give such a pair.
  double lo = 2451545.0;  // noon: sun up
  double hi = 2451545.5;  // midnight: sun down
  // Sixty halvings are more than enough: a double holds a Julian day to about 5e-10, which half a
  // day reaches after some thirty.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2.0;
    sky.SetJulianDay(mid);
    sky.UpdatePositions();
    (sky.mSunAltitude > 0.0 ? lo : hi) = mid;
  }
  EXPECT_NEAR(sky.mSunAltitude, 0.0, 1e-7);
  EXPECT_NEAR(sky.mSunBrightness, 0.5f, 1e-5);
  sky.mDistantCloudsFlag = 1;
  // The flag does not move the sun, so only the brightness is worked out again, at the position
  // the last step left.
  sky.ComputeSun();
  EXPECT_NEAR(sky.mSunBrightness, 0.0f, 1e-6);
}

TEST_F(SkyEphemerisTest, IlluminatedFractionFullAndNew)
{
  gLatLon->SetOrigin(SPosition(0.0, 0.0, 0.0));
  // Full moon of 2000-01-21 04:40 UT and new moon of 2000-01-06 18:14 UT.
  CSky sky;
  sky.SetJulianDay(utc(2000, 1, 21, 4, 40).GetJulianDay());
  sky.UpdatePositions();
  EXPECT_GT(sky.mIlluminatedFraction, 0.99);
  // The same object is used again, so the second date must fully replace the first.
  sky.SetJulianDay(utc(2000, 1, 6, 18, 14).GetJulianDay());
  sky.UpdatePositions();
  EXPECT_LT(sky.mIlluminatedFraction, 0.01);
}

}  // namespace
