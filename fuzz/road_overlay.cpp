// Feeds arbitrary bytes to the road overlay reader as "roads\000_000.rod"
// (and, by the first byte, as the river file too) through the overlay
// manager's half-tile load. What loads is entered, moved and freed as the
// globe would; a damaged file may only be reported and left out.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "foundation/errors/vrk_exception.h"
#include "globe/globe_draw_state.h"
#include "scenery/overlays/road_overlay.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 18) return 0;
    CScratchFolder inside("road-overlay");
    std::filesystem::create_directory("roads");
    gGlobeHooks.reportError = [](const char*) {};
    const bool river = data[0] & 1;
    writeFile("roads/000_000.rod", data + 1, size - 1);
    if (river)
        writeFile("roads/000_000.riv", data + 1, size - 1);
    else
        std::filesystem::remove("roads/000_000.riv");
    COverlayManager manager;
    manager.LoadHalfTile(0, 0, 0, 0);
    manager.MoveQuadrant(1, 1, 0, 0);
    manager.EnterItems();
    manager.FreeQuadrant(1, 1);
    return 0;
}
