// Letting go of the autopilot in flight: switched off half a second into a
// turn the unit was entering, the ailerons are the pilot's again in the next
// frame, and with no input of the pilot's the airplane does not roll on; a
// flight saved in the turn and loaded again does the same, and an autopilot
// that loses its power lets go as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "atc/autopilot_flight_fixture.h"
#include "systems/controls/aero_control.h"

namespace autopilot_release_test {

using namespace autopilot_flight;

struct SReleaseCase {
    const char* kind;
    double turn;          // degrees of the bug right of the track
    bool flightDirector;  // left on when the autopilot goes off
};

void PrintTo(const SReleaseCase& c, std::ostream* os)
{
    *os << c.kind << " turning " << c.turn << (c.flightDirector ? " with the FD" : "");
}

class AutopilotRelease : public AutopilotFlightTest, public ::testing::WithParamInterface<SReleaseCase> { };

// In the child: HDG on a bug the turn away, the autopilot off 0.5 s later.
// Ends with 5 when the turn had not begun, 6 when the command stays the
// autopilot's, 7 when the bank reaches 30 degrees within 2 s.
[[noreturn]] void letGoInTheTurn(const SReleaseCase& c)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, c.kind);
    auto* ailerons = dynamic_cast<CAeroControl*>(flight.Systems().FindSubsystemOfType('ailr'));
    if (!ailerons) fail(3, "no ailerons");
    // The bug is magnetic: the track less the variation, and the turn.
    const double variation = flight.airplane->GetMagneticVariation();
    flight.Set('_Bug', std::lround(flight.TrackDegrees() - variation + c.turn));
    if (c.flightDirector) flight.Set('fdOn', 1);
    flight.Set('apOn', 1);
    flight.Set('_Hdg', 1);
    flight.Fly(0.5);
    if (flight.panel->GetAutopilot() != 1 || std::fabs(ailerons->GetAutopilotInput()) < 0.05)
        fail(5, "autopilot %g, its aileron input %g", flight.panel->GetAutopilot(), ailerons->GetAutopilotInput());
    flight.Set('apOn', 0);
    double bank = 0.0;
    int frame = 0;
    flight.Fly(2.0, [&] {
        ++frame;
        if (ailerons->GetCommand() != ailerons->GetPilotInput() || ailerons->GetPilotInput() != 0.0)
            fail(6, "frame %g: command %g, pilot %g", frame, ailerons->GetCommand(), ailerons->GetPilotInput());
        bank = std::max(bank, std::fabs(flight.BankDegrees()));
    });
    if (bank >= 30.0) fail(7, "bank %g", bank);
    std::_Exit(0);
}

TEST_P(AutopilotRelease, TheAileronsAreThePilotsFromTheNextFrame)
{
    const SReleaseCase c = GetParam();
    WriteFlight(aircraftWith(c.kind));
    EXPECT_EXIT(letGoInTheTurn(c), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Turns, AutopilotRelease,
    ::testing::Values(SReleaseCase{"K200", 15.0, false}, SReleaseCase{"K200", -15.0, false},
        SReleaseCase{"K200", 15.0, true}, SReleaseCase{"K150", -15.0, true}));

// ---------------------------------------------------------------- a saved turn

class AutopilotReleaseSaved : public AutopilotFlightTest { };

CAeroControl* aileronsOf(SFlight& flight)
{
    auto* ailerons = dynamic_cast<CAeroControl*>(flight.Systems().FindSubsystemOfType('ailr'));
    if (!ailerons) fail(3, "no ailerons");
    return ailerons;
}

// In the child: HDG on a bug 30 degrees right, saved half a second into the
// turn as "turning".
[[noreturn]] void saveInTheTurn()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    CAeroControl* ailerons = aileronsOf(flight);
    flight.HoldHeadingOffTrack(30.0);
    flight.Fly(0.5);
    if (std::fabs(ailerons->GetAutopilotInput()) < 0.05) fail(5, "its aileron input %g", ailerons->GetAutopilotInput());
    gSituation->SaveSituationFile("turning");
    std::_Exit(0);
}

