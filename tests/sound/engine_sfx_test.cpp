// The engine sounds of airplanes: each machine's rows driven by a scripted
// run state, pitch and volume, the propeller's fade, the auxiliary power
// unit, and the classes' sound data files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_situation.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "recording_sound_system.h"
#include "scripted_airplane.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/sample_cache.h"
#include "sound_fixture.h"
#include "systems/network/dependent.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/sound_install.h"
#include "sound/vehicle/engine_sfx.h"
#include "support/restored_value.h"

namespace {

using Calls = std::vector<std::string>;
using sound_test::RecordingSoundSystem;

using sound_test::ScriptedEngine;

// A sound class with the view the test gives it.
template <class Sound> class Viewed : public Sound {
public:
    using Sound::Sound;
    // mView lives in a base that depends on the template parameter, so it is found only through
    // this->.
    void SetView(int32_t view) { this->mView = view; }
};

// One name under each tag for the engine, propeller and auxiliary unit. The opening line
// "<bgno>\n" is 7 characters long, and a later test relies on that to put an item of its own in
// front.
const char kEngineFile[] =
    "<bgno>\n"
    "<enst>\nstart.wav\n\n<ensp>\nstop.wav\n\n<ensi>\nidle.wav\n\n<enis>\nistop.wav\n\n"
    "<prsi>\nprop.wav\n\n<pris>\npstop.wav\n\n<apsi>\napu.wav\n\n<apis>\napustop.wav\n\n"
    "<endo>\n";

// Drives a sound object against a recording system. A test sets a scripted engine's state or rpm,
// calls PlayEvent() or Update(), and compares the calls that reached the system. The frame time is
// global and fixed, so fades and ramps can be counted in updates.
class EngineSfxTest : public ::testing::Test {
protected:
    EngineSfxTest()
    {
        // The recording system must be current before the manager is reset, so that whatever is
        // forwarded from here on reaches it.
        MURO::gCurrentSfxManager = &system_;
        gSfxManager->reset();
        situation_.simulating = true;
        gSituation = &situation_;
        // As this is half a second, a whole second is 0x10000 in this unit.
        gFrameTime = 0x8000; // half a second
        // The start-idle samples loop from frame 100 to 900; the others do
        // not loop.
        system_.samples["idle.wav"] = {1000, 1, 100, 900};
        system_.samples["prop.wav"] = {1000, 1, 100, 900};
        system_.samples["apu.wav"] = {1000, 1, 100, 900};
        // The length of 600 counts in the jet table: 250 frames into this sample, 350 are left.
        system_.samples["istop.wav"] = {600, 0, 0, 0};
        system_.samples["apustop.wav"] = {600, 0, 0, 0};
    }
    ~EngineSfxTest() override { gSfxManager->reset(); }

    // A new user airplane with scripted engines.
    CAirplane& Airplane(int count)
    {
        // The old airplane goes first. Sound objects made for it keep a reference to it, so they
        // must already be gone: tests that call Make() more than once put each object in a scope
        // of its own.
        airplane_.reset();
        airplane_ = sound_test::makeScriptedAirplane(count, engines_);
        gUserObject = airplane_.get();
        return *airplane_;
    }

    template <class Sound> std::unique_ptr<Viewed<Sound>> Make(int engines, const std::string& file = kEngineFile)
    {
        auto sound = std::make_unique<Viewed<Sound>>(Airplane(engines));
        sim_test::readObject(*sound, file, kVehicleStream);
        // Throws away the calls made while building and reading, so a test starts with an empty
        // list.
        system_.take();
        return sound;
    }

    // The calls that change what is heard, without the locks and places.
    Calls Heard()
    {
        Calls heard;
        // Takes everything and leaves out the locks, positions and velocities. rfind with start 0
        // matches only at the front of the call, so it tests for a prefix.
        for (const std::string& call : system_.take())
            if (call != "lock" && call != "unlock" && call.rfind("position ", 0) != 0 &&
                call.rfind("velocity ", 0) != 0)
                heard.push_back(call);
        return heard;
    }

    // Runs the machine of an event from state 1 through the path to `from`,
    // lets every voice reach frame 250, then steps to `to`: the calls of the
    // step.
    template <class Sound>
    Calls Row(Sound& sound, ScriptedEngine& engine, uint32_t event, int32_t from, int32_t to)
    {
        // The states that lead from off to each state, with a voice.
        const std::vector<int32_t> paths[] = {{}, {}, {2}, {2, 3}, {4}, {5}};
        // Each step plays one event. For state 3 the path is 2, then 3, which makes voices #1 and
        // #2; that is why rows starting from 3 stop #2.
        for (const int32_t state : paths[from]) {
            engine.state = state;
            sound.PlayEvent(STag(event), 0);
        }
        // Puts each playing voice 250 frames in. Where a row expects frame 250, the new sample
        // takes over the old one's position; other numbers are derived from it or from the loop.
        for (const int32_t voice : system_.playing) system_.playFrames[voice] = 250;
        // The calls made on the way to `from` are dropped; only those of the last step are
        // compared.
        system_.take();
        // The event itself carries no state. The machine reads the new one from the engine and
        // compares it with the state it stored at the last event.
        engine.state = to;
        sound.PlayEvent(STag(event), 0);
        return Heard();
    }

    // One step of a state machine and the exact calls expected from it, in order. An empty list
    // means the pair makes no sound call.
    struct SRow {
        int32_t from;
        int32_t to;
        Calls calls;
    };

