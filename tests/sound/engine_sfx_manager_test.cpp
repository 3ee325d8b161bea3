// The engine's sound manager: geodetic places around the listener, owners,
// and the hooks through which the rest of the program reaches the sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/app/zavedit_main.h"
#include "shell/app/app_sound.h"
#include "shell/startup/engine_startup.h"
#include "shell/startup/settings.h"
#include "sim/objects/object_sound.h"
#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "sim/vehicle/black_box_recorder.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/microphone_capture.h"
#include "sound/library/sound_install.h"
#include "sound/voice/live_mic_transmit.h"
#include "sound_fixture.h"
#include "systems/network/subsystem_sound.h"

namespace {

using sound_test::makeWave;
using sound_test::SoundTest;

// Checks the engine's sound manager from two sides: its effect on the mixer's own voices, and the
// calls it and the installed hooks pass to the current sound system. The EngineSfxManager fixture
// opens a real wave and reads back the voice's local position, gain and opened record. SoundHooks
// puts a RecordingSystem into MURO::gCurrentSfxManager, runs installSound() and compares lists of
// recorded calls, emptied by take() between steps. Both fixtures share the global gSfxManager and
// reset it before and after a test. The last tests run zavedit's start-up in a child process and
// use the manager with no fixture at all.
class EngineSfxManager : public SoundTest {
protected:
    EngineSfxManager()
    {
        EXPECT_TRUE(MURO::createPool(1 << 16));
        writeSound("tone.wav", makeWave(1000));
        // The manager is global and keeps its opened records between tests, so each test begins by
        // clearing them.
        gSfxManager->reset();
    }
    // Opened records keep raw owner pointers, here the fixture itself or locals of a test, so they
    // must not outlast the test.
    ~EngineSfxManager() override { gSfxManager->reset(); }

    // The left gain of a voice after one block.
    float leftGain(int32_t handle)
    {
        // The list needs room for kVoiceSlots entries, one for each voice that could be chosen.
        MURO::SVoice* listed[MURO::kVoiceSlots];
        int32_t total = 0;
        // Called for its side effect: choosing the voices for a block also works out their gains.
        // Without it, left would still hold the value of an earlier block. The list and the total
        // are not used.
        MURO::selectVoicesForBlock(listed, total);
        // The result is dereferenced unchecked, so the handle must name a live voice.
        return MURO::voiceOfHandle(handle)->left;
    }
};

TEST_F(EngineSfxManager, VoicesArePlacedFromTheListenersGeodeticPosition)
{
    const SPosition listener(150000.0, 400000.0, 2500.0);
    // The manager's double calls take longitude first and latitude second.
    gSfxManager->setListenerPositionDouble(listener.longitude.value(), listener.latitude, listener.altitude);
    gSfxManager->setMaxDistanceDouble(1000.0);
    // The vector's third part points north and its first part east, which matches local[2] and
    // local[0] of a voice.
    const SPosition north = listener.OffsetBy(SVector(0.0, 0.0, 100.0));
    const int32_t h = gSfxManager->openSoundAt("tone.wav", north.longitude.value(), north.latitude, north.altitude,
        this, 2, 1);
    ASSERT_NE(h, 0);
    // A reference into the voice slot: the later checks read new values through it without asking
    // for the voice again.
    const MURO::SVoice& voice = *MURO::voiceOfHandle(h);
    EXPECT_NEAR(voice.position.local[0], 0.0f, 1e-3f);
    EXPECT_NEAR(voice.position.local[1], 0.0f, 1e-3f);
    EXPECT_NEAR(voice.position.local[2], 100.0f, 1e-2f);
    // The loss grows with the square root of the distance. At 100 of at most 1000 the roots are 10
    // and 31.62, so the gain is 0.67 * (1 - 0.316), about 0.458.
    EXPECT_NEAR(leftGain(h), 0.67f * (1.0f - 10.0f / 31.6227766f), 1e-4f);
    // The listener moves 100 ft north: the voice is where it stands.
    gSfxManager->setListenerPositionDouble(north.longitude.value(), north.latitude, north.altitude);
    // Moving the listener alone must refresh the voice's local position. No position was set on
    // the voice and no block was chosen in between.
    EXPECT_NEAR(voice.position.local[2], 0.0f, 1e-3f);
    // At distance 0 the factor is 1, which leaves the bare 0.67.
    EXPECT_NEAR(leftGain(h), 0.67f, 1e-4f);
    // The voice moves 200 ft east of it.
    const SPosition east = north.OffsetBy(SVector(200.0, 0.0, 0.0));
    // The offset was taken from the listener's new place, so 200 is expected. Measured from the
    // first listener position, the voice would also be 100 to the north.
    gSfxManager->setPositionDouble(h, east.longitude.value(), east.latitude, east.altitude);
    EXPECT_NEAR(voice.position.local[0], 200.0f, 1e-2f);
    // The manager keeps owner, mode and argument beside the voice; they must come back just as
    // openSoundAt got them.
    const CEngineSfxManager::SOpenedSound* opened = gSfxManager->openedSound(h);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->owner, this);
    EXPECT_EQ(opened->mode, 2);
    EXPECT_EQ(opened->argument, 1);
}

