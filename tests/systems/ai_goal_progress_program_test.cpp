// The sample traffic's progress kept by a saved situation: N1AI flies the
// goal file circuit.gol from SMP (take off, three miles north, land) at
// frames of 1/30 s; the situation is saved, the program's situation reset
// and the saved one loaded, as the editor does around its command-driven
// editors. Saved on the downwind leg it flies on from there at the speed it
// had and lands; saved on the ground before its takeoff, it takes off once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/sample_airport.h"
#include "support/ai_traffic_files.h"
#include "support/headless_app.h"

namespace {

using traffic_files::goalEntry;
using traffic_files::goalFile;

constexpr double kProgressMile = 6076.0;
constexpr int kProgressFramesPerSecond = 30;

// The first goal of the type in the airplane's list that is not finished.
const CGoal* progressLiveGoal(CAirplane* airplane, uint32_t type)
{
    const CAirplaneControl* control = traffic_files::controlOf(airplane);
    const CGoalManager* goals = control ? control->GetGoalManager() : nullptr;
    for (int i = 1; goals && i <= goals->GetEntryCount(); ++i) {
        const CGoalLink* link = goals->GetLink(i);
        if (!link->done && link->goal && link->goal->GetType() == STag(type)) return link->goal.get();
    }
    return nullptr;
}

void printProgressGoals(CAirplane* airplane)
{
    const CAirplaneControl* control = traffic_files::controlOf(airplane);
    const CGoalManager* goals = control ? control->GetGoalManager() : nullptr;
    for (int i = 1; goals && i <= goals->GetEntryCount(); ++i) {
        const CGoalLink* link = goals->GetLink(i);
        std::fprintf(stderr, "goal %s phase %d%s\n", link->goal->GetType().getText(),
            static_cast<int>(link->goal->phase), link->done ? " done" : "");
    }
}

bool onTheGroundAtSMP(CAirplane* airplane)
{
    return airplane->GetHeightAboveGround() < 2.0 &&
        airplane->GetPosition().VectorFrom(sampleAirportPoint()).Length() < kProgressMile;
}

// Saves the situation, resets the program's and loads the saved one; N1AI
// as loaded (the child ends with 3 without it).
CAirplane* saveResetAndLoad()
{
    gSituation->SaveSituationFile("aisaved");
    gSituation->Reset(true);
    gEditorMode = 0;
    gSimulateFlag = 1;
    gSituation->LoadSituationFile("aisaved", 1);
    CAirplane* airplane = traffic_files::airplaneNamed("N1AI");
    if (!airplane) std::_Exit(3);
    return airplane;
}

class AIGoalProgressProgram : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        ASSERT_TRUE(traffic_files::writeTrafficWorld((mRoot / "data").string(), "circuit.gol",
            goalFile(goalEntry("tkof", "<port>\nSMP\n<rway>\n36\n<sped>\n100\n<palt>\n2500\n") +
                goalEntry("drkn", "<mode>\n2\n<rang>\n3\n<palt>\n2500\n<sped>\n100\n") + goalEntry("land")),
            &error)) << error;
    }
};

