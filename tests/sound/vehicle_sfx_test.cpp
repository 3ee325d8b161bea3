// A vehicle's sound effects: the sound data file, the touchdown, crash and
// splash sounds, the rolling noise and the waves, and the entry through which
// the vehicle reaches its sound object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/string_list.h"
#include "fake_situation.h"
#include "recording_sound_system.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/airplane.h"
#include "shell/startup/settings.h"
#include "sim/sim_stream.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/sound_install.h"
#include "sky/scene/scene_weather.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_status.h"
#include "sound/vehicle/vehicle_sfx.h"
#include "support/restored_value.h"

namespace {

using Calls = std::vector<std::string>;
using sound_test::RecordingSoundSystem;

constexpr int32_t kWater = CVehicleSfx::kWaterSurface;

// A vehicle whose contact with the ground and speed the test sets.
template <class Base>
class Scripted : public Base {
public:
    // Writes the members straight into the base class, with no simulation step. Arguments left out
    // fall back to 0 and a zero vector, so Set(0) lifts the vehicle off and also clears its ground
    // type and speed. The sound object notices the change at its next Update().
    void Set(int32_t contact, int32_t groundType = 0, SVector velocity = SVector())
    {
        this->mGroundContact = contact;
        this->mGroundType = groundType;
        this->mInertialVelocity = velocity;
    }
    // The airframe carries `load` times its weight.
    void SetLoad(double load, double weight = 2000.0)
    {
        // The force points down for a positive load: 3.9 with the default weight gives a vertical
        // force of -7800, and -1.6 gives +3200. The test of the G limits relies on this ratio of
        // force to weight.
        this->mTotalWeight = weight;
        this->mTotalMass = 0.0;
        this->mGravityForce = SVector(0.0, -load * weight, 0.0);
    }
};
using FakeVehicle = Scripted<CVehicle>;
using FakeAirplane = Scripted<CAirplane>;

// The end tag follows the items directly, so a non-empty `items` must end with its own line break.
std::string soundFile(const std::string& items) { return "<bgno>\n" + items + "<endo>\n"; }

// Makes the recording system the current sound system and vehicle_ the user's own vehicle. A test
// that wants a vehicle heard from elsewhere sets gUserObject to null itself.
class VehicleSfxTest : public ::testing::Test {
protected:
    VehicleSfxTest()
    {
        MURO::gCurrentSfxManager = &system_;
        gSfxManager->reset();
        gUserObject = &vehicle_;
    }
    // The body runs before the members are destroyed, so the manager is reset while system_ and
    // vehicle_, which its opened sounds can refer to, still exist.
    ~VehicleSfxTest() override { gSfxManager->reset(); }

    // The sound object keeps referring to `vehicle`, so the vehicle has to outlive it. Tests with
    // a vehicle of their own declare it before the sound object, which makes it the later one to
    // be destroyed.
    std::unique_ptr<CVehicleSfx> Read(CVehicle& vehicle, const std::string& items, STag kind = kVehicleStream)
    {
        auto sound = std::make_unique<CVehicleSfx>(vehicle);
        sim_test::readObject(*sound, soundFile(items), kind);
        return sound;
    }

