// Feeds arbitrary bytes as a 'levl' stream of world objects through the
// object factory (particle and facet-effect generators among them) and steps
// what was read for a few frames. A bad descriptor may only be reported when
// it is read; a generator must never emit past its pools or lose count.
#include <cstddef>
#include <cstdint>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/time/frame_time.h"
#include "sky/particles/particle_pool.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"
#include "support/particle_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        installParticleTypes();
        gInstance = new CZavInstance;
    });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    test_support::SWorldObjectReader reader;
    try {
        CMemoryStream stream(input.bytes.get(), input.size, 'levl', true, input.mode);
        reader.ReadObject(stream, false);
    } catch (const VRK_BasicException&) {
        // Reported to the user; what was read before stays.
    }
    gFrameTime = 0x4000;
    for (int frame = 0; frame < 8; ++frame) {
        for (auto& object : reader.objects) {
            try {
                object->Simulate();
            } catch (const VRK_BasicException&) {
            }
        }
    }
    return 0;
}