    // These come before the objects below, so they are destroyed after them and put the globals
    // back last.
    test_support::RestoredValue<MURO::CSfxManager*> current_{MURO::gCurrentSfxManager};
    test_support::RestoredValue<CWorldObject*> user_{gUserObject};
    test_support::RestoredValue<CSituation*> situationSaved_{gSituation};
    test_support::RestoredValue<int32_t> frameTime_{gFrameTime};
    test_support::RestoredValue<SVehicleEquipmentHooks> equipment_{gVehicleEquipmentHooks};
    sound_test::FakeSituation situation_;
    RecordingSoundSystem system_;
    // Declared after the situation and the sound system, so it is destroyed before them, while
    // both still exist.
    std::unique_ptr<CAirplane> airplane_;
    std::vector<ScriptedEngine*> engines_; // owned by the airplane's manager
};

TEST_F(EngineSfxTest, PitchAndVolumeFollowTheRatioWithinTheBendRange)
{
    // The expected figures follow pitch = low + (ratio - 1) * (high - low), not below 0. Bend 0.5
    // to 2.5 at ratio 1.25 gives 0.5 + 0.25 * 2 = 1.0. The volume share is (pitch - low) /
    // min(width, 1), at most 1: here 0.5, so 0.6 + 0.5 * 0.4 = 0.8 inside and 0.35 + 0.5 * 0.65 =
    // 0.675 outside.
    const struct {
        const char* bend; // null: the defaults 1 and 2
        double ratio;
        double pitch;
        double inside;
        double outside;
    } cases[] = {
        {nullptr, 1.0, 1.0, 0.6, 0.35},
        {nullptr, 2.0, 2.0, 1.0, 1.0},
        {nullptr, 1.5, 1.5, 0.8, 0.675},
        // A range wider than 1 is full one unit above its bottom.
        {"0.5\n2.5\n", 1.25, 1.0, 0.8, 0.675},
        {"0.5\n2.5\n", 2.0, 2.5, 1.0, 1.0},
        // A narrow range spreads over its width.
        {"1.0\n1.5\n", 1.5, 1.25, 0.8, 0.675},
        // A silent pitch still sounds at 0.6.
        {"0.0\n0.0\n", 1.0, 0.0, 0.6, 0.6},
        // An empty range does not divide by its width.
        {"1.0\n1.0\n", 2.0, 1.0, 0.6, 0.35},
        // A range below 0 gives the silent pitch, never a negative one.
        {"-1.0\n-3.0\n", 2.0, 0.0, 0.6, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bend ? c.bend : "defaults") + " ratio " + std::to_string(c.ratio));
        // The file holds only the bend item, or nothing at all, so the defaults are tested by
        // leaving the item out.
        const std::string file = c.bend ? std::string("<bgno>\n<bend>\n") + c.bend + "<endo>\n" : "<bgno>\n<endo>\n";
        const auto sound = Make<CDualEnginePlaneSfx>(2, file);
        const double pitch = sound->PitchFor(c.ratio);
        EXPECT_NEAR(pitch, c.pitch, 1e-6);
        // View 0 is heard from inside the airplane, any other view used here from outside.
        sound->SetView(0);
        EXPECT_NEAR(sound->VolumeFor(pitch), c.inside, 1e-6);
        // At pitch 0 only the inside volume is checked; the outside figure of such a row is not
        // compared.
        if (pitch > 0.0) {
            sound->SetView(1);
            EXPECT_NEAR(sound->VolumeFor(pitch), c.outside, 1e-6);
        }
    }
}