    // The two saved globals stand before system_ and vehicle_. They are thus initialized before
    // the constructor body changes the globals, and they are destroyed after the objects the
    // globals pointed to.
    test_support::RestoredValue<MURO::CSfxManager*> current_{MURO::gCurrentSfxManager};
    test_support::RestoredValue<CWorldObject*> user_{gUserObject};
    RecordingSoundSystem system_;
    FakeVehicle vehicle_;
};

// Names come in pairs, interior first and exterior second. Six single pairs and three touch pairs
// make 18 different names, the number that the preload and file list tests count on. <tire> gives
// its number of pairs first, <bend> takes the low and then the high pitch, and <cach> has no
// value.
const char kFullFile[] = "<ensi>\nsi-in.wav\nsi-out.wav\n<enis>\nis-in.wav\nis-out.wav\n"
                         "<enst>\nst-in.wav\nst-out.wav\n<ensp>\nsp-in.wav\nsp-out.wav\n"
                         "<grnd>\nroll-in.wav\nroll-out.wav\n"
                         "<tire>\n3\nt1-in.wav\nt1-out.wav\nt2-in.wav\nt2-out.wav\nt3-in.wav\nt3-out.wav\n"
                         "<brak>\nbk-in.wav\nbk-out.wav\n<bend>\n0.5\n2.5\n<cach>\n";
// One touch sound, so that every touchdown plays the same.
const char kOneTouchFile[] = "<grnd>\nroll-in.wav\nroll-out.wav\n<tire>\n1\nt1-in.wav\nt1-out.wav\n";

TEST_F(VehicleSfxTest, ItemsReadIntoTheirPairsAndTheExteriorNameIsCompleted)
{
    using Pair = const CVehicleSfx::SNamePair& (CVehicleSfx::*)() const;
    // A blank second line stands for a missing exterior name. The reader then repeats the interior
    // name, except for <grnd>, where the exterior name stays empty.
    const struct {
        const char* items;
        Pair pair;
        const char* inside;
        const char* outside;
    } cases[] = {
        {"<enst>\na.wav\nb.wav\n", &CVehicleSfx::GetEngineStart, "a.wav", "b.wav"},
        {"<enst>\na.wav\n\n", &CVehicleSfx::GetEngineStart, "a.wav", "a.wav"},
        {"<ensp>\na.wav\n\n", &CVehicleSfx::GetEngineStop, "a.wav", "a.wav"},
        {"<ensi>\na.wav\n\n", &CVehicleSfx::GetEngineStartIdle, "a.wav", "a.wav"},
        {"<enis>\na.wav\n\n", &CVehicleSfx::GetEngineIdleStop, "a.wav", "a.wav"},
        {"<brak>\na.wav\n\n", &CVehicleSfx::GetBrake, "a.wav", "a.wav"},
        // The rolling noise is heard inside only: no exterior name is made up.
        {"<grnd>\na.wav\n\n", &CVehicleSfx::GetRolling, "a.wav", ""},
        {"<grnd>\na.wav\nb.wav\n", &CVehicleSfx::GetRolling, "a.wav", "b.wav"},
        // The tags of files written before the reader knew them.
        {"<iest>\na.wav\nb.wav\n", &CVehicleSfx::GetEngineStart, "a.wav", "b.wav"},
        {"<iess>\na.wav\nb.wav\n", &CVehicleSfx::GetEngineStop, "a.wav", "b.wav"},
        {"<itbk>\na.wav\n\n", &CVehicleSfx::GetBrake, "a.wav", "a.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const auto sound = Read(vehicle_, c.items);
        // The getter is chosen by the row through a member pointer. It is applied to the raw
        // pointer because unique_ptr has no ->* operator.
        const CVehicleSfx::SNamePair& pair = (sound.get()->*c.pair)();
        EXPECT_STREQ(pair.name[0].getText(), c.inside);
        EXPECT_STREQ(pair.name[1].getText(), c.outside);
    }
}

TEST_F(VehicleSfxTest, TouchSoundsKeepTheFirstThreeAndTheFileReadsOn)
{
    // A count of zero or below gives no touch sounds. With 5, three pairs are kept, but the lines
    // of the other two must still be consumed, or the reader would meet d.wav where it expects the
    // next tag.
    const struct {
        const char* tire;
        int32_t count;
    } cases[] = {
        {"<tire>\n0\n", 0},
        {"<tire>\n-2\n", 0},
        {"<tire>\n1\na.wav\n\n", 1},
        {"<tire>\n5\na.wav\nA.wav\nb.wav\nB.wav\nc.wav\nC.wav\nd.wav\nD.wav\ne.wav\nE.wav\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tire);
        const auto sound = Read(vehicle_, std::string(c.tire) + "<grnd>\nroll.wav\nroll.wav\n");
        EXPECT_EQ(sound->GetTouchCount(), c.count);
        // The item after the pairs is still read.
        EXPECT_STREQ(sound->GetRolling().name[0].getText(), "roll.wav");
    }
    const auto one = Read(vehicle_, "<tire>\n1\na.wav\n\n");
    // The first argument is the view, 0 inside and 1 outside, and the second is the index of the
    // touch sound. The blank exterior line was completed from a.wav here too.
    EXPECT_STREQ(one->GetTouchName(1, 0).getText(), "a.wav");
    const auto five =
        Read(vehicle_, "<tire>\n5\na.wav\nA.wav\nb.wav\nB.wav\nc.wav\nC.wav\nd.wav\nD.wav\ne.wav\nE.wav\n");
    EXPECT_STREQ(five->GetTouchName(0, 2).getText(), "c.wav");
    EXPECT_STREQ(five->GetTouchName(1, 2).getText(), "C.wav");
}

TEST_F(VehicleSfxTest, AWrittenSoundFileReadsBackEqualInBothForms)
{
    const auto original = Read(vehicle_, kFullFile);
    // Without this the preload check after reading back could not tell a flag that survived from
    // one that was never set.
    ASSERT_TRUE(original->IsPreloading());
    for (const int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        const std::string bytes = sim_test::writeObject(*original, kVehicleStream, mode);
        // A fresh object is used for each form, so what it holds after the read can only come from
        // the written bytes.
        CVehicleSfx back(vehicle_);
        sim_test::readObject(back, bytes, kVehicleStream, mode);
        EXPECT_EQ(back.GetEngineStart(), original->GetEngineStart());
        EXPECT_EQ(back.GetEngineStop(), original->GetEngineStop());
        EXPECT_EQ(back.GetEngineStartIdle(), original->GetEngineStartIdle());
        EXPECT_EQ(back.GetEngineIdleStop(), original->GetEngineIdleStop());
        EXPECT_EQ(back.GetRolling(), original->GetRolling());
        EXPECT_EQ(back.GetBrake(), original->GetBrake());
        ASSERT_EQ(back.GetTouchCount(), 3);
        for (int view = 0; view < 2; ++view)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetTouchName(view, i), original->GetTouchName(view, i));
        EXPECT_FLOAT_EQ(back.GetPitchLow(), 0.5f);
        EXPECT_FLOAT_EQ(back.GetPitchHigh(), 2.5f);
        EXPECT_TRUE(back.IsPreloading());
    }
    // The default pitch range and an unset preload flag write nothing.
    const auto plain = Read(vehicle_, "<grnd>\na.wav\n\n");
    const std::string text = sim_test::writeObject(*plain, kVehicleStream);
    EXPECT_EQ(text.find("<bend>"), std::string::npos);
    EXPECT_EQ(text.find("<cach>"), std::string::npos);
    // Guards the two checks above: an empty text would pass them as well.
    EXPECT_NE(text.find("<grnd>"), std::string::npos);
}

TEST_F(VehicleSfxTest, OnlySoundDataStreamsCarryTheItems)
{
    const auto sound = Read(vehicle_, kFullFile);
    // The object holds the full set of items, so their absence from the text is due to the kind of
    // stream alone.
    const std::string text = sim_test::writeObject(*sound, STag('levl'));
    EXPECT_EQ(text.find("wav"), std::string::npos) << text;
    EXPECT_EQ(text.find("<cach>"), std::string::npos) << text;
}

TEST_F(VehicleSfxTest, TheTouchdownSoundIsChosenByTheRandomValue)
{
    const char three[] = "<tire>\n3\na.wav\nA.wav\nb.wav\nB.wav\nc.wav\nC.wav\n";
    // The expected names fit r * (count - 1) / 32767 rounded down. With three sounds, 16383 gives
    // 32766 / 32767 = 0, 16384 gives 32768 / 32767 = 1, and only 32767 itself reaches index 2.
    // With one sound the index is 0 for both ends of the range.
    const struct {
        const char* tire;
        int r;
        const char* name; // null: nothing plays
    } cases[] = {
        {"<tire>\n1\na.wav\nA.wav\n", 0, "a.wav"},
        {"<tire>\n1\na.wav\nA.wav\n", 32767, "a.wav"},
        {three, 0, "a.wav"},
        {three, 16383, "a.wav"},
        {three, 16384, "b.wav"},
        {three, 32766, "b.wav"},
        {three, 32767, "c.wav"},
        {"<tire>\n0\n", 0, nullptr},
        {"<tire>\n0\n", 32767, nullptr},
        {"", 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tire) + " r=" + std::to_string(c.r));
        const auto sound = Read(vehicle_, c.tire);
        // The result is a pointer so that null can say there is no touch sound, either because the
        // count is 0 or because the file has no <tire> item.
        const VRKStr* name = sound->TouchdownName(c.r);
        if (!c.name) {
            EXPECT_EQ(name, nullptr);
        } else {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name->getText(), c.name);
        }
    }
    // Without touch sounds the event plays nothing.
    const auto none = Read(vehicle_, "<tire>\n0\n");
    EXPECT_EQ(none->PlayEvent(STag('tire'), 0), 0);
    EXPECT_EQ(system_.take(), Calls{});
}

