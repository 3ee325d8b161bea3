// A vehicle's system container from arbitrary bytes: the first byte says
// whether the checklist family is present, the rest is read as the 'elec'
// block from a vehicle stream and then from a situation stream, in text and
// in binary form, on a vehicle whose systems entry is the program's: an
// airplane with one wing section, "wing", so that the flight controls bind
// to it and the stall warnings find their wing. The container then starts
// and runs 20 frames, as a vehicle runs it, and is written again. Every reader either takes the input or refuses it with an
// engine exception; none may overrun, crash, loop or recurse without end.
// The debug log and the announcement catalogue go to a scratch folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "scratch_folder.h"
#include "sim/sim_stream.h"
#include "support/fuzz_set_up.h"
#include "systems/container_fixture.h"

namespace {

void readSystems(CSystems& systems, const std::string& bytes, STag kind, int32_t mode)
{
    try {
        sim_test::readObject(systems, bytes, kind, mode);
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    if (size < 1) return 0;
    const bool checklists = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CScratchFolder scratch("systems");
    for (int32_t mode : sim_test::kModes) {
        container_test::VehicleWithSystems fixture;
        fixture.useAirplane();
        if (checklists) gCheckSetHooks.create = &container_test::RecordingChecklists::create;
        CSystems& systems = fixture.create();
        readSystems(systems, bytes, 'sveh', mode);
        readSystems(systems, bytes, 'levl', mode);
        try {
            systems.Initialize();
            systems.EngineStart();
            for (int frame = 0; frame < 20; ++frame) {
                systems.SimulateSystems();
                systems.UpdateSystems();
                systems.UpdateControlSystems();
            }
        } catch (const VRK_BasicException&) {
        }
        CMemoryStream out(1 << 16, 'levl', true, mode);
        systems.WriteObject(out);
    }
    return 0;
}
