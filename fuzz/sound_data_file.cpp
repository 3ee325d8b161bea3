// Feeds arbitrary bytes to the vehicle sound classes: each of the five reads
// the input as a sound data file, from a vehicle file's stream ('sveh') and
// from another kind ('none'), on an airplane with three engines; then it
// starts and runs ten frames against a sound system that makes up voices,
// while the engines step through their run states, and writes itself back.
// The only failure a reader may report is the engine's exception.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sound/fake_situation.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/recording_sound_system.h"
#include "sound/vehicle/engine_sfx.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

namespace {

// An engine that steps through every run state, one a frame.
class SteppingEngine : public CEngine {
public:
    explicit SteppingEngine(int32_t first) : CEngine(STag('fuzz')), step(first) { }
    int32_t step;
    int32_t GetState() override { return 1 + step % 5; }
    float GetRPMFactor() override { return 1.0f + static_cast<float>(step % 3) / 2.0f; }
    float GetShaftFactor() override { return GetRPMFactor(); }
    float GetSpoolFactor() override { return GetRPMFactor(); }
};

struct SWorld {
    sound_test::RecordingSoundSystem system;
    sound_test::FakeSituation situation;
    CAirplane airplane;
    std::vector<SteppingEngine*> engines; // owned by the airplane's manager

    SWorld()
    {
        MURO::gCurrentSfxManager = &system;
        situation.simulating = true;
        gSituation = &situation;
        gUserObject = &airplane;
        gVehicleEquipmentHooks.engine.create = [](CVehicle& owner, STag) -> CEquipment* {
            return new CEngineManager(&owner);
        };
        gVehicleEquipmentHooks.engine.holdsNothing = nullptr;
        std::string text = "<bgno>\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        airplane.ReadTag('engm', stream);
        CEngineManager* manager = engineManagerOf(airplane);
        for (int32_t i = 0; manager && i < 3; ++i) {
            auto* engine = new SteppingEngine(i);
            manager->AddEngine(engine);
            engines.push_back(engine);
        }
    }
};

void readAs(CVehicleSfx& sound, char* bytes, int32_t size, int32_t mode, STag kind)
{
    CMemoryStream stream(bytes, size, kind, true, mode);
    try {
        sound.ReadObject(stream, true);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SWorld& world = *test_support::fuzzSetUp([] { return std::make_unique<SWorld>(); });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    const std::function<std::unique_ptr<CVehicleSfx>()> classes[] = {
        [&] { return std::make_unique<CVehicleSfx>(world.airplane); },
        [&] { return std::make_unique<CSingleEnginePlaneSfx>(world.airplane); },
        [&] { return std::make_unique<CDualEnginePlaneSfx>(world.airplane); },
        [&] { return std::make_unique<CDualEngineTurboPropSfx>(world.airplane); },
        [&] { return std::make_unique<CDualEngineJetSfx>(world.airplane); },
    };
    for (const auto& make : classes) {
        for (const uint32_t kind : {'sveh', 'none'}) {
            std::unique_ptr<CVehicleSfx> sound = make();
            readAs(*sound, input.bytes.get(), input.size, input.mode, kind);
            sound->Initialize(0);
            for (int frame = 0; frame < 10; ++frame) {
                for (SteppingEngine* engine : world.engines) ++engine->step;
                sound->Update();
                // Every voice that was armed ends now and then.
                if (frame % 3 == 2)
                    for (const auto& [handle, armed] : world.system.armed)
                        if (world.system.playing.count(handle)) world.system.end(handle);
            }
            CMemoryStream out(1 << 18, 'sveh', true, input.mode);
            sound->WriteObject(out);
            world.system.calls.clear();
            world.system.armed.clear();
            world.system.names.clear();
            world.system.playFrames.clear();
            world.system.durations.clear();
        }
    }
    return 0;
}