TEST_F(VehicleSfxTest, EventsPlayTheirSoundsAtTheVehicleUnplacedInside)
{
    // The crash, water and wave names do not appear in the sound file that is read; only the
    // touchdown name does. The waves are opened with mode 4, the other three with mode 2.
    const struct {
        uint32_t event;
        const char* name;
        int32_t mode;
    } cases[] = {
        {'crsh', "crash.wav", 2},
        {'watr', "water.wav", 2},
        {'wave', "waves.wav", 4},
        {'tire', "t1-in.wav", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = Read(vehicle_, kOneTouchFile);
        // The object of the row before stopped its waves as it went.
        system_.take();
        // PlayEvent returns the handle of the voice, and 0 means that nothing plays.
        const int32_t handle = sound->PlayEvent(STag(c.event), 0);
        ASSERT_NE(handle, 0);
        const std::string voice = RecordingSoundSystem::voice(handle);
        EXPECT_EQ(system_.take(), (Calls{"play " + std::string(c.name) + " " + voice, "flags " + voice + " 31"}));
        const CEngineSfxManager::SOpenedSound* opened = gSfxManager->openedSound(handle);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->owner, &vehicle_);
        EXPECT_EQ(opened->mode, c.mode);
        EXPECT_EQ(opened->argument, 1);
        EXPECT_NEAR(opened->where.latitude, vehicle_.GetPosition().latitude, 1e-6);
    }
    const auto sound = Read(vehicle_, kFullFile);
    // An unknown event gives no voice. It makes no call to the sound system either, since the last
    // check of this test finds nothing but the missing crash sound.
    EXPECT_EQ(sound->PlayEvent(STag('gerd'), 0), 0);
    // A sound that cannot start is no voice, and no flags follow.
    system_.missing.insert("crash.wav");
    EXPECT_EQ(sound->PlayEvent(STag('crsh'), 0), 0);
    EXPECT_EQ(system_.take(), Calls{"missing crash.wav"});
}

