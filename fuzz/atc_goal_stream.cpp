// An ATC goal tree from arbitrary bytes: a root read from a situation
// ('levl') stream in either form, bound to a subscription of its own with a
// radio, an airplane and a frequency space, then 20 updates of 0.5 s while
// pilot messages arrive, and written back. Reading may refuse the input, and
// a goal may report an engine error in its frame; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "atc/goals/goals_install.h"
#include "atc/radio_transmission_list.h"
#include "atc/services/services_install.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/navigation/comm.h"
#include "sim/vehicle/vehicle.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

namespace {

// The requests and answers a pilot may send, chosen by the input's bytes.
constexpr uint32_t kPilotTags[] = {'rogr', 'rdbk', 'syag', 'cldl', 'ifrp', 'vfrp', 'extd', 'clos', 'ralt', 'rdck',
    'tfst', 'ngcn', 'zzzz', 'rxir', 'rxtt', 'tkof', 'tapp', 'rqto', 'rapp', 'rvta', 'flfw', 'hirr', 'lowr', 'nxwy',
    'rpps', 'trbs', 'trdw', 'trfn', 'cnap', 'take', 'drtr', 'dpta'};
// The facilities the root may find: clearance, flight service, ATIS, both
// of the first two, tower, ground, approach, departure, centre, multicom,
// and a type it has no service for.
constexpr int32_t kServiceTypes[] = {0x2, 0x20, 0x80, 0x22, 0x1, 0x4, 0x8, 0x10, 0x40, 0x200, 0x100};

struct SGoalWorld {
    CRadioTransmissionList space;
    CVehicle airplane;
    CCommRadio radio;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SGoalWorld* world = test_support::fuzzSetUp([] {
        gInstance = new CZavInstance;
        installATCGoals();
        installATCServices();
        auto* made = new SGoalWorld;
        made->airplane.SetTailNumber("N123AB");
        made->radio.SetOwner(&made->airplane);
        made->radio.SetCircuitState(1);
        gFrequencySpectrum = &made->space;
        return made;
    });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;

    CGoalATCTop root;
    CMemoryStream stream(input.bytes.get(), input.size, 'levl', true, input.mode);
    try {
        root.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
        // A corrupt stream is refused; the root keeps what it read.
    }

    CATCSubscription subscription;
    CComm facility;
    facility.SetType(kServiceTypes[data[0] % std::size(kServiceTypes)]);
    facility.SetFrequency(0, 118.3);
    subscription.SetComm(&facility);
    subscription.Attach(nullptr, &world->radio, &world->airplane, 118.3f);
    subscription.atcListener = world->space.TuneListener("SMP", &subscription, 118.3f, SPosition(),
        subscription.pilotToController);
    root.Bind(&subscription);
    for (int32_t update = 0; update < 20; ++update) {
        if (size > static_cast<size_t>(update)) {
            CRadioTransmission call;
            call.pilotWasSender = 1;
            call.atcID = subscription.GetId();
            call.phraseCount = 1;
            call.phrases[0].tag = STag(kPilotTags[data[update] % std::size(kPilotTags)]);
            subscription.pilotToController.Push(call);
        }
        try {
            root.Update(0.5f);
            world->space.Update(0.5f);
        } catch (const VRK_BasicException&) {
            // An engine error of one frame (a pair popped from an empty
            // stack of a corrupt tree, a wave that does not open).
        }
    }
    CMemoryStream out(1 << 16, 'levl', true, input.mode);
    root.WriteObject(out);
    world->space.Untune(subscription.atcListener);
    world->radio.GetQueue().Clear();
    return 0;
}
