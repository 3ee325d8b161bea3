#pragma once
// Low-precision positions of the sun, and the times of sunrise and sunset
// (Meeus, Astronomical Algorithms: chapters 12, 15, 22 and 25). The moon's
// series lives with the sky that stores its results (sky.cpp).
#include "foundation/geodesy/position.h"
#include "foundation/time/vrk_time.h"

namespace ephemeris {
// The constants the sky uses throughout; kept as written so that results
// match to the last digit.
inline constexpr double kPi = 3.1415926535;
inline constexpr double kTwoPi = 6.283185307;
inline constexpr double kHalfPi = 1.57079632675;
inline constexpr double kDegToRad = 0.0174532925199;
inline constexpr double kMoonDegToRad = 0.017453292519444445;
inline constexpr double kRadToDeg = 57.29577951471995;
// Obliquity of the ecliptic (23.4392911 degrees), radians.
inline constexpr double kObliquity = 0.40909280401671066;
// Julian day of 2000 January 1.5 and days per Julian century.
inline constexpr double kJ2000 = 2451545.0;
inline constexpr double kJulianCentury = 36525.0;
}  // namespace ephemeris

// Into [0, 2 pi) and [0, 360): the remainder after division by the period,
// plus one period when negative.
double NormalizeRadians(double angle);
double NormalizeDegrees(double angle);

// Greenwich mean sidereal time, degrees in [0, 360).
double MeanSiderealTime(double jd);
// Mean sidereal time corrected for nutation, degrees.
double ApparentSiderealTime(double jd);
// Nutation in longitude and in obliquity, degrees.
void Nutation(double jd, double* dPsi, double* dEps);
// The sun's true longitude, degrees, not normalised.
double SunLongitude(double jd);
// The sun's right ascension in (-180, 180] and declination, degrees.
void SunEquatorial(double jd, double* ra, double* dec);
// Dynamical minus universal time, seconds.
double DeltaT(double jd);
// Three-point interpolation at n (days from the middle value).
double Interpolate3(double n, double y1, double y2, double y3);
// Sunrise and sunset of the day starting at jd0 (0h UT) for latitude phi and
// west longitude westLon (radians), as fractions of the day. False when the
// sun neither rises nor sets that day; rise and set are then unchanged.
bool RiseSetTimes(double jd0, double phi, double westLon, double* rise, double* set);
bool SunRiseSet(const CVRKTime& date, const SPosition* where, double* rise, double* set);
// The date (passed at 0:00) plus the UT time of the event; 1 when the event
// exists, else 0 with result unchanged.
int GetSunriseTime(const CVRKTime& date, const SPosition* where, CVRKTime& result);
int GetSunsetTime(const CVRKTime& date, const SPosition* where, CVRKTime& result);