TEST_F(EngineSfxManager, OpenSoundPlaysAtTheListenerAndOwnersStopTheirOwn)
{
    // Only the addresses matter: an owner is an identity and the ints are not read.
    int ownerA = 0, ownerB = 0;
    const int32_t a1 = gSfxManager->openSound("tone.wav", &ownerA, 3, 0);
    const int32_t a2 = gSfxManager->openSound("tone.wav", &ownerA, 3, 0);
    const int32_t b = gSfxManager->openSound("tone.wav", &ownerB, 3, 0);
    ASSERT_NE(a1, 0);
    EXPECT_EQ(MURO::voiceOfHandle(a1)->position.local[2], 0.0f);
    // The answer is the number of voices stopped: both of ownerA's, while ownerB's sound plays on.
    EXPECT_EQ(gSfxManager->stopOwnerSounds(&ownerA), 2);
    EXPECT_FALSE(gSfxManager->isPlaying(a1));
    EXPECT_FALSE(gSfxManager->isPlaying(a2));
    EXPECT_TRUE(gSfxManager->isPlaying(b));
    // Stopping by owner also drops the opened record, so a stale handle finds nothing.
    EXPECT_EQ(gSfxManager->openedSound(a1), nullptr);
    // Forwarded rows reach the current system; a dead handle gives 0.
    EXPECT_GT(gSfxManager->getDuration(b), 0.0f);
    EXPECT_EQ(gSfxManager->getDuration(a1), 0.0f);
    // A file that cannot be found yields handle 0, the value that means no sound.
    EXPECT_EQ(gSfxManager->openSound("missing.wav", &ownerA, 3, 0), 0);
}

// A current system that writes down what it is asked.
class RecordingSystem : public MURO::CNullSfxManager {
public:
    std::vector<std::string> calls;
    // Set by the tests only. setMute() notes its argument but does not change this, so isMuted()
    // keeps its answer through a whole test.
    bool muted = false;

    void note(const std::string& call) { calls.push_back(call); }
    static std::string three(float x, float y, float z)
    {
        // The cast cuts fractions toward zero, so tiny rounding remains such as 0.001 or -0.001
        // both print as 0.
        return "(" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + "," +
               std::to_string(static_cast<int>(z)) + ")";
    }

