// CAirplane: the debug page over the 3-D view for tuning flight models:
// flight state, aerodynamic coefficients, control deflections and autopilot
// values (mode 1), the wing sections (2), the AI pilot (3).
#include <algorithm>

#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "sim/airplane/aero_center.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane.h"
#include "sim/airplane/airplane_control.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

constexpr int kPageX = 520;
constexpr int kPageY = 20;
// The pilot page starts 120 units further left than the other pages, which begin at kPageX.
constexpr int kPilotPageX = 400;
// Below this airspeed (ft/s) the coefficients are shown as 0.
constexpr double kCoefficientSpeed = 10.0;
constexpr double kStandardGravity = 32.174; // ft/s²
constexpr double kLiftToDragLimit = 100.0;

double degrees(double radians) { return radians * kDegreesPerRadian; }

// An airplane without the control reads 0. The angle is passed on as the control gives it, since
// trims count in degrees already, unlike the surface deflections, which go through degrees().
template <class T> double airplaneDebugAngleOf(T* control) { return control ? control->GetAngle() : 0.0; }
// Turns the automatic command, a share of the travel, into an angle: 0.5 with a maximum deflection
// of 20 gives 10. Without the control it is 0.
double commandOf(CSurfaceControlRole* control)
{
    return control ? control->GetAutomaticCommand() * control->GetMaximumDeflection() : 0.0;
}

} // namespace

