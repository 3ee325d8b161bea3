// Feeds arbitrary bytes to a vehicle: read from a vehicle file's stream
// ('sveh') and then from a situation file's ('levl'), with a fake for every
// equipment item, then written back in both kinds. The only failure a
// reader may report is the engine's exception.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "sim/vehicle/vehicle.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"
#include "sim/vehicle_fakes.h"

namespace {

void readVehicleAs(CVehicle& vehicle, char* bytes, int32_t size, int32_t mode, STag kind)
{
    CMemoryStream stream(bytes, size, kind, true, mode);
    try {
        vehicle.ReadObject(stream, true);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A missing manager is a reported check that the reader goes on after.
    test_support::fuzzSetUp();
    static vehicle_test::RecordingEquipment equipment;
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    CVehicle vehicle;
    readVehicleAs(vehicle, input.bytes.get(), input.size, input.mode, 'sveh');
    readVehicleAs(vehicle, input.bytes.get(), input.size, input.mode, 'levl');
    for (uint32_t kind : {'sveh', 'levl'}) {
        CMemoryStream out(1 << 16, kind, true, input.mode);
        vehicle.WriteObject(out);
    }
    return 0;
}