TEST_F(VehicleSfxTest, ContactChangesOfAPlainVehicle)
{
    // A touchdown sounds when the contact becomes 2 from 0, 1 or 3, or goes from 0 to 3. Going
    // from 2 to 3, from 2 to 1 or staying at 2 is silent. Over water the splash replaces the touch
    // sound.
    const struct {
        int32_t from;
        int32_t to;
        int32_t ground;
        const char* played; // null: nothing
    } cases[] = {
        {0, 2, 0, "t1-in.wav"},
        {0, 3, 0, "t1-in.wav"},
        {1, 2, 0, "t1-in.wav"},
        {0, 2, kWater, "water.wav"},
        {3, 2, 0, "t1-in.wav"},
        {2, 3, 0, nullptr},
        {2, 1, 0, nullptr},
        {2, 2, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // Someone else's vehicle: only the contact sounds.
        gUserObject = nullptr;
        FakeVehicle vehicle;
        const auto sound = Read(vehicle, kOneTouchFile);
        vehicle.Set(c.from, c.ground);
        // This first update makes `from` the contact that the next one compares with. Whatever it
        // plays itself is dropped by the take() that follows.
        sound->Update();
        system_.take();
        vehicle.Set(c.to, c.ground);
        sound->Update();
        const Calls calls = system_.take();
        if (!c.played) {
            EXPECT_EQ(calls, Calls{});
        } else {
            ASSERT_FALSE(calls.empty());
            // Cuts off the handle, so "play t1-in.wav #2" becomes "play t1-in.wav". The number
            // depends on whether the first update already started a voice.
            EXPECT_EQ(calls[0].substr(0, calls[0].rfind(' ')), std::string("play ") + c.played);
        }
    }
}

TEST_F(VehicleSfxTest, AnAirplaneCrashesBeyondItsGLimits)
{
    // The limits themselves are still allowed: 3.8 and -1.5 give a normal touchdown, while 3.9 and
    // -1.6 crash.
    const struct {
        double load;
        const char* played;
    } cases[] = {
        {1.0, "t1-in.wav"}, {3.8, "t1-in.wav"}, {3.9, "crash.wav"}, {-1.5, "t1-in.wav"}, {-1.6, "crash.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        gUserObject = nullptr;
        FakeAirplane airplane;
        sim_test::readObject(airplane, "<bgno>\n<posG>\n3.8\n<negG>\n-1.5\n<endo>\n", kVehicleStream);
        // Stops the test here if the limits were not read, because the rows below mean nothing
        // without them.
        ASSERT_DOUBLE_EQ(airplane.GetPositiveGLimit(), 3.8);
        const auto sound = Read(airplane, kOneTouchFile);
        EXPECT_EQ(sound->GetAirplane(), &airplane);
        airplane.SetLoad(c.load);
        airplane.Set(2);
        // One update is enough: a new sound object takes contact 2 as a touchdown, with no earlier
        // update in the air.
        sound->Update();
        const Calls calls = system_.take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].substr(0, calls[0].rfind(' ')), std::string("play ") + c.played);
    }
}

