// Feeds arbitrary bytes, as a situation ('levl') stream in either form, to
// the situation's LoadFromStream: its own items, the weather's body, the ATC
// sites ('atcs', with the program's ATC entry installed) and every 'wobj'
// object the factory makes (model objects, with a stand-in model manager, and
// airplanes with their AI pilots' goal trees) go
// through their readers, the loaded world is prepared, and the
// situation is written back. The only failure a reader may report is the
// engine's exception.
#include <cstddef>
#include <cstdint>

#include "atc/atc_install.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/world_object_fakes.h"
#include "sim/airplane/airplane.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/situation_fakes.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

namespace {

situation_test::FakeWeather gFakeWeather;

CSituation* makeSituation()
{
    installATC();
    installAirplanes();
    gSituationServiceHooks[ESituationService::kWeather].create = []() -> void* { return &gFakeWeather; };
    gSituationHooks.weatherObject = [](void*) -> CStreamableObject* { return &gFakeWeather; };
    // A reset makes the services a running situation has, the ATC manager
    // among them.
    auto* situation = new CSituation;
    situation->Reset(true);
    return situation;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static world_test::ModelPartsInstalled parts;
    CSituation* situation = test_support::fuzzSetUp([] { return makeSituation(); });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    CMemoryStream stream(input.bytes.get(), input.size, kSituationStream, false, input.mode);
    try {
        situation->LoadFromStream(&stream, 1);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past.
    }
    CMemoryStream out(1 << 16, kSituationStream, true, input.mode);
    situation->WriteObject(out);
    situation->Reset(true);
    return 0;
}