    void shutdown() override { note("shutdown"); }
    void stopAllEffects() override { note("stopAllEffects"); }
    bool isPlaying(int32_t) override
    {
        note("isPlaying");
        // Each handle counts as playing, even after stop(). Code that asks before acting therefore
        // takes the path of a live voice.
        return true;
    }
    bool stop(int32_t) override
    {
        note("stop");
        return true;
    }
    int32_t playAt(const char* name, float, float, float) override
    {
        note(std::string("playAt ") + name);
        // One fixed non-zero handle for each sound. Tests look up the opened record under it, and
        // two sounds open at once would share it.
        return 0x105;
    }
    bool setPosition(int32_t, float, float, float) override
    {
        note("setPosition");
        return true;
    }
    // Succeeds without a note and without writing the two outputs.
    bool getTags(int32_t, int32_t*, int32_t*) override { return true; }
    bool setVolume(int32_t, float volume) override
    {
        // to_string gives six decimals, so four characters keep two of them: 0.5 becomes "0.50".
        // From 10 upward only one decimal would be left.
        note("setVolume " + std::to_string(volume).substr(0, 4));
        return true;
    }
    bool setStartDelay(int32_t, float seconds) override
    {
        note("setStartDelay " + std::to_string(seconds).substr(0, 4));
        return true;
    }
    bool setFlags(int32_t, int32_t bits) override
    {
        note("setFlags " + std::to_string(bits));
        return true;
    }
    void pause() override { note("pause"); }
    void resume() override { note("resume"); }
    void setMute(int32_t on) override { note("setMute " + std::to_string(on)); }
    // Leaves no note, so a query of the mute state does not show in the expected lists.
    bool isMuted() override { return muted; }
    bool isDeviceAvailable() override { return true; }
    void lock() override { note("lock"); }
    void unlock() override { note("unlock"); }
    void setListenerPosition(float x, float y, float z) override { note("setListenerPosition" + three(x, y, z)); }
    void setListenerOrientation(float x, float y, float z) override
    {
        note("setListenerOrientation" + three(x, y, z));
    }
    void setListenerVelocity(float x, float y, float z) override { note("setListenerVelocity" + three(x, y, z)); }
    void setMaxDistance(float distance) override { note("setMaxDistance " + std::to_string(static_cast<int>(distance))); }
    int32_t loadSettings(const char* fileName, const char* section) override
    {
        note(std::string("loadSettings ") + fileName + " " + section);
        return 1;
    }
    void saveSettings(const char* fileName, const char* section) override
    {
        note(std::string("saveSettings ") + fileName + " " + section);
    }
};

// The saved values below are members and so are built before the constructor body: they hold the
// hook tables as they were before installSound() and put them back after the test.
class SoundHooks : public ::testing::Test {
protected:
    SoundHooks()
    {
        // The recorder is current before the reset and the installation. Neither may leave a call
        // in it, since the tests' first expected lists have no room for one.
        MURO::gCurrentSfxManager = &recorder_;
        gSfxManager->reset();
        installSound();
    }
    ~SoundHooks() override { gSfxManager->reset(); }

    // Returns the calls noted since the last take() and empties the recorder, so that each
    // expectation covers just the step before it.
    std::vector<std::string> take()
    {
        std::vector<std::string> calls = recorder_.calls;
        recorder_.calls.clear();
        return calls;
    }

    test_support::RestoredValue<MURO::CSfxManager*> current_{MURO::gCurrentSfxManager};
    test_support::RestoredValue<SEngineStartupHooks> startup_{gEngineStartupHooks};
    test_support::RestoredValue<SSituationHooks> situation_{gSituationHooks};
    test_support::RestoredValue<SSituationLightHooks> light_{gSituationLightHooks};
    test_support::RestoredValue<SObjectSoundHooks> objects_{gObjectSoundHooks};
    test_support::RestoredValue<SSoundSwitchHooks> switch_{gSoundSwitchHooks};
    test_support::RestoredValue<SVehicleSoundHooks> vehicles_{gVehicleSoundHooks};
    test_support::RestoredValue<SVehicleEquipmentHooks> equipment_{gVehicleEquipmentHooks};
    test_support::RestoredValue<SSubsystemSoundHooks> subsystems_{gSubsystemSoundHooks};
    test_support::RestoredValue<SAppSoundHooks> app_{gAppSoundHooks};
    test_support::RestoredValue<SSettingsHooks> settings_{gSettingsHooks};
    RecordingSystem recorder_;
};

