/*
 * Works out the times of sunrise and sunset for a date and place. The two public time functions go
 * through eventTime and SunRiseSet to RiseSetTimes, which takes the sidereal time at midnight and
 * the sun's position on three successive days, estimates the events as fractions of a day and
 * corrects each once. Latitude and longitude go in as radians, while right ascension, declination
 * and sidereal time are in degrees. Without a rise or set that day, the outputs are left alone.
 */
#include "sky/sky/celestial_ephemeris.h"

#include <cmath>
#include <cstdint>

#include "foundation/math/math_util.h"

namespace {

// Leading 14 rows of Meeus's Table 22.A: multiples of D, M, M', F, Omega, then
// the longitude term a + b T and the obliquity term c + d T (0.0001 arc-second).
struct SNutationRow {
  int32_t d, m, mp, f, om;
  float a, b, c, dd;
};
const SNutationRow kNutationTable[14] = {
    {0, 0, 0, 0, 1, -171996.0f, -174.2f, 92025.0f, 8.9f},
    {-2, 0, 0, 2, 2, -13187.0f, -1.6f, 5736.0f, -3.1f},
    {0, 0, 0, 2, 2, -2274.0f, -0.2f, 977.0f, -0.5f},
    {0, 0, 0, 0, 2, 2062.0f, 0.2f, -895.0f, 0.5f},
    {0, 1, 0, 0, 0, 1426.0f, -3.4f, 54.0f, -0.1f},
    {0, 0, 1, 0, 0, 712.0f, 0.1f, -7.0f, 0.0f},
    {-2, 1, 0, 2, 2, -517.0f, 1.2f, 224.0f, -0.6f},
    {0, 0, 0, 2, 1, -386.0f, -0.4f, 200.0f, 0.0f},
    {0, 0, 1, 2, 2, -301.0f, 0.0f, 129.0f, -0.1f},
    {-2, -1, 0, 2, 2, 217.0f, -0.5f, -95.0f, 0.3f},
    {-2, 0, 1, 0, 0, -158.0f, 0.0f, 0.0f, 0.0f},
    {-2, 0, 0, 2, 1, 129.0f, 0.1f, -70.0f, 0.0f},
    {0, 0, -1, 2, 2, 123.0f, 0.0f, -53.0f, 0.0f},
    {2, 0, 0, 0, 0, 63.0f, 0.0f, 0.0f, 0.0f},
};

double centuries(double jd) { return (jd - ephemeris::kJ2000) / ephemeris::kJulianCentury; }

// Brings a day fraction into [0, 1].
double intoDay(double m)
{
  while (m < 0.0) m += 1.0;
  while (m > 1.0) m -= 1.0;
  return m;
}

// Moves an angle (degrees) to within 180 of a reference, so that three right
// ascensions straddling the 180-degree jump interpolate smoothly.
double unwrapNear(double angle, double reference)
{
  while (angle - reference > 180.0) angle -= 360.0;
  while (angle - reference < -180.0) angle += 360.0;
  return angle;
}

int eventTime(const CVRKTime& date, const SPosition* where, CVRKTime& result, bool sunrise)
{
  double rise = 0.0;
  double set = 0.0;
  if (!SunRiseSet(date, where, &rise, &set)) return 0;
  const double fraction = sunrise ? rise : set;
  // Whole milliseconds are split into clock parts: 0.2523 of a day is 21798720 ms, or 6 h 3 min 18
  // s 720 ms.
  int32_t ms = static_cast<int32_t>(std::rint(fraction * 86400000.0));
  const int32_t hours = ms / 3600000;
  ms -= hours * 3600000;
  const int32_t minutes = ms / 60000;
  ms -= minutes * 60000;
  result = date + SDuration(0, 0, 0, hours, minutes, ms / 1000, ms % 1000);
  return 1;
}

}  // namespace

double NormalizeRadians(double angle)
{
  double r = std::fmod(angle, ephemeris::kTwoPi);
  if (r < 0.0) r += ephemeris::kTwoPi;
  return r;
}

