/*
 * Gathers small numeric and text helpers that are mostly independent of each other. The lags and
 * limiters keep no memory of their own: the caller owns the state and passes it in on each time
 * step. The atmosphere functions share one set of constants and chain from altimeter setting to
 * pressure altitude to density ratio. Debug text and double-byte scanning go through replaceable
 * global hooks, and the placement parsers cut their captions up with copyToken.
 */
#include "foundation/math/math_util.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/math/units.h"
#include "platform/crt_random.h"

double SafeSqrt(double x) {
  if (x > 0.0) return std::sqrt(x);
  return 0.0;
}

double SafeAtan2(double y, double x) {
  // The comparison also catches -0.0, so a point on the negative x axis gives +pi whatever the
  // sign of its zero; 4 atan(1) is pi.
  if (y == 0.0) return x >= 0.0 ? 0.0 : 4.0 * std::atan(1.0);
  if (x == 0.0) return 2.0 * std::atan(y >= 0.0 ? 1.0 : -1.0);
  return std::atan2(y, x);
}

// Rounding can push a cosine to something like 1.0000000000000002, for which the inverse functions
// would return NaN. A NaN argument fails both tests and passes through.
static double clampUnit(double x) {
  if (x > 1.0) return 1.0;
  if (x < -1.0) return -1.0;
  return x;
}