using Calls = std::vector<std::string>;

TEST_F(SoundHooks, TheSituationStopsPausesAndSetsTheDistance)
{
    gSituationHooks.stopAllSounds();
    EXPECT_EQ(take(), Calls{"stopAllEffects"});
    for (const bool muted : {false, true}) {
        // Resuming does not simply unmute. Pausing notes "setMute 1" in both rounds, and resuming
        // gives back the state chosen here: 0 when the sound was on, 1 when it was already muted.
        recorder_.muted = muted;
        gSituationHooks.pauseSound();
        gSituationHooks.resumeSound();
        EXPECT_EQ(take(), (Calls{"setMute 1", std::string("setMute ") + (muted ? "1" : "0")}));
    }
    // The situation's sound value arrives as the maximum distance of the current system.
    gSituationHooks.setSoundValue(2000.0f);
    EXPECT_EQ(take(), Calls{"setMaxDistance 2000"});
    gEngineStartupHooks.releaseSound();
    EXPECT_EQ(take(), Calls{"shutdown"});
}

TEST_F(SoundHooks, AFramesListenerUpdateIsBracketedByTheLock)
{
    gSituationHooks.beginListenerUpdate();
    gSituationHooks.setListenerPosition(150000.0, 400000.0, 2500.0);
    gSituationHooks.setListenerOrientation(3.0, 0.0, -2.0);
    gSituationHooks.setListenerVelocity(10.0, 20.0, 30.0);
    gSituationHooks.endListenerUpdate();
    // The position call takes the lock again inside the frame's outer pair, so the system sees
    // nested locks. It passes on (0,0,0) because voices are placed relative to the listener, who
    // is the origin.
    EXPECT_EQ(take(), (Calls{"lock", "lock", "setListenerPosition(0,0,0)", "unlock",
                          "setListenerOrientation(3,0,-2)", "setListenerVelocity(10,20,30)", "unlock"}));
    // The geodetic place stays in gSfxManager. The hook's first two numbers appear swapped here,
    // because SPosition's constructor takes them in the other order.
    EXPECT_EQ(gSfxManager->listenerPosition(), SPosition(400000.0, 150000.0, 2500.0));
}

TEST_F(SoundHooks, AnObjectsSoundStartsMovesAndStops)
{
    const SPosition at(400000.0, 150000.0, 100.0);
    const int32_t handle = startObjectSound("ferry.wav", at, 0.5);
    EXPECT_EQ(handle, 0x105);
    EXPECT_EQ(take(), (Calls{"playAt ferry.wav", "setVolume 0.50"}));
    // The recorder notes only the name setPosition, so this shows that the move is passed on, not
    // where to.
    moveObjectSound(handle, at.OffsetBy(SVector(10.0, 0.0, 0.0)));
    EXPECT_TRUE(isObjectSoundPlaying(handle));
    stopObjectSound(handle);
    EXPECT_EQ(take(), (Calls{"setPosition", "isPlaying", "stop"}));
    // The recorder still calls the handle playing, so the missing record shows that stopping
    // removed it from the manager.
    EXPECT_EQ(gSfxManager->openedSound(handle), nullptr);
}

TEST_F(SoundHooks, ThunderPlaysWithItsLevelAndDelay)
{
    gSituationLightHooks.playSound("thunder.wav", SPosition(1.0, 2.0, 3.0), 1.25, 2.5, 4);
    // 1.25 goes through as given, with no limit at 1.
    EXPECT_EQ(take(), (Calls{"playAt thunder.wav", "setVolume 1.25", "setStartDelay 2.50"}));
    ASSERT_NE(gSfxManager->openedSound(0x105), nullptr);
    // The hook's last argument, 4, ends up as the mode of the opened record.
    EXPECT_EQ(gSfxManager->openedSound(0x105)->mode, 4);
    // The recorder answers true to isDeviceAvailable(), so readiness must depend on something
    // else.
    EXPECT_FALSE(gSituationLightHooks.soundReady());
}