TEST_F(VehicleSfxTest, LandingOnWaterSplashesThenTheWavesFollowUntilTakeOff)
{
    const auto sound = Read(vehicle_, kFullFile);
    vehicle_.Set(2, kWater);
    sound->Update();
    // The splash and the waves start in the same update, splash first. The handles are predictable
    // because the recording system is new for each test.
    EXPECT_EQ(system_.take(), (Calls{"play water.wav #1", "flags #1 31", "play waves.wav #2", "flags #2 31"}));
    EXPECT_EQ(sound->GetWavesVoice(), 2);
    // The waves keep playing: nothing more starts.
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{});
    // Leaving the water stops them.
    vehicle_.Set(0, kWater);
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{"stop #2"});
    EXPECT_EQ(sound->GetWavesVoice(), 0);
}

TEST_F(VehicleSfxTest, TheRollingNoiseFollowsTheSpeedInsideOnly)
{
    const auto sound = Read(vehicle_, kOneTouchFile);
    vehicle_.Set(2, 0, SVector(0.0, 0.0, 50.0));
    sound->Update();
    // The touchdown and the rolling noise start together. The position, velocity and volume lines
    // belong to the rolling voice and come again at the next update without a new play. A speed of
    // 50 gives volume 0.50.
    EXPECT_EQ(system_.take(), (Calls{"play t1-in.wav #1", "flags #1 31", "play roll-in.wav #2", "flags #2 31",
                                  "position #2", "velocity #2 0.00 0.00 50.00", "volume #2 0.50"}));
    // The direction does not matter, and the volume stops at 1.00: the results fit speed / 100
    // limited to 1, so 250 would otherwise give 2.50.
    vehicle_.Set(2, 0, SVector(0.0, 0.0, -250.0));
    sound->Update();
    EXPECT_EQ(system_.take(), (Calls{"position #2", "velocity #2 0.00 0.00 -250.00", "volume #2 1.00"}));
    // When the voice has ended it starts again.
    system_.end(2);
    sound->Update();
    EXPECT_EQ(system_.take()[0], "play roll-in.wav #3");
    // Airborne: the rolling noise stops.
    vehicle_.Set(0);
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{"stop #3"});
    EXPECT_EQ(sound->GetRollingVoice(), 0);
}

TEST_F(VehicleSfxTest, NoRollingNoiseForAnotherVehicle)
{
    const auto sound = Read(vehicle_, kOneTouchFile);
    vehicle_.Set(3);
    sound->Update();
    system_.take();
    gUserObject = nullptr;
    // The vehicle is still in contact and moving, so the change of gUserObject is the only reason
    // left for the noise to stop.
    vehicle_.Set(3, 0, SVector(10.0, 0.0, 0.0));
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{"stop #2"});
    // The stopped voice is forgotten, so a second update does not stop it again.
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{});
}

TEST_F(VehicleSfxTest, StopAllStopsEveryVoiceOnce)
{
    const auto sound = Read(vehicle_, kFullFile);
    // The waves voice started by a direct event is kept by the object just like one started by
    // Update(), which is how StopAll() finds it.
    sound->PlayEvent(STag('wave'), 0);
    system_.take();
    sound->StopAll();
    sound->StopAll();
    EXPECT_EQ(system_.take(), Calls{"stop #1"});
}

