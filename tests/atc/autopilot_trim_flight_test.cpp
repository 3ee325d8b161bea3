// The aileron trim under the autopilot: the flight model adds the trim's
// deflection to the ailerons, and the bank hold counts it once, so that a
// trimmed airplane turns onto the bug and settles there as an untrimmed one
// does. Flown without the propeller's torque (the pilot's realism option),
// which would hold the heading a little off whatever the trim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>

#include "atc/autopilot_flight_fixture.h"
#include "foundation/math/math_util.h"
#include "systems/controls/trim_control.h"

namespace autopilot_trim_flight_test {

using namespace autopilot_flight;

class AutopilotAileronTrim : public AutopilotFlightTest, public ::testing::WithParamInterface<double> {
protected:
    // The propeller's torque off in the folder's settings.
    void WithoutTorque()
    {
        const std::string name = platform::resolvePath("system\\zav.ini", Data().string());
        std::ifstream in(name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string off = "noPropTorque=0";
        const size_t at = text.find(off);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, off.size(), "noPropTorque=1");
        std::ofstream(name, std::ios::binary) << text;
    }
};

// In the child: the trim set, then AP, ALT and HDG on a bug 90 degrees right
// of the track: the first turn banks 30.5 degrees at most, and from a minute
// on the track stays within 0.2 degrees of the bug.
[[noreturn]] void turnTrimmed(double trim)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    auto* trimControl = dynamic_cast<CAeroTrimControl*>(flight.Systems().FindSubsystemOfType('atrm'));
    if (!trimControl) fail(3, "no aileron trim");
    trimControl->SetPilotPosition(trim);
    flight.Fly(1.0);
    const double variation = flight.airplane->GetMagneticVariation();
    flight.Set('_Bug', std::lround(flight.TrackDegrees() - variation + 90.0));
    flight.Set('apOn', 1);
    flight.Set('_Alt', 1);
    flight.Set('_Hdg', 1);
    double bank = 0.0;
    flight.Fly(60.0, [&] { bank = std::max(bank, std::fabs(flight.BankDegrees())); });
    if (bank > 30.5) fail(5, "the turn banked %g", bank);
    double off = 0.0;
    flight.Fly(30.0,
        [&] { off = std::max(off, std::fabs(WrapDegrees180(flight.TrackDegrees() - flight.panel->GetBugHeading()))); });
    if (off > 0.2) fail(6, "the track %g off the bug %g", off, flight.panel->GetBugHeading());
    std::_Exit(0);
}

TEST_P(AutopilotAileronTrim, TheTurnAndTheHeadingHeldAreTheUntrimmedOnes)
{
    WriteFlight(aircraftWith("K200"));
    WithoutTorque();
    EXPECT_EXIT(turnTrimmed(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Trims, AutopilotAileronTrim, ::testing::Values(0.0, 0.2, -0.2));

} // namespace autopilot_trim_flight_test