TEST_F(SoundHooks, SubsystemsSwitchesAndTheApplication)
{
    SSubsystemSound sound;
    sound.name = "pump.wav";
    sound.SetState(1);
    sound.SetState(1);
    sound.SetState(0);
    // Two SetState(1) in a row give a single playAt: a sound that is already on is not started a
    // second time.
    EXPECT_EQ(take(), (Calls{"playAt pump.wav", "setFlags 31", "isPlaying", "stop"}));
    recorder_.muted = true;
    // The switch carries the mute flag itself, so 1 means muted and setting 0 unmutes.
    EXPECT_EQ(getSoundSwitch(), 1);
    setSoundSwitch(0);
    EXPECT_EQ(take(), Calls{"setMute 0"});
    // Nothing was opened for this owner, so the event leaves no call: the next list starts with
    // "pause".
    gVehicleSoundHooks.globalEvent(this);
    gAppSoundHooks.pause();
    gAppSoundHooks.resume();
    // muted is still true from above, so the toggle asks for 0.
    gAppSoundHooks.setMute(!gAppSoundHooks.isMuted());
    EXPECT_TRUE(gAppSoundHooks.isDeviceAvailable());
    EXPECT_EQ(take(), (Calls{"pause", "resume", "setMute 0"}));
}

TEST_F(SoundHooks, TheSettingsFileCarriesTheSoundSection)
{
    test_support::TempFolder folder;
    folder.write("system/zav.ini", "");
    // The settings path is relative, so the working folder decides which zav.ini is used. Declared
    // after the temporary folder, this is destroyed first and leaves the folder before it goes.
    test_support::CurrentFolder inside(folder.path());
    loadSettings();
    saveSettings();
    const Calls calls = take();
    EXPECT_EQ(calls, (Calls{"loadSettings .\\system\\zav.ini Sound", "saveSettings .\\system\\zav.ini Sound"}));
}

