// The autopilot's modes as a pilot flies them: a saved flight goes on holding
// what it held and climbing at the rate it climbed, the up and down buttons step from the altitude held, units
// without a pitch axis refuse the altitude modes, an altitude selected before
// the autopilot is held once it engages, and the KFC 200 and 150 engage in
// flight after a frame on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "atc/autopilot_flight_fixture.h"
#include "systems/controls/aero_control.h"

namespace autopilot_modes_flight_test {

using namespace autopilot_flight;

// The altitude the up or down button selects from an altitude held.
double stepped(double held, bool up)
{
    const int32_t t = static_cast<int32_t>(held);
    return up ? (t / 100 + 1) * 100.0 : (t / 100) * 100.0 - 100.0;
}

class AutopilotModesFlight : public AutopilotFlightTest { };

// ---------------------------------------------------------------- a saved flight

// In the child: AP, HDG and ALT stepped up to 6500 ft by five presses of UP,
// a minute flown, the situation saved as "saved".
[[noreturn]] void flyAndSave()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    flight.HoldHeadingOffTrack(0.0);
    flight.Set('_Alt', 1);
    for (int press = 0; press < 5; ++press) flight.Press('__up');
    if (flight.panel->GetHeldAltitude() != 6500.0) fail(5, "held %g", flight.panel->GetHeldAltitude());
    flight.Fly(60.0);
    gSituation->SaveSituationFile("saved");
    std::_Exit(0);
}

// In the child: the saved flight loaded afresh holds 6500 ft for a minute, and
// one press of UP then 6600 ft.
[[noreturn]] void flySaved()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, "K200", "saved");
    if (!flight.panel->GetAutopilot() || flight.panel->GetModeState('_Alt') != 1 ||
        flight.panel->GetHeldAltitude() != 6500.0)
        fail(5, "autopilot %g, ALT %g, held %g", flight.panel->GetAutopilot(), flight.panel->GetModeState('_Alt'),
            flight.panel->GetHeldAltitude());
    flight.Fly(60.0);
    if (std::fabs(flight.Altitude() - 6500.0) > 50.0) fail(6, "at %g after a minute", flight.Altitude());
    flight.Press('__up');
    if (flight.panel->GetHeldAltitude() != 6600.0) fail(7, "held %g after UP", flight.panel->GetHeldAltitude());
    flight.Fly(60.0);
    if (std::fabs(flight.Altitude() - 6600.0) > 50.0) fail(8, "at %g a minute after UP", flight.Altitude());
    std::_Exit(0);
}

