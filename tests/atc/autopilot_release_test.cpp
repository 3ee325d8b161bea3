// Letting go of the autopilot in flight: switched off half a second into a
// turn the unit was entering, the ailerons are the pilot's again in the next
// frame, and with no input of the pilot's the airplane does not roll on.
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

} // namespace autopilot_release_test
