#pragma once
// What the airplane uses of the aircraft systems: the control, trim, flap,
// brake, gear, warning and autopilot systems that bind themselves to an
// airplane by role, and the systems' start, stop, configuration and data
// messages. The aircraft systems (src/systems) implement the roles: each real
// class derives from its role here as well as from its subsystem base, and
// the airplane finds the roles of an offered subsystem by run-time type. The
// systems side of the whole-vehicle calls goes through gAircraftSystemsHooks.
#include <cstdint>

#include "foundation/streams/tag.h"
#include "sim/engines/engine_controls.h"

class CVehicle;

// The stick and the pedals: angles in degrees.
class CSurfaceControlRole : public virtual CSystemRole {
public:
    virtual double GetAngle() = 0;
    virtual void SetAngle(double degrees) = 0;
    // From a normalised axis value.
    virtual void SetFromAxis(double value) = 0;
    virtual void StepUp() = 0;
    virtual void StepDown() = 0;
    virtual double GetExponential() = 0;
    // Kept in 0..1.
    virtual void SetExponential(double value) = 0;
    virtual void Center() = 0;
    virtual void SetCenteringRate(double rate) = 0;
    // In automatic mode the step keys do nothing.
    virtual void SetAutomatic(int on) = 0;
    // What the automatic mode commands (-1..1) and the full deflection
    // (degrees), for the debug page.
    virtual double GetAutomaticCommand() { return 0.0; }
    virtual double GetMaximumDeflection() { return 0.0; }
};
class CElevatorControlRole : public CSurfaceControlRole { };
class CAileronControlRole : public CSurfaceControlRole { };
class CRudderControlRole : public CSurfaceControlRole {
public:
    // The nose-wheel steering input.
    virtual double GetSteering() = 0;
};

class CTrimControlRole : public virtual CSystemRole {
public:
    virtual double GetAngle() = 0;
    virtual void SetAngle(double degrees) = 0;
    // The same, with the trim there at once rather than after its lag: an
    // airplane placed trimmed.
    virtual void SetAngleAtOnce(double degrees) { SetAngle(degrees); }
    virtual void StepUp() = 0;
    virtual void StepDown() = 0;
    virtual double GetStep() = 0;
    // Kept in 0.001..0.25.
    virtual void SetStep(double step) = 0;
    virtual void Center() = 0;
    virtual void SetAutomatic(int on) = 0;
    // The full deflection (degrees); 0 when the trim does not know it.
    virtual double GetMaximumDeflection() { return 0.0; }
};
class CElevatorTrimControlRole : public CTrimControlRole {
public:
    virtual void SetFromAxis(double value) = 0;
};
class CAileronTrimControlRole : public CTrimControlRole { };
class CRudderTrimControlRole : public CTrimControlRole { };

class CFlapControlRole : public virtual CSystemRole {
public:
    virtual void NotchDown() = 0;
    virtual void NotchUp() = 0;
    virtual void LastNotch() = 0;
    virtual void NotchZero() = 0;
    virtual double GetAngle() = 0;
    // Position as a fraction of full travel.
    virtual double GetFraction() = 0;
};

class CAirBrakeControlRole : public virtual CSystemRole {
public:
    virtual void Set(double value) = 0; // 0..1
    virtual double GetAngle() = 0;
    virtual void Full() = 0;
    virtual void StepOut() = 0;
    virtual void FlagUpdate() = 0;
};

class CHighLiftControlRole : public virtual CSystemRole {
public:
    // The next position, reversing at either end.
    virtual void NextPosition() = 0;
    virtual int32_t GetPosition() = 0;
};

class CGearControlRole : public virtual CSystemRole {
public:
    virtual void Lower() = 0;
    virtual void Raise() = 0;
    virtual void ForcedExtension() = 0;
    virtual void Toggle() = 0;
};

class CBrakeControlRole : public virtual CSystemRole {
public:
    // Side 1 left, -1 right, 0 both.
    virtual void WheelBrake(int32_t side) = 0;
    virtual void ToggleParkingBrake() = 0;
    virtual void SetMode(int32_t mode) = 0;
    virtual void SetFromAxis(double value, int32_t side) = 0;
};