TEST_F(AutopilotModesFlight, ASavedFlightLoadedAfreshHoldsItsAltitude)
{
    WriteFlight(aircraftWith("K200"));
    ASSERT_EXIT(flyAndSave(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(flySaved(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- a saved climb

// In the child: AP, HDG and VS at 700 fpm, twenty seconds flown, saved as
// "climbing".
[[noreturn]] void climbAndSave()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    flight.HoldHeadingOffTrack(0.0);
    flight.Set('VS_S', 1);
    flight.Set('VS_C', 700.0, true);
    flight.Fly(20.0);
    if (!flight.panel->IsVerticalSpeedMode() || flight.panel->GetSelectedVerticalSpeed() != 700.0)
        fail(5, "VS %g at %g", flight.panel->IsVerticalSpeedMode(), flight.panel->GetSelectedVerticalSpeed());
    gSituation->SaveSituationFile("climbing");
    std::_Exit(0);
}

// In the child: the climb loaded afresh has VS on at 700 fpm and climbs 700
// ft in the next minute.
[[noreturn]] void flySavedClimb()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, "K200", "climbing");
    if (!flight.panel->IsVerticalSpeedMode() || flight.panel->GetSelectedVerticalSpeed() != 700.0)
        fail(5, "VS %g at %g", flight.panel->IsVerticalSpeedMode(), flight.panel->GetSelectedVerticalSpeed());
    const double start = flight.Altitude();
    flight.Fly(60.0);
    const double climbed = flight.Altitude() - start;
    if (std::fabs(climbed - 700.0) > 150.0) fail(6, "%g ft climbed in a minute", climbed);
    std::_Exit(0);
}

TEST_F(AutopilotModesFlight, AFlightSavedClimbingInVerticalSpeedClimbsAtItsRate)
{
    WriteFlight(aircraftWith("K200"));
    ASSERT_EXIT(climbAndSave(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(flySavedClimb(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- up and down

struct SStepCase {
    const char* name;
    bool engagedFirst; // the autopilot held the altitude and was switched off
    bool up;
};

void PrintTo(const SStepCase& c, std::ostream* os) { *os << c.name; }

class AutopilotStepFromHeld : public AutopilotModesFlight, public ::testing::WithParamInterface<SStepCase> { };

// In the child: ALT selected with the altitude loop never engaged, or reset
// by the autopilot going off; one press selects 100 ft from the altitude
// held, and the loop takes it.
[[noreturn]] void stepFromHeld(const SStepCase& c)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    if (c.engagedFirst) flight.Set('apOn', 1);
    flight.Set('_Alt', 1);
    flight.Fly(1.0);
    if (c.engagedFirst) flight.Set('apOn', 0);
    const double held = flight.panel->GetHeldAltitude();
    if (std::fabs(held - flight.Altitude()) > 50.0) fail(5, "held %g at %g", held, flight.Altitude());
    flight.Press(c.up ? '__up' : '__dn');
    flight.Frame();
    const double wanted = stepped(held, c.up);
    if (flight.panel->GetHeldAltitude() != wanted || flight.panel->GetManager().GetAltitudeTarget() != wanted)
        fail(6, "held %g, target %g, wanted %g", flight.panel->GetHeldAltitude(),
            flight.panel->GetManager().GetAltitudeTarget(), wanted);
    std::_Exit(0);
}

TEST_P(AutopilotStepFromHeld, TheButtonStepsFromTheAltitudeHeld)
{
    WriteFlight(aircraftWith("K200"));
    EXPECT_EXIT(stepFromHeld(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Loops, AutopilotStepFromHeld,
    ::testing::Values(SStepCase{"up with the loop never engaged", false, true},
        SStepCase{"down with the loop never engaged", false, false},
        SStepCase{"up with the loop reset", true, true}));

// ---------------------------------------------------------------- no pitch axis

class AutopilotWithoutPitch : public AutopilotModesFlight, public ::testing::WithParamInterface<const char*> { };

// In the child: the autopilot on (with the FD where the unit needs it), then
// ALT, UP and DOWN, each followed by a second of flight: the ALT light stays
// off and nothing drives the elevator.
[[noreturn]] void altitudeWithoutPitchAxis(const char* kind)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, kind);
    auto* elevator = dynamic_cast<CAeroControl*>(flight.Systems().FindSubsystemOfType('elvr'));
    if (!elevator) fail(3, "no elevator");
    flight.Set('fdOn', 1);
    flight.Set('apOn', 1);
    if (!flight.panel->GetAutopilot()) fail(5, "no autopilot");
    const uint32_t presses[] = {'_Alt', '__up', '__dn'};
    for (uint32_t item : presses) {
        if (item == '_Alt') flight.Set(item, 1);
        else flight.Press(item);
        flight.Fly(1.0, [&] {
            if (flight.panel->GetModeState('_Alt') != 0 || flight.panel->GetManager().IsAnyEngaged(kChannelElevator) ||
                elevator->GetAutopilotInput() != 0.0)
                fail(6, "ALT %g, elevator loops %g, elevator input %g", flight.panel->GetModeState('_Alt'),
                    flight.panel->GetManager().IsAnyEngaged(kChannelElevator), elevator->GetAutopilotInput());
        });
    }
    std::_Exit(0);
}

TEST_P(AutopilotWithoutPitch, AltitudeUpAndDownLeaveThePitchFree)
{
    WriteFlight(aircraftWith(GetParam()));
    EXPECT_EXIT(altitudeWithoutPitchAxis(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Units, AutopilotWithoutPitch, ::testing::Values("appl", "K140"));

// ---------------------------------------------------------------- ALT before AP

class AutopilotAltitudeFirst : public AutopilotModesFlight, public ::testing::WithParamInterface<const char*> { };

// In the child: ALT with the autopilot and FD off, then the autopilot: a
// minute later the altitude of the start is held.
[[noreturn]] void altitudeBeforeAutopilot(const char* kind)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, kind);
    const double start = flight.Altitude();
    flight.Set('_Alt', 1);
    flight.Set('apOn', 1);
    if (!flight.panel->GetAutopilot() || flight.panel->GetModeState('_Alt') != 1)
        fail(5, "autopilot %g, ALT %g", flight.panel->GetAutopilot(), flight.panel->GetModeState('_Alt'));
    flight.Fly(60.0);
    if (std::fabs(flight.Altitude() - start) > 50.0) fail(6, "at %g a minute after %g", flight.Altitude(), start);
    std::_Exit(0);
}

TEST_P(AutopilotAltitudeFirst, TheAltitudeIsHeldOnceTheAutopilotEngages)
{
    WriteFlight(aircraftWith(GetParam()));
    EXPECT_EXIT(altitudeBeforeAutopilot(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Units, AutopilotAltitudeFirst, ::testing::Values("K200", "C085", "C065"));

// ---------------------------------------------------------------- the trim light

class AutopilotAfterGround : public AutopilotModesFlight, public ::testing::WithParamInterface<const char*> { };

// In the child: a frame of the co-pilot (the frame step's branch of the
// ground and the computer pilot: the sample aircraft has no hull to stand
// on), then the pilot's own again at 6000 ft: the FD and the autopilot
// engage and stay engaged a minute.
[[noreturn]] void engageAfterAComputerFrame(const char* kind)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, kind);
    flight.airplane->EngageCopilot();
    flight.Frame();
    const int32_t computer = flight.airplane->GetAIPilot();
    flight.airplane->EngageCopilot();
    if (!computer || flight.airplane->GetAIPilot() || flight.panel->GetTrimLight() != 1)
        fail(5, "computer pilot %g, then %g, trim light %g", computer, flight.airplane->GetAIPilot(),
            flight.panel->GetTrimLight());
    flight.Place(startPosition(), kSampleAircraftCruiseSpeed);
    flight.Frame();
    flight.Set('fdOn', 1);
    flight.Set('apOn', 1);
    double seconds = 0.0;
    flight.Fly(60.0, [&] {
        seconds += 1.0 / kFramesPerSecond;
        if (flight.panel->GetAutopilot() != 1 || !flight.panel->IsFlightDirectorEngaged())
            fail(6, "off %g s after engaging (autopilot %g, trim light %g)", seconds, flight.panel->GetAutopilot(),
                flight.panel->GetTrimLight());
    });
    std::_Exit(0);
}

TEST_P(AutopilotAfterGround, TheAutopilotEngagesInFlightAfterAComputerPilotFrame)
{
    WriteFlight(aircraftWith(GetParam()));
    EXPECT_EXIT(engageAfterAComputerFrame(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Units, AutopilotAfterGround, ::testing::Values("K200", "K150"));

struct STestCase {
    const char* kind;
    double autopilotBlink; // seconds of step 4
};

void PrintTo(const STestCase& c, std::ostream* os) { *os << c.kind; }

class AutopilotSelfTest : public AutopilotModesFlight, public ::testing::WithParamInterface<STestCase> { };

// In the child: TEST pressed in flight: two seconds, then the trim light
// blinks for four, then the autopilot field for the unit's time, and the
// test is complete; the unit switched off then lights the KFC 150's trim
// light and leaves the KFC 200's dark.
[[noreturn]] void selfTestInFlight(const STestCase& c)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, c.kind);
    flight.Set('test', 1);
    bool lightOn = false, lightOff = false;
    flight.Fly(2.1);
    flight.Fly(3.8, [&] {
        if (flight.panel->GetTestMachineStep() != 3) fail(5, "step %g in the light's blink", flight.panel->GetTestMachineStep());
        (flight.panel->GetTrimLight() ? lightOn : lightOff) = true;
    });
    if (!lightOn || !lightOff) fail(6, "the trim light lit %g, dark %g", lightOn, lightOff);
    bool engagedShown = false;
    flight.Fly(c.autopilotBlink, [&] { engagedShown = engagedShown || flight.panel->GetAutopilot() == 1; });
    flight.Fly(1.0);
    if (!engagedShown || flight.panel->GetTestMachineStep() != 1 || flight.panel->GetTestState() != 0 ||
        flight.panel->GetAutopilot() != 0)
        fail(7, "autopilot shown %g, step %g, test state %g", engagedShown, flight.panel->GetTestMachineStep(),
            flight.panel->GetTestState());
    // Its own switch, as a breaker: a 'setd' without a data tag.
    EventMessage off;
    off.SetInt(0);
    off.SetUser(EventMessage::HARDWARE, HW::OTHER);
    flight.panel->ReceiveMessage('setd', static_cast<int32_t>(flight.panel->GetUnitId().getCode()), &off);
    flight.Fly(1.0);
    const int32_t wanted = std::string(c.kind) == "K150" ? 1 : 0;
    if (flight.panel->IsPanelActive() || flight.panel->GetTrimLight() != wanted)
        fail(8, "active %g, trim light %g without power", flight.panel->IsPanelActive(), flight.panel->GetTrimLight());
    std::_Exit(0);
}

TEST_P(AutopilotSelfTest, TheTestBlinksTheTrimLightAndTheAutopilotField)
{
    WriteFlight(aircraftWith(GetParam().kind));
    EXPECT_EXIT(selfTestInFlight(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Units, AutopilotSelfTest, ::testing::Values(STestCase{"K200", 4.0}, STestCase{"K150", 12.0}));

} // namespace autopilot_modes_flight_test
