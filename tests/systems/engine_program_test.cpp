// The engine instruments as the program runs them: the user's airplane with
// a tachometer on each of its two engines shows both speeds in the flight
// bar, and its Hobbs meter's hours go into its history file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

class EngineProgramTest : public test_support::HeadlessAppTest { };

// Two engines of the plain engine model, a tachometer on each, a Hobbs
// meter, and the tail number that names the history file.
const char kEngineAirplaneFile[] = "<bgno>\n"
                             "<acid>\nN101EH\n"
                             "<engm>\n"
                             "<bgno>\n"
                             "<engn>\nengC\n<bgno>\n<endo>\n"
                             "<engn>\nengC\n<bgno>\n<endo>\n"
                             "<endo>\n"
                             "<elec>\n"
                             "elec\n"
                             "<bgno>\n"
                             "<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<endo>\n"
                             "<subs>\ntach\n<bgno>\n<eNum>\n1\n<endo>\n"
                             "<subs>\ntach\n<bgno>\n<eNum>\n2\n<endo>\n"
                             "<subs>\nhobs\n<bgno>\n<batt>\nBAT1\n<endo>\n"
                             "<endo>\n"
                             "<endo>\n";


TEST_F(EngineProgramTest, TheFlightBarShowsBothEngineSpeedsAndTheHobbsHoursAreSaved)
{
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(
        mRoot / "data", kEngineAirplaneFile, systems_test::airplaneSituation(true), &error))
        << error;
    // The program's own start-up, in a child, so that none of its hooks
    // stays set for the other tests.
    EXPECT_EXIT(
        {
            systems_test::QuitAtOnce app;
            CVehicle* airplane = systems_test::startWithUserVehicle(app);
            CEngineManager* engines = engineManagerOf(*airplane);
            if (!engines || engines->GetEngineCount() != 2) {
                std::fprintf(stderr, "engines: %d\n", engines ? engines->GetEngineCount() : -1);
                std::_Exit(5);
            }
            for (int n = 1; n <= 2; ++n) engines->GetEngine(n)->SetRPM(2400.0);
            // What the flight bar (overlay mode 3) shows, as the program's
            // hook reads it from the instruments.
            gOverlayMode = 3;
            SFlightBarValues values;
            if (!gStatusOverlayHooks.getFlightBarValues || !gStatusOverlayHooks.getFlightBarValues(gUserObject, values))
                std::_Exit(6);
            char rpm[64] = "";
            if (values.hasEngine1 && values.hasEngine2)
                std::snprintf(rpm, sizeof rpm, "RPM: %d/%d", static_cast<int>(values.engine1 + 0.5),
                    static_cast<int>(values.engine2 + 0.5));
            if (std::string(rpm) != "RPM: 2400/2400") {
                std::fprintf(stderr, "flight bar: [%s]\n", rpm);
                std::_Exit(7);
            }
            // The Hobbs meter's hours go into the history when the user
            // leaves the airplane.
            airplane->SetHobbsTime(12.5);
            if (airplane->GetHobbsTime() != 12.5) std::_Exit(8);
            airplane->SetUserControlled(0);
            const std::string historyPath = platform::resolvePath("AIRCRAFT/N101EH.HST");
            std::ifstream historyFile(historyPath);
            const std::string history((std::istreambuf_iterator<char>(historyFile)), std::istreambuf_iterator<char>());
            const size_t hobbs = history.find("<HOBS>");
            if (hobbs == std::string::npos || history.find("12.5", hobbs) == std::string::npos) {
                std::fprintf(stderr, "history %s: [%s]\n", historyPath.c_str(), history.c_str());
                std::_Exit(9);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
