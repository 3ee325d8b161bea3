/*
 * Works out where the sun and the moon stand in the observer's sky and how bright the sky is in
 * each direction. SetJulianDay must come first: it stores the day, its century powers and the
 * sidereal angle that the position code reads. UpdatePositions then takes the origin's latitude
 * and longitude, places the sun, places the moon and fills the brightness table. The moon's phase
 * depends on the sun's stored coordinates and distance, and the table on the sun's light vector.
 * LookupBrightness afterwards answers from the table alone.
 */
#include "sky/sky/sky.h"

#include <algorithm>
#include <cmath>

#include "foundation/geodesy/lat_lon_origin.h"
#include "sky/sky/celestial_ephemeris.h"

CSky gSky;

namespace {

// Arc-seconds to radians.
constexpr double kArcSecToRad = ephemeris::kDegToRad / 3600.0;
// Sun altitudes in radians that bound the daylight fade in ComputeSun; the 22 degree one serves
// the distant-cloud modes.
constexpr double kMinus10Degrees = -0.1745329251944444;
constexpr double kPlus10Degrees = 0.17453292519444444;
constexpr double k22Degrees = 0.383972435427777814;

// Leading 14 rows of Meeus's Table 47.A: multiples of D, M, M', F, the sine
// coefficient of longitude (1e-6 degree) and the cosine coefficient of
// distance (1e-3 km).
const int32_t kMoonLongitudeTable[14][6] = {
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111}, {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},   {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},
};
// Leading 14 rows of Meeus's Table 47.B: multiples of D, M, M', F and the
// sine coefficient of latitude (1e-6 degree).
const int32_t kMoonLatitudeTable[14][5] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},
};

struct SHorizontal {
  double azimuth;
  double altitude;
};

// Azimuth from north through east and altitude of a body at hour angle h and
// declination delta, for latitude phi.
SHorizontal toHorizontal(double h, double delta, double phi)
{
  SHorizontal out;
  // atan2 measures from the south, so half a turn is added to count from the north. With h = 0,
  // delta = 0 and phi = 45 degrees it gives 0, hence azimuth 180: due south, at altitude 45.
  out.azimuth = std::atan2(std::sin(h), std::cos(h) * std::sin(phi) - std::tan(delta) * std::cos(phi)) + ephemeris::kPi;
  out.altitude = std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h));
  return out;
}

}  // namespace

SVector SphereToVector(double radius, float elevation, float azimuth)
{
  // Widened first so that the sines and cosines are taken in double precision.
  const double e = elevation;
  const double a = azimuth;
  return SVector(radius * std::cos(e) * std::sin(a), radius * std::sin(e), radius * std::cos(e) * std::cos(a));
}

int SkyChannel(float value, int row)
{
  // The cap comes before the floor. A value of 0.05 gives 3277, which row 0 raises to 6554 and row
  // 2 keeps; a negative value ends at the row's floor.
  int channel = static_cast<int>(std::rint(value * 65535.0));
  channel = std::min(channel, 65535);
  const int floor = row == 0 ? 6554 : row == 1 ? 3277 : 0;
  return std::max(channel, floor);
}

// The phase picture gets no name here, because DrawMoon chooses it anew whenever it draws.
CSky::CSky()
{
  mDomeTexture.setName("woksky.raw");
  mSunTexture.setName("suncram.raw");
  mStarTexture.setName("whtlite.raw");
  mMoonBackground.setName("moonbgnd.raw");
}

void CSky::SetJulianDay(double jd)
{
  mJulianDay = jd;
  mT = (jd - ephemeris::kJ2000) / ephemeris::kJulianCentury;
  mT2 = mT * mT;
  mT3 = mT2 * mT;
  mT4 = mT3 * mT;
  // Wrapped to one turn, unlike the local angle set by UpdateSiderealFrame.
  mMeanSiderealAngle = NormalizeRadians(MeanSiderealTime(jd) * ephemeris::kPi / 180.0);
  UpdateSiderealFrame(jd);
}

