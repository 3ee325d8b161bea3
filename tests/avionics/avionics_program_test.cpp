// The avionics as the program starts them: zavedit's start-up gives the
// radio types their classes and the vehicles their radio manager item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "editor/app/zavedit_main.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "systems/network/placeholder_subsystem.h"
#include "systems/network/subsystem.h"

namespace {

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(AvionicsProgramWiring, StartUpInstallsTheRadiosAndTheirManager)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            std::unique_ptr<CSubsystem> nav(CreateSubsystem('navi'));
            std::unique_ptr<CSubsystem> rnav(CreateSubsystem('rnav'));
            std::unique_ptr<CSubsystem> adf(CreateSubsystem('adfr'));
            const bool radios = dynamic_cast<CNavRadio*>(nav.get()) && !dynamic_cast<CRNavRadio*>(nav.get()) &&
                dynamic_cast<CRNavRadio*>(rnav.get()) && dynamic_cast<CAutoDirectionFinder*>(adf.get());
            // The other radios keep their stand-ins until they are built.
            std::unique_ptr<CSubsystem> comm(CreateSubsystem('comm'));
            const bool standIn = dynamic_cast<CPlaceholderSubsystem*>(comm.get()) != nullptr;
            const SRadioEntry& entry = gVehicleEquipmentHooks.radio;
            const bool manager = entry.create && entry.clone && entry.initialize && entry.count && entry.radioAt &&
                entry.get && entry.find && entry.set && entry.takeMessage && entry.registerRadio;
            std::_Exit(radios && standIn && manager ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