TEST_F(VehicleSfxTest, PreloadAndTheFileListNameEverySound)
{
    // Without <cach> in the file, Preload() does nothing, although a name is present.
    const auto lazy = Read(vehicle_, "<grnd>\nroll.wav\n\n");
    lazy->Preload();
    EXPECT_EQ(system_.take(), Calls{});

    const auto sound = Read(vehicle_, kFullFile);
    sound->Preload();
    const Calls preloads = system_.take();
    // Six pairs and three touch pairs, each name once.
    EXPECT_EQ(preloads.size(), 18u);
    StringList files;
    sound->AddSoundFiles(files);
    for (const char* name : {"si-in.wav", "sp-out.wav", "roll-out.wav", "bk-in.wav", "t3-out.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(preloads.begin(), preloads.end(), std::string("preload ") + name), preloads.end());
        // An index of 0 means not found. The file list carries the names with the sound folder in
        // front, while the preload calls above use the bare names.
        EXPECT_NE(files.indexOf(VRKStr((std::string("sound\\") + name).c_str())), 0);
    }
}

// The vehicle reaches its sound object through the 'sfxd' entry.
class VehicleSoundEntryTest : public VehicleSfxTest {
protected:
    // Members are initialized before this body runs, so both sets of hooks are saved before
    // installSound() changes them.
    VehicleSoundEntryTest() { installSound(); }

    test_support::RestoredValue<SVehicleEquipmentHooks> equipment_{gVehicleEquipmentHooks};
    test_support::RestoredValue<SVehicleSoundHooks> vehicleSound_{gVehicleSoundHooks};
};

TEST_F(VehicleSoundEntryTest, AVehicleFileWithSoundMakesTheObjectAndEventsPlay)
{
    FakeVehicle vehicle;
    // The vehicle's own reader creates the sound object from the <sfxd> item. The crash sound
    // plays afterwards because its name does not depend on the items of a sound file.
    sim_test::readObject(vehicle, "<bgno>\n<sfxd>\nsfx1\nnone.sfx\n<endo>\n", kVehicleStream);
    auto* sound = dynamic_cast<CVehicleSfx*>(vehicle.GetSoundEffects());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(&sound->GetVehicle(), &vehicle);
    EXPECT_NE(vehicle.SoundEffectsEvent('crsh'), 0);
    EXPECT_EQ(system_.take()[0], "play crash.wav #1");
    EXPECT_EQ(vehicle.SoundEffectsEvent('gerd'), 0);
}

TEST_F(VehicleSoundEntryTest, TheVehiclesRequestsReachTheObject)
{
    FakeVehicle vehicle;
    const SSoundEffectsEntry& entry = gVehicleEquipmentHooks.sound;
    // The entry hands over a new object, and the caller owns it. From here on the test uses it as
    // plain equipment, only through the functions of the entry.
    std::unique_ptr<CEquipment> item(entry.create(vehicle, STag()));
    sim_test::readObject(*item, soundFile(kFullFile), kVehicleStream);
    gUserObject = &vehicle;
    vehicle.Set(2, kWater);
    entry.sound(*item, 0); // update
    // Two sounds, the splash and the waves, with a play and a flags call for each.
    EXPECT_EQ(system_.take().size(), 4u);
    entry.sound(*item, 1); // pause
    // Only the waves, voice 2, are stopped; the splash is left to run out.
    EXPECT_EQ(system_.take(), Calls{"stop #2"});
    entry.setActive(*item, 1);
    // Activating preloads the names, which works only because the file that was read contains
    // <cach>.
    EXPECT_EQ(system_.take().size(), 18u);
    StringList files;
    // The last argument selects what is listed: 2 adds no sound files, while 1 adds the 18 names.
    entry.addFiles(*item, files, 2);
    EXPECT_EQ(files.count(), 0);
    entry.addFiles(*item, files, 1);
    EXPECT_EQ(files.count(), 18);
    EXPECT_FALSE(entry.holdsNothing(*item));
}

} // namespace

namespace {

using sound_test::FakeSituation;

TEST(SoundCategories, EachSwitchAndTheStateOfTheRun)
{
    using Query = bool (CEngineSfxManager::*)(int32_t) const;
    // needsSimulation marks the categories that, when asked with 0, are on only while the
    // situation simulates. Asked with 1, a category is on either way as long as its switch is on.
    const struct {
        const char* name;
        CEngineSfxManager::ESoundCategory category;
        Query query;
        bool needsSimulation;
    } categories[] = {
        {"engine", CEngineSfxManager::kEngineSound, &CEngineSfxManager::IsEngineSoundOn, true},
        {"airframe", CEngineSfxManager::kAirframeSound, &CEngineSfxManager::IsAirframeSoundOn, true},
        {"cockpit", CEngineSfxManager::kCockpitSound, &CEngineSfxManager::IsCockpitSoundOn, false},
        {"environment", CEngineSfxManager::kEnvironmentSound, &CEngineSfxManager::IsEnvironmentSoundOn, false},
        {"radio", CEngineSfxManager::kRadioSound, &CEngineSfxManager::IsRadioSoundOn, true},
    };
    test_support::RestoredValue<CSituation*> situation_{gSituation};
    FakeSituation situation;
    gSituation = &situation;
    for (const auto& c : categories) {
        SCOPED_TRACE(c.name);
        // Turns the switches back on, as the round before left one of them off.
        gSfxManager->reset();
        for (const bool simulating : {false, true}) {
            situation.simulating = simulating;
            EXPECT_TRUE((gSfxManager->*c.query)(1));
            EXPECT_EQ((gSfxManager->*c.query)(0), simulating || !c.needsSimulation);
        }
        // One switch off leaves the others on.
        gSfxManager->SetSoundCategory(c.category, false);
        // The switch wins over the rest: the situation is still simulating here, and even a query
        // with 1 answers no.
        EXPECT_FALSE((gSfxManager->*c.query)(1));
        EXPECT_FALSE((gSfxManager->*c.query)(0));
        for (const auto& other : categories) {
            if (other.category == c.category) continue;
            EXPECT_TRUE((gSfxManager->*other.query)(1)) << other.name;
        }
    }
    // Without a situation nothing simulates.
    gSituation = nullptr;
    gSfxManager->reset();
    EXPECT_FALSE(gSfxManager->IsEngineSoundOn(0));
    EXPECT_TRUE(gSfxManager->IsCockpitSoundOn(0));
}

class VehicleRainTest : public VehicleSfxTest {
protected:
    // Runs after scene_ is constructed, so the global never points to an unfinished object.
    VehicleRainTest() { gSceneWeather = &scene_; }

