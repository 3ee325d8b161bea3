/*
 * Keeps the table of analog controls and turns a row's raw joystick reading into a normalised
 * number. The joystick layer is given the table during static initialisation; the code here only
 * reads the rows. The row index ties everything together: it selects both the table row and the
 * name used in vehicle files, so the two arrays must keep the same order.
 */
#include "shell/controls/analog_axis.h"

#include "foundation/math/math_util.h"

#include <algorithm>
#include <cstring>

// Rows: device axis, enabled, display name, group name, inverted by default,
// no null zone, unipolar; the swapped flag, the calibration ends and the
// reading start at 0.
SAnalogAxisTable gAnalogAxes = {
    kAnalogAxisCount,
    {
        {0, -1, "X Axis", "X Axis", 0, 0, 0, 0, 0, 0, 0, 0},
        {1, -1, "Y Axis", "Y Axis", 0, 0, 0, 0, 0, 0, 0, 0},
        {5, -1, "Rudder", "Rudder", 0, 0, 0, 0, 0, 0, 0, 0},
        {2, 0, "Trim", "Trim", 0, 0, 0, 0, 0, 0, 0, 0},
        {3, 0, "Right Toe Brake", "Brakes", 0, 0, 1, 0, 0, 0, 0, 0},
        {4, 0, "Left Toe Brake", "Brakes", 0, 0, 1, 0, 0, 0, 0, 0},
        {2, -1, "Throttle 1", "Throttle", 1, 1, 1, 0, 0, 0, 0, 0},
        {2, 0, "Throttle 2", "Throttle", 1, 1, 1, 0, 0, 0, 0, 0},
        {2, 0, "Throttle 3", "Throttle", 1, 1, 1, 0, 0, 0, 0, 0},
        {2, 0, "Throttle 4", "Throttle", 1, 1, 1, 0, 0, 0, 0, 0},
        {7, -1, "Fuel Mixture 1", "Mixture", 0, 1, 1, 0, 0, 0, 0, 0},
        {7, 0, "Fuel Mixture 2", "Mixture", 0, 1, 1, 0, 0, 0, 0, 0},
        {7, 0, "Fuel Mixture 3", "Mixture", 0, 1, 1, 0, 0, 0, 0, 0},
        {7, 0, "Fuel Mixture 4", "Mixture", 0, 1, 1, 0, 0, 0, 0, 0},
        {6, -1, "Prop Control 1", "Prop", 0, 1, 1, 0, 0, 0, 0, 0},
        {6, 0, "Prop Control 2", "Prop", 0, 1, 1, 0, 0, 0, 0, 0},
        {6, 0, "Prop Control 3", "Prop", 0, 1, 1, 0, 0, 0, 0, 0},
        {6, 0, "Prop Control 4", "Prop", 0, 1, 1, 0, 0, 0, 0, 0},
    },
};

float gNullZone = 0.075f;

namespace {

const char* const kAxisFileNames[kAnalogAxisCount] = {
    "XAxis",         "YAxis",         "RudderAxis",    "TrimAxis",      "RBrakeAxis",   "LBrakeAxis",
    "Throttle1Axis", "Throttle2Axis", "Throttle3Axis", "Throttle4Axis", "Mixture1Axis", "Mixture2Axis",
    "Mixture3Axis",  "Mixture4Axis",  "Prop1Axis",     "Prop2Axis",     "Prop3Axis",    "Prop4Axis",
};

// The table's count can narrow the accepted range but never widen it past kAnalogAxisCount,
// whatever value it holds.
bool validAxis(int axis) { return axis >= 0 && axis < std::clamp(gAnalogAxes.count, 0, kAnalogAxisCount); }

// The joystick layer knows the table from the start.
const bool gAttached = (attachAnalogAxes(), true);

}  // namespace

void attachAnalogAxes() { setAnalogAxisTable(&gAnalogAxes); }

float analogAxisValue(int axis)
{
    if (joystickState() == 0 || !validAxis(axis)) return kNoAxisValue;
    const SAnalogAxis& row = gAnalogAxes.rows[axis];
    float low = static_cast<float>(row.lowEnd);
    float high = static_cast<float>(row.highEnd);
    float value = static_cast<float>(row.rawValue);
    // An exchanged range (low above high) is left unclamped.
    if (low <= high) value = std::clamp(value, low, high);
    // Both ends start at 0, so a row has no value until it is given a range. The test also keeps
    // the division below from dividing by zero.
    if (low == high) return kNoAxisValue;
    // With ends 0 and 1000, a reading of 750 gives 0.75, which becomes 0.5 on a two-sided row.
    // Exchanged ends reverse the direction: 1000 and 0 with a reading of 250 also give 0.75.
    float r = (value - low) / (high - low);
    if (!row.unipolar) r = 2.0f * r - 1.0f;
    float z = gNullZone;
    // The toe brakes are unipolar yet keep the null zone, so for them r = 0 is the low end of the
    // travel, not its middle.
    if (z > 0.0f && !row.noNullZone) r = static_cast<float>(ApplyDeadZone(r, z));
    return r;
}

bool isAnalogAxisAvailable(int axis)
{
    // An available axis can still read as kNoAxisValue, since its range is not looked at here.
    return joystickState() != 0 && validAxis(axis) && gAnalogAxes.rows[axis].enabled != 0;
}

const char* analogAxisName(int axis)
{
    // Checked against the fixed size, not the table's count, so a name does not depend on what the
    // table holds.
    if (axis < 0 || axis >= kAnalogAxisCount) return nullptr;
    return kAxisFileNames[axis];
}

int analogAxisIndex(const char* name)
{
    if (!name) return -1;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        if (std::strcmp(kAxisFileNames[axis], name) == 0) return axis;
    }
    return -1;
}
