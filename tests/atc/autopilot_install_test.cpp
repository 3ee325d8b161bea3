// The program's start-up gives the autopilot rows their creators and the
// checklists their manager and cockpit view. It runs in a child process, so
// that the hooks the start-up sets reach no other test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "editor/app/zavedit_main.h"
#include "atc/autopilot/autopilot_master_panel.h"
#include "atc/autopilot/autopilot_panel.h"
#include "atc/autopilot/autopilot_panel_variants.h"
#include "foundation/objects/type_registry.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "systems/checklists/checklists.h"

namespace {

// Installs the program's services and exits with the number of loop rows
// without a creator, naming each on standard error.
[[noreturn]] void installAndCountLoops()
{
    installZaveditServices();
    int unset = 0;
    for (uint32_t tag : {'ayaw', 'ahdg', 'apit', 'avrh', 'aalt', 'aagl', 'pspd', 'mach', 'paoa', 'abrk', 'aspd', 'aaoa',
             'aflp', 'pdmp', 'ydmp', 'cord', 'gnds', 'etrm', 'atrm', 'rtrm', 'zyaw', 'zhdg', 'zpit', 'zvrh', 'zalt',
             'zagl', 'zspd', 'zaoa', 'zgnd', 'albs', 'zlbs', 'avbs', 'zvbs', 'gdss', 'zgds'}) {
        if (!getTypeCreator('aplt', tag)) {
            std::fprintf(stderr, "unset: %s\n", STag(tag).getText());
            ++unset;
        }
    }
    // The autopilot panel over the placeholder of its type.
    CStreamableObject* panel = getTypeCreator('subs', 'appl') ? getTypeCreator('subs', 'appl')() : nullptr;
    if (!dynamic_cast<CAutopilotPanel*>(panel)) {
        std::fprintf(stderr, "appl is not the autopilot panel\n");
        ++unset;
    }
    delete panel;
    // The five units and the master panel, each its own class.
    const auto madeAs = [](uint32_t type, auto* kind) {
        CStreamableObject* made = getTypeCreator('subs', type) ? getTypeCreator('subs', type)() : nullptr;
        const bool right = dynamic_cast<decltype(kind)>(made) != nullptr;
        delete made;
        if (!right) std::fprintf(stderr, "%s is not its unit\n", STag(type).getText());
        return right ? 0 : 1;
    };
    unset += madeAs('K140', static_cast<CKAP140Panel*>(nullptr)) + madeAs('K200', static_cast<CKFC200Panel*>(nullptr)) +
        madeAs('K150', static_cast<CKFC150Panel*>(nullptr)) + madeAs('C085', static_cast<CAFCS85Panel*>(nullptr)) +
        madeAs('C065', static_cast<CAFCS65Panel*>(nullptr)) +
        madeAs('MrAp', static_cast<CAutopilotMasterPanel*>(nullptr));
    // The systems' checklist manager, and the cockpit side of its
    // highlights.
    CCheckSetManager* checklists = gCheckSetHooks.create ? gCheckSetHooks.create() : nullptr;
    if (!dynamic_cast<CChecklistManager*>(checklists)) {
        std::fprintf(stderr, "no checklist manager\n");
        ++unset;
    }
    delete checklists;
    if (!gVehicleEquipmentHooks.cockpit.checklistView) {
        std::fprintf(stderr, "unset: the cockpit's checklist view\n");
        ++unset;
    }
    // The pitch trim lives only inside the pitch hold.
    if (getTypeCreator('aplt', 'ptrm')) {
        std::fprintf(stderr, "set: ptrm\n");
        ++unset;
    }
    std::fflush(stderr);
    std::_Exit(unset);
}

TEST(AutopilotInstall, TheProgramStartUpSetsTheLoopCreators)
{
    EXPECT_EXIT(installAndCountLoops(), ::testing::ExitedWithCode(0), "^$");
}

} // namespace
