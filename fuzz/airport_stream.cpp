// Feeds arbitrary bytes, as a situation ('levl') stream in either form, to an
// airport that the object factory builds (wobj/airp): its own items, the
// runways it reads as objects and the world-object items. The airport then
// rebuilds its area and writes itself back into a situation stream. The only
// failure a reader may report is the engine's exception.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/objects/instance.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/objects/type_registry.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/model_object.h"
#include "scenery/airports/runway_draw.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CZavInstance* factory = test_support::fuzzSetUp([] {
        gRunwayLog = [](const char*) { };
        registerWorldObjectTypes();
        return new CZavInstance;
    });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    std::unique_ptr<CStreamableObject> made(factory->CreateInstance('wobj', 'airp'));
    auto* airport = dynamic_cast<CAirport*>(made.get());
    if (!airport) std::abort();
    CMemoryStream stream(input.bytes.get(), input.size, 'levl', true, input.mode);
    try {
        airport->ReadObject(stream, true);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past; the airport keeps what it read.
    }
    try {
        airport->UpdateExtents();
    } catch (const VRK_WinException&) {
    }
    CMemoryStream out(1 << 16, 'levl', true, input.mode);
    airport->WriteObject(out);
    return 0;
}