// The child ends with the first check that fails: 4 no downwind within 20
// minutes, 5 the goals read back not those of the downwind, 6 the speed not
// the one saved, 7 climbing away again, 8 not landed within 20 minutes, 9 a
// throw.
[[noreturn]] void saveOnTheDownwind()
{
    try {
        traffic_files::QuitAtOnce app;
        traffic_files::startTraffic(app);
        CAirplane* airplane = traffic_files::airplaneNamed("N1AI");
        if (!airplane) std::_Exit(3);
        int downwind = 0;
        for (int frame = 0; frame < 20 * 60 * kProgressFramesPerSecond && downwind < 10 * kProgressFramesPerSecond; ++frame) {
            traffic_files::frame();
            const CGoal* pattern = progressLiveGoal(airplane, 'stnd');
            if (pattern && pattern->phase == 6) ++downwind;
        }
        if (downwind < 10 * kProgressFramesPerSecond) {
            printProgressGoals(airplane);
            std::_Exit(4);
        }
        const double speed = airplane->GetSpeed();
        airplane = saveResetAndLoad();
        const CGoal* pattern = progressLiveGoal(airplane, 'stnd');
        if (progressLiveGoal(airplane, 'tkof') || progressLiveGoal(airplane, 'drkn') || !pattern || pattern->phase != 6) {
            printProgressGoals(airplane);
            std::_Exit(5);
        }
        traffic_files::frame();
        if (std::fabs(airplane->GetSpeed() - speed) > 3.0) {
            std::fprintf(stderr, "speed %.1f, saved %.1f ft/s\n", airplane->GetSpeed(), speed);
            std::_Exit(6);
        }
        // From the downwind down to the runway: never back up.
        const double ceiling = airplane->GetHeightAboveGround() + 100.0;
        bool landed = false;
        for (int frame = 0; frame < 20 * 60 * kProgressFramesPerSecond && !landed; ++frame) {
            traffic_files::frame();
            if (airplane->GetHeightAboveGround() > ceiling) {
                std::fprintf(stderr, "%.0f ft up, %.0f ft at the reload\n", airplane->GetHeightAboveGround(),
                    ceiling - 100.0);
                printProgressGoals(airplane);
                std::_Exit(7);
            }
            landed = onTheGroundAtSMP(airplane);
        }
        if (!landed) {
            printProgressGoals(airplane);
            std::_Exit(8);
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

TEST_F(AIGoalProgressProgram, SavedOnTheDownwindItFliesOnAtItsSpeedAndLands)
{
    EXPECT_EXIT(saveOnTheDownwind(), ::testing::ExitedWithCode(0), "");
}

// The child ends with the first check that fails: 4 in the air before the
// save, 5 the takeoff not read back, 7 not one takeoff, 8 not landed within
// 20 minutes, 9 a throw.
[[noreturn]] void saveBeforeTheTakeoff()
{
    try {
        traffic_files::QuitAtOnce app;
        traffic_files::startTraffic(app);
        CAirplane* airplane = traffic_files::airplaneNamed("N1AI");
        if (!airplane) std::_Exit(3);
        for (int frame = 0; frame < 5 * kProgressFramesPerSecond; ++frame) traffic_files::frame();
        if (airplane->GetHeightAboveGround() > 2.0) std::_Exit(4);
        airplane = saveResetAndLoad();
        if (!progressLiveGoal(airplane, 'tkof')) {
            printProgressGoals(airplane);
            std::_Exit(5);
        }
        int takeoffs = 0;
        bool flying = false;
        int landedFrames = 0;
        // Two minutes on the ground after the landing: a goal file started
        // again would take off a second time.
        for (int frame = 0; frame < 20 * 60 * kProgressFramesPerSecond && landedFrames < 120 * kProgressFramesPerSecond; ++frame) {
            traffic_files::frame();
            const double height = airplane->GetHeightAboveGround();
            if (!flying && height > 100.0) {
                flying = true;
                ++takeoffs;
            } else if (flying && height < 2.0) {
                flying = false;
            }
            if (takeoffs > 0 && !flying && onTheGroundAtSMP(airplane)) ++landedFrames;
        }
        if (takeoffs != 1) {
            std::fprintf(stderr, "%d takeoffs\n", takeoffs);
            printProgressGoals(airplane);
            std::_Exit(7);
        }
        if (landedFrames < 120 * kProgressFramesPerSecond) {
            printProgressGoals(airplane);
            std::_Exit(8);
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

TEST_F(AIGoalProgressProgram, SavedOnTheGroundBeforeItsTakeoffItTakesOffOnce)
{
    EXPECT_EXIT(saveBeforeTheTakeoff(), ::testing::ExitedWithCode(0), "");
}

} // namespace