class CAutopilotPanelRole : public virtual CSystemRole {
public:
    virtual void AltitudeHoldOn() = 0;
    virtual void HeadingHoldOn() = 0;
    virtual double GetFlightDirectorPitch() = 0;
    virtual double GetFlightDirectorRoll() = 0;
    // The flight director shows its command bars.
    virtual bool IsFlightDirectorEngaged() = 0;
    // The navigation source the panel follows: 1 NAV, -1 GPS.
    virtual int32_t GetNavSource() = 0;
    // Stores the panel's '_FCS' setting and updates the panel.
    virtual void SetFCSSource(int32_t value) = 0;
    // The '__YD' switch; the panel forces it off while it is off.
    virtual bool IsYdOn() = 0;
    virtual void SetYawDamper(bool on) = 0;
    virtual bool BelongsTo(const CVehicle* vehicle) = 0;
    // The selections the glass displays show and step: the heading bug in
    // whole degrees, the selected altitude in feet and the selected vertical
    // speed in feet per minute (the panel limits it).
    virtual int32_t GetHeadingBug() = 0;
    virtual void SetHeadingBug(int32_t degrees) = 0;
    virtual double GetSelectedAltitude() = 0;
    virtual void SetSelectedAltitude(double feet) = 0;
    virtual double GetSelectedVerticalSpeed() = 0;
    virtual void SetSelectedVerticalSpeed(double feetPerMinute) = 0;

    // The panel's state as the flight displays annunciate it. Each read
    // answers what the panel answers 'getd' with under the same data tag:
    // 'apOn', '_Alt', '_Hdg', '_Nav', '_Apr', '__BC', '_ARM', '__FD', '__YD',
    // 'CPLD', '__GS', '__GA', '_Dsc', '_IAS' (0 off, 1 IAS, 2 Mach), 'clmb'
    // (0 off, 1 low, 2 medium, 3 high), 'Vnav', 'AltS', 'VS_S', '_FCS' (-2
    // and -1 are the FMS positions) and 'alrt'; 0 for any other tag.
    virtual int32_t GetModeState(STag) { return 0; }
    // An unpowered panel annunciates no modes.
    virtual bool IsPanelActive() { return true; }
    // Knots.
    virtual double GetTargetSpeed() { return 0.0; }
    virtual void SetTargetSpeed(double) { }
    // The reads that have no data tag of their own.
    virtual bool IsRollMode() { return false; }
    virtual bool IsPitchMode() { return false; }
    virtual bool IsAltitudeCapture() { return false; }
    virtual bool HasGlideSlopeReceiver() { return false; }
    // What the lateral hold follows: 4 a VOR radial, 13 a localizer.
    virtual int32_t GetLateralHoldKind() { return 0; }

    // What the mode-panel faces light (true engaged or lit). The modes with a
    // data tag read it; the navigation, approach and back-course modes answer
    // the panel's state number (0 off, 1 armed, 2 coupled).
    virtual bool IsApEngaged() { return GetModeState('apOn') != 0; }
    virtual bool IsAltHold() { return GetModeState('_Alt') != 0; }
    virtual bool IsHdgMode() { return GetModeState('_Hdg') != 0; }
    virtual int32_t GetNavMode() { return GetModeState('_Nav'); }
    virtual int32_t GetAprMode() { return GetModeState('_Apr'); }
    virtual int32_t GetBcMode() { return GetModeState('__BC'); }
    virtual bool IsHdgAnnunciated() { return IsHdgMode(); }
    virtual bool IsArmed() { return GetModeState('_ARM') != 0; }
    virtual bool IsGsLit() { return GetModeState('__GS') != 0; }
    virtual bool IsAuxLamp1Lit() { return false; }
    virtual bool IsAuxLamp2Lit() { return false; }
    virtual bool IsTrimLit() { return false; }
    // The self-test's step, 0 when no test runs; it counts down to 1.
    virtual int32_t GetTestStep() { return 0; }
    // The blinking lamps' dark phase.
    virtual bool IsBlinkOff() { return false; }
    // What the alerter knob sets: 0 the selected altitude, 1 the vertical speed.
    virtual int32_t GetKnobMode() { return 0; }
    virtual void SetKnobMode(int32_t) { }
    // Forced off while the panel is off.
    virtual void SetAltitudeArm(bool) { }
    virtual bool IsAltitudeArmed() { return false; }
    virtual void SetVerticalSpeedMode(bool) { }
    virtual bool IsVerticalSpeedMode() { return false; }
    virtual bool IsAltitudeAlert() { return GetModeState('alrt') != 0; }
};

