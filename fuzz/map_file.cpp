// Feeds arbitrary bytes to the moving map as a chart file of a scratch MAPS
// folder; a chart that loads is then asked for pixels, positions, distances
// and its tile block. The only failure it may report is the engine's
// exception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sim/map/map_file.h"

namespace {

struct SMapScratch {
    std::string folder;
    SMapScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-map-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder + "/MAPS");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SMapScratch scratch;
    if (size > 1 << 20) return 0;
    std::ofstream(scratch.folder + "/MAPS/IN.MAP", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.folder);
    try {
        CMapFile map;
        map.Load("MAPS\\IN.MAP");
        int32_t x = 0, y = 0;
        map.PositionToPixel(map.corner1, x, y);
        SPosition position;
        map.PixelToPosition(x, y, position);
        (void)map.PixelDistance(0, 0, map.width, map.height);
        (void)map.Contains(position);
        (void)map.GetDiagonal();
        // Tiles are missing: each is reported once and left empty.
        map.UpdateTiles(map.width / 2, map.height / 2);
    } catch (const VRK_BasicException&) {
    }
    std::filesystem::current_path(previous);
    return 0;
}