void CSky::UpdateSiderealFrame(double jd)
{
  const SPosition origin = gLatLon->GetOrigin();
  // The origin is in arc-seconds: latitude 172800 is 48 degrees and gives a colatitude of 42.
  mColatitude = ephemeris::kHalfPi - kArcSecToRad * origin.latitude;
  mLocalSiderealAngle =
      MeanSiderealTime(jd) * ephemeris::kPi / 180.0 - (ephemeris::kTwoPi - kArcSecToRad * origin.longitude.value());
}

void CSky::UpdatePositions()
{
  const SPosition origin = gLatLon->GetOrigin();
  mLatitude = origin.latitude / 3600.0 * ephemeris::kDegToRad;
  // West longitude is a full turn less the east longitude: 324000 arc-seconds east (90 degrees)
  // becomes 270 degrees west.
  mWestLongitude = ephemeris::kTwoPi - origin.longitude.value() / 3600.0 * ephemeris::kDegToRad;
  // The order matters: ComputeMoon reads the sun's right ascension, declination and distance, and
  // the table reads mSunLightVector.
  ComputeSun();
  ComputeMoon();
  BuildBrightnessTable();
}

void CSky::ComputeSun()
{
  const double lambda = SunLongitude(mJulianDay) * ephemeris::kDegToRad;
  mSunTrueLongitude = lambda;
  mSunRightAscension = std::atan2(std::cos(ephemeris::kObliquity) * std::sin(lambda), std::cos(lambda));
  mSunDeclination = std::asin(std::sin(ephemeris::kObliquity) * std::sin(lambda));
  // Hour angle: Greenwich sidereal angle less west longitude less right ascension. It may lie
  // outside one turn, which is harmless as it only enters sines and cosines.
  const double h = mMeanSiderealAngle - mWestLongitude - mSunRightAscension;
  const SHorizontal at = toHorizontal(h, mSunDeclination, mLatitude);
  mSunAzimuth = at.azimuth;
  mSunAltitude = at.altitude;
  const SVector toSun = SphereToVector(1.0, static_cast<float>(mSunAltitude), static_cast<float>(mSunAzimuth));
  mSunLightVector = SVector(-toSun.x, -toSun.y, -toSun.z);

  const double alt = mSunAltitude;
  if (mDistantCloudsFlag) {
    // With the distant clouds shown, brightness rises linearly from the horizon: 11 degrees gives
    // 0.5.
    mSunBrightness = alt >= k22Degrees ? 1.0f : alt >= 0.0 ? static_cast<float>(alt / k22Degrees) : 0.0f;
  } else if (alt >= kPlus10Degrees) {
    mSunBrightness = 1.0f;
  } else if (alt < kMinus10Degrees) {
    mSunBrightness = 0.0f;
  } else {
    // A smooth step from 0 at -10 degrees through 0.5 at the horizon to 1 at +10.
    const double x = 9.0 * alt;
    // At 5 degrees x is 45 degrees and the result is about 0.91. The factor 9 makes the 10 degree
    // limits fall on a quarter turn, where the curve meets 0 and 1 without a jump.
    mSunBrightness = static_cast<float>(1.0 - (ephemeris::kHalfPi - std::cos(x) * std::sin(x) - x) / ephemeris::kPi);
  }

  const double m = (357.5291 + 35999.0503 * mT - 0.0001559 * mT2 - 0.00000048 * mT3) * ephemeris::kDegToRad;
  const double e = 0.016708617 - 0.000042037 * mT - 0.0000001236 * mT2;
  const double c = (1.9146 - 0.004817 * mT - 0.000014 * mT2) * std::sin(m) +
                   (0.019993 - 0.000101 * mT) * std::sin(2.0 * m) + 0.00029 * std::sin(3.0 * m);
  const double nu = m + c * ephemeris::kDegToRad;
  // Radius of the elliptic orbit at true anomaly nu, in astronomical units, then turned into km.
  // With e = 0.0167 and nu = 0 it is about 147.1 million km.
  mSunDistance = 1.000001018 * (1.0 - e * e) / (1.0 + e * std::cos(nu)) * 1.495979e8;
}

