// Feeds arbitrary bytes to the shoreline file reader and asks the set it
// accepts for surfaces. The only failure the reader may report is the
// engine's exception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/vrk_exception.h"
#include "scenery/ground_type.h"

namespace {

// The input file by an absolute backslash name, so that the current folder
// (where libFuzzer keeps its corpus) stays as it is.
struct SScratch {
    std::string path;
    std::string name;
    SScratch()
    {
        char pattern[] = "/tmp/zav-fuzz-shoreline-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        path = std::string(pattern) + "/input.b";
        name = path;
        for (char& c : name)
            if (c == '/') c = '\\';
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SScratch scratch;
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
    return 0;
}
