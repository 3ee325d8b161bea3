// Aircraft subsystems from arbitrary bytes: the first byte picks one of the
// factory's 'subs' types, the rest is read as that object from a vehicle
// stream and then from a situation stream, in text and in binary form. The
// object is then initialized, connected and updated beside a battery and a
// bus in a recording container, as a vehicle's systems would be. Every
// reader either takes the input or refuses it with an engine exception; none
// may overrun, crash, loop or recurse without end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_panel.h"
#include "avionics/radio/avionics_install.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "support/fuzz_set_up.h"
#include "systems/network/dependent.h"
#include "systems/network/systems_install.h"
#include "systems/systems_fakes.h"

namespace {

void readSubsystemStream(const std::string& bytes, STag kind, int32_t mode, CSubsystem& subsystem)
{
    std::string copy = bytes;
    CMemoryStream stream(copy.data(), static_cast<int32_t>(copy.size()), kind, false, mode);
    try {
        subsystem.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<STag>& types = test_support::fuzzSetUp([] {
        installSystems();
        // The radios have classes of their own, over the systems' stand-ins.
        installAvionics();
        // The autopilot panel and the loops its manager reads.
        installAutopilotLoops();
        installAutopilotPanels();
        std::vector<STag> subsystemTypes;
        for (const STypeRegistryRow& row : gTypeRegistryRows) {
            if (row.baseType == 'subs') subsystemTypes.push_back(STag(row.subType));
        }
        return subsystemTypes;
    });
    if (size < 1) return 0;
    const STag type = types[data[0] % types.size()];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        systems_test::SystemsHarness harness;
        CDependent& battery = harness.dependent("BAT1", HW::BATTERY);
        battery.SetLoad(1.0);
        harness.dependent("BUS1", HW::BUS, {"BAT1"}, HW::BATTERY);
        CSubsystem& tested = harness.add(std::unique_ptr<CSubsystem>(CreateSubsystem(type)));
        readSubsystemStream(bytes, 'sveh', mode, tested);
        readSubsystemStream(bytes, 'levl', mode, tested);
        harness.start();
        for (CSubsystem* subsystem : harness.systems->subsystems) {
            subsystem->Announce();
            subsystem->UpdateLoads();
            subsystem->Update(subsystem->TimeToUpdate(0.05));
        }
        if (auto* dependent = dynamic_cast<CDependent*>(&tested)) {
            dependent->ToggleState();
            dependent->IsSupplied();
            std::unique_ptr<CSubsystem> copy(dependent->Clone());
        }
        CMemoryStream out(1 << 16, 'sveh', true, mode);
        tested.WriteObject(out);
    }
    return 0;
}
