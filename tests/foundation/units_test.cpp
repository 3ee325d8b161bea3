/*
 * Checks the unit constants and the conversion functions that work on numeric unit codes. Two
 * tests run tables of inputs, expected results and tolerances; the others pin single-precision
 * volumes, the exception for mismatched kinds, truncation to int and the default user units.
 * unitKindOf sorts the codes into kinds, and converting between different kinds raises unless
 * kUnitNone is involved. The user-unit globals are shared by the whole test process, so a test
 * that changes one has to put it back.
 */
#include "foundation/math/units.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/errors/vrk_exception.h"

namespace {

// The earth sizes all follow from 6076 feet per nautical mile: 60 * 6076 = 364560 feet per degree,
// and 360 times that is the 131241600 foot circumference.
TEST(UnitConstants, DerivedValues) {
  struct Case {
    // The tolerance is absolute and therefore set per row; a single one would be too loose for
    // 4.8e-8 or too tight for 1.3e8.
    double value, expected, tolerance;
    const char* name;
  } cases[] = {
      {kNauticalMilesPerFoot, 1.6458196181698e-4, 1e-16, "nm per ft"},
      {kEarthCircumferenceMiles, 24856.363636, 1e-6, "circumference mi"},
      {kQuarterCircumferenceFeet, 32810400.0, 1e-6, "quarter ft"},
      {kEarthCircumferenceFeet, 131241600.0, 1e-6, "circumference ft"},
      {kDegreesPerFoot, 2.743032696950e-6, 1e-18, "deg per ft"},
      {kFeetPerDegree, 364560.0, 1e-8, "ft per deg"},
      {kRadiansPerArcSecond, 4.848136811095e-6, 1e-18, "rad per arcsec"},
      {kArcSecondsPerRadian, 206264.806247, 1e-6, "arcsec per rad"},
      {kFeetPerMetre, 3.2808398950131, 1e-12, "ft per m"},
      {kRadiansPerFootOfArc, 4.787495205163e-8, 1e-20, "rad per ft of arc"},
      {kEarthRadiusFeet, 20887749.379289, 1e-5, "radius ft"},
      {kPsfPerInHg, 70.721357850071, 1e-11, "psf per inHg"},
      {kPsiPerInHg, 0.49112054062549, 1e-13, "psi per inHg"},
      {kInHgPerPsi, 2.03616, 1e-13, "inHg per psi"},
      {kKphPerFootPerSecond, 1.09728, 1e-13, "kph per fps"},
      {kInHgPerMillibar, 0.029515938606848, 1e-14, "inHg per mb"},
      {kStatuteMilesPerNauticalMile, 1.1507575757576, 1e-12, "mi per nm"},
      {kOneOverTwoPi, 0.15915494309189, 1e-13, "1 / 2 pi"},
      {kRadiansPerAngleUnit, 9.5873799242853e-5, 1e-17, "rad per angle unit"},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.name;
  // A whole number, so not the exact inverse of kRadiansPerAngleUnit: their product is about
  // 0.99996.
  EXPECT_EQ(kAngleUnitsPerRadian, 10430);
  // Compared exactly. kPi stops at 13 decimals and differs from M_PI by about 7e-15, so the two
  // are not interchangeable here.
  EXPECT_EQ(kPi, 3.1415926535898);
}

// A tolerance of 0.0 demands the exact result. The knots row expects the route through metres per
// second: 100 knots gives about 115.078 mph, not the 115.076 that kStatuteMilesPerNauticalMile
// would give. kUnitNone on either side leaves the value unchanged, while 9 to 18 and 30 to 9 give
// 0 without raising.
TEST(ConvertUnits, TableOfConversions) {
  struct Case {
    double value;
    int from, to;
    double expected, tolerance;
  } cases[] = {
      {1.0, kUnitStatuteMiles, kUnitFeet, 5280.0, 0.0},
      {5280.0, kUnitFeet, kUnitStatuteMiles, 1.0, 0.0},
      {1.0, kUnitFeet, kUnitMetres, 0.3048, 0.0},
      {1.0, kUnitMetres, kUnitFeet, 3.2808398950131, 1e-12},
      {1.0, kUnitNauticalMiles, kUnitStatuteMiles, 6076.0 / 5280.0, 1e-15},
      {24.0, kUnitInches, kUnitFeet, 2.0, 0.0},
      {100.0, kUnitCentimetres, kUnitInches, 39.370078740157, 1e-9},
      {36.0, kUnitKph, kUnitMetresPerSecond, 10.0, 1e-14},
      {1.0, kUnitMetresPerSecond, kUnitFeetPerMinute, 196.85039370078738, 1e-12},
      {196.85039370078738, kUnitFeetPerMinute, kUnitMetresPerSecond, 1.0, 1e-14},
      {100.0, kUnitKnots, kUnitMph, 100.0 * 0.51444444444 * 2.2369362920544025, 1e-12},
      {60.0, kUnitMph, kUnitFeetPerSecond, 88.0, 1e-9},
      {100.0, kUnitCelsius, kUnitFahrenheit, 212.0, 1e-12},
      {212.0, kUnitFahrenheit, kUnitCelsius, 100.0, 1e-12},
      {29.92, kUnitInHg, kUnitMillibars, 29.92 * 0.49112054062549 * 2.03616 * 33.88, 1e-9},
      {29.92, kUnitInHg, kUnitMillibars2, 1013.6896, 1e-3},
      {1013.25, kUnitMillibars2, kUnitMillibars, 1013.25, 1e-9},
      {14.7, kUnitPsi, kUnitInHg, 14.7 * 2.03616, 1e-12},
      {10.0, kUnitGallons, kUnitLitres, 37.85411784, 1e-5},
      {5.0, kUnitNone, kUnitKnots, 5.0, 0.0},
      {5.0, kUnitKnots, kUnitNone, 5.0, 0.0},
      {5.0, 9, 18, 0.0, 0.0},
      {5.0, 30, 9, 0.0, 0.0},
      {7.5, kUnitPassThrough1, kUnitPassThrough2, 7.5, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(convertUnits(c.value, c.from, c.to), c.expected, c.tolerance)
        << c.value << " from " << c.from << " to " << c.to;
}

TEST(ConvertUnits, VolumesAreSinglePrecision) {
  const double litres = convertUnits(1.0, kUnitGallons, kUnitLitres);
  // Exact equality with the float factor; a result computed in double would fail. This is also why
  // the ten-gallon table row allows 1e-5.
  EXPECT_EQ(litres, static_cast<double>(3.785411784f));
  const double gallons = convertUnits(1.0, kUnitLitres, kUnitGallons);
  EXPECT_EQ(gallons, static_cast<double>(1.0f * 0.26417205f));
}

TEST(ConvertUnits, AcrossKindsRaises) {
  try {
    convertUnits(5.0, kUnitFeet, kUnitKnots);
    FAIL() << "no exception";
  } catch (const VRK_WinException& e) {
    // STREQ compares the characters, where EXPECT_EQ on C strings would compare pointers.
    EXPECT_STREQ(e.getMessage(), "Can't convert units that aren't the same type of unit");
    EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
    EXPECT_STREQ(e.getFile(), "core/measure");
  }
  EXPECT_THROW(convertUnits(1.0, 9, kUnitFeet), VRK_WinException);  // no kind against a kind
}

TEST(ConvertUnits, ToIntAndUserUnits) {
  // (-7 - 32) * 5 / 9 is about -21.67, so -21 shows truncation toward zero; rounding or floor
  // would give -22.
  EXPECT_EQ(convertUnitsToInt(-7, kUnitFahrenheit, kUnitCelsius), -21);
  EXPECT_EQ(convertUnitsToInt(1, kUnitStatuteMiles, kUnitFeet), 5280);
  // EXPECT checks do not leave the test when they fail, so the restore below still runs and
  // PreferredDefaults finds 1 again.
  const int32_t savedFeet = gUnitsFeet;
  gUnitsFeet = kUnitMetres;
  EXPECT_NEAR(convertToUserUnits(1000.0, kUnitFeet), 304.8, 1e-9);
  gUnitsFeet = savedFeet;
  EXPECT_EQ(convertToUserUnits(1000.0, kUnitFeet), 1000.0);
  // The default speed unit is knots: 10 / 0.51444444444 is about 19.438.
  EXPECT_NEAR(convertToUserUnits(10.0, kUnitMetresPerSecond), 19.43844492457398, 1e-12);
  EXPECT_EQ(convertToUserUnits(3.0, 9), 3.0);  // no kind: its own unit
}

TEST(ConvertUnits, KindsOfCodes) {
  // Indexed by unit code: 1 is distance, 2 speed, 3 volume, 4 temperature, 5 pressure and 0 no
  // kind. Distances occupy 1 to 4 and also 10 and 11, so a kind is not always one unbroken range.
  const int kinds[27] = {0, 1, 1, 1, 1, 3, 3, 4, 4, 0, 1, 1, 2, 2,
                         2, 2, 2, 2, 0, 5, 5, 5, 5, 0, 0, 6, 6};
  for (int code = 0; code <= 26; ++code) EXPECT_EQ(unitKindOf(code), kinds[code]) << code;
  EXPECT_EQ(unitKindOf(27), 0);
  EXPECT_EQ(unitKindOf(-1), 0);
}

// Raw numbers instead of the kUnit names, so renumbering the codes fails here too.
TEST(ConvertUnits, PreferredDefaults) {
  EXPECT_EQ(gUnitsFeet, 1);
  EXPECT_EQ(gUnitsSpeed, 13);
  EXPECT_EQ(gUnitsVolume, 5);
  EXPECT_EQ(gUnitsTemp, 7);
  EXPECT_EQ(gUnitsPressure, 19);
  EXPECT_EQ(gUnitsInch, 3);
}

}  // namespace
