#pragma once
// The 18 analog controls the simulator reads from the joysticks (stick,
// rudder, trim, toe brakes, four throttles, four mixtures, four propeller
// levers): one row each in a global table, which joystick axis feeds it, and
// how its raw reading becomes a normalised value.
#include "render/input/joystick.h"

#include <cstdint>

// The table, set up with the rows' defaults when the program starts; the
// joystick layer fills the raw readings and calibration ends when it polls.
extern SAnalogAxisTable gAnalogAxes;

// The dead band around the centre, as a fraction of the half range, for
// every row that applies one (0.075 by default; 0 switches it off).
extern float gNullZone;

// Value of an axis that cannot be read (no joystick, or a row without a range).
inline constexpr float kNoAxisValue = 10000.0f;

// Hands the table to the joystick layer (done when the program starts).
void attachAnalogAxes();

// The row's reading normalised to -1..1 (0..1 for a unipolar row), after the
// null zone; kNoAxisValue without a joystick or a calibrated range.
float analogAxisValue(int axis);
// Whether a joystick is present and the row is not off.
bool isAnalogAxisAvailable(int axis);

// The row's name in vehicle files ("XAxis" ... "Prop4Axis"), null outside the table.
const char* analogAxisName(int axis);
// The row of a name in vehicle files (exact, case-sensitive), -1 for none.
int analogAxisIndex(const char* name);
