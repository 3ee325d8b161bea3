// Feeds arbitrary bytes to the taxiway model-set reader as "data\FUZZ.tms".
// A set that reads is asked the questions the airport asks each frame (the
// pavement test over its grid, the extent) and written again, so that what
// the reader lets through faces the code that relies on it. The only failure
// a reader may report is the engine's exception.

#include <cstddef>
#include <cstdint>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/counting_stream.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 18) return 0;
    CScratchFolder inside("taxiway-set");
    writeFile("data/FUZZ.tms", data, size);
    try {
        CTaxiwayModelSet set;
        set.Load("fuzz");
        SVector lower, upper;
        set.GetExtent(lower, upper);
        for (int i = -1; i <= 8; ++i)
            for (int j = -1; j <= 8; ++j)
                set.OnPavement(SVector(lower.x + (i + 0.5) * set.feetPerTile, 0.0, lower.z + (j + 0.5) * set.feetPerTile));
        CCountingStream count(STag('mset'), false, kBinaryStream);
        set.WriteObject(count);
    } catch (const VRK_BasicException&) {
    }
    return 0;
}
