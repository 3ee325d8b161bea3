// Feeds arbitrary bytes to the three readers of scenery files: the scenery
// manager reading a scenery object file (its 'wobj' items through the object
// factory, with a stand-in model manager and without one), the scan that saving a half tile
// makes of the file it rewrites, and a scenery area reading its description
// file. What was read is written back. The only failure a reader may report
// is the engine's exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/objects/scenery_area_file.h"
#include "scenery/objects/scenery_file.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/scenery_manager.h"
#include "world_object_factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    installWorldObjectFactory();
    // A buffer of the input's own size, so that any read past it shows.
    std::vector<char> bytes(data, data + size);
    const int32_t length = static_cast<int32_t>(bytes.size());

    // With the stand-in model manager, and without one: then the model
    // items are kept as they were read and written back.
    for (const bool withModels : {true, false}) {
        const SModelPartFactory parts = gModelPartFactory;
        if (!withModels) gModelPartFactory = SModelPartFactory();
        {
            CSceneryManager manager;
            manager.SetCurrentFileIndex(1);
            CMemoryStream stream(bytes.data(), length, kSituationStream, true, kTextStream);
            try {
                manager.ReadSceneryStream(stream);
            } catch (const VRK_BasicException&) {
                // A damaged file is reported, not read past.
            }
            CMemoryStream out(1 << 16, kSituationStream, true, kTextStream);
            manager.WriteObject(out);
        }
        gModelPartFactory = parts;
    }

    try {
        const std::vector<std::string> kept = keptSceneryItems(std::string(data, data + size), 10, 20);
        for (const std::string& item : kept)
            if (item.size() > size) __builtin_trap();
    } catch (const VRK_BasicException&) {
    }

    CSceneryFile area(nullptr, "SCENERY\\FUZZ.SCF");
    CMemoryStream stream(bytes.data(), length, 'none', true, kTextStream);
    try {
        area.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
    area.IsInLoadArea(SPosition(1000.0, 2000.0, 0.0));
    return 0;
}
