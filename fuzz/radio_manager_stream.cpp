// A vehicle's radio manager item from arbitrary bytes: the input is read as
// the 'rdmn' block from a vehicle stream and then from a situation stream,
// in text and in binary form, into the manager of a vehicle whose systems
// hold two navigation receivers and a direction finder. The manager then
// binds what waited for the systems, moves to the vehicle again, and every
// radio it finds seeks a lap of its band. Every reader either takes the
// input or refuses it with an engine exception; none may overrun, crash,
// loop, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "avionics/avionics_fixture.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "support/fuzz_set_up.h"

namespace {

void readRadioManager(CRadioManager& manager, const std::string& bytes, STag kind, int32_t mode)
{
    try {
        sim_test::readObject(manager, bytes, kind, mode);
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int32_t mode : sim_test::kModes) {
        avionics_test::AvionicsVehicle fixture;
        fixture.read(avionics_test::twoNavsAndADF());
        CRadioManager manager(fixture.vehicle.get());
        readRadioManager(manager, bytes, 'sveh', mode);
        readRadioManager(manager, bytes, 'levl', mode);
        manager.BindPending();
        manager.Rebind(fixture.vehicle.get());
        for (uint32_t kinds : {1u, 2u, 64u, 0xFFFFFFFFu}) {
            for (int32_t unit = 0; unit <= 3; ++unit) {
                if (CRadio* radio = manager.FindRadio(kinds, unit)) radio->SeekUp();
            }
        }
        CMemoryStream out(1 << 16, 'levl', true, mode);
        manager.WriteObject(out);
    }
    return 0;
}
