/*
 * Holds a whole number within a range, shows it with leading zeros and steps it by the digit under
 * the pointer. Every change of the number ends in SetValue, which clamps, rounds to the step and
 * rewrites the text. The unit-aware fields store the number as displayed together with the unit it
 * is in; Draw calls FollowUnits to convert it when the receiver's unit changes, and GetValue turns
 * it into feet per second or feet.
 */
#include "gps/fields/gps_number_fields.h"

#include <cstdlib>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "gps/radio/kln89_radio.h"
#include "gps/radio/gps_check.h"
#include "platform/assertion.h"

namespace {

constexpr double kKmhPerFootPerSecond = 1.09728;

}  // namespace

// Attaching resets range, step and value, so a page has to set its limits after this call.
void CGPSIntField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSStringField::SetRadio(owner);
    SetCharacterSet(SET_NUM);
    maximum = 0;
    minimum = 0;
    delta = 1;
    SetValue(0);
}

// Goes through the virtual GetValue, so in the unit-aware fields it gives the converted quantity
// cut to a whole number; GetStoredValue gives the number as displayed.
int32_t CGPSIntField::GetIntValue() const { return static_cast<int32_t>(GetValue()); }

float CGPSIntField::GetValue() const { return static_cast<float>(value); }

// A change in the number of digits blanks the text through SetLength, and the stored value is not
// clamped here; call SetValue afterwards to get both right.
void CGPSIntField::SetMaximum(int32_t newMaximum)
{
    maximum = newMaximum;
    const int32_t digits = static_cast<int32_t>(std::to_string(newMaximum).size());
    if (digits != length) SetLength(digits);
}

// Only a stored -1 is moved at once; another value below the new minimum stays until the next
// SetValue.
void CGPSIntField::SetMinimum(int32_t newMinimum)
{
    minimum = newMinimum;
    if (value == -1) SetValue(newMinimum);
}

void CGPSIntField::SetDelta(int32_t step)
{
    // SetValue divides by the step, so zero must not get in.
    if (step <= 0) {
        GPS_REPORT("delta > 0");
        return;
    }
    delta = step;
}

void CGPSIntField::SetValue(int32_t newValue)
{
    int64_t v = newValue < minimum ? minimum : newValue > maximum ? maximum : newValue;
    if (delta > 1) {
        // Adding delta keeps the remainder non-negative for negative values: with step 100, -30
        // gives 70, so v drops to -100 and is then rounded up to 0. A remainder of exactly half
        // rounds up, so 1250 becomes 1300.
        const int64_t remainder = ((v % delta) + delta) % delta;
        v -= remainder;
        if (remainder >= delta / 2.0) v += delta;
        // The nearest multiple may lie beyond an end that is not one.
        if (v > maximum) v -= delta;
        if (v < minimum) v += delta;
    }
    value = static_cast<int32_t>(v);
    if (length == 0) return;  // not laid out yet
    const std::string digits = std::to_string(std::llabs(v));
    const int32_t width = static_cast<int32_t>(digits.size()) + (v < 0 ? 1 : 0);
    // By now the value is stored; only the display falls back to dashes, for example for -5 in a
    // one-character field.
    if (width > length) {
        GPS_REPORT("leadingZeros >= 0");
        FillDashes();
        return;
    }
    // The digits overwrite the right end of a row of zeros and a minus sign takes the first cell:
    // -25 in four cells reads "-025".
    std::string shown(static_cast<size_t>(length), '0');
    shown.replace(shown.size() - digits.size(), digits.size(), digits);
    if (v < 0) shown[0] = '-';
    SetText(shown);
}

// Needs a valid selectedColumn, which SetText forgets, so the mouse handling calls UpdateHover
// before each step.
void CGPSIntField::step(int32_t direction)
{
    if (characterSet != SET_NUM) GPS_REPORT("characterSet == CGPSPageField::SET_NUM");
    if (selectedColumn < 0 || selectedColumn >= length) {
        GPS_REPORT("selectedColumn >= 0 && selectedColumn < length");
        return;
    }
    int64_t place = 1;
    for (int32_t i = 0; i < length - selectedColumn - 1; ++i) place *= 10;
    // The digit's place value counts unless the step is larger: in a four-digit field column 1
    // moves by 100, column 3 by 1, or by 100 if that is the step. Passing an end jumps to the
    // other end: 950 + 100 with a range of 0 to 999 gives 0.
    const int64_t amount = place > delta ? place : delta;
    const int64_t next = value + direction * amount;
    if (next > maximum) {
        SetValue(minimum);
    } else if (next < minimum) {
        SetValue(maximum);
    } else {
        SetValue(static_cast<int32_t>(next));
    }
}

void CGPSIntField::Increment() { step(1); }

void CGPSIntField::Decrement() { step(-1); }

// ---------------------------------------------------------------- velocity

void CGPSVelocityField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSIntField::SetRadio(owner);
    unitsShown = owner->distVelUnits;
}

// Needs an owner. Comparing with unitsShown makes the conversion happen once per change.
void CGPSVelocityField::FollowUnits()
{
    const int32_t units = getRadio()->distVelUnits;
    if (units == unitsShown) return;
    unitsShown = units;
    const double feetPerSecond = CKLN89GPSRadio::kFeetPerSecondPerKnot;
    const double converted = units == 0 ? value * (1.0 / feetPerSecond) * (1.0 / kKmhPerFootPerSecond)
                                        : value * feetPerSecond * kKmhPerFootPerSecond;
    // The fraction is dropped: 100 knots are 185.2 km/h and become 185. SetValue then applies the
    // range, which is not converted.
    SetValue(static_cast<int32_t>(converted));
}

void CGPSVelocityField::Draw()
{
    if (!hasRadio()) return;
    FollowUnits();
    CGPSIntField::Draw();
}

// Uses unitsShown and not the receiver's current unit, so the number is read in the unit it was
// stored in even before FollowUnits has run.
float CGPSVelocityField::GetValue() const
{
    if (unitsShown == 0) return static_cast<float>(value * CKLN89GPSRadio::kFeetPerSecondPerKnot);
    if (unitsShown == 1) return static_cast<float>(value / kKmhPerFootPerSecond);
    GPS_REPORT("unitsShown == KNOTS || unitsShown == KMH");
    return 0.0F;
}

// ---------------------------------------------------------------- altitude

void CGPSAltAptField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSIntField::SetRadio(owner);
    unitsShown = owner->altAptUnits;
    delta = unitsShown == 0 ? 100 : 10;
}

void CGPSAltAptField::FollowUnits()
{
    const int32_t units = getRadio()->altAptUnits;
    if (units == unitsShown) return;
    unitsShown = units;
    const double metresPerFoot = CKLN89GPSRadio::kMetresPerFoot;
    // The step must change before SetValue, which rounds to it: 5000 feet become 1524 metres and
    // are stored as 1520.
    delta = units == 0 ? 100 : 10;
    const double converted = units == 0 ? value / metresPerFoot : value * metresPerFoot;
    SetValue(static_cast<int32_t>(converted));
}

void CGPSAltAptField::Draw()
{
    if (!hasRadio()) return;
    FollowUnits();
    CGPSIntField::Draw();
}

float CGPSAltAptField::GetValue() const
{
    if (unitsShown == 0) return static_cast<float>(value);
    return static_cast<float>(value / CKLN89GPSRadio::kMetresPerFoot);
}