void CSky::ComputeMoon()
{
  // Mean longitude, then the four arguments D, M, M' and F of the tables, in degrees and wrapped
  // to one turn.
  const double lp = NormalizeDegrees(218.3164591 + 481267.88134236 * mT - 0.0013268 * mT2 + mT3 / 538841.0 -
                                     mT4 / 65194000.0);
  const double d = NormalizeDegrees(297.8502042 + 445267.1115168 * mT - 0.00163 * mT2 + mT3 / 545868.0 -
                                    mT4 / 113065000.0);
  const double m = NormalizeDegrees(357.5291092 + 35999.0502909 * mT - 0.0001536 * mT2 + mT3 / 24490000.0);
  const double mp = NormalizeDegrees(134.9634114 + 477198.8676313 * mT + 0.008997 * mT2 + mT3 / 69699.0 -
                                     mT4 / 14712000.0);
  const double f = NormalizeDegrees(93.2720993 + 483202.0175273 * mT - 0.0034029 * mT2 - mT3 / 3526000.0 +
                                    mT4 / 863310000.0);
  double sumL = 0.0;
  double sumR = 0.0;
  double sumB = 0.0;
  for (const auto& row : kMoonLongitudeTable) {
    // Each row weights the four arguments: {2, 0, -1, 0} means the angle 2d - mp.
    const double arg = (row[0] * d + row[1] * m + row[2] * mp + row[3] * f) * ephemeris::kMoonDegToRad;
    sumL += row[4] * std::sin(arg);
    sumR += row[5] * std::cos(arg);
  }
  for (const auto& row : kMoonLatitudeTable) {
    const double arg = (row[0] * d + row[1] * m + row[2] * mp + row[3] * f) * ephemeris::kMoonDegToRad;
    sumB += row[4] * std::sin(arg);
  }
  const double lambda = (lp + sumL / 1000000.0) * ephemeris::kMoonDegToRad;
  const double beta = sumB / 1000000.0 * ephemeris::kMoonDegToRad;
  // The sums are corrections to a mean distance. With mp = 0 the first row alone takes off
  // 20905.355 km, leaving about 364095 km.
  const double distanceKm = 385000.56 + sumR / 1000.0;
  mMoonEclipticLongitude = lambda;
  mMoonEclipticLatitude = beta;
  // Stored in metres, while mSunDistance is in km; the phase below needs both in km and so uses
  // distanceKm.
  mMoonDistance = distanceKm * 1000.0;

  const double alpha = std::atan2(
      std::sin(lambda) * std::cos(ephemeris::kObliquity) - std::tan(beta) * std::sin(ephemeris::kObliquity), std::cos(lambda));
  const double delta = std::asin(std::sin(beta) * std::cos(ephemeris::kObliquity) +
                                 std::cos(beta) * std::sin(ephemeris::kObliquity) * std::sin(lambda));
  mMoonRightAscension = alpha;
  mMoonDeclination = delta;
  const double h = mMeanSiderealAngle - mWestLongitude - alpha;
  const SHorizontal at = toHorizontal(h, delta, mLatitude);
  mMoonAzimuth = at.azimuth;
  mMoonAltitude = at.altitude;
  mParallacticAngle = std::atan2(std::sin(h), std::tan(mLatitude) * std::cos(delta) - std::sin(delta) * std::cos(h));

  const double a0 = mSunRightAscension;
  const double d0 = mSunDeclination;
  const double chi = std::atan2(std::cos(d0) * std::sin(a0 - alpha),
                                std::sin(d0) * std::cos(delta) - std::cos(d0) * std::sin(delta) * std::cos(a0 - alpha));
  // The sign tells the phase's side: with the sun west of the moon (waxing) chi is negative and
  // the stored angle positive. MoonPicture chooses its series by this sign.
  mBrightLimbAngle = -chi;
  const double cosPsi = std::sin(d0) * std::sin(delta) + std::cos(d0) * std::cos(delta) * std::cos(a0 - alpha);
  // Rounding can push the cosine just past 1, where acos would return NaN.
  const double psi = std::acos(std::clamp(cosPsi, -1.0, 1.0));
  // i is the angle at the moon between sun and earth. Opposite the sun (psi = 180 degrees) i is 0
  // and the fraction 1; in line with it i is 180 degrees and the fraction 0.
  const double i = std::atan2(mSunDistance * std::sin(psi), distanceKm - mSunDistance * std::cos(psi));
  mIlluminatedFraction = (1.0 + std::cos(i)) / 2.0;
}

