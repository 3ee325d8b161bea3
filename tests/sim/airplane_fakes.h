/*
 * Provides fakes that stand in for an airplane's control systems and let a test drive it without
 * real ones. A test sets public fields such as an angle, hands the fake to the airplane through
 * Associate, and afterwards reads the counters and values that the calls left behind. The fakes do
 * no simulation: stepping, centring or moving an axis is noted but leaves the angle as it was.
 * TestAirplane covers the other side, replacing the airplane's input queries and opening some of
 * its inherited state to direct writing.
 */
#pragma once
// Recording stand-ins of the aircraft systems an airplane binds by role, and
// an airplane whose inputs (axes, icing, contact) the test sets.
#include <string>
#include <vector>

#include "scenery/cameras/camera_manager.h"
#include "shell/controls/controls.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/airplane/airplane.h"

namespace airplane_test {

// Written over the role so that one body serves aileron, elevator and rudder. Since the methods
// are marked override, a role that lacks one of them fails to compile.
template <class Base> class FakeSurface : public Base {
public:
    double GetAngle() override { return angle; }
    void SetAngle(double degrees) override { angle = degrees; }
    // Keeps the raw axis value and leaves `angle` alone, so a test can tell an axis call from a
    // change of deflection.
    void SetFromAxis(double value) override
    {
        axis = value;
        ++axisCalls;
    }
    void StepUp() override { ++ups; }
    void StepDown() override { ++downs; }
    double GetExponential() override { return exponential; }
    void SetExponential(double value) override { exponential = value; }
    void Center() override { ++centres; }
    void SetCenteringRate(double rate) override { centering = rate; }
    void SetAutomatic(int on) override { automatic = on; }
    double GetMaximumDeflection() override { return travel; }

    // Centering and `automatic` start at -1, a value that tells "not called yet" from a call with
    // 0.
    double angle = 0.0, axis = 0.0, exponential = 0.0, centering = -1.0, travel = 0.0;
    int axisCalls = 0, ups = 0, downs = 0, centres = 0, automatic = -1;
};
class FakeRudder : public FakeSurface<CRudderControlRole> {
public:
    double GetSteering() override { return steering; }
    double steering = 0.0;
};

// The trim counterpart of FakeSurface. StepUp and StepDown are counted but do not move the angle
// by `stepSize`.
template <class Base> class FakeTrim : public Base {
public:
    double GetAngle() override { return angle; }
    void SetAngle(double degrees) override { angle = degrees; }
    void StepUp() override { ++ups; }
    void StepDown() override { ++downs; }
    double GetStep() override { return stepSize; }
    void SetStep(double value) override { stepSize = value; }
    void Center() override { ++centres; }
    void SetAutomatic(int on) override { automatic = on; }
    double GetMaximumDeflection() override { return travel; }

    double angle = 0.0, stepSize = 0.0, travel = 0.0;
    int ups = 0, downs = 0, centres = 0, automatic = -1;
};
// Adds the axis input to the common trim fake, for the elevator trim role.
class FakeElevatorTrim : public FakeTrim<CElevatorTrimControlRole> {
public:
    void SetFromAxis(double value) override
    {
        axis = value;
        ++axisCalls;
    }
    double axis = 0.0;
    int axisCalls = 0;
};

// Notch commands are appended to one string, each with a trailing space, so their order can be
// checked as well as their number: down and then up reads "down up ".
class FakeFlap : public CFlapControlRole {
public:
    void NotchDown() override { calls += "down "; }
    void NotchUp() override { calls += "up "; }
    void LastNotch() override { calls += "last "; }
    void NotchZero() override { calls += "zero "; }
    double GetAngle() override { return angle; }
    // Takes 40 degrees as full flap, so an angle of 30 gives 0.75. There is no clamp, and larger
    // angles give more than 1.
    double GetFraction() override { return angle / 40.0; }
    double angle = 0.0;
    std::string calls;
};

class FakeAirBrake : public CAirBrakeControlRole {
public:
    // Ignored and not recorded; a test sets `angle` itself.
    void Set(double) override { }
    double GetAngle() override { return angle; }
    void Full() override { ++full; }
    void StepOut() override { ++stepsOut; }
    void FlagUpdate() override { ++updates; }
    double angle = 0.0;
    int full = 0, stepsOut = 0, updates = 0;
};

class FakeBrake : public CBrakeControlRole {
public:
    void WheelBrake(int32_t side) override { sides.push_back(side); }
    void ToggleParkingBrake() override { ++parking; }
    void SetMode(int32_t value) override { mode = value; }
    // Packs side and value into one number: side 1 with 250 is stored as 100250. The two stay
    // distinguishable while the value's magnitude is below 50000.
    void SetFromAxis(double value, int32_t side) override { axes.push_back(side * 100000.0 + value); }
    std::vector<int32_t> sides;
    std::vector<double> axes;
    int parking = 0;
    int32_t mode = 0;
};

class FakePanel : public CAutopilotPanelRole {
public:
    // The owner is kept as a plain pointer and merely compared in BelongsTo, never followed or
    // deleted here.
    explicit FakePanel(const CVehicle* owner) : owner(owner) { }
    void AltitudeHoldOn() override { ++altitudeHolds; }
    void HeadingHoldOn() override { ++headingHolds; }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    bool IsFlightDirectorEngaged() override { return false; }
    int32_t GetNavSource() override { return navSource; }
    // Writes the same field that GetNavSource reads, so a source set by the airplane is seen at
    // its next query. The field starts at 1.
    void SetFCSSource(int32_t value) override { navSource = value; }
    bool IsYdOn() override { return yawDamperOn; }
    void SetYawDamper(bool on) override { yawDamperOn = on; }
    int32_t navSource = 1;
    bool yawDamperOn = false;
    bool BelongsTo(const CVehicle* vehicle) override { return vehicle == owner; }
    int32_t GetHeadingBug() override { return 0; }
    void SetHeadingBug(int32_t) override { }
    double GetSelectedAltitude() override { return 0.0; }
    void SetSelectedAltitude(double) override { }
    double GetSelectedVerticalSpeed() override { return 0.0; }
    void SetSelectedVerticalSpeed(double) override { }
    const CVehicle* owner;
    int altitudeHolds = 0, headingHolds = 0;
};

// The airplane with its inputs in the test's hands.
class TestAirplane : public CAirplane {
public:
    // The caller's array needs room for kControlAxisCount floats; all of them are overwritten.
    void GetAxisValues(float* values) override
    {
        for (int i = 0; i < kControlAxisCount; ++i) values[i] = axes[i];
    }
    bool InIcingConditions() const override { return icing; }
    // Pointer and gestalt flag are set together, so the airplane never claims to have models
    // without a manager set here.
    void SetModel(CModelManagerInterface* model)
    {
        mModelManager = model;
        SetGestalt(kGestaltHasModels);
    }
    void SetGroundContact(int32_t contact) { mGroundContact = contact; }
    void SetGravityForce(const SVector& force) { mGravityForce = force; }
    void SetBodyAcceleration(const SVector& acceleration) { mBodyAcceleration = acceleration; }
    void SetGroundType(int32_t type) { mGroundType = type; }
    using CAirplane::AirplaneKey;
    // Makes the camera with this tag the current view.
    void LookThrough(uint32_t tag)
    {
        // Replacing the whole manager leaves the new camera as its sole one, however often this is
        // called. Deleting a null pointer does nothing, so the first call needs no check.
        delete mCameraManager;
        mCameraManager = new CCameraManager;
        mCameraManager->AddCamera(tag, 0, nullptr);
        mCameraManager->Activate(true);
    }

    float axes[kControlAxisCount] = {};
    bool icing = false;
};

} // namespace airplane_test
