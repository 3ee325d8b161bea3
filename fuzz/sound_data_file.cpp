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
#include "sound/fake_situation.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/recording_sound_system.h"
#include "sound/scripted_airplane.h"
#include "sound/vehicle/engine_sfx.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

namespace {

struct SWorld {
    sound_test::RecordingSoundSystem system;
    sound_test::FakeSituation situation;
    std::vector<sound_test::ScriptedEngine*> engines;
    std::unique_ptr<CAirplane> airplane = sound_test::makeScriptedAirplane(3, engines);

    SWorld()
    {
        MURO::gCurrentSfxManager = &system;
        situation.simulating = true;
        gSituation = &situation;
        gUserObject = airplane.get();
    }
    // Every engine steps through every run state, one a frame, each a step
    // ahead of the one before.
    void Step(int32_t frame)
    {
        for (size_t i = 0; i < engines.size(); ++i) {
            const int32_t step = frame + static_cast<int32_t>(i);
            engines[i]->state = 1 + step % 5;
            engines[i]->rpm = engines[i]->shaft = engines[i]->spool = 1.0f + static_cast<float>(step % 3) / 2.0f;
        }
    }
};

void readSoundAs(CVehicleSfx& sound, char* bytes, int32_t size, int32_t mode, STag kind)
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
        [&] { return std::make_unique<CVehicleSfx>(*world.airplane); },
        [&] { return std::make_unique<CSingleEnginePlaneSfx>(*world.airplane); },
        [&] { return std::make_unique<CDualEnginePlaneSfx>(*world.airplane); },
        [&] { return std::make_unique<CDualEngineTurboPropSfx>(*world.airplane); },
        [&] { return std::make_unique<CDualEngineJetSfx>(*world.airplane); },
    };
    for (const auto& make : classes) {
        for (const uint32_t kind : {'sveh', 'none'}) {
            std::unique_ptr<CVehicleSfx> sound = make();
            readSoundAs(*sound, input.bytes.get(), input.size, input.mode, kind);
            sound->Initialize(0);
            for (int frame = 0; frame < 10; ++frame) {
                world.Step(frame);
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
