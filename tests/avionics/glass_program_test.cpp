// The glass displays as the program starts them: zavedit's start-up gives
// 'cmnd' and 'cadd' their classes, and a vehicle file naming them reads,
// connects and updates them without a report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "editor/app/zavedit_main.h"
#include "glass_fixture.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle_fakes.h"
#include "systems/container/systems.h"
#include "systems/network/subsystem.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(GlassProgramWiring, AVehicleFileMakesConnectsAndUpdatesTheDisplays)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            // The engine's start-up has loaded the fonts before any vehicle.
            glass_test::GlassFonts fonts;
            vehicle_test::RecordingChecks checks;
            CVehicle vehicle;
            sim_test::readObject(vehicle,
                "<bgno>\n<elec>\nelec\n<bgno>\n"
                "<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<endo>\n"
                "<subs>\nnavi\n<bgno>\n<uNum>\n1\n<endo>\n<subs>\nnavi\n<bgno>\n<uNum>\n2\n<endo>\n"
                "<subs>\ncmnd\n<bgno>\n<unId>\nMND1\n<endo>\n"
                "<subs>\ncadd\n<bgno>\n<unId>\nADD1\n<endo>\n<endo>\n"
                "<rdmn>\n<bgno>\n<rdio>\nnavi\n1\n<bgno>\n<endo>\n<rdio>\nnavi\n2\n<bgno>\n<endo>\n<endo>\n<endo>\n",
                'sveh');
            auto* systems = dynamic_cast<CSystems*>(vehicle.GetSystems());
            if (systems) systems->Initialize();
            auto* navigation = systems ? dynamic_cast<CCollinsMND*>(systems->FindSubsystemOfType('cmnd')) : nullptr;
            auto* altitude = systems ? dynamic_cast<CCollinsAD*>(systems->FindSubsystemOfType('cadd')) : nullptr;
            const bool made = navigation && altitude;
            const bool connected = made && navigation->IsInitialized() && altitude->IsInitialized() &&
                navigation->GetNav(1) && navigation->GetNav(2) && navigation->GetNav(1) != navigation->GetNav(2);
            for (int step = 0; made && step < 5; ++step) {
                navigation->Update(0.1);
                altitude->Update(0.1);
                navigation->NextMode();
            }
            const auto& reports = vehicle_test::RecordingChecks::failed();
            for (const std::string& report : reports) std::fprintf(stderr, "report: %s\n", report.c_str());
            std::_Exit(made && connected && reports.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
