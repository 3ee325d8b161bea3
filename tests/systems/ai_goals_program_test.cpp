// AI traffic as the program loads it: an airplane flown by the computer
// whose vehicle file holds its AI control with the ez autopilot loops and a
// goal file of three goals gets the AI control with those goals; a goal file
// named outside the world folder is not read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "atc/ai_goals/goal_manager.h"
#include "atc/control/airplane_control.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/airplane.h"
#include "sim/sample_traffic.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

class AIGoalsProgramTest : public test_support::HeadlessAppTest {
protected:
    // The airplane file naming the goal file, the loops and the goal file
    // of three goals in the world folder.
    void WriteWorld(const std::string& goalFile)
    {
        const std::string airplane = "<bgno>\n<aion>\n<apAI>\n<bgno>\n"
                                     "<atop>\n<bgno>\n<fcsf>\nez_traffic.fcs\n<endo>\n"
                                     "<gols>\n<bgno>\n<glfn>\n" + goalFile + "\n<endo>\n"
                                     "<endo>\n<endo>\n";
        std::string error;
        ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data", airplane.c_str(),
            systems_test::airplaneSituation(true), &error)) << error;
        const std::string world = platform::resolvePath("world", (mRoot / "data").string());
        std::ofstream(world + "/ez_traffic.fcs", std::ios::binary) << sampleTrafficAutopilotText();
        const std::string entry = "<bgno>\n<endo>\n";
        std::ofstream(world + "/circuit.gol", std::ios::binary)
            << "<bgno>\n<goal>\ntkof\n<bgno>\n<port>\nSMP\n<endo>\n<goal>\ngoto\n" << entry << "<goal>\nland\n"
            << entry << "<endo>\n";
    }
};

// The goals the program's airplane holds, as the child's exit code (9 when
// it has no AI control).
[[noreturn]] void exitWithGoalCount()
{
    systems_test::QuitAtOnce app;
    systems_test::startWithPlanes(app);
    auto* airplane = dynamic_cast<CAirplane*>(gUserObject);
    auto* control = airplane ? dynamic_cast<CAirplaneControl*>(airplane->GetAirplaneControl()) : nullptr;
    if (!control) std::_Exit(9);
    if (control->GetAutopilotManager().GetLoopCount() != 12) {
        std::fprintf(stderr, "loops %d\n", control->GetAutopilotManager().GetLoopCount());
        std::_Exit(8);
    }
    const CGoalManager* goals = control->GetGoalManager();
    std::_Exit(goals ? goals->GetEntryCount() : 0);
}

TEST_F(AIGoalsProgramTest, TheAirplaneHoldsTheGoalsOfItsGoalFile)
{
    WriteWorld("circuit.gol");
    EXPECT_EXIT(exitWithGoalCount(), ::testing::ExitedWithCode(3), "");
}

TEST_F(AIGoalsProgramTest, AGoalFileOutsideTheWorldFolderIsNotRead)
{
    WriteWorld("..\\x.gol");
    std::ofstream((mRoot / "data" / "x.gol").string(), std::ios::binary)
        << "<bgno>\n<goal>\nland\n<bgno>\n<endo>\n<endo>\n";
    EXPECT_EXIT(exitWithGoalCount(), ::testing::ExitedWithCode(0), "");
}

} // namespace