// The master panel of a two-sided autopilot: it forwards to the selected
// side. The held inputs are 1 while a control is held, 0 at its release; the
// reads answer the selected side's state (false without a side).
class CAutopilotMasterPanelRole : public virtual CSystemRole {
public:
    // Selects the other side, moving the engagement with it.
    virtual void Transfer() = 0;
    virtual bool IsSecondSideSelected() = 0;
    virtual void PitchUp(bool on) = 0;
    virtual void PitchDown(bool on) = 0;
    virtual void TurnLeft(bool on) = 0;
    virtual void TurnRight(bool on) = 0;
    // The selected side.
    virtual void SetAutopilot(bool on) = 0;
    // Both sides.
    virtual void SetYawDamper(bool on) = 0;
    virtual void SetTurbulenceMode(bool on) = 0;
    virtual bool IsPitchUpHeld() = 0;
    virtual bool IsPitchDownHeld() = 0;
    virtual bool IsTurnLeftHeld() = 0;
    virtual bool IsTurnRightHeld() = 0;
    virtual bool IsAutopilotEngaged() = 0;
    virtual bool IsYawDamperOn() = 0;
    virtual bool IsTurbulenceMode() = 0;
};

class CStallWarningRole : public virtual CSystemRole {
public:
    virtual int IsOperating() = 0;
    virtual double GetLevel(const CVehicle* airplane) = 0;
};

class CGearWarningRole : public virtual CSystemRole {
public:
    virtual int GetState() = 0;
};

// A system that carries a role flag ('LAND' the landing light, 'NAVI' the
// navigation light) and a state the light keys toggle.
class CFlaggedSystem {
public:
    virtual ~CFlaggedSystem() = default;
    virtual bool HasFlag(STag flag) = 0;
    virtual void ToggleState() = 0;
};

// The systems of a vehicle as a whole. The data messages go to every system
// of the vehicle with system 'AXIS' and hardware 7.
struct SAircraftSystemsHooks {
    void (*start)(CVehicle& vehicle) = nullptr;
    void (*stop)(CVehicle& vehicle) = nullptr;
    void (*configure)(CVehicle& vehicle, int32_t phase) = nullptr;
    // 'getd': true when a system answered, with its value.
    bool (*getData)(CVehicle& vehicle, STag item, int32_t& value) = nullptr;
    // 'setd'.
    void (*setData)(CVehicle& vehicle, STag item, int32_t value) = nullptr;
    // The flight director's pitch and roll (degrees) of the system that
    // answers 'apOn'; false when none answers.
    bool (*flightDirector)(CVehicle& vehicle, double& pitch, double& roll) = nullptr;
};
extern SAircraftSystemsHooks gAircraftSystemsHooks;
inline constexpr uint32_t kAutopilotSystem = 'AXIS';
inline constexpr int32_t kAutopilotHardware = 7;

// The vehicle lights by purpose ("NAV", "BEACON", "STROBE", "LAND", "TAXI"),
// as the traffic's flight phases switch them.
struct SVehicleLightHooks {
    void (*allOff)(CVehicle& vehicle) = nullptr;
    void (*switchOn)(CVehicle& vehicle, const char* purpose) = nullptr;
};
extern SVehicleLightHooks gVehicleLightHooks;