double NormalizeDegrees(double angle)
{
  double r = std::fmod(angle, 360.0);
  if (r < 0.0) r += 360.0;
  return r;
}

double MeanSiderealTime(double jd)
{
  const double d = jd - ephemeris::kJ2000;
  const double t = d / ephemeris::kJulianCentury;
  return NormalizeDegrees(280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0);
}

double ApparentSiderealTime(double jd)
{
  double dPsi = 0.0;
  double dEps = 0.0;
  Nutation(jd, &dPsi, &dEps);
  // The shift in longitude is projected onto the equator by the cosine of the obliquity. It is
  // added after normalising, so the result can lie slightly outside 0 to 360.
  return MeanSiderealTime(jd) + dPsi * std::cos(ephemeris::kObliquity + dEps * ephemeris::kDegToRad);
}

void Nutation(double jd, double* dPsi, double* dEps)
{
  const double t = centuries(jd);
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double d = NormalizeDegrees(297.85036 + 445267.1148 * t - 0.0019142 * t2 + t3 / 189474.0);
  const double m = NormalizeDegrees(357.52772 + 35999.05034 * t - 0.0001603 * t2 - t3 / 300000.0);
  const double mp = NormalizeDegrees(134.96298 + 477198.867398 * t + 0.0086972 * t2 + t3 / 56250.0);
  const double f = NormalizeDegrees(93.27191 + 483202.017538 * t - 0.0036825 * t2 + t3 / 327270.0);
  const double om = NormalizeDegrees(125.04452 - 1934.136261 * t + 0.0020708 * t2 + t3 / 450000.0);
  // The sums are in 0.0001 arc-second, so dividing by 36000000 (10000 * 3600) gives degrees; the
  // first row alone reaches about 0.0048.
  double psi = 0.0;
  double eps = 0.0;
  for (const SNutationRow& row : kNutationTable) {
    const double arg = (row.d * d + row.m * m + row.mp * mp + row.f * f + row.om * om) * ephemeris::kDegToRad;
    psi += (row.a + row.b * t) * std::sin(arg);
    eps += (row.c + row.dd * t) * std::cos(arg);
  }
  *dPsi = psi / 36000000.0;
  *dEps = eps / 36000000.0;
}

double SunLongitude(double jd)
{
  const double t = centuries(jd);
  const double m = (357.5291 + 35999.0503 * t - 0.0001559 * t * t - 0.00000048 * t * t * t) * ephemeris::kDegToRad;
  const double c = (1.9146 - 0.004817 * t - 0.000014 * t * t) * std::sin(m) +
                   (0.019993 - 0.000101 * t) * std::sin(2.0 * m) + 0.00029 * std::sin(3.0 * m);
  const double l0 = 280.46645 + 36000.76983 * t + 0.0003032 * t * t;
  // Not reduced to one turn; SunEquatorial takes only its sine and cosine.
  return l0 + c;
}

void SunEquatorial(double jd, double* ra, double* dec)
{
  const double lambda = SunLongitude(jd) * ephemeris::kDegToRad;
  *ra = std::atan2(std::cos(ephemeris::kObliquity) * std::sin(lambda), std::cos(lambda)) * ephemeris::kRadToDeg;
  *dec = std::asin(std::sin(ephemeris::kObliquity) * std::sin(lambda)) * ephemeris::kRadToDeg;
}

double DeltaT(double jd)
{
  const double d = jd - 2382148.0;
  // In seconds: Julian day 2451545 gives about 102, which RiseSetTimes turns into 0.0012 of a day.
  return d * d / 41048480.0 - 15.0;
}

// Runs a parabola through three values one step apart, n counted from the middle one: -1 gives y1
// and 1 gives y3. Values 1, 4, 9 at n = 0.5 give 4 + 0.25 * 9 = 6.25.
double Interpolate3(double n, double y1, double y2, double y3)
{
  const double a = y2 - y1;
  const double b = y3 - y2;
  const double c = b - a;
  return y2 + (n / 2.0) * (a + b + n * c);
}

