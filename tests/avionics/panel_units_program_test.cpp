// The transponders, the KAP 140 head and the DME heads as the program starts
// them: zavedit's start-up gives their types their classes, and a DME head
// in a vehicle file finds the aircraft's radio manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "avionics/radio/dme_panel.h"
#include "avionics/radio/kap140_radio.h"
#include "avionics/radio/radio_manager.h"
#include "avionics/radio/transponder.h"
#include "editor/app/zavedit_main.h"
#include "foundation/text/vrk_str.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "systems/container/systems.h"
#include "systems/network/subsystem.h"

namespace {

template <class T> bool makes(STag type)
{
    std::unique_ptr<CSubsystem> made(CreateSubsystem(type));
    return dynamic_cast<T*>(made.get()) != nullptr;
}

// Run in a child, so that none of the program's hooks stays set for the
// other tests.
TEST(PanelUnitsProgramWiring, StartUpSetsTheCreatorsAndTheHeadFindsTheRadioManager)
{
    EXPECT_EXIT(
        {
            installZaveditServices();
            const bool creators = makes<CTransponder>('xpdr') && !makes<CBKXPDRKT76Radio>('xpdr') &&
                makes<CBKXPDRKT76Radio>('kt76') && makes<CBKKAP140Radio>('ka14') && makes<CDMEPanel>('dmep') &&
                makes<CDME2Panel>('dme2');
            CVehicle vehicle;
            sim_test::readObject(vehicle,
                "<bgno>\n<elec>\nelec\n<bgno>\n"
                "<subs>\nnavi\n<bgno>\n<uNum>\n1\n<endo>\n<subs>\nnavi\n<bgno>\n<uNum>\n2\n<endo>\n"
                "<subs>\ndme2\n<bgno>\n<endo>\n<endo>\n"
                "<rdmn>\n<bgno>\n<rdio>\nnavi\n1\n<bgno>\n<endo>\n<rdio>\nnavi\n2\n<bgno>\n<endo>\n<endo>\n<endo>\n",
                'sveh');
            auto* systems = dynamic_cast<CSystems*>(vehicle.GetSystems());
            if (systems) systems->Initialize();
            auto* panel = systems ? dynamic_cast<CDME2Panel*>(systems->GetSubsystem(3)) : nullptr;
            auto* manager = dynamic_cast<CRadioManager*>(vehicle.GetRadioManager());
            const bool connected = panel && manager && panel->GetRadioManager() == manager &&
                panel->GetNav1() == manager->FindRadio(CRadio::kNav, 1) && panel->GetNav1() &&
                panel->GetNav2() && panel->GetNav1() != panel->GetNav2();
            VRKStr distance;
            if (panel) {
                panel->Update(2.5);
                panel->GetDistanceText(distance);
            }
            const bool reads = panel && panel->IsActive() && std::string(distance.getText()) == "---";
            std::_Exit(creators && connected && reads ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
