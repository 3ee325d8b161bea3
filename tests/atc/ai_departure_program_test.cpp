// AI traffic departing in the program: the sample world with an airplane
// that the computer flies (not the user's), its AI control reading the ez
// loops and the goal file circuit.gol (take off from SMP, fly on, land).
// Standing on the ground off the runway, within 300 frames it has SMP from
// the sample tables, has sent itself to the runway and is taxiing toward it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "atc/ai_goals/goal_manager.h"
#include "atc/control/airplane_control.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/timer.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/airplane.h"
#include "sim/sample_airport.h"
#include "sim/situation.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

// The Ez loops a taxiing airplane engages, with the rates at which they may
// change its speed (ft/s per second) and its heading (radians per second).
const char* const kTaxiLoops = "<bgno>\n"
                               "<loop>\nzspd\n<bgno>\n<rLim>\n5\n<endo>\n"
                               "<loop>\nzgnd\n<bgno>\n<rLim>\n0.5\n<endo>\n"
                               "<loop>\nzgds\n<bgno>\n<gnds>\n<bgno>\n<rLim>\n0.5\n<endo>\n<endo>\n"
                               "<loop>\nzagl\n<bgno>\n<rLim>\n1\n<endo>\n"
                               "<endo>\n";

class AIDepartureProgram : public test_support::HeadlessAppTest {
protected:
    void WriteWorld()
    {
        const std::string airplane = "<bgno>\n<aion>\n<apAI>\n<bgno>\n"
                                     "<atop>\n<bgno>\n<fcsf>\nez_traffic.fcs\n<endo>\n"
                                     "<gols>\n<bgno>\n<glfn>\ncircuit.gol\n<endo>\n"
                                     "<endo>\n<endo>\n";
        std::string error;
        ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data", airplane.c_str(),
            systems_test::airplaneSituation(false), &error)) << error;
        const std::string world = platform::resolvePath("world", (mRoot / "data").string());
        std::ofstream(world + "/ez_traffic.fcs", std::ios::binary) << kTaxiLoops;
        std::ofstream(world + "/circuit.gol", std::ios::binary)
            << "<bgno>\n<goal>\ntkof\n<bgno>\n<port>\nSMP\n<endo>\n"
               "<goal>\ndrkn\n<bgno>\n<mode>\n2\n<rang>\n3\n<palt>\n2500\n<sped>\n100\n<endo>\n"
               "<goal>\nland\n<bgno>\n<endo>\n<endo>\n";
    }
};

// Frames of a tenth of a second, whatever the machine's speed.
int32_t tenthSecondTicks()
{
    static int32_t ticks = 0;
    ticks += 117965;
    return ticks;
}

// Whether a goal of the type is in the control's list.
bool holdsGoal(const CGoalManager& goals, uint32_t type)
{
    for (int i = 1; i <= goals.GetEntryCount(); ++i) {
        const CGoalLink* link = goals.GetLink(i);
        if (link && !link->done && link->goal && link->goal->GetType() == STag(type)) return true;
    }
    return false;
}

// In the child: the check that failed as the exit code, 0 when all held.
int departureSteps()
{
    systems_test::QuitAtOnce app;
    systems_test::startWithPlanes(app);
    auto* airplane = dynamic_cast<CAirplane*>(gSituation->FindByName("plane"));
    if (!airplane || airplane == gUserObject) return 10;
    auto* control = dynamic_cast<CAirplaneControl*>(airplane->GetAirplaneControl());
    if (!control || !control->GetGoalManager()) return 11;
    if (airplane->IsFullSimulation() || !airplane->GetAIPilot()) return 12;

    // On the ground 1500 ft east and 500 ft south of threshold 36 (the
    // runway runs north through the field's reference point), facing west.
    const SPosition threshold36 = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, -2000.0));
    SPosition start = threshold36.OffsetBy(SVector(1500.0, 0.0, -500.0));
    double ground = 0.0;
    if (!worldGroundElevation(start, ground)) return 13;
    start.altitude = ground;
    airplane->SetPosition(start);
    airplane->SetAngles(SVector(0.0, 270.0 * 3.1415926535898 / 180.0, 0.0));
    airplane->PlacementChanged();
    const double startRange = start.PolarVectorTo(threshold36).range;

    gTickSource = &tenthSecondTicks;
    gEditorMode = 0;
    gSimulateFlag = 1;
    bool loaded = false;
    bool taxiing = false;
    double closest = startRange;
    for (int frame = 0; frame < 300; ++frame) {
        gSituation->RunFrame();
        loaded = loaded || control->GetAirport().mFAAIdentifier.compare("SMP", true) == 0;
        taxiing = taxiing || holdsGoal(*control->GetGoalManager(), 'ttto');
        const double range = airplane->GetPosition().PolarVectorTo(threshold36).range;
        if (range < closest) closest = range;
    }
    if (!loaded) return 14;
    if (!taxiing) {
        VRKStr text;
        control->GetGoalManager()->GetYieldedGoalText(text);
        std::fprintf(stderr, "goal %s, height %.2f\n", text.getText(), airplane->GetHeightAboveGround());
        return 15;
    }
    // Toward the runway, by more than a taxi's first seconds would bring it.
    if (closest > startRange - 200.0) {
        std::fprintf(stderr, "closest %.1f of %.1f\n", closest, startRange);
        return 16;
    }
    return 0;
}

TEST_F(AIDepartureProgram, TheAirplaneTaxisTowardTheRunwayToTakeOff)
{
    WriteWorld();
    EXPECT_EXIT(
        {
            try {
                std::_Exit(departureSteps());
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
