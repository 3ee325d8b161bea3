// The checklists as the program runs them: the user's airplane names a
// checklist file in the world folder; the engine key runs its engine start,
// whose items switch the battery and the magneto; the checklist window lists
// the checklists; and a checklist run step by step in the cockpit view shows
// an item's panel with its gauge highlighted, then brings back the panel
// shown before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cockpit/panels/cockpit.h"
#include "cockpit/panels/cockpit_manager.h"
#include "platform/path.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/camera_manager.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/situation.h"
#include "sim/windows/checklist_window.h"
#include "support/headless_app.h"
#include "systems/container/check_set_manager.h"
#include "systems/container/systems.h"
#include "systems/network/dependent.h"
#include "systems/program_world.h"

namespace {

class ChecklistsProgramTest : public test_support::HeadlessAppTest { };

// One engine; a battery and the engine's magneto, both off; the checklist
// file start.chk; two panels, the main one shown first, and the cockpit
// camera.
const char kChecklistAirplane[] = "<bgno>\n"
                                  "<ckmg>\n<bgno>\n"
                                  "<ckpt>\nmain\nmainlist.pnl\n"
                                  "<ckpt>\nleft\nleftlist.pnl\n"
                                  "<endo>\n"
                                  "<cmgr>\n<bgno>\n<came>\ncock\n<bgno>\n<panl>\n<bgno>\n<id__>\nmain\n<main>\n"
                                  "<endo>\n<endo>\n<endo>\n"
                                  "<engm>\n<bgno>\n<engn>\nengC\n<bgno>\n<endo>\n<endo>\n"
                                  "<elec>\nelec\n<bgno>\n"
                                  "<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<hwId>\nBATTERY\n<st8t>\n0\n<endo>\n"
                                  "<subs>\nneto\n<bgno>\n<unId>\nMAG1\n<eNum>\n1\n<endo>\n"
                                  "<chck>\n<bgno>\n<file>\nstart.chk\n<endo>\n"
                                  "<endo>\n"
                                  "<endo>\n";

// An item's message: 'setd' of 1 to the unit of that hardware kind.
std::string switchOn(const char* unit, const char* hardware)
{
    return std::string("<emsg>\n<bgno>\n<grou>\n") + unit + "\n<type>\nINT,1\n<user>\nHARDWARE," + hardware +
        "\n<endo>\n";
}

// The engine start: the battery on the left panel, whose gauge 'bats' is
// highlighted, then the magneto; and a second checklist that only lists.
std::string checklistFile()
{
    return "<bgno>\n"
           "<list>\n<bgno>\n<name>\nEngine start\n<type>\nEngineStart\n<dlay>\n0.5\n"
           "<item>\n<bgno>\n<name>\nBattery on\n<cpnl>\nleft\n<gage>\nbats\n" +
        switchOn("BAT1", "BATTERY") +
        "<endo>\n"
        "<item>\n<bgno>\n<name>\nMagneto on\n" +
        switchOn("MAG1", "SWITCH") +
        "<endo>\n"
        "<endo>\n"
        "<list>\n<bgno>\n<name>\nBefore taxi\n<type>\nTaxi\n<item>\n<bgno>\n<name>\nBrakes\n<endo>\n<endo>\n"
        "<endo>\n";
}

std::string panelWith(const char* gauge)
{
    return std::string("<bgno>\n<gage>\npush\n<bgno>\n<unid>\n") + gauge +
        "\n<size>\n10\n10\n30\n30\n<endo>\n<endo>\n";
}

int32_t stateOf(CSystems& systems, uint32_t type)
{
    auto* unit = dynamic_cast<CDependent*>(systems.FindSubsystemOfType(type));
    return unit ? unit->GetState() : -1;
}

STag currentPanel(CAirplane& airplane)
{
    auto* cockpit = static_cast<CCockpitManager*>(airplane.GetCockpitManager());
    return cockpit && cockpit->GetCurrent() ? cockpit->GetCurrent()->GetId() : STag();
}

[[noreturn]] void runChecklistsInTheProgram()
{
    systems_test::QuitAtOnce app;
    auto* airplane = dynamic_cast<CAirplane*>(systems_test::startWithUserVehicle(app));
    auto* systems = airplane ? dynamic_cast<CSystems*>(airplane->GetSystems()) : nullptr;
    if (!systems || !systems->GetChecklists()) {
        std::fprintf(stderr, "no systems or no checklists\n");
        std::_Exit(5);
    }
    if (stateOf(*systems, 'batt') != 0 || stateOf(*systems, 'neto') != 0) {
        std::fprintf(stderr, "before: battery %d magneto %d\n", stateOf(*systems, 'batt'), stateOf(*systems, 'neto'));
        std::_Exit(6);
    }

    // Quick starts: the engine key runs the whole engine start in the next
    // frame.
    QuickStarts = 1;
    airplane->KeyEngines();
    gSituation->RunFrame();
    if (stateOf(*systems, 'batt') != 1 || stateOf(*systems, 'neto') != 1) {
        std::fprintf(stderr, "after: battery %d magneto %d\n", stateOf(*systems, 'batt'), stateOf(*systems, 'neto'));
        std::_Exit(7);
    }

    // The checklist window lists both checklists by their descriptions.
    gSituation->ToggleChecklistWindow();
    auto* window = dynamic_cast<CChecklistWindow*>(gSituation->FindWindowByTag(STag('chek')));
    if (!window || window->GetEntries().size() != 2 || window->GetEntries()[0]->text != "Engine start" ||
        window->GetEntries()[1]->text != "Before taxi" || window->GetEntries()[0]->items.size() != 2) {
        std::fprintf(stderr, "window %p\n", static_cast<void*>(window));
        std::_Exit(8);
    }
    gSituation->ToggleChecklistWindow();

    // Step by step in the cockpit view: the battery item shows the left
    // panel with its gauge highlighted; the end brings the main panel back.
    const CCamera* camera = airplane->GetCameraManager() ? airplane->GetCameraManager()->GetCurrentCamera() : nullptr;
    if (!camera || camera->GetTag() != STag('cock') || currentPanel(*airplane) != STag('main')) {
        std::fprintf(stderr, "camera %p, panel %s\n", static_cast<const void*>(camera), currentPanel(*airplane).getText());
        std::_Exit(9);
    }
    QuickStarts = 0;
    CCheckSetManager& checklists = *systems->GetChecklists();
    // The container ends its start when the engine did not catch; the key
    // starts again once it is idle.
    for (int frame = 0; frame < 100 && !checklists.IsRunning(); ++frame) {
        airplane->KeyEngines();
        gSituation->RunFrame();
    }
    auto* cockpit = static_cast<CCockpitManager*>(airplane->GetCockpitManager());
    if (!checklists.IsRunning() || currentPanel(*airplane) != STag('left') || !cockpit->GetCurrent()->IsHighlightActive()) {
        std::fprintf(stderr, "running %d, panel %s\n", checklists.IsRunning() ? 1 : 0,
            currentPanel(*airplane).getText());
        std::_Exit(10);
    }
    for (int frame = 0; frame < 2000 && checklists.IsRunning(); ++frame) gSituation->RunFrame();
    if (checklists.IsRunning() || currentPanel(*airplane) != STag('main') || cockpit->GetCurrent()->IsHighlightActive()) {
        std::fprintf(stderr, "end: running %d, panel %s\n", checklists.IsRunning() ? 1 : 0,
            currentPanel(*airplane).getText());
        std::_Exit(11);
    }
    std::_Exit(0);
}

TEST_F(ChecklistsProgramTest, TheEngineKeyRunsTheChecklistsAndTheCockpitShowsTheirPanels)
{
    const std::filesystem::path data = mRoot / "data";
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(data, kChecklistAirplane, systems_test::airplaneSituation(true), &error))
        << error;
    std::ofstream(platform::resolvePath("world", data.string()) + "/start.chk", std::ios::binary) << checklistFile();
    const std::string panels = platform::resolvePath("data", data.string());
    std::ofstream(panels + "/mainlist.pnl", std::ios::binary) << panelWith("mgag");
    std::ofstream(panels + "/leftlist.pnl", std::ios::binary) << panelWith("bats");
    EXPECT_EXIT(runChecklistsInTheProgram(), ::testing::ExitedWithCode(0), "");
}

} // namespace
