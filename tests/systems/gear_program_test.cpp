// The landing gear as the program runs it: a situation whose airplane file
// holds a gear that asks for its part report leaves GearPart.txt in the
// world folder, and the airplane reads its gear down and fully travelled.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "sim/airplane/airplane.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

class GearProgramTest : public test_support::HeadlessAppTest { };

const char kGearAirplane[] = "<bgno>\n"
                             "<germ>\n"
                             "<bgno>\n"
                             "<time>\n3\n"
                             "<tell>\n"
                             "<gear>\ngear\n<bgno>\n<tim0>\n0\n<tim1>\n3\n"
                             "<part>\n<bgno>\n<name>\nnose strut\n<axis>\nLATERAL\n<tim0>\n0\n<tim1>\n3\n"
                             "<ang0>\n0,0,0\n<ang1>\n90,0,0\n<endo>\n"
                             "<endo>\n"
                             "<endo>\n"
                             "<endo>\n";

TEST_F(GearProgramTest, AnAirplaneThatAsksForItsPartReportLeavesIt)
{
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(
        mRoot / "data", kGearAirplane, systems_test::airplaneSituation(true), &error))
        << error;
    // The program's own start-up, in a child, so that none of its hooks
    // stays set for the other tests.
    EXPECT_EXIT(
        {
            systems_test::QuitAtOnce app;
            systems_test::startWithPlanes(app);
            auto* airplane = dynamic_cast<CAirplane*>(gUserObject);
            if (!airplane || !airplane->GetGearManager()) std::_Exit(3);
            if (!airplane->IsGearDown()) std::_Exit(5);
            double travel = -1.0;
            airplane->GetGearPosition(&travel);
            if (travel != 1.0) {
                std::fprintf(stderr, "travel %g\n", travel);
                std::_Exit(7);
            }
            // The sample airplane has no articulated model, so the report
            // holds no placements; that it was written is what counts here.
            if (!std::filesystem::exists(platform::resolvePath("world/GearPart.txt"))) std::_Exit(6);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
