// The sound interface: which system is current, and the answers of the null
// and the mixer system.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "sound/library/output_devices.h"
#include "sound_fixture.h"

namespace {

using sound_test::makeWave;
using sound_test::SoundTest;

TEST(SfxRegistration, TheMixerSystemIsCurrentForTheRun)
{
    EXPECT_EQ(MURO::gCurrentSfxManager, &MURO::mixerSfxManager());
}

TEST(SfxRegistration, BothConstructionOrders)
{
    // Holds the run's current system across the test, which overwrites the global pointer and ends
    // with it null.
    test_support::RestoredValue<MURO::CSfxManager*> current(MURO::gCurrentSfxManager);
    {
        // Null first: it becomes current when none is, then the mixer does.
        MURO::gCurrentSfxManager = nullptr;
        auto null = std::make_unique<MURO::CNullSfxManager>();
        EXPECT_EQ(MURO::gCurrentSfxManager, null.get());
        auto mixer = std::make_unique<MURO::CMixerSfxManager>();
        EXPECT_EQ(MURO::gCurrentSfxManager, mixer.get());
        // The null system's init makes it current, and so does its shutdown.
        EXPECT_EQ(null->init(1000), 0);
        EXPECT_EQ(MURO::gCurrentSfxManager, null.get());
        // Made current again so that the next check can only pass through shutdown; init has
        // already left the null system current.
        MURO::gCurrentSfxManager = mixer.get();
        null->shutdown();
        EXPECT_EQ(MURO::gCurrentSfxManager, null.get());
        MURO::gCurrentSfxManager = mixer.get();
        // Destroying the null system clears the pointer, whatever it designates.
        null.reset();
        // The mixer was current and still exists here, yet the pointer is null; code that destroys
        // the null system must set a current one again.
        EXPECT_EQ(MURO::gCurrentSfxManager, nullptr);
    }
    {
        // Mixer first: the null system does not take over.
        MURO::gCurrentSfxManager = nullptr;
        auto mixer = std::make_unique<MURO::CMixerSfxManager>();
        auto null = std::make_unique<MURO::CNullSfxManager>();
        // The null system registers itself only when no other is current, so the result does not
        // depend on which of the two is constructed first.
        EXPECT_EQ(MURO::gCurrentSfxManager, mixer.get());
        // A system that goes leaves no pointer to itself.
        mixer.reset();
        EXPECT_EQ(MURO::gCurrentSfxManager, nullptr);
    }
}

TEST(NullSfxManager, EveryOperationAnswersNothing)
{
    test_support::RestoredValue<MURO::CSfxManager*> current(MURO::gCurrentSfxManager);
    MURO::CSfxManager& s = MURO::nullSfxManager();
    // Starts at 5 so that a zero found later proves the call wrote it. The position call fills the
    // first four values, the pool statistics all eight.
    int32_t out[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    char name[256] = "x";
    EXPECT_EQ(s.getDuration(0x101), 0.0f);
    EXPECT_EQ(s.getPlayTime(0x101), 0.0f);
    EXPECT_EQ(s.getPlayFrame(0x101), 0);
    EXPECT_EQ(s.play("tone.wav"), 0);
    EXPECT_EQ(s.playAt("tone.wav", 1, 2, 3), 0);
    EXPECT_FALSE(s.isPlaying(0x101));
    EXPECT_FALSE(s.isMuted());
    EXPECT_EQ(s.getMusicVolume(), 0.0f);
    EXPECT_EQ(s.getEffectsVolume(), 0.0f);
    EXPECT_EQ(s.lockVoice(0x101), nullptr);
    EXPECT_EQ(s.getRedBookPosition(&out[0], &out[1], &out[2], &out[3]), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], 0);
    EXPECT_STREQ(s.getCurrentDeviceName(name), "");
    s.getPoolStats(&out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]);
    for (int32_t value : out) EXPECT_EQ(value, 0);
    // These calls return nothing to compare; the test only needs them to come back.
    s.lock();
    s.unlock();
    s.setMute(1);
    s.stopAll();
}

class MixerSfxManager : public SoundTest {};

TEST_F(MixerSfxManager, EdgeCasesOfTheInterface)
{
    ASSERT_TRUE(MURO::createPool(1 << 16));
    writeSound("tone.wav", makeWave(1000));
    MURO::CSfxManager& s = mixer();
    // A handle of 0 means that nothing was started, and asking whether it plays is allowed and
    // answers false.
    EXPECT_EQ(s.play("nothing.wav"), 0);
    EXPECT_FALSE(s.isPlaying(0));
    s.setMaxDistance(0.0f);
    // A distance of 0 is raised to the minimum of 0.01.
    EXPECT_FLOAT_EQ(MURO::gVolume.maxDistance, 0.01f);
    s.enableCategory(33, 0);
    // Category numbers wrap round: 33 - 2 * 16 = 1, so only bit 1 is cleared and 0xFFFF becomes
    // 0xFFFD.
    EXPECT_EQ(MURO::gVolume.categoryMask, 0xFFFDu);
    EXPECT_FALSE(s.isCategoryEnabled(1));
    EXPECT_TRUE(s.isCategoryEnabled(2));
    s.enableAllCategories(0);
    EXPECT_FALSE(s.anyCategoryEnabled());
    s.enableAllCategories(1);
    EXPECT_EQ(MURO::gVolume.categoryMask, 0xFFFFu);
    s.setOutputRate(7);
    // The rate setting 7 is not accepted as it stands; it reads back as 0.
    EXPECT_EQ(s.getOutputRate(), 0);
    // The double-precision rows change nothing.
    const int32_t h = s.playAt("tone.wav", 1, 2, 3);
    // The calls below need a real voice, placed at 1, 2, 3, so that a stray write of 9 would show
    // in its fields.
    ASSERT_NE(h, 0);
    EXPECT_EQ(s.playAtDouble("tone.wav", 1, 2, 3), 0);
    s.setPositionDouble(h, 9, 9, 9);
    s.setDirectionDouble(h, 9, 9, 9);
    s.setVelocityDouble(h, 9, 9, 9);
    s.setRolloffDouble(h, 9);
    s.setListenerPositionDouble(9, 9, 9);
    s.setListenerOrientationDouble(9, 9, 9);
    s.setListenerVelocityDouble(9, 9, 9);
    s.setMaxDistanceDouble(9);
    const MURO::SVoice& voice = *MURO::voiceOfHandle(h);
    EXPECT_EQ(voice.position.local[0], 1.0f);
    EXPECT_EQ(voice.direction.local[0], 0.0f);
    EXPECT_EQ(voice.velocity.local[0], 0.0f);
    EXPECT_EQ(voice.rolloff, 1.0f);
    EXPECT_EQ(MURO::gListener.position.local[0], 0.0f);
    EXPECT_EQ(MURO::gListener.orientation.local[0], 0.0f);
    EXPECT_EQ(MURO::gListener.velocity.local[0], 0.0f);
    // Still the minimum set at the start of the test, not the 9 passed to the double-precision
    // call.
    EXPECT_FLOAT_EQ(MURO::gVolume.maxDistance, 0.01f);
}

