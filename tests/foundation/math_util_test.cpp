/*
 * Checks the scalar helpers for guarded trigonometry, angle wrapping, smoothing, control shaping,
 * altitude and airspeed, plus small text, array and line-drawing helpers. Table-driven tests
 * stream the input into the failure text, so a failing row can be told from its neighbours. The
 * smoothing functions keep their state in a double owned by the caller, which is why it is set
 * again between unrelated cases. Tests that swap a global hook save the old one and restore it at
 * the end, since later tests share it.
 */
#include "foundation/math/math_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/math/units.h"
#include "platform/crt_random.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SafeFunctions, GuardEdgeValues) {
  // Exact comparison is enough to catch a NaN that slips through, because NaN equals nothing, not
  // even itself.
  EXPECT_EQ(SafeSqrt(-4.0), 0.0);
  EXPECT_EQ(SafeSqrt(kNaN), 0.0);
  EXPECT_EQ(SafeSqrt(0.0), 0.0);
  EXPECT_DOUBLE_EQ(SafeSqrt(9.0), 3.0);
  // Rounding can push a sine slightly past 1, where std::asin gives NaN; the helper clamps to the
  // end of the domain instead.
  EXPECT_DOUBLE_EQ(SafeAsin(1.0000001), M_PI / 2);
  EXPECT_DOUBLE_EQ(SafeAsin(-7.0), -M_PI / 2);
  EXPECT_DOUBLE_EQ(SafeAcos(-2.0), M_PI);
  EXPECT_DOUBLE_EQ(SafeAcos(2.0), 0.0);
  EXPECT_TRUE(IsNaNValue(kNaN));
  EXPECT_FALSE(IsNaNValue(1.0));
}

