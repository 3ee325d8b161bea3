// Feeds arbitrary bytes to the shoreline tools: the reader into a set (asked
// for surfaces), the world map's coastline reader, the meridian split and a
// half-plane clip. The only failure
// they may report is the engine's exception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/map/world_coastline_map.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/ground/ground_type.h"
#include "scenery/ground/shoreline.h"

namespace {

// The input file by an absolute backslash name; the tools write their output
// to "coast" below the scratch folder, entered only during a run so that the
// folder where libFuzzer keeps its corpus stays the current one otherwise.
struct SShorelineScratch {
    std::string folder;
    std::string path;
    std::string name;
    SShorelineScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-shoreline-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder + "/coast");
        // The map reads its default coastline when it is made: none at all.
        std::ofstream(folder + "/coast/gshhs_c.b", std::ios::binary);
        path = folder + "/input.b";
        name = path;
        for (char& c : name)
            if (c == '/') c = '\\';
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SShorelineScratch scratch;
    if (size > 1 << 20) return 0;
    std::ofstream(scratch.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        CGroundTypePolygonSet set;
        set.ReadShorelineFile(scratch.name.c_str());
        for (double x : {-3600.0, 0.0, 3600.0})
            for (double z : {-3600.0, 0.0, 3600.0}) (void)set.GetGroundTypeAt(SPosition(z, x, 0.0));
        (void)set.FindPolygonContainingRectangle(SVector(0, 0, 0), SVector(3600, 0, 3600));
    } catch (const VRK_BasicException&) {
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.folder);
    static CWorldCoastlineMap map;
    try {
        map.LoadFile(scratch.name.c_str());
    } catch (const VRK_BasicException&) {
    }
    for (int tool = 0; tool < 2; ++tool) {
        try {
            if (tool == 0)
                SplitShorelineAtMeridian(scratch.name.c_str(), "prime.b");
            else
                ClipShorelineHalfPlane(scratch.name.c_str(), kShorelineKeepSouth, 10.0, "half.b");
        } catch (const VRK_BasicException&) {
        }
    }
    std::filesystem::current_path(previous);
    return 0;
}
