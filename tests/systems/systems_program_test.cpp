// The aircraft systems as the program runs them: a situation whose airplane
// file has a systems block with a debug log and an announcement catalogue
// loads in the sample data folder, and both files appear there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "shell/app/vrk_app.h"
#include "platform/path.h"
#include "shell/startup/engine_globals.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

class SystemsProgramTest : public test_support::HeadlessAppTest { };

const char kAirplaneFile[] = "<bgno>\n"
                             "<elec>\n"
                             "elec\n"
                             "<bgno>\n"
                             "<dbug>\n"
                             "<tell>\n"
                             "<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<annS>\n<endo>\n"
                             "<subs>\nvolt\n<bgno>\n<unId>\nVLT1\n<mMon>\n<bgno>\n<grou>\nBAT1\n<user>\nHARDWARE,BATTERY\n<endo>\n"
                             "<lowV>\n24\n<endo>\n"
                             "<subs>\ndpnd\n<bgno>\n<unId>\nLAMP\n<eBus>\nNONE\n<endo>\n"
                             "<endo>\n"
                             "<endo>\n";


TEST_F(SystemsProgramTest, AnAirplaneWithADebugLogAndACatalogueLoads)
{
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(
        mRoot / "data", kAirplaneFile, systems_test::airplaneSituation(false), &error))
        << error;
    // The program's own start-up, in a child, so that none of its hooks
    // stays set for the other tests.
    EXPECT_EXIT(
        {
            installZaveditServices();
            systems_test::QuitAtOnce app;
            if (!app.InitInstance()) std::_Exit(4);
            std::filesystem::remove("subsystem.log");
            std::filesystem::remove("announce.svh");
            try {
                gSituation->LoadSituationFile("planes", 1);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "load: %s\n", e.getMessage());
                std::_Exit(2);
            }
            // The log stays open with its vehicle.
            std::fflush(nullptr);
            std::ifstream logFile("subsystem.log");
            const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
            std::ifstream catalogueFile("announce.svh");
            const std::string catalogue(
                (std::istreambuf_iterator<char>(catalogueFile)), std::istreambuf_iterator<char>());
            const bool denied = log.find("Address Request Denied") != std::string::npos;
            const bool listed =
                catalogue.find("st8t") != std::string::npos && catalogue.find("LowV") != std::string::npos;
            if (!denied) std::fprintf(stderr, "log: [%s]\n", log.c_str());
            if (!listed) std::fprintf(stderr, "catalogue: [%s]\n", catalogue.c_str());
            std::_Exit(denied && listed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
