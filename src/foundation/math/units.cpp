/*
 * Converts values between units of measure named by integer codes. A code is first sorted into a
 * kind; codes of one kind convert by going to the kind's base unit and from there to the target,
 * so a unit needs one factor each way rather than one for every partner. The global preferences
 * supply the target for convertToUserUnits. A new unit needs a case in unitKindOf and, unless it
 * is a base unit, in both toBase and fromBase.
 */
#include "foundation/math/units.h"

#include "foundation/errors/vrk_exception.h"

int32_t gUnitsFeet = kUnitFeet;
int32_t gUnitsSpeed = kUnitKnots;
int32_t gUnitsVolume = kUnitGallons;
int32_t gUnitsTemp = kUnitFahrenheit;
int32_t gUnitsPressure = kUnitInHg;
// preferredUnitOf does not consult this one: inches are a length and map to gUnitsFeet, so a
// caller that wants the small-length preference has to pass it itself.
int32_t gUnitsInch = kUnitInches;

int unitKindOf(int code) {
  switch (code) {
    case kUnitFeet:
    case kUnitMetres:
    case kUnitInches:
    case kUnitCentimetres:
    case kUnitNauticalMiles:
    case kUnitStatuteMiles:
      return kUnitKindLength;
    case kUnitMph:
    case kUnitKnots:
    case kUnitMetresPerSecond:
    case kUnitKph:
    case kUnitFeetPerSecond:
    case kUnitFeetPerMinute:
      return kUnitKindSpeed;
    case kUnitGallons:
    case kUnitLitres:
      return kUnitKindVolume;
    case kUnitFahrenheit:
    case kUnitCelsius:
      return kUnitKindTemperature;
    case kUnitInHg:
    case kUnitMillibars:
    case kUnitMillibars2:
    case kUnitPsi:
      return kUnitKindPressure;
    case kUnitPassThrough1:
    case kUnitPassThrough2:
      return kUnitKindPassThrough;
    default:
      // Takes in kUnitNone and the gaps in the numbering, such as 9 and 18.
      return kUnitKindNone;
  }
}

namespace {
// Each kind converts through its base unit: feet, metres per second, litres,
// degrees Fahrenheit, pounds per square inch. The factors are the engine's
// own (the pressure ones are not exact reciprocals of each other).
double toBase(double v, int unit) {
  switch (unit) {
    case kUnitMetres: return v * kFeetPerMetre;
    case kUnitInches: return v / 12.0;
    case kUnitCentimetres: return v / 100.0 * kFeetPerMetre;
    case kUnitNauticalMiles: return v * kFeetPerNauticalMile;
    case kUnitStatuteMiles: return v * kFeetPerStatuteMile;
    case kUnitMph: return v * 0.44704;
    case kUnitKnots: return v * 0.51444444444;
    case kUnitKph: return v * 1000.0 / 3600.0;
    case kUnitFeetPerSecond: return v * kMetresPerFoot;
    // 600 feet per minute are 182.88 metres per minute, hence 3.048 metres per second.
    case kUnitFeetPerMinute: return v * kMetresPerFoot / 60.0;
    case kUnitGallons: return static_cast<float>(v) * 3.785411784f;  // volumes in single precision
    case kUnitCelsius: return v * 1.8 + 32.0;
    case kUnitInHg: return v * kPsiPerInHg;
    case kUnitMillibars:
    // Goes by way of inches of mercury: 33.88 millibars are 1 inch, about 0.491 psi.
    case kUnitMillibars2: return v * kPsiPerInHg * kInHgPerMillibar;
    default: return v;  // the base units themselves
  }
}

double fromBase(double v, int unit) {
  switch (unit) {
    case kUnitMetres: return v * kMetresPerFoot;
    case kUnitInches: return v * 12.0;
    case kUnitCentimetres: return v * kMetresPerFoot * 100.0;
    // 60 statute miles arrive as 316,800 feet and leave as about 52.14 nautical miles.
    case kUnitNauticalMiles: return v / kFeetPerNauticalMile;
    case kUnitStatuteMiles: return v / kFeetPerStatuteMile;
    case kUnitMph: return v * 2.2369362920544025;
    case kUnitKnots: return v * 1.943844492457398;
    case kUnitKph: return v * 3600.0 / 1000.0;
    case kUnitFeetPerSecond: return v * kFeetPerMetre;
    case kUnitFeetPerMinute: return v * kFeetPerMetre * 60.0;
    case kUnitGallons: return static_cast<float>(v) * 0.26417205f;
    case kUnitLitres: return static_cast<float>(v);
    // The offset comes off before scaling, the reverse of toBase: 212 gives 180 * 5 / 9 = 100.
    case kUnitCelsius: return (v - 32.0) * 5.0 / 9.0;
    case kUnitInHg: return v * kInHgPerPsi;
    case kUnitMillibars:
    case kUnitMillibars2: return v * kInHgPerPsi * kMillibarsPerInHg;
    default: return v;
  }
}
}  // namespace

int32_t preferredUnitOf(int unit) {
  switch (unitKindOf(unit)) {
    case kUnitKindLength: return gUnitsFeet;
    case kUnitKindSpeed: return gUnitsSpeed;
    case kUnitKindVolume: return gUnitsVolume;
    case kUnitKindTemperature: return gUnitsTemp;
    case kUnitKindPressure: return gUnitsPressure;
    default: return unit;
  }
}

double convertUnits(double value, int fromUnit, int toUnit) {
  // Equal codes return first, so the value is not rounded by a trip through the base unit, and an
  // unknown code paired with itself passes unchanged.
  if (fromUnit == toUnit || fromUnit == kUnitNone || toUnit == kUnitNone) return value;
  const int kind = unitKindOf(fromUnit);
  if (kind != unitKindOf(toUnit)) {
    raiseException("Can't convert units that aren't the same type of unit", gMsgInternalError,
                   "core/measure", __LINE__);
  }
  // Two different unknown codes share the kind "none" and end here with 0.
  if (kind == kUnitKindNone) return 0.0;
  if (kind == kUnitKindPassThrough) return value;
  return fromBase(toBase(value, fromUnit), toUnit);
}

int convertUnitsToInt(int value, int fromUnit, int toUnit) {
  // The cast drops the fraction: 10 feet give 3.048 and so 3 metres.
  return static_cast<int>(convertUnits(static_cast<double>(value), fromUnit, toUnit));
}

double convertToUserUnits(double value, int unit) {
  // The stored preference must be of the unit's own kind, or convertUnits raises; a preference of
  // kUnitNone returns the value as it is.
  return convertUnits(value, unit, preferredUnitOf(unit));
}