// Adds the airplane's lines to those of the base class. Every mode but 0 gets the header from
// speed to weight; modes 2 and 3 then draw their own page and return, and mode 1 goes on to the
// full list. x and y are handed on by address, so the text position carries from line to line.
void CAirplane::DrawInfoText()
{
    CAirVehicle::DrawInfoText();
    const int32_t mode = GetInfoDisplayMode();
    CAirplaneControlRole* control = GetAirplaneControl();
    if (!control || mode == 0) return;
    int x = kPageX;
    int y = kPageY;
    const SVector& air = GetBodyAirVelocity();
    const double knots = air.z / kKnotsToFeetPerSecond;
    // The conversion to indicated speed takes ft/s, so the division into knots comes after it:
    // 168.8 ft/s shows as 100.0.
    if (IsFullSimulation())
        PrintTextLine(&x, &y, "V: %6.1f %6.1f", knots, TrueToIndicated(air.z) / kKnotsToFeetPerSecond);
    else
        PrintTextLine(&x, &y, "V: %6.1f", knots);
    PrintTextLine(&x, &y, "alt: %6.1f", GetAltitude());
    PrintTextLine(&x, &y, "Ralt: %6.1f", GetHeightAboveGround());
    // Feet per second become feet per minute: 10 shows as 600.0.
    PrintTextLine(&x, &y, "vsi: %6.1f", GetVerticalAirVelocity() * 60.0);
    PrintTextLine(&x, &y, "roll: %6.1f", degrees(GetAngles().z));
    PrintTextLine(&x, &y, "pitch: %6.1f", degrees(GetAngles().x));
    PrintTextLine(&x, &y, "yaw: %6.1f", degrees(GetAngles().y));
    PrintTextLine(&x, &y, "wt: %f", GetTotalWeight());

    if (mode == 2) {
        if (mWings) mWings->DrawDebug(&x, &y);
        return;
    }
    if (mode == 3) {
        const SPilotEntry& pilot = gVehicleEquipmentHooks.pilot;
        int pilotX = kPilotPageX;
        int pilotY = kPageY;
        // The page needs both an AI pilot and an installed hook. It is drawn from its own corner,
        // not below the header.
        if (GetAIPilotObject() && pilot.drawDebug) pilot.drawDebug(*GetAIPilotObject(), pilotX, pilotY);
        return;
    }
    if (mode != 1) return;

    PrintTextLine(&x, &y, " ");
    PrintTextLine(&x, &y, "Qerror:%f", GetQuaternion().NormError());
    // The body vectors hold side, up and forward in x, y and z, while u, v, w run forward, side,
    // vertical; hence the order z, x, y. Signs are left alone, so w is positive upward.
    PrintTextLine(&x, &y, "u: %f", air.z);
    PrintTextLine(&x, &y, "v: %f", air.x);
    PrintTextLine(&x, &y, "w: %f", air.y);
    const SVector& acceleration = GetBodyAcceleration();
    PrintTextLine(&x, &y, "ud: %f", acceleration.z);
    PrintTextLine(&x, &y, "vd: %f", acceleration.x);
    PrintTextLine(&x, &y, "wd: %f", acceleration.y);
    const SVector& rates = GetBodyAngularVelocity();
    PrintTextLine(&x, &y, "p: %f", degrees(rates.z));
    PrintTextLine(&x, &y, "q: %f", degrees(rates.x));
    PrintTextLine(&x, &y, "r: %f", degrees(rates.y));
    const double reference = mWingArea * mDynamicPressure;
    // The second test guards the division when the wing area or the dynamic pressure is 0. With an
    // area of 200 and a pressure of 50, a lift of 5000 gives a cl of 0.5.
    const bool moving = GetSpeed() > kCoefficientSpeed && reference != 0.0;
    PrintTextLine(&x, &y, "cl: %f", moving ? mTotalLift / reference : 0.0);
    PrintTextLine(&x, &y, "cd: %f", moving ? mTotalDrag / reference : 0.0);
    PrintTextLine(&x, &y, "L: %f", mTotalLift);
    PrintTextLine(&x, &y, "D: %f", mTotalDrag);
    PrintTextLine(&x, &y, "alph: %f", degrees(GetAngleOfAttack()));
    PrintTextLine(&x, &y, "beta: %f", degrees(GetSideslip()));
    PrintTextLine(&x, &y, "mach: %0.2f", mMach);
    PrintTextLine(&x, &y, "AI Pilot(%d)", static_cast<int>(GetAIPilot()));
    // The autopilot moves the position down past its own lines, so the deflections follow below
    // them.
    control->GetAutopilot().DrawDebug(x, y);
    PrintTextLine(&x, &y, "de: %6.2f", degrees(mElevator));
    PrintTextLine(&x, &y, "da: %6.2f", degrees(mAileron));
    PrintTextLine(&x, &y, "dr: %6.2f", degrees(mRudder));
    PrintTextLine(&x, &y, "df: %6.2f", degrees(mFlap));
    PrintTextLine(&x, &y, "te: %6.2f", airplaneDebugAngleOf(mElevatorTrimControl));
    PrintTextLine(&x, &y, "ta: %6.2f", airplaneDebugAngleOf(mAileronTrimControl));
    PrintTextLine(&x, &y, "tr: %6.2f", airplaneDebugAngleOf(mRudderTrimControl));
    PrintTextLine(&x, &y, "ape: %6.2f", commandOf(mElevatorControl));
    PrintTextLine(&x, &y, "apa: %6.2f", commandOf(mAileronControl));
    PrintTextLine(&x, &y, "apr: %6.2f", commandOf(mRudderControl));
    PrintTextLine(&x, &y, " ");
    // Drag close to zero would make the ratio run away; the clamp keeps the line readable.
    PrintTextLine(&x, &y, "L/D: %f", std::clamp(GetLiftToDrag(), -kLiftToDragLimit, kLiftToDragLimit));
    PrintTextLine(&x, &y, "g: %f", acceleration.y / kStandardGravity);
    if (mWings) {
        const SVector force = mWings->GetTotalForce();
        const SVector moment = mWings->GetTotalMoment();
        PrintTextLine(&x, &y, "F: %.1f %.1f %.1f", force.x, force.y, force.z);
        PrintTextLine(&x, &y, "M: %.1f %.1f %.1f", moment.x, moment.y, moment.z);
    }
    double bearing = 0.0;
    double distance = 0.0;
    control->GetNavigationTarget(0, bearing, distance);
    PrintTextLine(&x, &y, "Nav1:%5.1f %4.0f", bearing, distance / kFeetPerNauticalMile);
    control->GetNavigationTarget(1, bearing, distance);
    PrintTextLine(&x, &y, "Seg:%5.1f %4.0f", bearing, distance / kFeetPerNauticalMile);
    // The label is an argument of the format, not the format itself, so a percent sign in it
    // prints as it stands.
    if (const char* label = control->GetGoalLabel()) PrintTextLine(&x, &y, "%s", label);
    if (mHighLiftControl) PrintTextLine(&x, &y, "%f", static_cast<double>(mHighLiftControl->GetPosition()));
    PrintTextLine(&x, &y, "MagVar:%5.2f (%5.2f)", GetMagneticVariation(), GetPosition().GetMagneticVariation());
    double pitch = 0.0;
    double roll = 0.0;
    // The two lines appear only when the hook is installed and returns true.
    if (gAircraftSystemsHooks.flightDirector && gAircraftSystemsHooks.flightDirector(*this, pitch, roll)) {
        PrintTextLine(&x, &y, "fdP %f", pitch);
        PrintTextLine(&x, &y, "fdR %f", roll);
    }
}