// zavedit's start-up in a child process, so that the hooks it sets reach no
// other test: the exit code counts the sound hooks left unset.
[[noreturn]] void installAndCountSoundHooks()
{
    installZaveditServices();
    // The condition is worked out right here, after the installation. The name is only for the
    // message that tells which entry was unset.
    const std::pair<const char*, bool> hooks[] = {
        {"gObjectSoundHooks.start", gObjectSoundHooks.start != nullptr},
        {"gObjectSoundHooks.stop", gObjectSoundHooks.stop != nullptr},
        {"gObjectSoundHooks.isPlaying", gObjectSoundHooks.isPlaying != nullptr},
        {"gObjectSoundHooks.move", gObjectSoundHooks.move != nullptr},
        {"beginListenerUpdate", gSituationHooks.beginListenerUpdate != nullptr},
        {"setListenerPosition", gSituationHooks.setListenerPosition != nullptr},
        {"setListenerOrientation", gSituationHooks.setListenerOrientation != nullptr},
        {"setListenerVelocity", gSituationHooks.setListenerVelocity != nullptr},
        {"endListenerUpdate", gSituationHooks.endListenerUpdate != nullptr},
        {"gSoundSwitchHooks.get", gSoundSwitchHooks.get != nullptr},
        {"gSoundSwitchHooks.set", gSoundSwitchHooks.set != nullptr},
        {"gVehicleSoundHooks.globalEvent", gVehicleSoundHooks.globalEvent != nullptr},
        {"sfxd create", gVehicleEquipmentHooks.sound.create != nullptr},
        {"sfxd sound", gVehicleEquipmentHooks.sound.sound != nullptr},
        {"sfxd event", gVehicleEquipmentHooks.sound.event != nullptr},
        {"sfxd camera", gVehicleEquipmentHooks.sound.camera != nullptr},
        {"sfxd setActive", gVehicleEquipmentHooks.sound.setActive != nullptr},
        {"sfxd addFiles", gVehicleEquipmentHooks.sound.addFiles != nullptr},
        {"gSubsystemSoundHooks.isPlaying", gSubsystemSoundHooks.isPlaying != nullptr},
        {"gSubsystemSoundHooks.openSound", gSubsystemSoundHooks.openSound != nullptr},
        {"gSubsystemSoundHooks.setFlags", gSubsystemSoundHooks.setFlags != nullptr},
        {"gSubsystemSoundHooks.stop", gSubsystemSoundHooks.stop != nullptr},
        {"stopAllSounds", gSituationHooks.stopAllSounds != nullptr},
        {"pauseSound", gSituationHooks.pauseSound != nullptr},
        {"resumeSound", gSituationHooks.resumeSound != nullptr},
        {"setSoundValue", gSituationHooks.setSoundValue != nullptr},
        {"soundReady", gSituationLightHooks.soundReady != nullptr},
        {"playSound", gSituationLightHooks.playSound != nullptr},
        {"releaseSound", static_cast<bool>(gEngineStartupHooks.releaseSound)},
        {"readSoundSettings", gSettingsHooks.readSoundSettings != nullptr},
        {"writeSoundSettings", gSettingsHooks.writeSoundSettings != nullptr},
        {"gAppSoundHooks.pause", gAppSoundHooks.pause != nullptr},
        {"gAppSoundHooks.resume", gAppSoundHooks.resume != nullptr},
        {"gAppSoundHooks.isMuted", gAppSoundHooks.isMuted != nullptr},
        {"gAppSoundHooks.setMute", gAppSoundHooks.setMute != nullptr},
        {"gAppSoundHooks.isDeviceAvailable", gAppSoundHooks.isDeviceAvailable != nullptr},
    };
    int unset = 0;
    for (const auto& [name, set] : hooks)
        if (!set) {
            std::fprintf(stderr, "unset: %s\n", name);
            ++unset;
        }

    // The overlay's status word asks the live microphone: off until a
    // transmission starts, on while it runs.
    if (!gSituationHooks.isLiveMicSending) {
        std::fprintf(stderr, "unset: isLiveMicSending\n");
        ++unset;
    } else {
        // A scripted microphone takes the place of a real device, so the transmission can start on
        // a machine without one.
        sound_test::CScriptedAudioCapture microphone;
        platform::setAudioCapture(&microphone);
        MURO::gCapture.fullDuplex = true;
        const bool before = gSituationHooks.isLiveMicSending();
        const bool started = startLiveMicTransmit();
        const bool during = gSituationHooks.isLiveMicSending();
        stopLiveMicTransmit();
        const bool after = gSituationHooks.isLiveMicSending();
        // The microphone is a local object, so the platform must let go of it before the block
        // ends, and only after the transmission has stopped.
        platform::setAudioCapture(nullptr);
        // Expected are off, started, on, off. One wrong answer counts as one more unset hook.
        if (before || !started || !during || after) {
            std::fprintf(stderr, "isLiveMicSending: %d %d %d %d\n", before, started, during, after);
            ++unset;
        }
    }
    std::fflush(stderr);
    // _Exit leaves at once, without destructors or exit handlers, so nothing tears down the
    // half-built program. It does not promise to flush streams either, hence the fflush before it.
    std::_Exit(unset);
}

TEST(SoundInstall, ZaveditsStartUpSetsEverySoundHook)
{
    // The pattern matches only empty error output, so a printed name fails the test as well as a
    // non-zero exit code.
    EXPECT_EXIT(installAndCountSoundHooks(), ::testing::ExitedWithCode(0), "^$");
}

TEST(SoundInstall, TheEngineManagerIsNeverNull)
{
    // Plain tests without a fixture: the manager must exist without any set-up.
    ASSERT_NE(gSfxManager, nullptr);
    // Forwarding to the current system; no output runs, so nothing plays.
    EXPECT_EQ(gSfxManager->play("tone.wav"), 0);
    EXPECT_EQ(gSfxManager->getDuration(0x105), 0.0f);
}

} // namespace
