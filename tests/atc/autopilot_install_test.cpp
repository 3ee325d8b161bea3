// The program's start-up gives the autopilot rows their creators. It runs in
// a child process, so that the hooks the start-up sets reach no other test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "editor/app/zavedit_main.h"
#include "atc/autopilot/autopilot_panel.h"
#include "foundation/objects/type_registry.h"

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