    void Rain(bool falling, uint32_t type, uint32_t intensity)
    {
        scene_.raining = falling ? 1 : 0;
        // Starts from an empty status, so no type or intensity of an earlier call is left over.
        scene_.status = CWeatherStatus();
        scene_.status.SetPrecipitationType(type);
        scene_.status.SetPrecipitationIntensity(intensity);
    }

    // The scene's weather data lives in the world's weather.
    static CWeather* SetWeather(CWeather* weather)
    {
        gWeather = weather;
        return weather;
    }

    // The saved globals come first among the members. They are read before world_ and scene_
    // replace the pointers, and put back after both are gone.
    test_support::RestoredValue<CSceneWeather*> sceneWeather_{gSceneWeather};
    test_support::RestoredValue<CWeather*> weather_{gWeather};
    test_support::RestoredValue<int32_t> atc_{atcVolumeControl};
    test_support::RestoredValue<SVehicleRadioSoundHooks> radio_{gVehicleRadioSoundHooks};
    CWeather world_;
    // Exists for its initializer: members are set up in order of declaration, so gWeather already
    // points to world_ when scene_ is constructed. Moving it below scene_ would break that.
    CWeather* worldSet_ = SetWeather(&world_);
    CSceneWeather scene_;
};

TEST_F(VehicleRainTest, TheIntensityChoosesTheRainSound)
{
    // An intensity of 0 still gives the light rain sound as long as the type is rain. Snow has no
    // sound, however heavy it is.
    const struct {
        uint32_t type;
        uint32_t intensity;
        const char* name; // null: no rain sound
    } cases[] = {
        {kWeatherRain, kWeatherLight, "i-lit-rn.wav"},
        {kWeatherRain, kWeatherModerate, "i-med-rn.wav"},
        {kWeatherRain, kWeatherHeavy, "i-hvy-rn.wav"},
        {kWeatherRain, 0, "i-lit-rn.wav"},
        {kWeatherSnow, kWeatherHeavy, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intensity);
        const auto sound = Read(vehicle_, kOneTouchFile);
        system_.take();
        Rain(true, c.type, c.intensity);
        sound->Update();
        const Calls calls = system_.take();
        if (!c.name) {
            EXPECT_EQ(calls, Calls{});
            continue;
        }
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].substr(0, calls[0].rfind(' ')), std::string("play ") + c.name);
        const CEngineSfxManager::SOpenedSound* opened = gSfxManager->openedSound(sound->GetRainVoice());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->mode, 4);
        // Rain is opened with 0 here, where the crash, splash, waves and touchdown use 1.
        EXPECT_EQ(opened->argument, 0);
    }
}

TEST_F(VehicleRainTest, RainFollowsTheSpeedAndStopsWithThePrecipitation)
{
    const auto sound = Read(vehicle_, kOneTouchFile);
    Rain(true, kWeatherRain, kWeatherModerate);
    // With contact 0 neither a touchdown nor the rolling noise gets between the calls. The results
    // fit volume 0.5 + speed / 200 and pitch 1 + speed / 200: 100 gives 1.00 and 1.50, and the
    // limit of 200 gives 1.50 and 2.00.
    vehicle_.Set(0, 0, SVector(0.0, 0.0, 100.0));
    sound->Update();
    EXPECT_EQ(system_.take(),
        (Calls{"play i-med-rn.wav #1", "lock", "volume #1 1.00", "pitchOverFrame #1 1.50", "position #1",
            "velocity #1 0.00 0.00 100.00", "flags #1 31", "unlock"}));
    // Faster than 200 ft/s counts as 200.
    vehicle_.Set(0, 0, SVector(0.0, 0.0, 400.0));
    sound->Update();
    const Calls fast = system_.take();
    // The same calls as before without the play, since the voice still runs. Index 0 is the lock,
    // so the volume and the pitch follow at 1 and 2.
    ASSERT_EQ(fast.size(), 7u);
    EXPECT_EQ(fast[1], "volume #1 1.50");
    EXPECT_EQ(fast[2], "pitchOverFrame #1 2.00");
    // The environment switch off, then the rain over: the voice stops.
    gSfxManager->SetSoundCategory(CEngineSfxManager::kEnvironmentSound, false);
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{"stop #1"});
    EXPECT_EQ(sound->GetRainVoice(), 0);
    gSfxManager->SetSoundCategory(CEngineSfxManager::kEnvironmentSound, true);
    // It is still raining, so switching the environment back on starts a new voice, number 2,
    // which the next step stops.
    sound->Update();
    system_.take();
    Rain(false, kWeatherRain, kWeatherModerate);
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{"stop #2"});
    // Another vehicle's sound hears no rain.
    Rain(true, kWeatherRain, kWeatherModerate);
    gUserObject = nullptr;
    sound->Update();
    EXPECT_EQ(system_.take(), Calls{});
}

