// The sample traffic saved on its way and loaded again: N1AI of
// world\aitraffic.sit, flown by its AI pilot from SMP to SME at frames of
// 0.1 s, is saved at points of its flight (taxiing, climbing, cruising,
// entering the pattern, spiralling down, on the downwind, base and final,
// waiting at SME, lifting off from it), the
// program's situation reset and the saved one loaded, as the editor does
// around its command-driven editors. Each time it lands where its pilot is
// going: at SME, or once it has left SME again, at SMP. A situation saved
// without the AI control's progress (an older file) lands too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "atc/pilot/pilot_goal.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "sim/sample_airport.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/sample_weather.h"
#include "support/ai_traffic_files.h"
#include "support/headless_app.h"

namespace {

constexpr double kSavedMile = 6076.0;
constexpr int kTenthsPerSecond = 10;

void tenthOfASecond()
{
    gFrameTime = 6554;
    gSituation->RunFrame();
}

// The field the airplane's AI pilot is flying to: SME until it has landed
// there and left again; null without a pilot.
const char* destinationOf(CVehicle& airplane)
{
    auto* pilot = dynamic_cast<CAIPilot*>(airplane.GetAIPilotObject());
    return pilot ? pilot->endName.getText() : nullptr;
}

bool onTheGroundAt(const CVehicle& airplane, const std::string& field)
{
    const SPosition point = field == "SME" ? sampleEastAirportPoint() : sampleAirportPoint();
    return airplane.GetHeightAboveGround() < 2.0 && airplane.GetPosition().VectorFrom(point).Length() < kSavedMile;
}

void printPilot(CVehicle& airplane)
{
    auto* pilot = dynamic_cast<CAIPilot*>(airplane.GetAIPilotObject());
    std::vector<std::string> lines;
    if (pilot) pilot->GetStatusLines(lines);
    std::fprintf(stderr, "%.1f nm from SME, %.0f ft up:", airplane.GetPosition().VectorFrom(sampleEastAirportPoint()).Length() / kSavedMile,
        airplane.GetHeightAboveGround());
    for (const std::string& line : lines) std::fprintf(stderr, " %s", line.c_str());
    std::fprintf(stderr, "\n");
}

// The text without the object item `tag` of every object in it (its tag
// line and the framed object after it).
std::string withoutItem(const std::string& text, const std::string& tag)
{
    std::istringstream in(text);
    std::string out;
    std::string line;
    int depth = -1;  // inside the item: its nesting, else -1
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of('\t');
        const std::string bare = first == std::string::npos ? "" : line.substr(first);
        if (depth < 0 && bare.rfind(tag, 0) == 0) {
            depth = 0;
            continue;
        }
        if (depth >= 0) {
            if (bare.rfind("<bgno>", 0) == 0) ++depth;
            if (bare.rfind("<endo>", 0) == 0 && --depth == 0) depth = -1;
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no N1AI before or after the reload, 5 no AI
// pilot after it, 8 not landed where its pilot is going within 40 minutes
// of the reload, 9 a throw.
[[noreturn]] void saveAndFlyOn(int seconds, bool keepProgress)
{
    try {
        traffic_files::QuitAtOnce app;
        traffic_files::startTraffic(app);
        auto* airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        if (!airplane) std::_Exit(3);
        gCameraObject = airplane;
        for (int frame = 0; frame < seconds * kTenthsPerSecond; ++frame) tenthOfASecond();
        printPilot(*airplane);
        gSituation->SaveSituationFile("aisaved");
        if (!keepProgress) {
            const std::string file = platform::resolvePath("world\\aisaved.sit");
            traffic_files::writeText(file, withoutItem(traffic_files::readText(file), "<apAI>"));
        }
        gSituation->Reset(true);
        gEditorMode = 0;
        gSimulateFlag = 1;
        gSituation->LoadSituationFile("aisaved", 1);
        airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        if (!airplane) std::_Exit(3);
        gCameraObject = airplane;
        const char* field = destinationOf(*airplane);
        if (!field) std::_Exit(5);
        const std::string destination = field;
        bool landed = onTheGroundAt(*airplane, destination);
        for (int frame = 0; frame < 40 * 60 * kTenthsPerSecond && !landed; ++frame) {
            tenthOfASecond();
            landed = onTheGroundAt(*airplane, destination);
        }
        if (!landed) {
            printPilot(*airplane);
            std::_Exit(8);
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

class AISavedTrafficProgram : public test_support::HeadlessAppTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        const std::string data = (mRoot / "data").string();
        ASSERT_TRUE(writeSampleWorld(data, &error, writeSampleWeatherFile)) << error;
        ASSERT_TRUE(writeSampleTraffic(data, &error, writeSampleTrafficWeatherFile)) << error;
    }
};

TEST_P(AISavedTrafficProgram, SavedOnItsWayItLandsWhereItIsGoing)
{
    EXPECT_EXIT(saveAndFlyOn(GetParam(), true), ::testing::ExitedWithCode(0), "");
}

// Seconds of flight at the save: taxiing out, on the takeoff roll, climbing,
// entering the pattern, spiralling down, on the downwind, base and final,
// waiting at SME, lifting off from it.
INSTANTIATE_TEST_SUITE_P(
    SavedAt, AISavedTrafficProgram, ::testing::Values(20, 60, 300, 800, 950, 1150, 1240, 1300, 1495, 1560));

// A situation saved before the AI control's progress was kept: the pilot's
// downwind has a control without segments to steer along.
TEST_F(AISavedTrafficProgram, SavedOnTheDownwindWithoutTheControlsProgressItLandsAtSME)
{
    EXPECT_EXIT(saveAndFlyOn(1150, false), ::testing::ExitedWithCode(0), "");
}

} // namespace