TEST_F(EngineSfxTest, TheFourSoundMachineOfTheSingleEngine)
{
    // "#n" is the n-th voice of the row. "pitch #1 1.00 2.00" is a change to pitch 1.00 spread
    // over two seconds, while "pitchOverFrame" follows the engine within a frame. Frame 100 is the
    // start of the idle loop, and 800 is the length of that loop, 900 - 100.
    const SRow rows[] = {
        {1, 2, {"play idle.wav #1", "frame #1 100", "pitch #1 1.00 2.00", "volume #1 1.00", "flags #1 31"}},
        {1, 4, {"preload start.wav", "preload idle.wav", "play start.wav #1", "volume #1 1.00", "flags #1 31"}},
        {2, 2, {"stop #1", "play idle.wav #2", "frame #2 100", "pitchOverFrame #2 1.00", "volume #2 1.00",
                   "flags #2 31"}},
        // The wind-down begins a loop's length into the idle-stop sample.
        {2, 1, {"stop #1", "play istop.wav #2", "frame #2 800", "pitch #2 1.00 2.00", "volume #2 1.00",
                   "flags #2 31"}},
        {2, 3, {"stop #1", "play istop.wav #2", "frame #2 800", "pitch #2 1.00 2.00", "volume #2 1.00",
                   "flags #2 31"}},
        {3, 2, {"stop #2", "play idle.wav #3", "frame #3 100", "pitch #3 1.00 2.00", "volume #3 1.00",
                   "flags #3 31"}},
        // The engine caught: the loop goes on where the start had come.
        {4, 2, {"unload start.wav 0", "stop #1", "play idle.wav #2", "frame #2 250", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 31"}},
        {4, 1, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 31"}},
        {4, 3, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 31"}},
        // Pairs not listed, and 5, which a piston engine does not report.
        {1, 3, {}},
        {2, 4, {}},
        {1, 5, {}},
        {5, 2, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        // Each row starts counting its voices at #1 again, whatever the row before it used.
        system_.nextHandle = 1;
        const auto sound = Make<CSingleEnginePlaneSfx>(1);
        EXPECT_EQ(Row(*sound, *engines_[0], 'engn', row.from, row.to), row.calls);
        // The new state is stored even when the pair plays nothing; otherwise the next event would
        // compare with an outdated state.
        EXPECT_EQ(sound->GetEngineSound().state, row.to);
    }
}

TEST_F(EngineSfxTest, TheFourSoundMachineOfTheDualEngine)
{
    // Differs from the single engine in two ways: the voices get flags 20 instead of 31, and
    // leaving the loop for 1 or 3 first unloads idle.wav. Cranking may be reported as 4 or 5, with
    // the same calls for both.
    const SRow rows[] = {
        {1, 2, {"play idle.wav #1", "frame #1 100", "pitch #1 1.00 2.00", "volume #1 1.00", "flags #1 20"}},
        {1, 5, {"preload start.wav", "preload idle.wav", "play start.wav #1", "volume #1 1.00", "flags #1 20"}},
        // The loop is let go before the wind-down.
        {2, 1, {"unload idle.wav 0", "stop #1", "play istop.wav #2", "frame #2 800", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {5, 2, {"unload start.wav 0", "stop #1", "play idle.wav #2", "frame #2 250", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {5, 3, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 20"}},
        {1, 4, {"preload start.wav", "preload idle.wav", "play start.wav #1", "volume #1 1.00", "flags #1 20"}},
        {2, 2, {"stop #1", "play idle.wav #2", "frame #2 100", "pitchOverFrame #2 1.00", "volume #2 1.00",
                   "flags #2 20"}},
        {2, 3, {"unload idle.wav 0", "stop #1", "play istop.wav #2", "frame #2 800", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {3, 2, {"stop #2", "play idle.wav #3", "frame #3 100", "pitch #3 1.00 2.00", "volume #3 1.00",
                   "flags #3 20"}},
        {4, 2, {"unload start.wav 0", "stop #1", "play idle.wav #2", "frame #2 250", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {4, 1, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 20"}},
        {3, 1, {}},
        {2, 5, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        system_.nextHandle = 1;
        const auto sound = Make<CDualEnginePlaneSfx>(2);
        // The second engine is driven, not the first, so that an event reaching the wrong record
        // would show.
        EXPECT_EQ(Row(*sound, *engines_[1], 'eng2', row.from, row.to), row.calls);
        // The other engine stays silent.
        EXPECT_EQ(sound->GetEngineSound(0).voice, 0);
    }
}

TEST_F(EngineSfxTest, TheTurbopropEngineRunsIn4AndCranksIn5)
{
    // Both 2 and 4 count as running here, so 4 to 2 makes no call: the loop already plays. They
    // still end differently. From 2 the engine winds down with istop.wav at frame 800, while from
    // 4 it breaks off into stop.wav at the frame the loop had reached.
    const SRow rows[] = {
        {1, 2, {"play idle.wav #1", "frame #1 100", "pitch #1 1.00 2.00", "volume #1 1.00", "flags #1 20"}},
        {1, 4, {"play idle.wav #1", "frame #1 100", "pitch #1 1.00 2.00", "volume #1 1.00", "flags #1 20"}},
        {1, 5, {"preload start.wav", "preload idle.wav", "play start.wav #1", "volume #1 1.00", "flags #1 20"}},
        {2, 4, {"stop #1", "play idle.wav #2", "frame #2 100", "pitchOverFrame #2 1.00", "volume #2 1.00",
                   "flags #2 20"}},
        {2, 3, {"unload idle.wav 0", "stop #1", "play istop.wav #2", "frame #2 800", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {3, 4, {"unload start.wav 0", "stop #2", "play idle.wav #3", "frame #3 100", "pitch #3 1.00 2.00",
                   "volume #3 1.00", "flags #3 20"}},
        {3, 5, {"preload start.wav", "preload idle.wav", "stop #2", "play start.wav #3", "volume #3 1.00",
                   "flags #3 20"}},
        {4, 1, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 20"}},
        {5, 4, {"unload start.wav 0", "stop #1", "play idle.wav #2", "frame #2 250", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {5, 1, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 20"}},
        {5, 3, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 20"}},
        {5, 2, {"unload start.wav 0", "stop #1", "play idle.wav #2", "frame #2 250", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {2, 2, {"stop #1", "play idle.wav #2", "frame #2 100", "pitchOverFrame #2 1.00", "volume #2 1.00",
                   "flags #2 20"}},
        {2, 1, {"unload idle.wav 0", "stop #1", "play istop.wav #2", "frame #2 800", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {3, 2, {"unload start.wav 0", "stop #2", "play idle.wav #3", "frame #3 100", "pitch #3 1.00 2.00",
                   "volume #3 1.00", "flags #3 20"}},
        {4, 3, {"stop #1", "play stop.wav #2", "frame #2 250", "flags #2 20"}},
        {4, 2, {}},
        {1, 3, {}},
        {2, 5, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        system_.nextHandle = 1;
        // The class needs its engines in the order of the records: 'eng1' belongs to the first
        // one.
        const auto sound = Make<CDualEngineTurboPropSfx>(2);
        EXPECT_EQ(Row(*sound, *engines_[0], 'eng1', row.from, row.to), row.calls);
    }
}

TEST_F(EngineSfxTest, TheTwoSoundMachineOfJetEngines)
{
    // Only idle.wav and istop.wav are used, and cranking plays the idle sample from its beginning
    // instead of from its loop. Going from 2 to 1, the stop sample starts at 250 - 100 = 150, the
    // distance past the loop's start. Going from 3 to 4, the loop starts at 600 - 250 = 350, the
    // frames the stop sample had left.
    const SRow rows[] = {
        {1, 2, {"play idle.wav #1", "frame #1 100", "pitch #1 1.00 2.00", "volume #1 1.00", "flags #1 20"}},
        {1, 4, {"play idle.wav #1", "pitch #1 1.00 2.00", "volume #1 1.00", "flags #1 20"}},
        {1, 5, {"preload idle.wav", "play idle.wav #1", "volume #1 1.00", "flags #1 20"}},
        // The stop begins as far in as the loop had come past its start.
        {2, 1, {"unload idle.wav 0", "stop #1", "play istop.wav #2", "frame #2 150", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {2, 2, {"stop #1", "play idle.wav #2", "frame #2 100", "pitchOverFrame #2 1.00", "volume #2 1.00",
                   "flags #2 20"}},
        {2, 4, {"stop #1", "play idle.wav #2", "frame #2 250", "pitchOverFrame #2 1.00", "volume #2 1.00",
                   "flags #2 20"}},
        {3, 2, {"unload start.wav 0", "stop #2", "play idle.wav #3", "frame #3 100", "pitch #3 1.00 2.00",
                   "volume #3 1.00", "flags #3 20"}},
        // Frames left of the 600-frame stop sample, not its bytes.
        {3, 4, {"unload start.wav 0", "stop #2", "play idle.wav #3", "frame #3 350", "pitch #3 1.00 2.00",
                   "volume #3 1.00", "flags #3 20"}},
        {3, 5, {"stop #2", "play idle.wav #3", "flags #3 20"}},
        {4, 3, {"stop #1", "play istop.wav #2", "frame #2 150", "flags #2 20"}},
        {5, 1, {"stop #1", "play istop.wav #2", "frame #2 150", "flags #2 20"}},
        {4, 2, {}},
        {1, 3, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        system_.nextHandle = 1;
        const auto sound = Make<CDualEngineJetSfx>(2);
        // Two engines are built and only the first is driven, so voices of the second would add
        // calls to the list.
        EXPECT_EQ(Row(*sound, *engines_[0], 'eng1', row.from, row.to), row.calls);
    }
}

TEST_F(EngineSfxTest, ThePropellerMachine)
{
    // The propeller has no sound of its own while the engine cranks: 1 to 4 only preloads. So a
    // row starting from 4 has no voice to stop, its first voice is #1, and pstop.wav starts at
    // frame 0 because there is no position to take over. From 2 the stop sample goes on at frame
    // 250.
    const SRow rows[] = {
        {1, 2, {"play prop.wav #1", "frame #1 100", "pitch #1 1.00 2.00", "flags #1 20"}},
        {1, 3, {"preload prop.wav"}},
        {1, 4, {"preload prop.wav"}},
        {2, 1, {"unload prop.wav 0", "stop #1", "play pstop.wav #2", "frame #2 250", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {2, 2, {"stop #1", "play prop.wav #2", "frame #2 100", "pitchOverFrame #2 1.00", "volume #2 1.00",
                   "flags #2 20"}},
        {3, 2, {"stop #2", "play prop.wav #3", "frame #3 100", "pitch #3 1.00 2.00", "volume #3 1.00",
                   "flags #3 20"}},
        // From cranking the propeller sample starts at its beginning.
        {4, 2, {"play prop.wav #1", "pitch #1 1.00 2.00", "volume #1 1.00", "flags #1 20"}},
        {4, 1, {"play pstop.wav #1", "frame #1 0", "flags #1 20"}},
        {4, 3, {"play pstop.wav #1", "frame #1 0", "flags #1 20"}},
        {2, 3, {"unload prop.wav 0", "stop #1", "play pstop.wav #2", "frame #2 250", "pitch #2 1.00 2.00",
                   "volume #2 1.00", "flags #2 20"}},
        {2, 4, {}},
        {1, 5, {}},
        {3, 1, {}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        system_.nextHandle = 1;
        const auto sound = Make<CDualEngineTurboPropSfx>(2);
        // 'prp2' is the propeller of the second engine, so engines_[1] is driven and
        // GetPropSound(1) is read.
        EXPECT_EQ(Row(*sound, *engines_[1], 'prp2', row.from, row.to), row.calls);
        EXPECT_EQ(sound->GetPropSound(1).state, row.to);
    }
}

TEST_F(EngineSfxTest, AnApuOnlyWithExactlyThreeEngines)
{
    // Counts on both sides of three are tried: a fourth engine must turn the unit off again.
    for (const int count : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(count);
        {
            const auto jet = Make<CDualEngineJetSfx>(count);
            // engines_[2] is read only when the count is 3, so shorter lists are not indexed past
            // their end. The inner scope ends the jet before the next Make() destroys its
            // airplane.
            EXPECT_EQ(jet->GetApuSound().engine, count == 3 ? engines_[2] : nullptr);
        }
        const auto turboprop = Make<CDualEngineTurboPropSfx>(count);
        EXPECT_EQ(turboprop->GetApuSound().engine, count == 3 ? engines_[2] : nullptr);
        // Without engines nothing sounds, whatever the event.
        if (count == 0) {
            // All these records have a null engine. PlayEvent() must see that and return 0 instead
            // of asking the engine for its state.
            for (const uint32_t event : {'eng1', 'eng2', 'ste1', 'prp1', '_apu'})
                EXPECT_EQ(turboprop->PlayEvent(STag(event), 0), 0);
            turboprop->Update();
            EXPECT_EQ(Heard(), Calls{});
        }
    }
    // The unit plays its own two sounds; back from winding down it lets its
    // stop sample go.
    system_.nextHandle = 1;
    const auto jet = Make<CDualEngineJetSfx>(3);
    // The path through 2 and 3 used #1 for apu.wav and #2 for apustop.wav, so the new loop is #3.
    EXPECT_EQ(Row(*jet, *engines_[2], '_apu', 3, 2),
        (Calls{"unload apustop.wav 0", "stop #2", "play apu.wav #3", "frame #3 100", "pitch #3 1.00 2.00",
            "volume #3 1.00", "flags #3 20"}));
}

TEST_F(EngineSfxTest, DualRecordsTakeTheEnginesInTurnAndOneEngineTwice)
{
    {
        // With one engine both records point to it, so neither is left without an engine.
        const auto one = Make<CDualEnginePlaneSfx>(1);
        EXPECT_EQ(one->GetEngineSound(0).engine, engines_[0]);
        EXPECT_EQ(one->GetEngineSound(1).engine, engines_[0]);
    }
    {
        const auto two = Make<CDualEnginePlaneSfx>(2);
        EXPECT_EQ(two->GetEngineSound(0).engine, engines_[0]);
        EXPECT_EQ(two->GetEngineSound(1).engine, engines_[1]);
    }
    {
        // The stored states start at the engines' own.
        CAirplane& airplane = Airplane(2);
        // Set before the sound object is built, because its constructor reads the state. Set
        // later, the change would look like a start and the object would play one.
        engines_[1]->state = 2;
        CDualEnginePlaneSfx running(airplane);
        EXPECT_EQ(running.GetEngineSound(0).state, 1);
        EXPECT_EQ(running.GetEngineSound(1).state, 2);
    }
    // A record without an engine must survive Update() and stay silent.
    const auto none = Make<CSingleEnginePlaneSfx>(0);
    EXPECT_EQ(none->GetEngineSound().engine, nullptr);
    none->Update();
    EXPECT_EQ(Heard(), Calls{});
}

TEST_F(EngineSfxTest, TheSingleEngineIsCappedAtThePitchHighAndADualEngineIsNot)
{
    {
        const auto single = Make<CSingleEnginePlaneSfx>(1);
        engines_[0]->state = 2;
        // A ratio of 3 would give pitch 1 + 2 * 1 = 3 with the default bend of 1 to 2. The single
        // engine stops at the high end, 2.
        engines_[0]->rpm = 3.0f;
        single->Update();
        // The first update starts the loop with its two-second pitch change; the per-frame pitch
        // appears with the second.
        single->Update();
        const Calls calls = Heard();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "pitchOverFrame #1 2.00"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "volume #1 1.00"), calls.end());
    }
    system_.nextHandle = 1;
    const auto dual = Make<CDualEnginePlaneSfx>(2);
    for (ScriptedEngine* engine : engines_) {
        engine->state = 2;
        engine->rpm = 3.0f;
    }
    // The ramp of the start runs out after two seconds, then the pitch follows.
    for (int i = 0; i < 6; ++i) dual->Update();
    // Six updates are three seconds, one more than the two-second ramp. The list therefore holds
    // both the ramp toward 3.00 and the per-frame pitch after it.
    const Calls calls = Heard();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "pitch #1 3.00 2.00"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "pitchOverFrame #1 3.00"), calls.end());
}

TEST_F(EngineSfxTest, DualEngineVoicesStayPannedInsideAndPlacedOutside)
{
    for (const int32_t view : {0, 1}) {
        SCOPED_TRACE(view);
        system_.nextHandle = 1;
        const auto sound = Make<CDualEnginePlaneSfx>(2);
        // The view is chosen before the engine starts, since the flags are set when the voice is
        // opened.
        sound->SetView(view);
        engines_[0]->state = 2;
        sound->PlayEvent(STag('eng1'), 0);
        const Calls calls = Heard();
        const bool panned = std::find(calls.begin(), calls.end(), "flags #1 20") != calls.end();
        // Flags 20 appear only from the inside view. Whether the voice is placed does not depend
        // on the view: the check below holds for both.
        EXPECT_EQ(panned, view == 0);
        // Placed at the engine, not at the listener.
        const auto* opened = gSfxManager->openedSound(1);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->placed);
    }
}

TEST_F(EngineSfxTest, ThePropellerFadesInOverThreeSecondsAndOutAsItsEngineWindsDown)
{
    const auto sound = Make<CDualEngineTurboPropSfx>(2);
    sound->SetView(0);
    // Both engines run at idle, where the ratio is 1, so the volume to be reached inside is 0.6.
    for (ScriptedEngine* engine : engines_) engine->state = 2;
    auto propVolume = [&]() {
        // The handle is asked for anew each time: when the engine winds down, the stop sample
        // plays under another voice.
        const std::string voice = RecordingSoundSystem::voice(sound->GetPropSound(0).voice);
        std::string volume;
        // Keeps the last volume set on this voice during the frame and returns its number as text,
        // or an empty string if none was set. Heard() empties the list, so the next call sees only
        // the next update.
        for (const std::string& call : Heard())
            if (call.rfind("volume " + voice + " ", 0) == 0) volume = call.substr(call.rfind(' ') + 1);
        return volume;
    };
    // Half a second a frame; the engine at idle is at 0.6 inside.
    std::vector<std::string> rising;
    for (int i = 0; i < 8; ++i) {
        sound->Update();
        rising.push_back(propVolume());
    }
    // Half a second of three is a sixth of the way, so each update adds 0.6 / 6 = 0.10. The sixth
    // reaches 0.60, and the volume stays there.
    EXPECT_EQ(rising, (std::vector<std::string>{"0.10", "0.20", "0.30", "0.40", "0.50", "0.60", "0.60", "0.60"}));
    engines_[0]->state = 3;
    std::vector<std::string> falling;
    for (int i = 0; i < 3; ++i) {
        sound->Update();
        falling.push_back(propVolume());
    }
    // The fade goes down from the level reached, 0.60, by the same 0.10 an update instead of
    // jumping to silence.
    EXPECT_EQ(falling, (std::vector<std::string>{"0.50", "0.40", "0.30"}));
}

TEST_F(EngineSfxTest, ThePistonStartRunsOnIntoTheIdleLoop)
{
    const auto sound = Make<CSingleEnginePlaneSfx>(1);
    sound->SetView(0);
    ScriptedEngine& engine = *engines_[0];
    // State 4 is cranking for a piston engine. The state stays at 4 to the end of the test, so
    // only the end of the sample can move the sound on.
    engine.state = 4;
    sound->Update();
    const int32_t start = sound->GetEngineSound().voice;
    ASSERT_NE(start, 0);
    EXPECT_EQ(system_.names[start], "start.wav");
    // Empties the list, so that the calls checked below come from the second update alone.
    Heard();
    // The start sample ends by itself while the engine still cranks.
    system_.end(start);
    // The end of a voice only leaves an event behind. Nothing new is played until the next
    // Update() takes it up.
    EXPECT_EQ(sound->GetPendingEvent().getCode(), 'ste1');
    sound->Update();
    const Calls calls = Heard();
    const int32_t idle = sound->GetEngineSound().voice;
    EXPECT_EQ(system_.names[idle], "idle.wav");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "unload start.wav 0"), calls.end());
    // The loop starts at frame 100, its loop start. The start sample has ended, so there is no
    // position to take over.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "frame " + RecordingSoundSystem::voice(idle) + " 100"), calls.end());
    // The event is cleared once handled; left pending, it would start the loop afresh with each
    // update.
    EXPECT_EQ(sound->GetPendingEvent().getCode(), 'NONE');
}

TEST_F(EngineSfxTest, ASwitchedOffEngineCategoryStopsTheEngines)
{
    const auto sound = Make<CDualEnginePlaneSfx>(2);
    engines_[0]->state = 2;
    sound->Update();
    const int32_t voice = sound->GetEngineSound(0).voice;
    ASSERT_NE(voice, 0);
    gSfxManager->SetSoundCategory(CEngineSfxManager::kEngineSound, false);
    // The state changes from running to winding down, which would otherwise start istop.wav. With
    // the category off the voice must simply end.
    engines_[0]->state = 3;
    sound->Update();
    EXPECT_EQ(sound->GetEngineSound(0).voice, 0);
    EXPECT_FALSE(system_.isPlaying(voice));
    // Nothing restarts while the switch is off.
    sound->Update();
    // A second update with the same state shows that the record stays empty and is not filled
    // again as if it had lost its voice.
    EXPECT_EQ(sound->GetEngineSound(0).voice, 0);
    gSfxManager->reset();
}

// Every item of each class's sound data file goes out and comes back.
TEST_F(EngineSfxTest, EachClassesFileReadsBackEqualInBothForms)
{
    // Every item the classes read, the extra pairs of the turboprop too.
    std::ifstream file(sound_test::fixturePath("every_item.sfx"), std::ios::binary);
    // Stops the test here, since an unreadable fixture would leave nothing to compare.
    ASSERT_TRUE(file.is_open());
    const std::string full((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each factory returns its class as a CPlaneSfx, so one loop serves them all. The tags are the
    // items a class writes beyond the common ones.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CPlaneSfx>(CAirplane&)> make;
        std::vector<std::string> tags;
    } classes[] = {
        {"single", [](CAirplane& a) { return std::make_unique<CSingleEnginePlaneSfx>(a); }, {}},
        {"dual", [](CAirplane& a) { return std::make_unique<CDualEnginePlaneSfx>(a); }, {}},
        {"turboprop", [](CAirplane& a) { return std::make_unique<CDualEngineTurboPropSfx>(a); },
            {"prsi", "pris", "apsi", "apis"}},
        {"jet", [](CAirplane& a) { return std::make_unique<CDualEngineJetSfx>(a); }, {"apsi", "apis"}},
    };
    const std::vector<std::string> common = {"enst", "ensp", "ensi", "enis", "grnd", "brak", "tire", "bend", "cach",
        "flpu", "flpd", "wind", "stal", "outr", "gwrn", "gyro", "geru", "gerd", "_elt", "gmsg"};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        CAirplane& airplane = Airplane(2);
        // Several objects share one airplane in this loop, so the airplane is made once for each
        // class and Make() is not used, as it would replace the airplane each time.
        auto original = c.make(airplane);
        // A class that does not know an item leaves it to the base, which
        // skips it.
        sim_test::readObject(*original, full, kVehicleStream);
        // The text written in the default mode is the reference that each copy is compared with.
        const std::string text = sim_test::writeObject(*original, kVehicleStream);
        std::vector<std::string> tags = common;
        tags.insert(tags.end(), c.tags.begin(), c.tags.end());
        for (const std::string& tag : tags) {
            SCOPED_TRACE(tag);
            // Looking for each tag guards against an item lost both in reading and in writing,
            // which would still compare equal.
            EXPECT_NE(text.find("<" + tag + ">"), std::string::npos);
        }
        for (const int32_t mode : sim_test::kModes) {
            SCOPED_TRACE(mode);
            auto back = c.make(airplane);
            // Writes and reads in the same mode. The comparison after it uses the default text
            // again, so a mode that loses an item shows as a difference in text.
            sim_test::readObject(*back, sim_test::writeObject(*original, kVehicleStream, mode), kVehicleStream, mode);
            EXPECT_EQ(sim_test::writeObject(*back, kVehicleStream), text);
        }
        // Nothing goes into a stream of another kind.
        const std::string other = sim_test::writeObject(*original, STag('none'));
        // One item of every class and one from the extra lists stand for the rest.
        EXPECT_EQ(other.find("<enst>"), std::string::npos);
        EXPECT_EQ(other.find("<apsi>"), std::string::npos);
    }
}

TEST_F(EngineSfxTest, TheExtraNamesArePreloadedAndListed)
{
    // kEngineFile + 7 skips its "<bgno>\n", so <cach> becomes the first item of a single,
    // well-formed file.
    const auto sound = Make<CDualEngineTurboPropSfx>(2, std::string("<bgno>\n<cach>\n") + (kEngineFile + 7));
    sound->Preload();
    // Taken before the files are listed, so it holds only what Preload() asked for.
    const Calls preloads = system_.take();
    StringList files;
    sound->AddSoundFiles(files);
    for (const char* name : {"prop.wav", "pstop.wav", "apu.wav", "apustop.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(preloads.begin(), preloads.end(), std::string("preload ") + name), preloads.end());
        // Listed names carry the sound folder, while preloads use the bare name. indexOf() counts
        // from 1, so 0 means not found.
        EXPECT_NE(files.indexOf(VRKStr((std::string("sound\\") + name).c_str())), 0);
    }
}

// The program's installer sets the entries; an airplane's file makes the
// class of its kind, a copy the class of the copy's.
class AirplaneSoundEntryTest : public EngineSfxTest {
protected:
    // The saved hook tables, in the base and below, are built before this body runs, so they keep
    // the entries from before the installation.
    AirplaneSoundEntryTest() { installSound(); }
    test_support::RestoredValue<SAirplaneSoundHooks> airplaneSound_{gAirplaneSoundHooks};
    test_support::RestoredValue<SVehicleSoundHooks> vehicleSound_{gVehicleSoundHooks};
};

TEST_F(AirplaneSoundEntryTest, EachKindMakesItsClass)
{
    // Checked first and with ASSERT, because the test goes on to call through these entries.
    ASSERT_NE(gAirplaneSoundHooks.create, nullptr);
    ASSERT_NE(gVehicleEquipmentHooks.sound.create, nullptr);
    ASSERT_NE(gVehicleEquipmentHooks.sound.clone, nullptr);
    // The named kinds decide by themselves: "psen" makes the single class even with two engines.
    // "sfx1" goes by the engine count instead: 2 gives the dual class, 3 the single one, and 0 no
    // object.
    const struct {
        const char* kind;
        int engines;
        const char* made; // null: no sound object
    } cases[] = {
        {"psen", 2, "single"},
        {"pden", 1, "dual"},
        {"pdtp", 2, "turboprop"},
        {"pdjt", 3, "jet"},
        {"sfx1", 2, "dual"},
        {"sfx1", 3, "single"},
        {"sfx1", 0, nullptr},
    };
    // Names the class of an object, or gives "" for none. dynamic_cast also succeeds for a base
    // class, so the turboprop and the jet are asked before the dual class.
    auto made = [](CEquipment* item) -> std::string {
        if (dynamic_cast<CDualEngineTurboPropSfx*>(item)) return "turboprop";
        if (dynamic_cast<CDualEngineJetSfx*>(item)) return "jet";
        if (dynamic_cast<CDualEnginePlaneSfx*>(item)) return "dual";
        if (dynamic_cast<CSingleEnginePlaneSfx*>(item)) return "single";
        return item ? "other" : "";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.engines));
        CAirplane& airplane = Airplane(c.engines);
        // Goes through the airplane's own reading of its <sfxd> item, so the hook is reached in
        // the way the program reaches it.
        sim_test::readObject(airplane, std::string("<bgno>\n<sfxd>\n") + c.kind + "\nnone.sfx\n<endo>\n", kVehicleStream);
        EXPECT_EQ(made(airplane.GetSoundEffects()), c.made ? c.made : "");
    }
    // An unknown kind asked of the hook makes nothing.
    EXPECT_EQ(gAirplaneSoundHooks.create(Airplane(2), 'sfx1'), nullptr);
}

TEST_F(AirplaneSoundEntryTest, ACopyHoldsTheSameNamesForItsOwnAirplane)
{
    // Declared first, so it outlives the copy that refers to it.
    CAirplane copyOwner;
    const auto original = Make<CDualEngineJetSfx>(2);
    sim_test::readObject(copyOwner, "<bgno>\n<sfxd>\npdjt\nnone.sfx\n<endo>\n", kVehicleStream);
    // The hook returns a raw pointer that the caller owns.
    std::unique_ptr<CEquipment> copy(gVehicleEquipmentHooks.sound.clone(*original, copyOwner));
    auto* jet = dynamic_cast<CDualEngineJetSfx*>(copy.get());
    ASSERT_NE(jet, nullptr);
    // The copy must belong to the new airplane. Keeping the original's vehicle would leave it
    // following another airplane's engines.
    EXPECT_EQ(&jet->GetVehicle(), &copyOwner);
    EXPECT_EQ(jet->GetEngineStartIdle(), original->GetEngineStartIdle());
    EXPECT_EQ(jet->GetApuIdleStop(), original->GetApuIdleStop());
    // The two getters above are samples; comparing the written text covers each item that is
    // saved.
    EXPECT_EQ(sim_test::writeObject(*jet, kVehicleStream), sim_test::writeObject(*original, kVehicleStream));
}

} // namespace

namespace {

// Stories on the real library, mixing into a device buffer as the output
// thread would: the voices end by themselves.
class SoundStory : public sound_test::SoundTest {
protected:
    SoundStory()
    {
        EXPECT_TRUE(MURO::createPool(1 << 18));
        MURO::gOutput.speakerMode = 2;
        MURO::gOutput.bits = 16;
        // With two channels of 16 bits, a block of 100 frames takes 100 * 2 * 2 = 400 bytes. The
        // device buffer in MixUntilEnded() has that size, so both must change together.
        MURO::gOutput.blockFrames = 100;
        // The real mixer is made current, in place of a recorder, before the manager is reset.
        MURO::gCurrentSfxManager = &mixer();
        gSfxManager->reset();
        situation_.simulating = true;
        gSituation = &situation_;
        airplane_ = sound_test::makeScriptedAirplane(1, engines_);
        gUserObject = airplane_.get();
    }
    ~SoundStory() override { gSfxManager->reset(); }

    // Mixes blocks until the voice has ended (at most a second of them).
    void MixUntilEnded(int32_t voice)
    {
        std::vector<uint8_t> device(400);
        // The limit of 100 blocks is needed because a looping voice does not end. Callers must
        // check afterwards whether the voice stopped or the limit was reached.
        for (int block = 0; block < 100 && mixer().isPlaying(voice); ++block) MURO::mixBlock(device.data());
    }

    test_support::RestoredValue<CWorldObject*> user_{gUserObject};
    test_support::RestoredValue<CSituation*> situationSaved_{gSituation};
    test_support::RestoredValue<SVehicleEquipmentHooks> equipment_{gVehicleEquipmentHooks};
    sound_test::FakeSituation situation_;
    std::vector<ScriptedEngine*> engines_;
    // Destroyed before the situation and the restored globals, as it is declared after them.
    std::unique_ptr<CAirplane> airplane_;
};

TEST_F(SoundStory, ThePistonStartsSampleEndsIntoTheIdleLoop)
{
    writeSound("start.wav", sound_test::makeWave(300));
    writeSound("idle.wav", sound_test::makeWave(1000));
    // The loop is given in a small text file with the wave's name: on, from frame 100, to frame
    // 900.
    writeSound("idle.klp", "1 100 900");
    CSingleEnginePlaneSfx sound(*airplane_);
    sim_test::readObject(sound, "<bgno>\n<enst>\nstart.wav\n\n<ensi>\nidle.wav\n\n<endo>\n", kVehicleStream);
    // Cranking: the start sample, which does not loop.
    engines_[0]->state = 4;
    sound.Update();
    const int32_t start = sound.GetEngineSound().voice;
    ASSERT_NE(start, 0);
    ASSERT_TRUE(mixer().isPlaying(start));
    MixUntilEnded(start);
    // Shows that the voice ended by itself and that the mixing did not just reach its limit.
    ASSERT_FALSE(mixer().isPlaying(start));
    // Its end reached the object through the mixer's callback.
    EXPECT_EQ(sound.GetPendingEvent().getCode(), 'ste1');
    sound.Update();
    const int32_t idle = sound.GetEngineSound().voice;
    ASSERT_NE(idle, 0);
    EXPECT_TRUE(mixer().isPlaying(idle));
    // No block has been mixed since the loop was opened, so the frame is still the start of the
    // loop, 100.
    EXPECT_EQ(mixer().getPlayFrame(idle), 100);
    EXPECT_EQ(sound.GetPendingEvent().getCode(), 'NONE');
    // The start sample went with it.
    EXPECT_EQ(MURO::findCachedSample("start.wav"), nullptr);
}

TEST_F(SoundStory, TheGyroSpinsUpThenRunsOnItsLoop)
{
    writeSound("spin.wav", sound_test::makeWave(300));
    writeSound("gyro.wav", sound_test::makeWave(1000));
    // The whole wave loops, from 0 to 1000, so this voice goes on without end.
    writeSound("gyro.klp", "1 0 1000");
    // The gyros' power, always on.
    class AlwaysOn : public CDependent {
    public:
        // Constant power means that only the end of the spin-up sample can change the gyro's
        // sound.
        int32_t IsOn() const override { return 1; }
    } power;
    class PoweredGyros : public CSingleEnginePlaneSfx {
    public:
        using CSingleEnginePlaneSfx::CSingleEnginePlaneSfx;
        // mGyroPower is reached from a derived class. The pointer is borrowed: power is declared
        // before sound and so outlives it.
        void SetPower(CDependent* source) { mGyroPower = source; }
    } sound(*airplane_);
    sim_test::readObject(sound, "<bgno>\n<gyro>\nspin.wav\ngyro.wav\n<endo>\n", kVehicleStream);
    // Set after the file is read and before the first update, which is when the gyro is expected
    // to start.
    sound.SetPower(&power);
    sound.Update();
    const int32_t spin = sound.GetVoice(CPlaneSfx::kGyroVoice);
    ASSERT_NE(spin, 0);
    MixUntilEnded(spin);
    // The end of the spin-up leaves the gyro's event for the next Update(), just as an engine's
    // start sample does.
    EXPECT_EQ(sound.GetPendingEvent().getCode(), 'gyro');
    sound.Update();
    const int32_t loop = sound.GetVoice(CPlaneSfx::kGyroVoice);
    ASSERT_NE(loop, 0);
    // The loop is a voice of its own, not the first one restarted.
    EXPECT_NE(loop, spin);
    EXPECT_TRUE(mixer().isPlaying(loop));
    // The loop runs on; the spin-up sample is let go.
    MixUntilEnded(loop);
    // All 100 blocks were mixed, 10000 frames against a loop of 1000, and the voice still plays.
    EXPECT_TRUE(mixer().isPlaying(loop));
    EXPECT_EQ(MURO::findCachedSample("spin.wav"), nullptr);
    // The loop's sample must stay cached while its voice plays.
    EXPECT_NE(MURO::findCachedSample("gyro.wav"), nullptr);
}

} // namespace
