#pragma once
// Unit and geodesy constants shared by the whole engine, and the conversion
// between units of measure identified by integer codes.
//
// One nautical mile is one arc-minute here: the earth's circumference is
// 21,600 nautical miles of 6076 feet, so its radius is 6076 x 60 x 180 / pi feet.
// Pi is the engine's 3.1415926535898 throughout, not the library's.
#include <cstdint>
#include "foundation/math/gravity.h"

// Literal constants.
inline constexpr double kOne = 1.0;
inline constexpr double kFeetPerNauticalMile = 6076.0;
inline constexpr double kFeetPerStatuteMile = 5280.0;
inline constexpr double kPi = 3.1415926535898;
inline constexpr double kSecondsPerHour = 3600.0;
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kFeetPerSecondPerKnot = 1.689;
inline constexpr double kSecondsPerMinute = 60.0;
inline constexpr double kFeetPerSecondPerMph = 1.4666666666666666;  // 5280 / 3600
inline constexpr double kArcMinutesPerDegree = 60.0;
inline constexpr double kInHgPerPsf = 0.01414;  // inches of mercury per lb/ft^2
inline constexpr double kSquareInchesPerSquareFoot = 144.0;
inline constexpr double kFootPoundsPerBtu = 778.3;
inline constexpr double kMillibarsPerInHg = 33.88;

// Derived constants.
inline constexpr double kNauticalMilesPerFoot = 1.0 / kFeetPerNauticalMile;
inline constexpr double kStatuteMilesPerFoot = 1.0 / kFeetPerStatuteMile;
inline constexpr double kEarthCircumferenceMiles = kFeetPerNauticalMile / kFeetPerStatuteMile * 21600.0;
inline constexpr double kQuarterCircumferenceMiles = kEarthCircumferenceMiles / 4.0;
inline constexpr double kQuarterCircumferenceFeet = kFeetPerStatuteMile * kQuarterCircumferenceMiles;
inline constexpr double kEarthCircumferenceFeet = kFeetPerStatuteMile * kEarthCircumferenceMiles;
inline constexpr double kDegreesPerFoot = 90.0 / kQuarterCircumferenceFeet;
inline constexpr double kFeetPerDegree = kQuarterCircumferenceFeet / 90.0;  // 364,560
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kRadiansPerDegree = kPi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;
inline constexpr double kDegreesPerArcSecond = 1.0 / 3600.0;  // also hours per second
inline constexpr double kRadiansPerArcSecond = kPi / 180.0 / 3600.0;
inline constexpr double kArcSecondsPerRadian = 3600.0 * 180.0 / kPi;
inline constexpr double kFeetPerMetre = 1.0 / kMetresPerFoot;
inline constexpr double kKilometresPerFoot = kMetresPerFoot / 1000.0;
inline constexpr double kFeetPerKilometre = 1000.0 / kMetresPerFoot;
inline constexpr double kKnotsPerFootPerSecond = 1.0 / kFeetPerSecondPerKnot;
inline constexpr double kMinutesPerSecond = 1.0 / kSecondsPerMinute;
inline constexpr double kSixtyHundredths = 60.0 / 100.0;
inline constexpr double kOneOverTwoPi = 1.0 / kTwoPi;
inline constexpr double kMphPerFootPerSecond = 1.0 / kFeetPerSecondPerMph;
inline constexpr double kRadiansPerFootOfArc = kPi / 180.0 * (1.0 / 60.0) * (1.0 / kFeetPerNauticalMile);
inline constexpr double kEarthRadiusFeet = kFeetPerNauticalMile * 60.0 * 180.0 / kPi;
inline constexpr double kPsfPerInHg = 1.0 / kInHgPerPsf;
inline constexpr double kSquareFeetPerSquareInch = 1.0 / kSquareInchesPerSquareFoot;
inline constexpr double kPsiPerInHg = 1.0 / kSquareInchesPerSquareFoot * (1.0 / kInHgPerPsf);
inline constexpr double kInHgPerPsi = kInHgPerPsf * kSquareInchesPerSquareFoot;
inline constexpr double kBtuPerFootPound = 1.0 / kFootPoundsPerBtu;
inline constexpr double kKphPerFootPerSecond = kKilometresPerFoot * 3600.0;
inline constexpr double kFeetPerSecondPerKph = 1.0 / kKphPerFootPerSecond;
inline constexpr double kInHgPerMillibar = 1.0 / kMillibarsPerInHg;
inline constexpr double kNauticalMilesPerStatuteMile = kFeetPerStatuteMile / kFeetPerNauticalMile;
inline constexpr double kStatuteMilesPerNauticalMile = kFeetPerNauticalMile / kFeetPerStatuteMile;
// The integer angle of models and transforms: 65,536 units to the circle.
inline constexpr int32_t kAngleUnitsPerRadian = static_cast<int32_t>(32768.0 / kPi);  // 10430
inline constexpr double kRadiansPerAngleUnit = kPi / 32768.0;
inline constexpr int32_t kQuarterTurn = 16384;

// Units of measure. Each code belongs to one kind; conversions pass through the
// kind's base unit (feet, metres per second, litres, Fahrenheit, psi).
enum EUnit : int32_t {
  kUnitNone = 0,
  kUnitFeet = 1,
  kUnitMetres = 2,
  kUnitInches = 3,
  kUnitCentimetres = 4,
  kUnitGallons = 5,
  kUnitLitres = 6,
  kUnitFahrenheit = 7,
  kUnitCelsius = 8,
  kUnitNauticalMiles = 10,
  kUnitStatuteMiles = 11,
  kUnitMph = 12,
  kUnitKnots = 13,
  kUnitMetresPerSecond = 14,
  kUnitKph = 15,
  kUnitFeetPerSecond = 16,
  kUnitFeetPerMinute = 17,
  kUnitInHg = 19,
  kUnitMillibars = 20,
  kUnitMillibars2 = 21,  // a second millibar code with the same factors
  kUnitPsi = 22,
  kUnitPassThrough1 = 25,
  kUnitPassThrough2 = 26,
};

enum EUnitKind : int32_t {
  kUnitKindNone = 0,
  kUnitKindLength = 1,
  kUnitKindSpeed = 2,
  kUnitKindVolume = 3,
  kUnitKindTemperature = 4,
  kUnitKindPressure = 5,
  kUnitKindPassThrough = 6,  // values of these codes pass unchanged
};

// The user's preferred unit of each kind, read from the settings file at start
// (keys unitsFeet, unitsSpeed, unitsVolume, unitsTemp, unitsPressure, unitsInch).
extern int32_t gUnitsFeet;      // length, default feet
extern int32_t gUnitsSpeed;     // default knots
extern int32_t gUnitsVolume;    // default US gallons
extern int32_t gUnitsTemp;      // default Fahrenheit
extern int32_t gUnitsPressure;  // default inches of mercury
extern int32_t gUnitsInch;      // small lengths on gauges, default inches

int unitKindOf(int code);
// Raises the internal error when the codes are of different kinds.
double convertUnits(double value, int fromUnit, int toUnit);
int convertUnitsToInt(int value, int fromUnit, int toUnit);
// The user's preferred unit of the unit's kind; the unit itself for kinds
// the user does not choose.
int32_t preferredUnitOf(int unit);
double convertToUserUnits(double value, int unit);
