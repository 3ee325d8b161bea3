// zavedit's start-up installs the AI goals: the goal classes' creators, the
// vehicle controls' goal manager and the AI airplane control, which a
// situation made afterwards must not take back. Run in a child process, so
// that the creators reach no other test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "atc/control/airplane_control.h"
#include "editor/app/zavedit_main.h"
#include "foundation/objects/type_registry.h"
#include "shell/controls/vehicle_control.h"
#include "sim/airplane/airplane.h"
#include "sim/situation.h"

namespace {

int reportUnset(const char* name, bool set)
{
    if (set) return 0;
    std::fprintf(stderr, "unset: %s\n", name);
    return 1;
}

[[noreturn]] void installAndCheckGoals()
{
    installZaveditServices();
    int unset = 0;
    const uint32_t goals[] = {'rept', 'fuel', 'mngn', 'refl', 'lndn', 'gsrv', 'seng', 'ttto', 'tkof', 'vorn', 'vors',
        'ndbn', 'ndbs', 'rnvn', 'rnvs', 'drkn', 'goto', 'apro', 'ttpk', 'arnd', 'ptrn', 'txvs', 'tele', 'taxi', 'aEnd',
        'stnd', 'land'};
    for (uint32_t goal : goals) unset += reportUnset(STag(goal).getText(), getTypeCreator('goal', goal) != nullptr);
    unset += reportUnset("gVehicleControlHooks.newGoals", gVehicleControlHooks.newGoals != nullptr);
    const CreationCallback control = getTypeCreator('cont', 'airc');
    unset += reportUnset("cont airc", control != nullptr);
    if (control) {
        std::unique_ptr<CStreamableObject> made(control());
        unset += reportUnset("cont airc makes CAirplaneControl", dynamic_cast<CAirplaneControl*>(made.get()) != nullptr);
    }
    {
        CSituation situation;
        auto airplane = std::make_unique<CAirplane>();
        unset += reportUnset("a situation's airplane has the AI control",
            dynamic_cast<CAirplaneControl*>(airplane->GetAirplaneControl()) != nullptr);
    }
    std::fflush(stderr);
    std::_Exit(unset);
}

TEST(AIGoalsHooks, TheStartUpInstallsTheGoalsAndTheAirplaneControl)
{
    EXPECT_EXIT(installAndCheckGoals(), ::testing::ExitedWithCode(0), "");
}

} // namespace