double SafeAsin(double x) { return std::asin(clampUnit(x)); }
double SafeAcos(double x) { return std::acos(clampUnit(x)); }
double Atan(double x) { return std::atan(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
bool IsNaNValue(double x) { return std::isnan(x); }

int32_t TruncateToInt32(double x) {
  if (std::isnan(x)) return 0;
  // The range is tested before the cast because converting a double that does not fit an int32 is
  // undefined behaviour.
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

// Steps a into [low, high] one period at a time, so that both ends occur: from
// above the result lies in (high - period, high], from below in
// [low, low + period). Infinite values would never leave the loops and values
// far out would not move at all when a period is below their precision, so
// beyond 64 periods the whole periods come off first (fmod is exact) and the
// remainder is put where the stepping would have left it: 23760 degrees gives
// 360 as stepping does, not 0. An infinity becomes NaN, which the loops pass.
static double wrapInto(double a, double low, double high, double period) {
  if (a > high + 64.0 * period) {
    // In the [-180, 180] wrap 24000 leaves 240 here, and the closing loops bring it to -120, just
    // as 67 single steps would.
    a = std::fmod(a, period);
    while (a <= high - period) a += period;
  } else if (a < low - 64.0 * period) {
    // Adding zero turns fmod's -0 into the +0 that stepping up gives.
    a = std::fmod(a, period) + 0.0;
    while (a >= low + period) a -= period;
  }
  while (a > high) a -= period;
  while (a < low) a += period;
  return a;
}

double WrapDegrees360(double a) { return wrapInto(a, 0.0, 360.0, 360.0); }
double WrapDegrees180(double a) { return wrapInto(a, -180.0, 180.0, 360.0); }
double WrapRadiansPi(double a) { return wrapInto(a, -kPi, kPi, kTwoPi); }
double WrapRadians2Pi(double a) { return wrapInto(a, 0.0, kTwoPi, kTwoPi); }

double FirstOrderLag(double target, double rate, double* state, double dt) {
  // At a product of 1 or more the formula would reach or overshoot the target, so the state lands
  // on it. A zero, negative or NaN rate also means no smoothing rather than no movement. With rate
  // 2 and dt 0.1 a state of 0 moves to 2 on its way to 10.
  if (rate * dt >= 1.0 || !(rate > 0.0))
    *state = target;
  else
    *state += dt * rate * (target - *state);
  return *state;
}

// Moves state toward target by at most step.
static double limitStep(double target, double step, double* state) {
  const double d = target - *state;
  // A step larger than the remaining distance stores the target itself, which avoids both
  // overshoot and rounding residue. With step 2 a state of 4 goes to 6 toward 10, and a state of 9
  // goes to 10.
  if (std::fabs(step) > std::fabs(d)) {
    *state = target;
  } else if (d < -step) {
    *state -= step;
  } else if (d > step) {
    *state += step;
  } else {
    *state += d;
  }
  return *state;
}

double RateLimit(double target, double rate, double* state, double dt) {
  if (!(rate > 0.0)) {
    *state = target;
    return *state;
  }
  return limitStep(target, rate * dt, state);
}

double RateLimitWithFloor(double target, double rate, double* state, double dt) {
  if (!(rate > 0.0)) {
    *state = target;
    return *state;
  }
  // The lower bound on the rate is the number dt itself: with dt 0.05 and rate 0.01 the step is
  // 0.0025 instead of 0.0005.
  return limitStep(target, dt * (rate > dt ? rate : dt), state);
}

double AngleLag(double target, double rate, double* state, double dt) {
  double next = target;
  // Wrapping the difference makes the state turn the short way. From 350 toward 10 the difference
  // is 20, not -340; with rate * dt at 0.75 the state reaches 365, stored as 5.
  if (rate * dt < 1.0 && rate > 0.0) next = *state + dt * rate * WrapDegrees180(target - *state);
  *state = WrapDegrees360(next);
  return *state;
}

double ControlCurve(double share, double input) {
  // Blends a straight line with a parabola: share 0 is linear, share 1 purely quadratic, and share
  // 0.5 turns 0.5 into 0.375. Squaring loses the sign, so it is put back below.
  const double magnitude = (1.0 - share) * std::fabs(input) + share * input * input;
  if (input > 0.0) return magnitude;
  if (input < 0.0) return -magnitude;
  return 0.0;
}

double ApplyDeadZone(double value, double zone) {
  if (value >= -zone && value <= zone) return 0.0;
  // Rescaling makes the output start from 0 at the zone's edge and still reach 1 at full input:
  // with a zone of 0.2, 0.6 gives 0.5.
  if (value > zone) return (value - zone) / (1.0 - zone);
  return (value + zone) / (1.0 - zone);
}

double RoundUpToMultiple(double* value, int step) {
  // An exact multiple moves on to the next one: with step 10, 19.9 gives 20 but 20 gives 30. The
  // step must not be 0.
  const int whole = static_cast<int>(*value);
  *value = static_cast<double>((whole / step + 1) * step);
  return *value;
}

double RandomFraction() { return platform::crtRand() / 32767.0; }

double DivideAndScale(double a, double b, double c) { return a / b * c; }

// The standard atmosphere below the tropopause: sea level 2116.2 lb/ft^2 and
// 518.6663193 deg R, temperature falling 0.00356616 deg per foot, so that
// pressure ratio = (1 - h / 145441.12)^(1 / 0.190254636) and
// density ratio = (1 - h / 145441.12)^(1 / 0.190254636 - 1).
namespace {
constexpr double kSeaLevelPressurePsf = 2116.2;
constexpr double kSeaLevelTemperatureR = 518.6663193;
constexpr double kRankineOffset = 459.67;
constexpr double kAltitudeScale = 145441.12;  // ft
constexpr double kPressureExponent = 0.190254636;

double pressureAltitudeOf(double pressurePsf) {
  return (1.0 - std::pow(pressurePsf / kSeaLevelPressurePsf, kPressureExponent)) * kAltitudeScale;
}

double pressureRatioAt(double pressureAltitude) {
  return std::pow(1.0 - pressureAltitude / kAltitudeScale, 1.0 / kPressureExponent);
}

double densityRatioOf(double temperatureF, double pressureAltitude) {
  // Density follows pressure divided by absolute temperature, so air warmer than the sea-level
  // standard gives a lower ratio at the same pressure altitude.
  const double theta = (temperatureF + kRankineOffset) / kSeaLevelTemperatureR;
  return pressureRatioAt(pressureAltitude) / theta;
}
}  // namespace

double PressureAltitudeFromSetting(double altitude, double altimeterSetting) {
  return altitude + pressureAltitudeOf(altimeterSetting * kPsfPerInHg);
}

double DensityAltitude(double temperatureF, double pressureAltitude) {
  const double sigma = densityRatioOf(temperatureF, pressureAltitude);
  // This exponent is the reciprocal of the density ratio's exponent above, so the standard formula
  // is solved for h.
  return (1.0 - std::pow(sigma, kPressureExponent / (1.0 - kPressureExponent))) * kAltitudeScale;
}

double TrueAirspeedFromCalibrated(double airspeed, double altimeterSetting, double altitude,
                                  double temperatureF) {
  const double pressureAltitude = PressureAltitudeFromSetting(altitude, altimeterSetting);
  // Thinner air needs more true speed for the same reading: a density ratio of 0.25 doubles it.
  return airspeed / SafeSqrt(densityRatioOf(temperatureF, pressureAltitude));
}

static int defaultLineHeight() { return 11; }

PrintTextDrawHook gPrintTextDraw = nullptr;
PrintTextLineHeightHook gPrintTextLineHeight = defaultLineHeight;

int PrintTextLine(int* x, int* y, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (gPrintTextDraw) gPrintTextDraw(*x, *y, buffer);
  const int height = gPrintTextLineHeight ? gPrintTextLineHeight() : defaultLineHeight();
  *y += height;
  return height;
}

std::unique_ptr<SIntArray> SIntArray::Clone() const { return std::make_unique<SIntArray>(*this); }

LeadByteHook gIsLeadByte = nullptr;

const char* findCharMB(const char* text, char ch) {
  if (!text) return nullptr;
  for (const char* p = text; *p; ++p) {
    if (*p == ch) return p;
    // The second byte of a pair may equal ch without being that character, so it is skipped. The
    // p[1] test keeps a lone lead byte at the end from carrying the scan past the terminator.
    if (gIsLeadByte && gIsLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++p;
  }
  return nullptr;
}

const char* copyToken(const char* source, std::string& out, char separator) {
  if (!source) return nullptr;
  const char* end = std::strchr(source, separator);
  // With '\0' as separator strchr finds the terminator, and end + 1 would point outside the
  // string, so that case counts as no separator.
  if (!end || separator == '\0') {
    out.assign(source);
    return nullptr;
  }
  out.assign(source, end);
  return end + 1;
}

// "OK#10,20" gives the name OK, x 10 and y 20. When a separator is missing x and y stay untouched,
// but name may already have been overwritten.
bool parsePlacementPoint(const char* caption, std::string& name, int* x, int* y) {
  std::string token;
  const char* rest = copyToken(caption, name, '#');
  if (!rest) return false;
  rest = copyToken(rest, token, ',');
  if (!rest) return false;
  *x = std::atoi(token.c_str());
  *y = std::atoi(rest);
  return true;
}

bool parsePlacementRect(const char* caption, std::string& name, int* left, int* top, int* right,
                        int* bottom) {
  std::string token;
  const char* rest = copyToken(caption, name, '#');
  if (!rest) return false;
  int* firstThree[3] = {left, top, right};
  // Fields are stored as they are read, so a caption with too few numbers returns false with the
  // earlier ones already changed.
  for (int* field : firstThree) {
    rest = copyToken(rest, token, ',');
    if (!rest) return false;
    *field = std::atoi(token.c_str());
  }
  *bottom = std::atoi(rest);
  return true;
}
