// Faults of the sample traffic's goal files in the program, N1AI flying a
// goal file from SMP at frames of 1/30 s. A goal that fails every frame is
// told once for its type, on stderr and never in the error dialog; a
// damaged goal or flight plan file, or a plan file that is not there, costs
// the airplane that file only: the situation loads, the other airplane flies
// its goals, and the message names the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "atc/ai_goals/ai_fault_report.h"
#include "platform/message_box.h"
#include "support/ai_traffic_files.h"
#include "support/headless_app.h"

namespace {

using traffic_files::goalEntry;
using traffic_files::goalFile;

// Counts the error dialogs the program would show.
class CountedBoxes : public platform::CMessageBoxBackend {
public:
    platform::MessageBoxAnswer show(platform::SMessageBoxRequest& request) override
    {
        ++shown;
        return platform::unattendedAnswer(request);
    }
    int shown = 0;
};

// Take off from SMP, three miles north, land: the goal file of the airplane
// that is not damaged.
std::string circuitFile()
{
    return goalFile(goalEntry("tkof", "<port>\nSMP\n<rway>\n36\n<sped>\n100\n<palt>\n2500\n") +
        goalEntry("drkn", "<mode>\n2\n<rang>\n3\n<palt>\n2500\n<sped>\n100\n") + goalEntry("land"));
}

class AIGoalFaultsProgram : public test_support::HeadlessAppTest { };

// The child ends with the first check that fails: 5 a dialog shown, 6 not
// one line for each failing goal type, 7 a line without the airplane, the
// goal or its fault, 9 a throw.
[[noreturn]] void repeatFailingGoals()
{
    static CountedBoxes boxes;
    platform::setMessageBoxBackend(&boxes);
    static std::vector<std::string> told;
    setAIFaultSink([](const std::string& line) { told.push_back(line); });
    try {
        traffic_files::QuitAtOnce app;
        traffic_files::startTraffic(app);
        for (int frame = 0; frame < 20000; ++frame) traffic_files::frame();
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    for (const std::string& line : told) std::fprintf(stderr, "told: %s\n", line.c_str());
    if (boxes.shown != 0) {
        std::fprintf(stderr, "%d dialogs\n", boxes.shown);
        std::_Exit(5);
    }
    if (told.size() != 2) std::_Exit(6);
    const char* const expected[][2] = {{"'drkn'", "Invalid Dead Reckoning Mode"}, {"'ptrn'", "Invalid Procedure Turn"}};
    for (size_t i = 0; i < 2; ++i) {
        const std::string& line = told[i];
        if (line.find("N1AI") == std::string::npos || line.find(expected[i][0]) == std::string::npos ||
            line.find(expected[i][1]) == std::string::npos)
            std::_Exit(7);
    }
    std::_Exit(0);
}

// A dead reckoning and a procedure turn without their modes fail at once;
// the repeat reads the file again, so they fail again every few frames.
TEST_F(AIGoalFaultsProgram, AGoalFailingEveryFrameIsToldOncePerTypeAndNeverInADialog)
{
    std::string error;
    ASSERT_TRUE(traffic_files::writeTrafficWorld((mRoot / "data").string(), "faulty.gol",
        goalFile(goalEntry("drkn") + goalEntry("ptrn") + goalEntry("rept")), &error)) << error;
    EXPECT_EXIT(repeatFailingGoals(), ::testing::ExitedWithCode(0), "");
}

// The child ends with the first check that fails: 2 the situation not
// loaded, 3 an airplane missing, 5 N1AI with goals of the damaged file, 6
// N1AI with a flight plan from the damaged plan file, 7 N2AI without its
// goals, 8 N2AI still where it was parked after 30 s, 9 a throw.
[[noreturn]] void loadBesideADamagedFile(bool damagedPlan)
{
    try {
        traffic_files::QuitAtOnce app;
        traffic_files::startTraffic(app);
        CAirplane* damaged = traffic_files::airplaneNamed("N1AI");
        CAirplane* other = traffic_files::airplaneNamed("N2AI");
        if (!damaged || !other) std::_Exit(3);
        if (!damagedPlan && traffic_files::goalCount(damaged) != 0) std::_Exit(5);
        if (damagedPlan && damaged->GetFlightPlan()) std::_Exit(6);
        if (traffic_files::goalCount(other) != 3) std::_Exit(7);
        const SPosition parked = other->GetPosition();
        for (int frame = 0; frame < 900; ++frame) traffic_files::frame();
        if (other->GetPosition().VectorFrom(parked).Length() < 50.0) std::_Exit(8);
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

TEST_F(AIGoalFaultsProgram, ADamagedGoalOrPlanFileCostsItsAirplaneThatFileOnly)
{
    const std::string cutPlan = "<bgno>\n<wpnt>\nsarw\n<bgno>\n<dbky>\nSMP\n";
    struct Case {
        const char* name;
        std::string goalText;  // N1AI's goal file; empty: the circuit
        std::string planText;  // its flight plan file; empty: none
        const char* message;   // what stderr must hold
        bool planMissing = false; // the plan file named but not there
    };
    const Case cases[] = {
        {"unknown goal type", goalFile(goalEntry("tkof") + goalEntry("wxyz")), "",
            "Goal file world.damaged\\.gol not read: AI goal is not registered"},
        {"bad token count", goalFile("<goal>\ntkof 1\n<bgno>\n<endo>\n"), "",
            "Goal file world.damaged\\.gol not read: bad token count"},
        {"bad link", goalFile("<goal>\ntkof 0 2\n<bgno>\n<endo>\n"), "",
            "Goal file world.damaged\\.gol not read: bad goal link"},
        {"truncated", "<bgno>\n<goal>\ntkof\n<bgno>\n<port>\nSMP\n", "",
            "Goal file world.damaged\\.gol not read: Stream corrupt.* in world.damaged\\.gol"},
        {"garbage", std::string("<bgno>\n<goal>\ntkof\n") + std::string(3000, '\x7f') + "\n\x01\x02<goal\n<<<<>\n", "",
            "Goal file world.damaged\\.gol not read: "},
        {"truncated plan", "", cutPlan, "Flight plan file damaged\\.fpl not read: Stream corrupt"},
        {"garbage plan", "", std::string("<bgno>\n<wpnt>\n") + std::string(2000, '\x01') + "\n<<>>\n",
            "Flight plan file damaged\\.fpl not read: "},
        {"missing plan", "", "",
            "Can't open flight plan file damaged\\.fpl for N1AI \\(aiplane\\.air\\); the vehicle goes without a "
            "flight plan",
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = (mRoot / "data").string();
        const bool plan = !c.planText.empty() || c.planMissing;
        std::string error;
        ASSERT_TRUE(traffic_files::writeTrafficWorld(data, plan ? "circuit.gol" : "damaged.gol",
            plan ? circuitFile() : c.goalText, &error, "circuit.gol",
            plan ? "<fplf> ---- flight plan ----\ndamaged.fpl\n" : "")) << error;
        traffic_files::writeText(platform::resolvePath("world", data) + "/circuit.gol", circuitFile());
        std::filesystem::remove(data + "/damaged.fpl");
        if (plan && !c.planMissing) traffic_files::writeText(data + "/damaged.fpl", c.planText);
        EXPECT_EXIT(loadBesideADamagedFile(plan), ::testing::ExitedWithCode(0), c.message);
    }
}

} // namespace