TEST_F(VehicleRainTest, ATransmissionHalvesTheNoiseWhenTheSettingAsks)
{
    // Static, so that the lambda below can read it without a capture.
    static bool talking = false;
    gVehicleRadioSoundHooks.isTransmissionPlaying = [](CVehicle&) { return talking; };
    // The noise is halved only if the setting is on and a transmission plays. The speed of 50
    // gives 0.50, and the divisor 2 makes it 0.25.
    const struct {
        int32_t setting;
        bool transmission;
        const char* volume;
    } cases[] = {
        {1, false, "volume #2 0.50"},
        {1, true, "volume #2 0.25"},
        {0, true, "volume #2 0.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + (c.transmission ? " talking" : " quiet"));
        atcVolumeControl = c.setting;
        talking = c.transmission;
        // Numbering starts again for each row, so the touchdown is voice 1 and the rolling noise
        // voice 2, as the expected texts require.
        system_.nextHandle = 1;
        const auto sound = Read(vehicle_, kOneTouchFile);
        vehicle_.Set(2, 0, SVector(50.0, 0.0, 0.0));
        sound->Update();
        const Calls calls = system_.take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), c.volume);
        EXPECT_EQ(sound->GetVolumeDivisor(), c.setting && c.transmission ? 2 : 1);
    }
    // The static keeps its value after the test, so it is put back by hand.
    talking = false;
}

} // namespace

namespace {

// A sound object that keeps the events its voices end with, as the engine
// classes do.
class EventKeeper : public CVehicleSfx {
public:
    using CVehicleSfx::CVehicleSfx;
    // Only notes the event when the voice ends. The handling waits for the next Update(), outside
    // the call from the sound system.
    void OnSoundFinished(int32_t, STag event) override { SetPendingEvent(event); }
    std::vector<uint32_t> handled;
    // Records the event and then passes it on, so the base class handling still takes place.
    void HandlePendingEvent(STag event) override
    {
        handled.push_back(event.getCode());
        CVehicleSfx::HandlePendingEvent(event);
    }
};

TEST_F(VehicleSfxTest, AVoiceThatEndsLeavesItsEventForTheNextUpdate)
{
    auto sound = std::make_unique<EventKeeper>(vehicle_);
    auto other = std::make_unique<EventKeeper>(vehicle_);
    EXPECT_NE(sound->GetSoundId(), 0);
    // The ids must differ, as a finished voice is matched to its object by id and one object must
    // not get the event of another.
    EXPECT_NE(sound->GetSoundId(), other->GetSoundId());
    const int32_t voice = sound->PlayEvent(STag('crsh'), 0);
    // Ties the event to this voice and has to come before the voice ends.
    sound->ArmEndOfVoice(voice, STag('stid'));
    system_.end(voice);
    EXPECT_EQ(sound->GetPendingEvent().getCode(), 'stid');
    EXPECT_EQ(other->GetPendingEvent().getCode(), 'NONE');
    sound->Update();
    EXPECT_EQ(sound->handled, std::vector<uint32_t>{'stid'});
    // 'NONE' marks that no event is pending. Update() clears the event as it handles it, so the
    // second update does not deliver it again.
    EXPECT_EQ(sound->GetPendingEvent().getCode(), 'NONE');
    sound->Update();
    EXPECT_EQ(sound->handled.size(), 1u);

    // A voice whose object has gone ends without a word; a voice without an
    // object in its tag too.
    const int32_t late = sound->PlayEvent(STag('crsh'), 0);
    sound->ArmEndOfVoice(late, STag('stid'));
    // The object is destroyed while its voice is still armed. Ending the voice must then find no
    // object for the id and must not touch the old one.
    sound.reset();
    system_.end(late);
    // Calls the end handler directly with object id 0, which belongs to no object here, as the
    // check above that an id is not 0 shows.
    CVehicleSfx::SoundEnded(late, 0, 'stid');
    EXPECT_EQ(other->GetPendingEvent().getCode(), 'NONE');
}

} // namespace
