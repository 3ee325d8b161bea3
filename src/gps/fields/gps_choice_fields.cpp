/*
 * Steps small numbered choices by mouse clicks and turns each into the text a field shows. State
 * fields keep the number themselves: SetState stores it unchecked and calls the virtual
 * refreshText, where a derived class supplies the wording. Unit fields keep no number but read and
 * write a setting inside the receiver through a member pointer, so a radio must be attached before
 * UnitText or a click. stepWrapped does the wrapping for both kinds.
 */
#include "gps/fields/gps_choice_fields.h"

#include <cstdio>

#include "foundation/math/math_util.h"
#include "foundation/errors/vrk_exception.h"
#include "gps/radio/gps_check.h"
#include "gps/radio/kln89_radio.h"

namespace {

// A bearing a hair short of a whole degree counts as that degree.
constexpr double kWholeDegreeTolerance = 0.01;

// The tolerance is added before truncation and the remainder taken after it, so 89.995 gives 90,
// and 359.995 becomes 360 and then 0.
int32_t wholeDegrees(double degrees)
{
    return static_cast<int32_t>(WrapDegrees360(degrees) + kWholeDegreeTolerance) % 360;
}

int32_t stepWrapped(int32_t value, int32_t step, int32_t count)
{
    if (count <= 0) return 0;
    // In C++ the remainder of a negative number is not positive, so count is added before the
    // second remainder: stepping back from 0 among 12 gives -1, then 11.
    return ((value + step) % count + count) % count;
}

}  // namespace

CGPSStateField::CGPSStateField() = default;

void CGPSStateField::SetState(int32_t newState)
{
    state = newState;
    refreshText();
}

void CGPSStateField::Draw()
{
    if (!hasRadio()) return;
    refreshText();
    drawStandard(text, false, false);
}

int CGPSStateField::OnMouseEvent(SComponentEvent& event)
{
    if (!handleClick(event) || !event.IsSingleClick()) return 1;
    if (event.buttons & kRightMouseButton) {
        SetState(stepWrapped(state, 1, stateCount));
    } else if (event.buttons & kLeftMouseButton) {
        SetState(stepWrapped(state, -1, stateCount));
    }
    return 1;
}

// ---------------------------------------------------------------- time zone, month

void CGPSTimeZoneField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSStateField::SetRadio(owner);
    stateCount = CKLN89GPSRadio::kTimeZoneCount;
    SetLength(3);
    // Attaching starts again at the first zone, whereas the month field keeps its state.
    SetState(0);
}

float CGPSTimeZoneField::GetZoneOffset() const { return CKLN89GPSRadio::getTimeZoneOffset(state); }

void CGPSTimeZoneField::refreshText() { SetText(CKLN89GPSRadio::getTimeZoneAbbreviation(state)); }

void CGPSMonthField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSStateField::SetRadio(owner);
    stateCount = 12;
    SetLength(3);
    refreshText();
}

// States count from 0 and MonthAbbreviation from 1; a state outside 0 to 11 shows "---".
void CGPSMonthField::refreshText() { SetText(MonthAbbreviation(state + 1)); }

// ---------------------------------------------------------------- to/from

void CGPSToFromField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSStateField::SetRadio(owner);
    SetLength(6);
    hasReference = 0;
    fromBearing = toBearing = 0;
    refreshText();
}

void CGPSToFromField::SetReferencePosition(const SPosition& position)
{
    reference = position;
    hasReference = 1;
}

void CGPSToFromField::refreshText()
{
    const char* direction = state == 1 ? "To" : "Fr";
    char shown[32];
    if (hasReference && hasRadio()) {
        toBearing = wholeDegrees(getRadio()->getBearingTo(reference));
        // Taken from the rounded bearing, so the two whole numbers are exactly half a turn apart:
        // 123 gives -57, which wraps to 303.
        fromBearing = wholeDegrees(toBearing - 180.0);
        std::snprintf(shown, sizeof shown, "%03d^%s", state == 1 ? toBearing : fromBearing, direction);
    } else {
        std::snprintf(shown, sizeof shown, "---^%s", direction);
    }
    SetText(shown);
}

void CGPSToFromField::Draw()
{
    if (!hasRadio()) return;
    refreshText();
    drawStandard(text, !IsEnabled(), false);
}

int CGPSToFromField::OnMouseEvent(SComponentEvent& event)
{
    if (!handleClick(event) || !event.IsSingleClick()) return 1;
    SetState(state == 1 ? 0 : 1);
    return 1;
}

// ---------------------------------------------------------------- units

namespace {

// The receiver's unit value is the index into these tables, so their order must follow its
// numbering, and each needs at least as many entries as the count passed with it.
constexpr const char* kBaroUnitTexts[] = {"\"", "mB", "hP"};
constexpr const char* kAltAptUnitTexts[] = {"ft", "m"};
constexpr const char* kDistVelUnitTexts[] = {"nm-kt", "km-;<"};

}  // namespace

CGPSUnitsField::CGPSUnitsField(USetting unitSetting, int32_t unitCount, int32_t length, const char* const* unitTexts)
    : setting(unitSetting), count(unitCount), fieldLength(length), texts(unitTexts)
{
}

void CGPSUnitsField::SetRadio(CKLN89GPSRadio* owner)
{
    CGPSPageField::SetRadio(owner);
    // Writes to the receiver, not to the field, so attaching a unit field resets that unit for
    // everything that reads the setting.
    owner->*setting = 0;
    SetLength(fieldLength);
}

const char* CGPSUnitsField::UnitText() const
{
    const int32_t unit = getRadio()->*setting;
    return texts && unit >= 0 && unit < count ? texts[unit] : "";
}

void CGPSUnitsField::Draw()
{
    if (!hasRadio()) return;
    SetText(UnitText());
    drawStandard(text, false, false);
}

int CGPSUnitsField::OnMouseEvent(SComponentEvent& event)
{
    if (!handleClick(event) || !event.IsSingleClick()) return 1;
    int32_t& unit = getRadio()->*setting;
    if (event.buttons & kLeftMouseButton) {
        unit = stepWrapped(unit, 1, count);
    } else if (event.buttons & kRightMouseButton) {
        unit = stepWrapped(unit, -1, count);
    }
    SetText(UnitText());
    return 1;
}

CGPSBaroUnitsField::CGPSBaroUnitsField()
    : CGPSUnitsField(&CKLN89GPSRadio::baroUnits, CKLN89GPSRadio::BARO_UNITS_COUNT, 2, kBaroUnitTexts)
{
}

CGPSAltAptUnitsField::CGPSAltAptUnitsField()
    : CGPSUnitsField(&CKLN89GPSRadio::altAptUnits, CKLN89GPSRadio::ALT_APT_UNITS_COUNT, 2, kAltAptUnitTexts)
{
}

CGPSDistVelUnitsField::CGPSDistVelUnitsField()
    : CGPSUnitsField(&CKLN89GPSRadio::distVelUnits, CKLN89GPSRadio::DIST_VEL_UNITS_COUNT, 5, kDistVelUnitTexts)
{
}

// No table is passed because UnitText is overridden; Draw and OnMouseEvent reach the override
// through the virtual call.
CGPSLiquidUnitsField::CGPSLiquidUnitsField()
    : CGPSUnitsField(&CKLN89GPSRadio::liquidUnits, CKLN89GPSRadio::LIQUID_UNITS_COUNT, 3, nullptr)
{
}

const char* CGPSLiquidUnitsField::UnitText() const { return getRadio()->getLiquidUnitsText(); }