TEST(SafeFunctions, Atan2OnTheAxes) {
  struct Case {
    double y, x, expected;
  } cases[] = {
      {0.0, -1.0, M_PI}, {0.0, 0.0, 0.0},   {0.0, 5.0, 0.0},       {-3.0, 0.0, -M_PI / 2},
      {3.0, 0.0, M_PI / 2}, {1.0, 1.0, M_PI / 4}, {-1.0, -1.0, -3 * M_PI / 4},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(SafeAtan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
}

// Both ends of a range are kept: 360 stays 360 and 0 stays 0. Whole turns come off only until the
// value is inside, so 720 ends at 360 rather than 0, while 725 loses two turns and ends at 5.
TEST(AngleWrapping, BothEndsAndStepping) {
  struct Case {
    double (*wrap)(double);
    double in, expected;
  } cases[] = {
      {WrapDegrees360, 720.0, 360.0},   {WrapDegrees360, -30.0, 330.0},
      {WrapDegrees360, 360.0, 360.0},   {WrapDegrees360, 0.0, 0.0},
      {WrapDegrees360, 725.0, 5.0},     {WrapDegrees180, 190.0, -170.0},
      {WrapDegrees180, -180.0, -180.0}, {WrapDegrees180, 180.0, 180.0},
      {WrapDegrees180, -190.0, 170.0},  {WrapRadiansPi, 4.0, 4.0 - 6.2831853071796},
      {WrapRadians2Pi, -1.0, 6.2831853071796 - 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.wrap(c.in), c.expected) << c.in;
}

// Positive multiples of a turn end at 360 and negative ones at 0, as if turns were taken off or
// added one at a time. For example, 36005 less 100 turns is 5, and -23410 plus 66 turns (23760) is
// 350.
TEST(AngleWrapping, FarValuesGiveWhatSteppingGives) {
  struct Case {
    double in, expected;
  } cases[] = {
      {360.0, 360.0},    {720.0, 360.0},   {23400.0, 360.0}, {23760.0, 360.0},
      {36000.0, 360.0},  {36005.0, 5.0},   {-23400.0, 0.0},  {-23410.0, 350.0},
  };
  for (const Case& c : cases) {
    const double wrapped = WrapDegrees360(c.in);
    EXPECT_DOUBLE_EQ(wrapped, c.expected) << c.in;
    // -0.0 compares equal to 0.0, so the check above cannot see it. std::fmod gives a zero the
    // sign of its dividend, which makes -23400 the case to watch.
    EXPECT_FALSE(std::signbit(wrapped)) << c.in << " gives -0";
  }
  EXPECT_DOUBLE_EQ(WrapDegrees180(-23400.0), 0.0);
  EXPECT_FALSE(std::signbit(WrapDegrees180(-23400.0)));
  EXPECT_DOUBLE_EQ(WrapDegrees180(23580.0), 180.0);
  // Values past the precision of a turn still end, inside the range.
  const double huge = WrapDegrees360(1e300);
  EXPECT_GE(huge, 0.0);
  EXPECT_LE(huge, 360.0);
}

TEST(AngleWrapping, FarAndInfiniteValuesEnd) {
  // Neighbouring doubles near 1e20 are 16384 apart, so subtracting 360 would leave the value
  // unchanged and a plain stepping loop would never end.
  EXPECT_NEAR(WrapDegrees360(1e20), std::fmod(1e20, 360.0), 1e-6);
  EXPECT_GE(WrapDegrees180(-1e300), -180.0);
  EXPECT_TRUE(std::isnan(WrapDegrees360(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(WrapRadiansPi(kNaN)));
}

TEST(Smoothing, LagsAndLimiters) {
  double state = 0.0;
  EXPECT_DOUBLE_EQ(FirstOrderLag(10.0, 2.0, &state, 0.1), 2.0);  // 20 % of the gap
  EXPECT_DOUBLE_EQ(state, 2.0);
  EXPECT_DOUBLE_EQ(FirstOrderLag(10.0, 2.0, &state, 0.5), 10.0);  // rate x dt = 1
  state = 3.0;
  // A rate of 0 means no lag at all: the result jumps from 3 to the target instead of staying at
  // 3.
  EXPECT_DOUBLE_EQ(FirstOrderLag(10.0, 0.0, &state, 0.1), 10.0);

  state = 0.0;
  // The step towards the target is at most rate x dt, here 2 x 0.5 = 1, in either direction.
  EXPECT_DOUBLE_EQ(RateLimit(10.0, 2.0, &state, 0.5), 1.0);
  state = 0.0;
  EXPECT_DOUBLE_EQ(RateLimit(-10.0, 2.0, &state, 0.5), -1.0);
  state = 9.5;
  // A full step would reach 10.5; the result stops at the target.
  EXPECT_DOUBLE_EQ(RateLimit(10.0, 2.0, &state, 0.5), 10.0);
  state = 0.0;
  EXPECT_DOUBLE_EQ(RateLimit(10.0, 0.01, &state, 0.1), 0.001);
  state = 0.0;
  // The plain step of 0.001 is raised to the floor of 0.01. In the next case the step is 1, so the
  // floor has no effect.
  EXPECT_DOUBLE_EQ(RateLimitWithFloor(10.0, 0.01, &state, 0.1), 0.01);
  state = 0.0;
  EXPECT_DOUBLE_EQ(RateLimitWithFloor(10.0, 2.0, &state, 0.5), 1.0);
  state = 4.0;
  // A negative rate switches the limit off and the target comes back at once.
  EXPECT_DOUBLE_EQ(RateLimit(10.0, -1.0, &state, 0.5), 10.0);
}

TEST(Smoothing, AngleLagCrossesNorth) {
  double state = 350.0;
  // The short way from 350 to 10 is +20, and half of it gives 360, which the wrap keeps. The
  // second call starts there, adds half of the remaining 10 and wraps 365 to 5.
  EXPECT_DOUBLE_EQ(AngleLag(10.0, 1.0, &state, 0.5), 360.0);
  EXPECT_DOUBLE_EQ(AngleLag(10.0, 1.0, &state, 0.5), 5.0);
  state = 10.0;
  EXPECT_DOUBLE_EQ(AngleLag(-20.0, 4.0, &state, 1.0), 340.0);  // rate x dt >= 1: target, wrapped
}

TEST(ControlInputs, CurveDeadZoneRounding) {
  // The result lies halfway between the straight -0.5 and the signed square -0.25. A curve of 0
  // leaves the input as it is, and full deflection stays at full deflection.
  EXPECT_DOUBLE_EQ(ControlCurve(0.5, -0.5), -0.375);
  EXPECT_DOUBLE_EQ(ControlCurve(0.0, 0.3), 0.3);
  EXPECT_DOUBLE_EQ(ControlCurve(1.0, -1.0), -1.0);
  EXPECT_DOUBLE_EQ(ControlCurve(0.7, 0.0), 0.0);
  EXPECT_EQ(ApplyDeadZone(0.05, 0.1), 0.0);
  EXPECT_EQ(ApplyDeadZone(-0.1, 0.1), 0.0);
  EXPECT_DOUBLE_EQ(ApplyDeadZone(1.0, 0.1), 1.0);
  EXPECT_DOUBLE_EQ(ApplyDeadZone(-1.0, 0.1), -1.0);
  // Travel outside the zone is stretched to the full range, (0.55 - 0.1) / (1 - 0.1) = 0.5, so the
  // output starts from 0 at the edge and still reaches 1.
  EXPECT_DOUBLE_EQ(ApplyDeadZone(0.55, 0.1), 0.5);

  double v = 25.7;
  EXPECT_EQ(RoundUpToMultiple(&v, 10), 30.0);
  EXPECT_EQ(v, 30.0);
  // A value that is already a multiple moves on to the next one, so repeating the call keeps
  // changing v.
  EXPECT_EQ(RoundUpToMultiple(&v, 10), 40.0);
}

TEST(ControlInputs, RandomFractionFollowsTheRuntimeGenerator) {
  platform::crtSrand(7);
  const int first = platform::crtRand();
  platform::crtSrand(7);
  // Seeding again replays the sequence, so this matches only if the helper draws its first number
  // from the same generator. Dividing by 32767 makes 1.0 itself reachable.
  EXPECT_DOUBLE_EQ(RandomFraction(), first / 32767.0);
  for (int i = 0; i < 100; ++i) {
    const double f = RandomFraction();
    EXPECT_GE(f, 0.0);
    EXPECT_LE(f, 1.0);
  }
}

TEST(GpsCalculator, PressureAndDensityAltitude) {
  EXPECT_DOUBLE_EQ(DivideAndScale(120.0, 60.0, 3600.0), 7200.0);
  // The standard setting is the standard sea-level pressure to within 0.2 lb/ft^2.
  EXPECT_NEAR(PressureAltitudeFromSetting(0.0, 29.92), 0.0, 5.0);
  // One inch of mercury above standard puts the pressure altitude about 900 ft lower.
  EXPECT_NEAR(PressureAltitudeFromSetting(5000.0, 30.92) - 5000.0, -906.0, 10.0);
  // Standard temperature at the pressure altitude gives density altitude = pressure altitude.
  EXPECT_NEAR(DensityAltitude(59.0, 0.0), 0.0, 2.0);
  // Standard temperature falls by 0.00356616 deg F per foot, so 8000 ft is about 28.5 degrees
  // colder than the 59 at sea level.
  EXPECT_NEAR(DensityAltitude(59.0 - 0.00356616 * 8000.0, 8000.0), 8000.0, 2.0);
  // A hot day: 5000 ft at 95 deg F; 8328.8 ft from the metric standard atmosphere.
  EXPECT_NEAR(DensityAltitude(95.0, 5000.0), 8328.8, 2.0);
}

// True airspeed is calibrated airspeed over the square root of the density ratio sigma: 100 /
// sqrt(0.7385) = 116.37.
TEST(GpsCalculator, TrueAirspeedFromTheDensityRatio) {
  struct Case {
    double cas, setting, altitude, temperatureF, expected, tolerance;
  } cases[] = {
      {100.0, 29.92, 0.0, 59.0, 100.0, 0.02},        // standard sea level
      {100.0, 29.92, 10000.0, 23.34, 116.37, 0.05},  // standard 10,000 ft: sigma 0.7385
      {150.0, 29.92, 5000.0, 41.17, 161.59, 0.05},     // standard 5000 ft: sigma 0.8617
      {100.0, 29.92, 0.0, 100.0, 103.88, 0.02},        // hot sea level: sqrt(559.67 / 518.67)
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TrueAirspeedFromCalibrated(c.cas, c.setting, c.altitude, c.temperatureF),
                c.expected, c.tolerance)
        << c.altitude << " ft, " << c.temperatureF << " F";
  // A higher setting at the same indicated altitude means a lower, denser level.
  EXPECT_LT(TrueAirspeedFromCalibrated(100.0, 30.92, 10000.0, 23.34),
            TrueAirspeedFromCalibrated(100.0, 29.92, 10000.0, 23.34));
}

// The draw hook is a plain function pointer and cannot carry captured state, so the recorder
// leaves its arguments in globals. The text is copied, so the checks do not rely on the caller's
// buffer.
int gDrawnX, gDrawnY;
std::string gDrawnText;
void recordDraw(int x, int y, const char* text) {
  gDrawnX = x;
  gDrawnY = y;
  gDrawnText = text;
}

TEST(PrintTextLine, DrawsAndMovesDownALine) {
  PrintTextDrawHook savedDraw = gPrintTextDraw;
  gPrintTextDraw = recordDraw;
  int x = 4, y = 20;
  // The text is drawn at the old y of 20; then y moves down by the returned 11 to 31.
  EXPECT_EQ(PrintTextLine(&x, &y, "%d %s", 12, "ab"), 11);
  EXPECT_EQ(gDrawnText, "12 ab");
  EXPECT_EQ(gDrawnX, 4);
  EXPECT_EQ(gDrawnY, 20);
  EXPECT_EQ(y, 31);
  const std::string longText(400, 'x');
  PrintTextLine(&x, &y, "%s", longText.c_str());
  // Formatted text is cut to 255 characters.
  EXPECT_EQ(gDrawnText.size(), 255u);
  gPrintTextDraw = savedDraw;
}

TEST(SIntArray, CopiesAndClones) {
  SIntArray a;
  a.items = {1, 2, 3};
  a.extra = 9;
  SIntArray b;
  b.items = {7};
  b = a;
  EXPECT_EQ(b.count(), 3);
  EXPECT_EQ(b.items[2], 3);
  EXPECT_EQ(b.extra, 9);
  b = SIntArray();
  EXPECT_EQ(b.count(), 0);
  auto c = a.Clone();
  a.items[0] = 100;
  // The clone owns its items, so the later write of 100 into the source does not reach it.
  EXPECT_EQ(c->items[0], 1);
  EXPECT_EQ(c->extra, 9);
}

bool leadByteAbove0x80(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

TEST(TextHelpers, FindCharStepsOverDoubleByteCharacters) {
  // The '#' also ends the hex escape; a hex digit such as 'c' right after \x82 would be read as
  // part of it.
  const char text[] = "ab\x82#c#";
  EXPECT_EQ(findCharMB(text, '#'), text + 3);
  EXPECT_EQ(findCharMB(text, 'z'), nullptr);
  LeadByteHook saved = gIsLeadByte;
  gIsLeadByte = leadByteAbove0x80;
  EXPECT_EQ(findCharMB(text, '#'), text + 5);  // the first '#' is a trail byte
  gIsLeadByte = saved;
}

TEST(TextHelpers, CopyToken) {
  std::string out;
  // The result points just past the separator, or is null when there is none; the token is copied
  // out in both cases.
  const char* rest = copyToken("name#12,40", out, '#');
  EXPECT_EQ(out, "name");
  EXPECT_STREQ(rest, "12,40");
  EXPECT_EQ(copyToken("whole", out, '#'), nullptr);
  EXPECT_EQ(out, "whole");
  EXPECT_EQ(copyToken(nullptr, out, '#'), nullptr);
}

TEST(TextHelpers, PlacementCaptions) {
  std::string name;
  int x = -1, y = -1;
  EXPECT_TRUE(parsePlacementPoint("Ok#12,40", name, &x, &y));
  EXPECT_EQ(name, "Ok");
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 40);
  EXPECT_FALSE(parsePlacementPoint("Ok", name, &x, &y));
  // Every number must be present: one coordinate is not enough for a point, nor three for a
  // rectangle.
  EXPECT_FALSE(parsePlacementPoint("Ok#12", name, &x, &y));

  int l = 0, t = 0, r = 0, b = 0;
  EXPECT_TRUE(parsePlacementRect("Map#1,2,300,400", name, &l, &t, &r, &b));
  EXPECT_EQ(name, "Map");
  EXPECT_EQ(l, 1);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(r, 300);
  EXPECT_EQ(b, 400);
  EXPECT_FALSE(parsePlacementRect("Map#1,2,300", name, &l, &t, &r, &b));
  EXPECT_FALSE(parsePlacementRect("Map#1,2", name, &l, &t, &r, &b));
}

// Converting an out-of-range double to int32_t is undefined in C++, so such values stop at the
// nearest limit and NaN becomes 0. Values in range lose their fraction towards zero: -2.9 gives
// -2.
TEST(MathUtil, TruncateToInt32GuardsDataValues)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {0.0, 0},           {2.9, 2},           {-2.9, -2},          {nan, 0},
      {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {inf, INT32_MAX},   {-inf, INT32_MIN},
      {2147483647.9, INT32_MAX}, {-2147483648.9, INT32_MIN}, {2147483646.5, 2147483646},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
}

}  // namespace
