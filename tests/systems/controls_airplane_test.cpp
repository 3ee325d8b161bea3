// The flight controls in the real container of an airplane: a systems file
// with every one of them connects, each binds to its role, and the
// airplane's keys work them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container_fixture.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle_fakes.h"
#include "systems/controls/aero_control.h"
#include "systems/controls/air_brake.h"
#include "systems/controls/flap_control.h"
#include "systems/controls/flight_monitors.h"
#include "systems/controls/thrust_reverse.h"

namespace {

using container_test::entry;
using container_test::VehicleWithSystems;
using vehicle_test::RecordingChecks;

// The airplane with its role bindings in view.
class BoundAirplane : public CAirplane {
public:
    struct SRole {
        const char* name;
        const void* bound;
    };
    // The list is built from the airplane's pointers at the moment of the call, so call it after
    // the container has started. A role nothing has bound to comes back as null.
    std::vector<SRole> roles() const
    {
        return {{"elevator", mElevatorControl}, {"aileron", mAileronControl}, {"rudder", mRudderControl},
            {"elevator trim", mElevatorTrimControl}, {"aileron trim", mAileronTrimControl},
            {"rudder trim", mRudderTrimControl}, {"air brake", mAirBrakeControl}, {"flap", mFlapControl},
            {"high lift", mHighLiftControl}, {"stall warning", mStallWarning}};
    }
};

std::string everyControl()
{
    // In the lists the count comes first: flpP holds 4 positions, 0, 10, 20 and 30, and flpS has
    // one value for each of them. The tests below rest on these numbers, such as 10 degrees at
    // detent 1 and the air brake's timK of 0.4. The abrk entry nests a whole message block, with
    // its own begin and end, inside its items.
    return entry("batt", "<unId>\nBAT1\n") + entry("elvr", "<scal>\n20\n") + entry("ailr", "<scal>\n15\n") +
           entry("rudr", "<scal>\n25\n") + entry("etrm") + entry("atrm") + entry("rtrm") +
           entry("flap", "<flpP>\n4\n0\n10\n20\n30\n<flpS>\n4\n0\n140\n120\n100\n<dump>\n3\n") + entry("flpg") +
           entry("hild", "<hldP>\n2\n0\n1\n") +
           entry("abrk", "<timK>\n0.4\n<mFlp>\n<bgno>\n<grou>\nflap\n<user>\nHARDWARE,SWITCH\n<endo>\n") +
           entry("trev", "<dTim>\n2\n") + entry("stal", "<wing>\nwing\n") + entry("stlI", "<wing>\nwing\n") +
           entry("ognd") + entry("altm", "<aLim>\n1000\n") + entry("spdm", "<sLim>\n100\n");
}

// The airplane with every control read, an engine for the reverser, and the
// container started.
struct ControlledAirplane {
    ControlledAirplane()
    {
        // The engine block is read after the systems but before Initialize, so the one engine, in
        // state 1 (off), is already there when the container starts.
        fixture.engines({1});
        systems.Initialize();
    }
    // These three members must stay in this order, because they are initialized as declared.
    // useAirplane replaces the fixture's vehicle, so it has to run before read puts the container
    // into that vehicle. The two references point at objects the fixture keeps, and a second
    // useAirplane call would leave them dangling.
    VehicleWithSystems fixture;
    BoundAirplane& airplane = fixture.useAirplane<BoundAirplane>();
    CSystems& systems = fixture.read(everyControl());
};

TEST(ControlsOnTheAirplane, EveryTagConnectsAndBindsItsRole)
{
    // Declared ahead of the plane so that it is in place while the controls are read and
    // connected.
    RecordingChecks checks;
    ControlledAirplane plane;
    BoundAirplane& airplane = plane.airplane;
    CSystems& systems = plane.systems;
    EXPECT_EQ(RecordingChecks::failed(), std::vector<std::string>{});
    for (const BoundAirplane::SRole& role : airplane.roles()) EXPECT_NE(role.bound, nullptr) << role.name;
    const struct {
        uint32_t tag;
        bool made;
    } made[] = {
        {'elvr', dynamic_cast<CElevatorControl*>(systems.FindSubsystemOfType('elvr')) != nullptr},
        {'rudr', dynamic_cast<CRudderControl*>(systems.FindSubsystemOfType('rudr')) != nullptr},
        {'trev', dynamic_cast<CThrustReverseControl*>(systems.FindSubsystemOfType('trev')) != nullptr},
        {'stlI', dynamic_cast<CStallIdent*>(systems.FindSubsystemOfType('stlI')) != nullptr},
        {'spdm', dynamic_cast<CSpeedMonitor*>(systems.FindSubsystemOfType('spdm')) != nullptr},
    };
    // A tag fails here both when the container has no such subsystem and when its object is of
    // another class, since the cast gives null either way.
    for (const auto& m : made) EXPECT_TRUE(m.made) << STag(m.tag).getText();
    auto* rudder = dynamic_cast<CRudderControl*>(systems.FindSubsystemOfType('rudr'));
    ASSERT_NE(rudder, nullptr);
    // Compares addresses: the rudder must hold the very aileron object in this container, not
    // merely one of the same type.
    EXPECT_EQ(rudder->GetAileronControl(), systems.FindSubsystemOfType('ailr'));
    auto* gauge = dynamic_cast<CFlapGage*>(systems.FindSubsystemOfType('flpg'));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetFlapControl(), systems.FindSubsystemOfType('flap'));

