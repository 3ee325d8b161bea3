// zavedit's start-up installers fill the hooks through which the terrain and
// the sun flare reach the situation, the sky and the scene weather. They run
// in a child process, so that the hooks they set reach no other test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "editor/app/zavedit_main.h"
#include "globe/globe_draw_state.h"
#include "sky/effects/lens_flare.h"

namespace {

// Installs the program's hooks and exits with the number of those unset,
// naming each on standard error.
[[noreturn]] void installAndCount()
{
    installZaveditServices();
    struct Hook {
        const char* name;
        bool set;
    };
    const Hook hooks[] = {
        {"gLensFlareHooks.hazeFactor", gLensFlareHooks.hazeFactor != nullptr},
        {"gLensFlareHooks.leftOutOfLineTest", gLensFlareHooks.leftOutOfLineTest != nullptr},
        {"gGlobeHooks.lightState", gGlobeHooks.lightState != nullptr},
        {"gGlobeHooks.lightValue", gGlobeHooks.lightValue != nullptr},
        {"gGlobeHooks.frameTime", gGlobeHooks.frameTime != nullptr},
        {"gGlobeHooks.isUserVehicle", gGlobeHooks.isUserVehicle != nullptr},
        {"gGlobeHooks.groundFog", gGlobeHooks.groundFog != nullptr},
        {"gGlobeHooks.reportError", gGlobeHooks.reportError != nullptr},
        // Filled before, and still filled.
        {"gGlobeHooks.cameraPosition", gGlobeHooks.cameraPosition != nullptr},
        {"gGlobeHooks.countDetailPolygons", gGlobeHooks.countDetailPolygons != nullptr},
        {"gGlobeHooks.editObjectExists", gGlobeHooks.editObjectExists != nullptr},
    };
    int unset = 0;
    for (const Hook& hook : hooks)
        if (!hook.set) {
            std::fprintf(stderr, "unset: %s\n", hook.name);
            ++unset;
        }
    std::fflush(stderr);
    std::_Exit(unset);
}

TEST(ZaveditHooks, TheStartUpInstallersFillTheTerrainAndFlareHooks)
{
    EXPECT_EXIT(installAndCount(), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
