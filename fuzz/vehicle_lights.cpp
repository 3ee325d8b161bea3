// Feeds arbitrary bytes to a vehicle's light manager read from a 'sveh'
// stream in either form, then clones it, writes it back and runs 30 frames
// of its lights. The only failure the reader may report is the engine's
// exception.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/time/frame_time.h"
#include "sim/vehicle/vehicle_lights.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    static const bool installed = (installVehicleLights(), true);
    (void)installed;
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    CMemoryStream stream(input.bytes.get(), input.size, 'sveh', true, input.mode);
    CVehicleLightManager manager;
    try {
        manager.ReadObject(stream, true);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past.
    }
    std::unique_ptr<CVehicleLightManager> copy(manager.Clone(nullptr));
    CMemoryStream out(1 << 18, 'sveh', true, input.mode);
    copy->WriteObject(out);
    gFrameTime = 0x1000;
    for (int frame = 0; frame < 30; ++frame) copy->UpdateAll();
    return 0;
}