// In the child: the turn loaded afresh leaves the pilot's aileron input at
// 0; HDG settles on the bug; AP off, the airplane stays under 30 degrees of
// bank for 10 s.
[[noreturn]] void loadTheTurn()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, "K200", "turning");
    CAeroControl* ailerons = aileronsOf(flight);
    if (!flight.panel->GetAutopilot() || !flight.panel->GetModeState('_Hdg'))
        fail(5, "AP %g, HDG %g", flight.panel->GetAutopilot(), flight.panel->GetModeState('_Hdg'));
    if (ailerons->GetPilotInput() != 0.0) fail(6, "the pilot's aileron input %g", ailerons->GetPilotInput());
    flight.Fly(60.0);
    const double off = WrapDegrees180(flight.airplane->GetAngles().y * kDegreesPerRadian - flight.panel->GetBugHeading());
    if (std::fabs(off) > 0.5) fail(7, "the heading %g off the bug", off);
    flight.Set('apOn', 0);
    double bank = 0.0;
    flight.Fly(10.0, [&] { bank = std::max(bank, std::fabs(flight.BankDegrees())); });
    if (bank >= 30.0) fail(8, "bank %g", bank);
    std::_Exit(0);
}

TEST_F(AutopilotReleaseSaved, ATurnSavedAndLoadedLeavesThePilotsInputHis)
{
    WriteFlight(aircraftWith("K200"));
    ASSERT_EXIT(saveInTheTurn(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(loadTheTurn(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- power

struct SPowerCase {
    const char* kind;
    bool heading; // HDG turns it; else the wing leveler holds the pilot's bank
};

void PrintTo(const SPowerCase& c, std::ostream* os) { *os << c.kind; }

class AutopilotPowerLoss : public AutopilotFlightTest, public ::testing::WithParamInterface<SPowerCase> { };

// In the child: the unit banks the airplane 20 degrees (HDG on a bug 60
// degrees right, or the wing leveler under the pilot's aileron), then its
// power goes off: from the next frame AP is off, no loop is engaged and
// the aileron command is the pilot's.
[[noreturn]] void losePowerInABank(const SPowerCase& c)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app, c.kind);
    CAeroControl* ailerons = aileronsOf(flight);
    if (c.heading) {
        flight.HoldHeadingOffTrack(60.0);
    } else {
        flight.Set('fdOn', 1);
        flight.Set('apOn', 1);
        flight.Set('gHdg', 1);
        ailerons->SetInput(0.7);
    }
    if (!flight.panel->GetAutopilot()) fail(4, "AP off");
    double seconds = 0.0;
    while (std::fabs(flight.BankDegrees()) < 20.0) {
        if (seconds > 20.0) fail(5, "bank %g after %g s", flight.BankDegrees(), seconds);
        flight.Frame();
        seconds += 1.0 / kFramesPerSecond;
    }
    // Its breaker pulled: the unit's own switch off.
    flight.panel->SetState(0);
    if (flight.panel->IsOn()) fail(4, "still powered");
    int frame = 0;
    flight.Fly(2.0, [&] {
        ++frame;
        if (flight.panel->GetAutopilot() || flight.panel->GetManager().GetEngagedMask() != 0)
            fail(6, "frame %g: AP %g, engaged %g", frame, flight.panel->GetAutopilot(),
                flight.panel->GetManager().GetEngagedMask());
        if (ailerons->GetCommand() != ailerons->GetPilotInput() || ailerons->IsFlyable())
            fail(7, "frame %g: command %g, pilot %g", frame, ailerons->GetCommand(), ailerons->GetPilotInput());
    });
    std::_Exit(0);
}

TEST_P(AutopilotPowerLoss, WithoutPowerTheAutopilotLetsGo)
{
    const SPowerCase c = GetParam();
    WriteFlight(aircraftWith(c.kind));
    EXPECT_EXIT(losePowerInABank(c), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Units, AutopilotPowerLoss,
    ::testing::Values(SPowerCase{"K200", true}, SPowerCase{"K140", true}, SPowerCase{"C085", true},
        SPowerCase{"C065", true}, SPowerCase{"appl", false}));

} // namespace autopilot_release_test