void CSky::SetSkyMode(int mode)
{
  // A mode out of range leaves the present setting alone.
  if (mode < 1 || mode > 5) return;
  mDistantCloudsFlag = mode >= 4 ? 1 : 0;
}

float CSky::ComputeBrightness(float elevation, float azimuth) const
{
  // Sample the sky where the line of sight leaves the atmosphere shell: its
  // local vertical stands higher than the line of sight itself.
  const double e = elevation + std::asin(std::cos(elevation) * mEarthRadius / mAtmosphereRadius);
  // A level line of sight meets the shell where e is about 68 degrees; looking straight up, e
  // stays at 90.
  const SVector v = SphereToVector(1.0, static_cast<float>(e), azimuth);
  const double d = -(v.x * mSunLightVector.x + v.y * mSunLightVector.y + v.z * mSunLightVector.z);
  // Fully lit with the sun overhead there, dark with the sun 110 degrees or more away.
  const double b = std::cos(std::acos(std::clamp(d, -1.0, 1.0)) * 90.0 / 110.0);
  // An angle of 55 degrees to the sun scales to 45 and gives 0.71; past 110 the cosine turns
  // negative and is cut to 0.
  return static_cast<float>(std::clamp(b, 0.0, 1.0));
}

void CSky::BuildBrightnessTable()
{
  double sum = 0.0;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 16; ++c) {
      const float b =
          ComputeBrightness(static_cast<float>(r * ephemeris::kPi / 16.0), static_cast<float>(c * ephemeris::kPi / 8.0));
      mBrightnessTable[c * 9 + r] = static_cast<uint8_t>(std::rint(b * 255.0f));
      sum += b;
    }
  }
  // The mean of the 8 x 16 samples, each with equal weight; the zenith is not counted.
  mAverageBrightness = static_cast<float>(sum / 128.0);
  // At the zenith the azimuth makes no difference, so one sample fills row 8 of all columns.
  const float zenith = ComputeBrightness(static_cast<float>(ephemeris::kHalfPi), 0.0f);
  for (int c = 0; c < 17; ++c) mBrightnessTable[c * 9 + 8] = static_cast<uint8_t>(std::rint(zenith * 255.0f));
}

float CSky::LookupBrightness(float azimuth, float elevation) const
{
  // Takes the nearest sample without blending: elevation 30 and azimuth 100 degrees give row 3 and
  // column 4, entry 39. Elevations below the horizon use row 0.
  const int row = std::clamp(static_cast<int>(std::rint(elevation / (ephemeris::kPi / 16.0))), 0, 8);
  int column = static_cast<int>(std::rint(NormalizeRadians(azimuth) / (ephemeris::kPi / 8.0)));
  // Azimuths within half a column of a full turn round to 16, which is the same bearing as column
  // 0.
  if (column >= 16) column = 0;
  return mBrightnessTable[column * 9 + row] / 256.0f;
}