    // The surfaces reach the flight model through the airplane.
    const double degrees = 10.0;
    airplane.SetElevator(&degrees);
    systems.SimulateSystems();
    EXPECT_NEAR(airplane.GetElevator(), 10.0, 1e-9);
}

TEST(ControlsOnTheAirplane, FlapKeysStepADetent)
{
    ControlledAirplane plane;
    BoundAirplane& airplane = plane.airplane;
    auto* flaps = dynamic_cast<CFlapControl*>(plane.systems.FindSubsystemOfType('flap'));
    ASSERT_NE(flaps, nullptr);
    // The rows run on one airplane, so each starts from the detent the row before left. Full down
    // at detent 2 stays there, although flpP has a fourth position at detent 3.
    const struct {
        void (CAirplane::*key)();
        int32_t detent;
    } keys[] = {
        {&CAirplane::KeyFlapsExtend, 1},
        {&CAirplane::KeyFlapsExtend, 2},
        {&CAirplane::KeyFlapsFullDown, 2},
        {&CAirplane::KeyFlapsRetract, 1},
        {&CAirplane::KeyFlapsFullUp, 0},
    };
    for (const auto& k : keys) {
        (airplane.*k.key)();
        // No frame has run yet, so this checks that the key changes the command at once; the flap
        // angle is checked after a frame below.
        EXPECT_EQ(flaps->GetCommandedDetent(), k.detent);
    }
    // The last row left detent 0 commanded, so one step gives detent 1, which is 10 degrees in
    // flpP.
    airplane.KeyFlapsExtend();
    plane.fixture.frames(1);
    EXPECT_NEAR(airplane.GetFlapAngle(), 10.0, 1e-9);
}

TEST(ControlsOnTheAirplane, AHeldAirBrakeKeyExtendsItAndItRunsBackAfterwards)
{
    ControlledAirplane plane;
    BoundAirplane& airplane = plane.airplane;
    auto* brake = dynamic_cast<CAirBrakeControl*>(plane.systems.FindSubsystemOfType('abrk'));
    ASSERT_NE(brake, nullptr);
    // Held for four frames of 1/8 s: a step of 0.05 each frame.
    for (int frame = 1; frame <= 4; ++frame) {
        // The key is sent again before each frame because a press lasts for one frame only. The
        // step is timK times the frame time, 0.4 * 0.125 = 0.05.
        airplane.KeyAirBrake();
        plane.fixture.frames(1);
        EXPECT_NEAR(brake->GetCommand(), 0.05 * frame, 1e-9) << frame;
    }
    EXPECT_NEAR(airplane.GetAirBrakeAngle(), 0.2, 1e-9);
    // Let go: the next frame it starts back at 0.4 a second.
    plane.fixture.frames(1);
    // One frame without the key takes off one step, 0.2 - 0.05 = 0.15, and the three frames after
    // it take off the rest.
    EXPECT_NEAR(brake->GetCommand(), 0.15, 1e-9);
    plane.fixture.frames(3);
    EXPECT_NEAR(brake->GetCommand(), 0.0, 1e-9);
    EXPECT_NEAR(airplane.GetAirBrakeAngle(), 0.0, 1e-9);
}

} // namespace