TEST_F(MixerSfxManager, VolumesAreClampedAndFeedTheGainVectors)
{
    MURO::CSfxManager& s = mixer();
    struct Case {
        float set;
        float kept;
    };
    // Volumes are limited to 0 to 1. Successive rows expect 1, 0 and 0.5, so a gain vector left
    // over from the row before would be noticed.
    for (const Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 0.5f}}) {
        s.setEffectsVolume(c.set);
        s.setMusicVolume(c.set);
        EXPECT_EQ(s.getEffectsVolume(), c.kept);
        EXPECT_EQ(s.getMusicVolume(), c.kept);
        EXPECT_EQ(MURO::gVolume.effectsGains[0], c.kept);
        EXPECT_EQ(MURO::gVolume.musicGains[2], c.kept);
    }
}

TEST_F(MixerSfxManager, InitCreatesThePoolAndMuteStopsEverything)
{
    writeSound("tone.wav", makeWave(1000));
    MURO::CSfxManager& s = mixer();
    // Marks the output as closed and stopped, so the checks after init see what init itself did
    // with a device that refuses to open.
    MURO::gOutput.deviceOpen = false;
    MURO::gOutput.outputRunning = false;
    output_.openFails = true;
    // init answers 1 and creates the pool even though the device fails; only playing depends on
    // the output.
    EXPECT_EQ(s.init(1 << 16), 1);
    EXPECT_EQ(MURO::poolSize(), 1 << 16);
    EXPECT_NE(MURO::gFrameTimeSource, nullptr);
    EXPECT_FLOAT_EQ(MURO::gVolume.effectsGains[0], 0.67f);
    // No device opened: nothing plays (zavedit stays silent).
    EXPECT_FALSE(MURO::gOutput.outputRunning);
    EXPECT_EQ(s.play("tone.wav"), 0);
    // Once a device is open, mute off starts its output.
    output_.openFails = false;
    // Opening the device does not count as unmuting: the output is started by the setMute(0) that
    // follows, and only then does play give a handle.
    ASSERT_TRUE(MURO::openDefaultDevice());
    s.setMute(0);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    const int32_t h = s.play("tone.wav");
    ASSERT_NE(h, 0);
    s.setMute(1);
    EXPECT_TRUE(s.isMuted());
    // Muting ends the voice as well as the output, so the old handle no longer plays; sounds have
    // to be started again after mute goes off.
    EXPECT_FALSE(s.isPlaying(h));
    EXPECT_FALSE(MURO::gOutput.outputRunning);
    EXPECT_EQ(s.play("tone.wav"), 0);
    s.setMute(0);
    EXPECT_NE(s.play("tone.wav"), 0);
    s.shutdown();
    // Shutdown releases the pool, so its size reads 0 and a later play gives no handle.
    EXPECT_EQ(MURO::poolSize(), 0);
    EXPECT_EQ(s.play("tone.wav"), 0);
}

TEST_F(MixerSfxManager, DeviceRowsAnswerAsWithNoDeviceOpenWithoutASoundSystem)
{
    MURO::CMixerSfxManager& s = mixer();
    // An empty driver name stands for a machine without a sound system, and the capture device's
    // open now answers false.
    output_.driver.clear();
    capture_.present = false;
    char name[256] = "x";
    // The mixer system gives a placeholder name here, where the null system gives an empty one.
    EXPECT_STREQ(s.getCurrentDeviceName(name), "(none)");
    EXPECT_EQ(s.getCurrentDeviceIndex(), -1);
    EXPECT_EQ(s.getDeviceCount(), 0);
    EXPECT_FALSE(s.isDeviceAvailable());
    EXPECT_FALSE(s.selectDevice(0));
    EXPECT_FALSE(s.openCapture());
    // No file: every key takes its default; the last one read is WavOutBlockSize.
    EXPECT_EQ(s.loadSettings(".\\system\\zav.ini", "Sound"), 3072);
    // The path and section are remembered even though the file does not exist.
    EXPECT_EQ(s.settingsPath(), ".\\system\\zav.ini");
    EXPECT_EQ(s.settingsSection(), "Sound");
    s.saveSettings(nullptr, nullptr);
    // Null arguments are taken as empty text, and they replace the path remembered from
    // loadSettings.
    EXPECT_EQ(s.settingsPath(), "");
}

} // namespace