bool RiseSetTimes(double jd0, double phi, double westLon, double* rise, double* set)
{
  const double theta0 = ApparentSiderealTime(jd0);
  double ra[3];
  double dec[3];
  for (int i = 0; i < 3; ++i) SunEquatorial(jd0 - 1.0 + i, &ra[i], &dec[i]);
  // Right ascensions come from atan2 as -180 to 180. With 179.8 in the middle, a following -179.3
  // becomes 180.7, so the interpolation does not sweep back through almost a full turn.
  ra[0] = unwrapNear(ra[0], ra[1]);
  ra[2] = unwrapNear(ra[2], ra[1]);

  // Altitude of the sun's centre, in degrees, when its upper edge shows on the horizon, with
  // refraction allowed for.
  const double h0 = -0.8333;
  const double cosH0 =
      (std::sin(h0 * ephemeris::kDegToRad) - std::sin(phi) * std::sin(dec[1] * ephemeris::kDegToRad)) /
      (std::cos(phi) * std::cos(dec[1] * ephemeris::kDegToRad));
  // Above 1 the sun stays below that altitude all day; below -1 it stays above it.
  if (cosH0 > 1.0 || cosH0 < -1.0) return false;
  const double bigH0 = std::acos(cosH0) * ephemeris::kRadToDeg;
  const double lon = westLon * ephemeris::kRadToDeg;

  double m[3];
  m[0] = (ra[1] + lon - theta0) / 360.0;
  // Rise and set lie bigH0 either side of the transit in m[0]. At the equator with declination 0,
  // bigH0 is 90.83, which is 0.2523 of a day.
  m[1] = m[0] - bigH0 / 360.0;
  m[2] = m[0] + bigH0 / 360.0;
  const double dt = DeltaT(jd0) / 86400.0;
  // Each fraction is wrapped by itself, so a set can come out smaller than the rise: 1.1 becomes
  // 0.1.
  for (double& mi : m) mi = intoDay(mi);
  for (int i = 0; i < 3; ++i) {
    const double theta = theta0 + 360.985647 * m[i];
    const double n = m[i] + dt;
    const double alpha = Interpolate3(n, ra[0], ra[1], ra[2]);
    const double delta = Interpolate3(n, dec[0], dec[1], dec[2]) * ephemeris::kDegToRad;
    const double hourAngle = (theta - lon - alpha) * ephemeris::kDegToRad;
    const double h = SafeAsin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(hourAngle)) *
                     ephemeris::kRadToDeg;
    // One correction step: the error in altitude divided by the rate at which the sun climbs or
    // sinks. The transit is skipped, as it is not returned.
    if (i > 0) m[i] += (h - h0) / (360.0 * std::cos(delta) * std::cos(phi) * std::sin(hourAngle));
  }
  *rise = m[1];
  *set = m[2];
  return true;
}

bool SunRiseSet(const CVRKTime& date, const SPosition* where, double* rise, double* set)
{
  const double phi = where->latitude / 3600.0 * ephemeris::kDegToRad;
  // Positions hold arc-seconds, while RiseSetTimes wants longitude counted westward: 10 degrees
  // east, stored as 36000, becomes 350 degrees, in radians.
  const double westLon = ephemeris::kTwoPi - where->longitude.value() / 3600.0 * ephemeris::kDegToRad;
  CVRKTime midnight = date;
  // The sidereal time must be that of the start of the day, from which the fractions are counted.
  midnight.SetTime(0, 0, 0, 0);
  return RiseSetTimes(midnight.GetJulianDay(), phi, westLon, rise, set);
}

int GetSunriseTime(const CVRKTime& date, const SPosition* where, CVRKTime& result)
{
  return eventTime(date, where, result, true);
}

int GetSunsetTime(const CVRKTime& date, const SPosition* where, CVRKTime& result)
{
  return eventTime(date, where, result, false);
}
