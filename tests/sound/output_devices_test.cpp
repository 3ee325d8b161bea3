/*
 * Drives the output side of the sound library against a scripted device, from listing and opening
 * devices through choosing a format to starting and stopping the mixer thread. The tests work
 * either on the low-level calls, in the order open, set format, start, or through the mixer
 * interface, whose init() and shutdown() cover all of those steps. Both routes share the library's
 * global output and device state, so the fixture marks the output as closed before each test.
 * Timing is checked by the sleeps the scripted output records, except where a test waits for the
 * running mixer thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/output_devices.h"
#include "sound_fixture.h"
#include "support/restored_value.h"

namespace {

using sound_test::SoundTest;

// Starts each test with no device open and with the message boxes recorded silently, so that a
// test can count the boxes its own calls raise.
class OutputDevices : public SoundTest {
protected:
    OutputDevices()
    {
        // No device is open yet: the fixture's flags only stand in for one.
        MURO::gOutput.deviceOpen = false;
        MURO::gOutput.outputRunning = false;
        // Echo is turned off for the test and back on in the destructor, because the recorder is
        // shared with other tests in the program.
        platform::headlessMessageBoxes().setEcho(false);
        platform::headlessMessageBoxes().clear();
    }
    // Drops the boxes and any leftover state of the shared recorder, so that the next test does
    // not count them.
    ~OutputDevices() override
    {
        platform::headlessMessageBoxes().clear();
        platform::headlessMessageBoxes().setEcho(true);
    }

    // Waits (by the real clock) until the mixer thread has stopped the output.
    static bool outputStops()
    {
        // Gives up after 2000 waits of 5 ms, about ten seconds, so that a mixer thread that never
        // reacts fails the test and does not hang it.
        for (int i = 0; i < 2000; ++i) {
            {
                // The lock is held just for the check and released before the sleep; holding it
                // longer would keep the mixer thread from the state it has to change.
                MURO::CLibraryLockGuard guard;
                if (!MURO::gOutput.outputRunning) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Adds up the recorded sleeps of exactly this length. That separates the 5 ms waits of a drain
    // from the 10 ms waits for the thread to report ready.
    int32_t sleptMs(int32_t each)
    {
        int32_t total = 0;
        for (int32_t ms : output_.testSleeps())
            if (ms == each) total += ms;
        return total;
    }
};

// Checks how the block count and size follow from the format, the kind of device and the queue
// settings, without opening a device.
TEST_F(OutputDevices, BlockGeometry)
{
    struct Case {
        int32_t rate, bytesPerFrame;
        bool queue, compatibility;
        int32_t queueBlocks, queueFrames;
        MURO::SBlockGeometry expected;
    };
    // A plain device gets four blocks of a twentieth of a second, rounded down: 22050 / 20 gives
    // 1102 frames, and at 4 bytes each 4408 bytes. Compatibility uses eight smaller blocks. A
    // queue device takes its frames from the setting, 1024, and its count is held between 2 and 8,
    // so 12 becomes 8 and 1 becomes 2.
    const Case cases[] = {
        {22050, 4, false, false, 3, 3072, {4, 1102, 4408}},
        {11025, 1, false, false, 3, 3072, {4, 551, 551}},
        {44100, 4, false, false, 3, 3072, {4, 2205, 8820}},
        {22050, 2, false, true, 3, 3072, {8, 826, 1652}},
        {22050, 4, true, false, 12, 1024, {8, 1024, 4096}},
        {22050, 4, true, false, 1, 1024, {2, 1024, 4096}},
    };
    for (const Case& c : cases) {
        const MURO::SBlockGeometry g =
            MURO::blockGeometry(c.rate, c.bytesPerFrame, c.queue, c.compatibility, c.queueBlocks, c.queueFrames);
        EXPECT_EQ(g.count, c.expected.count) << c.rate << " " << c.queueBlocks;
        EXPECT_EQ(g.frames, c.expected.frames) << c.rate;
        EXPECT_EQ(g.bytes, c.expected.bytes) << c.rate;
    }
}

// Walks the low-level order: the device is opened, then given a format, then started. Blocks of
// 1102 frames pass 20 times a second, and four of them hold about 200 ms.
TEST_F(OutputDevices, StereoAt22050WakesEveryNineMilliseconds)
{
    ASSERT_TRUE(MURO::openDefaultDevice());
    ASSERT_TRUE(MURO::setOutputFormat(16, 22050, 2));
    EXPECT_EQ(MURO::gOutput.blockCount, 4);
    EXPECT_EQ(MURO::gOutput.blockFrames, 1102);
    EXPECT_EQ(MURO::gOutput.blockBytes, 4408);
    EXPECT_EQ(MURO::gOutput.blocksPerSecond, 20);
    ASSERT_TRUE(MURO::startOutput());
    EXPECT_TRUE(MURO::mixerThreadRunning());
    EXPECT_EQ(MURO::mixerWakePeriod(), 9);
    // Without draining, the stop also ends the mixer thread before it returns, as the next check
    // shows.
    EXPECT_TRUE(MURO::stopOutput(false));
    EXPECT_FALSE(MURO::mixerThreadRunning());
}

// A stop that drains waits in steps of 5 ms until the device has played what is left. A frozen
// cursor never gets there, so the wait ends at its limit of 100 steps, 500 ms.
TEST_F(OutputDevices, DrainWaitsAtMostHalfASecond)
{
    for (const bool frozen : {true, false}) {
        ASSERT_TRUE(MURO::openDefaultDevice());
        ASSERT_TRUE(MURO::setOutputFormat(16, 22050, 2));
        ASSERT_TRUE(MURO::startOutput());
        output_.cursorFrozen = frozen;
        // Cleared after the start, so that waits made while starting are not added to those of the
        // drain.
        output_.clearTestSleeps();
        EXPECT_TRUE(MURO::stopOutput(true));
        // A device that plays on drains in about a buffer (200 ms).
        if (frozen) {
            EXPECT_EQ(sleptMs(5), 500);
        } else {
            EXPECT_LT(sleptMs(5), 500);
        }
        EXPECT_FALSE(MURO::gOutput.outputRunning);
        output_.cursorFrozen = false;
        // The device has to be closed before the loop comes round, because opening is refused
        // while one is open.
        MURO::closeSoundDevice();
    }
}

TEST_F(OutputDevices, ThreadThatNeverReportsReadyFailsAfterAHundredPolls)
{
    // Puts the library's own thread creation function back when the test ends, whichever way it
    // ends.
    test_support::RestoredValue<bool (*)(void (*)())> restore(MURO::gCreateMixerThread);
    // Claims success without ever running the function it is given, so the ready report cannot
    // come. The start then gives up after 100 waits of 10 ms, 1000 ms in all.
    MURO::gCreateMixerThread = [](void (*)()) { return true; };
    ASSERT_TRUE(MURO::openDefaultDevice());
    ASSERT_TRUE(MURO::setOutputFormat(16, 22050, 2));
    output_.clearTestSleeps();
    EXPECT_FALSE(MURO::startOutput());
    EXPECT_EQ(sleptMs(10), 1000);
    EXPECT_FALSE(MURO::gOutput.outputRunning);
}

// Muting ends the output and its thread but keeps the device, and unmuting starts both again.
TEST_F(OutputDevices, MuteStopsOutputAndUnmuteRestartsIt)
{
    EXPECT_EQ(mixer().init(1 << 16), 1);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    EXPECT_TRUE(MURO::mixerThreadRunning());
    // Counted after init(), which has started the output already, so the unmute has to add exactly
    // one start.
    const int32_t plays = output_.playCount();
    mixer().setMute(1);
    EXPECT_FALSE(MURO::gOutput.outputRunning);
    EXPECT_FALSE(MURO::mixerThreadRunning());
    mixer().setMute(0);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    EXPECT_TRUE(MURO::mixerThreadRunning());
    EXPECT_EQ(output_.playCount(), plays + 1);
    mixer().shutdown();
    EXPECT_FALSE(MURO::mixerThreadRunning());
    EXPECT_FALSE(MURO::gOutput.deviceOpen);
}

// The mixer thread finds out about the lost cursor by itself, some time after it is set, which is
// why the test waits for the flag. shutdown() must still work on an output that has stopped on its
// own.
TEST_F(OutputDevices, DeviceThatStopsAnsweringStopsOutput)
{
    ASSERT_EQ(mixer().init(1 << 16), 1);
    ASSERT_TRUE(MURO::gOutput.outputRunning);
    output_.cursorLost = true;
    EXPECT_TRUE(outputStops());
    mixer().shutdown();
    EXPECT_FALSE(MURO::mixerThreadRunning());
}

// The default entry, two cards and eight queue devices would make eleven entries; the list ends at
// ten, so "Queue 8" is left out.
TEST_F(OutputDevices, ListHoldsAtMostTenEntries)
{
    output_.devices = {"Card A", "Card B"};
    for (int i = 1; i <= 8; ++i) output_.queueDevices.push_back("Queue " + std::to_string(i));
    MURO::enumerateDevices();
    ASSERT_EQ(mixer().getDeviceCount(), 10);
    char name[256];
    const char* expected[] = {"Default output (scripted)", "Card A", "Card B", "Queue 1", "Queue 2", "Queue 3",
        "Queue 4", "Queue 5", "Queue 6", "Queue 7"};
    for (int32_t i = 0; i < 10; ++i) EXPECT_STREQ(mixer().getDeviceName(name, i), expected[i]);
    EXPECT_EQ(MURO::gDevice.list[0].isDefault, 1);
    // Queue devices are numbered by themselves: the entry at list position 3 is the first of them
    // and has id 0.
    EXPECT_EQ(MURO::gDevice.list[3].blockQueueId, 0);
    EXPECT_STREQ(mixer().getDeviceName(name, 10), "");
    EXPECT_TRUE(mixer().isDeviceAvailable());
}

// A name is cut at an opening bracket or a hyphen and loses its trailing spaces, so "Sound Blaster
// 16 (WDM)" becomes "Sound Blaster 16".
TEST_F(OutputDevices, NamesAreCleanedAndCut)
{
    struct Case {
        const char* raw;
        const char* cleaned;
    };
    const Case cases[] = {
        {"Sound Blaster 16 (WDM)", "Sound Blaster 16"},
        {"Card  ", "Card"},
        {"USB-Audio", "USB"},
        {"(none)", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MURO::cleanDeviceName(c.raw), c.cleaned) << c.raw;
    // 200 characters are cut to 127. A name with nothing left after cleaning, such as "(bracket)",
    // is replaced by a general one, so no list entry is left nameless.
    output_.devices = {std::string(200, 'x'), ""};
    output_.queueDevices = {"(bracket)"};
    MURO::enumerateDevices();
    ASSERT_EQ(MURO::gDevice.list.size(), 4u);
    EXPECT_EQ(std::string(MURO::gDevice.list[1].name), std::string(127, 'x'));
    EXPECT_STREQ(MURO::gDevice.list[2].name, "Unknown Sound Board");
    EXPECT_STREQ(MURO::gDevice.list[3].name, "Unknown Sound Board");
}

// The device is opened under its listed spelling, "Card B", whatever the case of the request. Its
// index is 2 because the default entry takes 0.
TEST_F(OutputDevices, OpensByNameWithoutRegardToCase)
{
    output_.devices = {"Card A", "Card B"};
    output_.queueDevices = {"Queue"};
    EXPECT_TRUE(MURO::openDeviceByName("card b"));
    EXPECT_EQ(output_.opened, "Card B");
    char name[256];
    EXPECT_STREQ(mixer().getCurrentDeviceName(name), "Card B");
    EXPECT_EQ(mixer().getCurrentDeviceIndex(), 2);
    // Open already; unknown names and queue devices do not open.
    EXPECT_FALSE(MURO::openDeviceByName("Card A"));
    // A device has to be closed first for the next refusals to show that the names themselves are
    // turned down, and not just a second opening.
    MURO::closeDevice();
    EXPECT_FALSE(MURO::openDeviceByName("Card C"));
    EXPECT_FALSE(MURO::openDeviceByName("Queue"));
    EXPECT_TRUE(MURO::openDeviceByIndex(0));
    EXPECT_EQ(output_.opened, "");
    EXPECT_STREQ(mixer().getCurrentDeviceName(name), "Default output (scripted)");
}

// A rate goes to the nearer standard rate, with the border at the whole-number middle: (11025 +
// 22050) / 2 is 16537, which goes up, while 16536 goes down. 33075, the middle of 22050 and 44100,
// goes up as well. Rates under 11025 are raised to it.
TEST_F(OutputDevices, RatesSnapToTheStandardRates)
{
    struct Case {
        int32_t asked, expected;
    };
    ASSERT_TRUE(MURO::openDefaultDevice());
    for (const Case c : {Case{32000, 22050}, Case{16537, 22050}, Case{16536, 11025}, Case{8192, 11025},
             Case{33075, 44100}, Case{44100, 44100}}) {
        ASSERT_TRUE(MURO::setOutputFormat(16, c.asked, 2)) << c.asked;
        EXPECT_EQ(MURO::gOutput.rate, c.expected) << c.asked;
    }
    // Unlike an odd rate, a sample size of 12 bits or a speaker mode of 4 is refused outright.
    EXPECT_FALSE(MURO::setOutputFormat(12, 22050, 2));
    EXPECT_FALSE(MURO::setOutputFormat(16, 22050, 4));
}

TEST_F(OutputDevices, RatesStayInTheProbedRange)
{
    // The scripted device answers a format with the rate it takes, here 22050 at most. Opening
    // probes it, and a later request for 44100 succeeds at 22050 instead of failing.
    output_.take = [](const platform::SAudioFormat& f) { return std::min(f.rate, 22050); };
    ASSERT_TRUE(MURO::openDefaultDevice());
    EXPECT_EQ(MURO::gDevice.highestRate[MURO::k16Stereo], 22050);
    EXPECT_EQ(MURO::gDevice.lowestRate[MURO::k16Stereo], 11025);
    ASSERT_TRUE(MURO::setOutputFormat(16, 44100, 2));
    EXPECT_EQ(MURO::gOutput.rate, 22050);
}

// Opening looks for the best format the device takes. Sample size, channels and rate give way
// separately: a device that takes just 8 bits still gets 44100 Hz and two channels.
TEST_F(OutputDevices, SupportedFormatDegradesStepByStep)
{
    using Take = int32_t (*)(const platform::SAudioFormat&);
    struct Case {
        Take take;
        bool opens;
        MURO::SOutputFormat expected;
    };
    // Each function returns the rate it accepts, or 0 to refuse the format. The last one refuses
    // everything, so opening fails and its empty expected format is never read.
    const Case cases[] = {
        {[](const platform::SAudioFormat& f) { return f.rate; }, true, {16, 44100, 2}},
        {[](const platform::SAudioFormat& f) { return f.bits == 8 ? f.rate : 0; }, true, {8, 44100, 2}},
        {[](const platform::SAudioFormat& f) { return f.channels == 1 ? f.rate : 0; }, true, {16, 44100, 1}},
        {[](const platform::SAudioFormat& f) { return f.bits == 8 && f.channels == 1 && f.rate <= 11025 ? f.rate : 0; },
            true, {8, 11025, 1}},
        {[](const platform::SAudioFormat&) { return 0; }, false, {}},
    };
    for (const Case& c : cases) {
        output_.take = c.take;
        EXPECT_EQ(MURO::openDefaultDevice(), c.opens);
        if (c.opens) {
            EXPECT_EQ(MURO::gOutput.bits, c.expected.bits);
            EXPECT_EQ(MURO::gOutput.rate, c.expected.rate);
            EXPECT_EQ(MURO::gOutput.speakerMode, c.expected.speakerMode);
        }
        MURO::closeDevice();
        // Closing alone is not enough between rows: what was learned about this device must not
        // steer the opening of the next.
        MURO::resetDeviceState();
    }
}

TEST_F(OutputDevices, RefusedPanControlLeavesVolumeControl)
{
    output_.refusePan = true;
    ASSERT_TRUE(MURO::openDefaultDevice());
    // The pairs are pan and volume. Both are asked for first; after the refusal the second attempt
    // gives up pan and keeps volume.
    EXPECT_EQ(output_.primaries, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
    EXPECT_FALSE(MURO::gDevice.primaryPan);
    EXPECT_TRUE(MURO::gDevice.primaryVolume);
}

TEST_F(OutputDevices, AnsweringNoToTheEmulatedDriverWarningTurnsItOff)
{
    output_.emulated = true;
    platform::headlessMessageBoxes().scriptAnswer(platform::MessageBoxAnswer::No);
    // The quiet first try shows nothing; with no other device the warning comes.
    ASSERT_TRUE(MURO::openDefaultDevice());
    // A reference to the recorder's own list, so the size checked after the second opening
    // includes any box shown since.
    const auto& boxes = platform::headlessMessageBoxes().shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "No native DirectSound Driver.");
    // Searching backwards from position 0 can match just at the start, so this checks the
    // beginning of the text and leaves the rest open.
    EXPECT_EQ(boxes[0].text.rfind("The sound device does not have a DirectSound driver.\n\n", 0), 0u);
    EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Warning);
    EXPECT_FALSE(MURO::gDevice.warnEmulatedDriver);
    MURO::closeDevice();
    ASSERT_TRUE(MURO::openDefaultDevice());
    EXPECT_EQ(boxes.size(), 1u);
    // A native driver turns the warning on again.
    MURO::closeDevice();
    output_.emulated = false;
    ASSERT_TRUE(MURO::openDefaultDevice());
    EXPECT_TRUE(MURO::gDevice.warnEmulatedDriver);
}

// Stereo and surround both use two channels, so changing between them keeps the same buffer and
// the running output; the counts taken after the first call must not move.
TEST_F(OutputDevices, StereoAndSurroundSwitchWithoutRestart)
{
    ASSERT_EQ(mixer().init(1 << 16), 1);
    ASSERT_TRUE(mixer().setSpeakerConfig(1));
    const int32_t buffers = output_.loopBufferCount(), plays = output_.playCount();
    ASSERT_TRUE(mixer().setSpeakerConfig(2));
    EXPECT_EQ(mixer().getSpeakerConfig(), 2);
    ASSERT_TRUE(mixer().setSpeakerConfig(1));
    EXPECT_EQ(mixer().getSpeakerConfig(), 1);
    EXPECT_EQ(output_.loopBufferCount(), buffers);
    EXPECT_EQ(output_.playCount(), plays);
    // Mono has one channel: a new buffer and a restart.
    ASSERT_TRUE(mixer().setSpeakerConfig(0));
    EXPECT_EQ(mixer().getSpeakerConfig(), 0);
    EXPECT_EQ(output_.loopBufferCount(), buffers + 1);
    EXPECT_EQ(output_.playCount(), plays + 1);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    mixer().shutdown();
}

// Codes 1 and 2 choose 22050 and 44100. Both 0 and 7 choose 11025, and 7 reads back as 0 because
// the code is worked out from the rate in use.
TEST_F(OutputDevices, FormatRowsTakeTheirCodes)
{
    ASSERT_EQ(mixer().init(1 << 16), 1);
    struct Case {
        int32_t code;
        int32_t rate;
        int32_t rateCode;
    };
    for (const Case c : {Case{1, 22050, 1}, Case{2, 44100, 2}, Case{7, 11025, 0}, Case{0, 11025, 0}}) {
        ASSERT_TRUE(mixer().setOutputRate(c.code));
        EXPECT_EQ(MURO::gOutput.rate, c.rate);
        EXPECT_EQ(mixer().getOutputRate(), c.rateCode);
    }
    // The value 3 selects 8 bits: two channels of one byte make 2 bytes a frame. The value 1
    // selects 16 bits.
    ASSERT_TRUE(mixer().setOutputBits(3));
    EXPECT_FALSE(mixer().getOutputBits());
    EXPECT_EQ(MURO::gOutput.blockBytes, MURO::gOutput.blockFrames * 2);
    ASSERT_TRUE(mixer().setOutputBits(1));
    EXPECT_TRUE(mixer().getOutputBits());
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    mixer().shutdown();
}

// When the device applies a volume itself, the gains hold the effects volume of 0.5 and nothing
// more; multiplying a second volume in would apply it twice.
TEST_F(OutputDevices, DeviceSideVolumeLeavesItOutOfTheGains)
{
    output_.deviceVolume = true;
    ASSERT_EQ(mixer().init(1 << 16), 1);
    mixer().setEffectsVolume(0.5f);
    for (float gain : MURO::gVolume.effectsGains) EXPECT_EQ(gain, 0.5f);
    mixer().shutdown();
}

// Choosing another device closes the one in use and starts output on the new one without a further
// call.
TEST_F(OutputDevices, SelectingADeviceReopensOutputThere)
{
    output_.devices = {"Card A"};
    ASSERT_EQ(mixer().init(1 << 16), 1);
    EXPECT_EQ(mixer().getCurrentDeviceIndex(), 0);
    EXPECT_FALSE(mixer().selectDeviceByName(""));
    EXPECT_TRUE(mixer().selectDevice(1));
    EXPECT_EQ(output_.opened, "Card A");
    EXPECT_EQ(mixer().getCurrentDeviceIndex(), 1);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    // The open device again: only the mute state is applied.
    const int32_t buffers = output_.loopBufferCount();
    EXPECT_TRUE(mixer().selectDeviceByName("CARD A"));
    EXPECT_EQ(output_.loopBufferCount(), buffers);
    // The device in use is given up before the new name is found wanting, so an unknown name
    // leaves no device open. shutdown() then runs without one.
    EXPECT_FALSE(mixer().selectDeviceByName("Card Z"));
    EXPECT_FALSE(MURO::gOutput.deviceOpen);
    mixer().shutdown();
}

} // namespace
