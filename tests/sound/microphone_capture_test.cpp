/*
 * Exercises microphone recording from the choice of a device format to the spans a reader gets. A
 * caller sets the wanted format, opens, then pairs each read with a release; in between, frames
 * are converted if the device's format differs from the one asked for. Most tests use the
 * fixture's capture device, which can refuse formats or fail at a chosen call, while the last one
 * records through SDL in a process of its own. The duplex tests also run the output, because
 * opening the microphone may have to stop it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "sound/library/microphone_capture.h"
#include "sound/library/mixer_thread.h"
#include "sound_fixture.h"

namespace {

using sound_test::SoundTest;

// Flags of the standard formats (bit 4r: mono 8, +1 stereo 8, +2 mono 16,
// +3 stereo 16 for the rates 11025, 22050, 44100).
constexpr uint32_t kMono8At11025 = 1u << 0;
constexpr uint32_t kMono16At11025 = 1u << 2;
constexpr uint32_t kStereo16At11025 = 1u << 3;
constexpr uint32_t kMono8At22050 = 1u << 4;
constexpr uint32_t kStereo8At22050 = 1u << 5;
constexpr uint32_t kStereo8At44100 = 1u << 9;
// Bits 0 and 1 of each group of four: mono and stereo at 8 bits, for all three rates.
constexpr uint32_t kEightBitOnly = 0x333;
// The two lower groups complete: every mix of bits and channels at 11025 and 22050, nothing at
// 44100.
constexpr uint32_t kRates11025And22050 = 0x0FF;

class MicrophoneCapture : public SoundTest {
protected:
    MicrophoneCapture()
    {
        // No output device is open; the tests that need one start it.
        MURO::gOutput.deviceOpen = false;
        MURO::gOutput.outputRunning = false;
    }

    // Opens the microphone through the interface's rows (signed output).
    void openAs(int32_t frames, int32_t rate, int32_t bits, int32_t channels)
    {
        ASSERT_TRUE(mixer().setCaptureFormat(frames, rate, bits, channels));
        ASSERT_TRUE(mixer().openCapture());
    }

    // Everything one read hands out, as bytes.
    std::vector<uint8_t> readAll(int32_t bytesPerFrame)
    {
        // A read gives up to two spans, since the recorded part may wrap round the end of the
        // device's buffer. The counts are frames, not bytes, hence the factor, and the bytes are
        // copied before the release ends the access to the spans.
        void* p1 = nullptr;
        void* p2 = nullptr;
        int32_t n1 = -1, n2 = -1;
        EXPECT_TRUE(mixer().readCapture(&p1, &n1, &p2, &n2));
        std::vector<uint8_t> bytes;
        if (p1) bytes.insert(bytes.end(), static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1 * bytesPerFrame);
        if (p2) bytes.insert(bytes.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2 * bytesPerFrame);
        EXPECT_TRUE(mixer().releaseCapture());
        return bytes;
    }

    // A step of 7 runs through all 256 byte values before one repeats, so a lost, doubled or
    // misplaced frame shows up in a comparison.
    static std::vector<uint8_t> ramp(size_t count, int start = 0)
    {
        std::vector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(start + static_cast<int>(i) * 7);
        return bytes;
    }
};

// Nearness is weighed over rate, bits and channels together. Asked for 44100 mono, a device with
// 22050 mono and 44100 stereo gives a tie, and the earlier entry of the format list wins. A higher
// rate is preferred to fewer channels.
TEST_F(MicrophoneCapture, TheNearestOfferedFormatIsChosen)
{
    struct Case {
        const char* what;
        uint32_t offered;
        int32_t rate, bits, channels;
        int32_t expectRate, expectBits, expectChannels;
    };
    const Case cases[] = {
        {"8000 Hz takes the next higher rate", kRates11025And22050, 8000, 8, 1, 11025, 8, 1},
        {"16 bits from an 8-bit device", kEightBitOnly, 11025, 16, 1, 11025, 8, 1},
        {"an offered format is taken as it is", 0xFFF, 22050, 16, 2, 22050, 16, 2},
        {"a lower rate ties with more channels: list order", kMono8At22050 | kStereo8At44100, 44100, 8, 1, 22050, 8, 1},
        {"a higher rate beats fewer channels", kMono8At11025 | kStereo8At22050, 11025, 8, 2, 22050, 8, 2},
        {"fewer bits tie with more channels: list order", kMono8At11025 | kStereo16At11025, 11025, 16, 1, 11025, 8, 1},
        {"more bits and fewer channels lose to a higher rate", kMono16At11025 | kStereo8At22050, 11025, 8, 2, 22050, 8, 2},
    };
    for (const Case& c : cases) {
        MURO::SCaptureFormat asked;
        asked.rate = c.rate;
        asked.bits = c.bits;
        asked.channels = c.channels;
        const int32_t index = MURO::nearestCaptureFormat(c.offered, asked);
        ASSERT_GE(index, 0) << c.what;
        const MURO::SStandardCaptureFormat& f = MURO::kStandardCaptureFormats[index];
        EXPECT_EQ(f.rate, c.expectRate) << c.what;
        EXPECT_EQ(f.bits, c.expectBits) << c.what;
        EXPECT_EQ(f.channels, c.expectChannels) << c.what;
    }
    // With nothing offered there is no index to return, so callers have to check for -1 before
    // using the list.
    EXPECT_EQ(MURO::nearestCaptureFormat(0, MURO::SCaptureFormat()), -1);
}

// The 16-bit format fits the request and is tried first. When the device refuses it, the search
// has to go on without it; otherwise the same format would be chosen again and again.
TEST_F(MicrophoneCapture, ARefusedFormatIsDroppedAndTheChoiceRunsAgain)
{
    capture_.offered = kMono8At11025 | kMono16At11025;
    capture_.refused = kMono16At11025;
    openAs(2048, 11025, 16, 1);
    ASSERT_EQ(capture_.created.size(), 2u);
    EXPECT_EQ(capture_.created[0].bits, 16);
    EXPECT_EQ(capture_.created[1].bits, 8);
    // Sized for the format that was accepted: 2048 frames of one byte, not the two bytes of the
    // request.
    EXPECT_EQ(capture_.bufferBytes, 2048);
    EXPECT_EQ(MURO::gCapture.device.bits, 8);
    EXPECT_TRUE(mixer().isCaptureOpen());

    // Opening again gives up the capture that was open, so when no format is left the microphone
    // ends up closed and does not fall back to the old one.
    capture_.refused = kMono8At11025 | kMono16At11025;
    EXPECT_FALSE(mixer().openCapture());
    EXPECT_FALSE(mixer().isCaptureOpen());
}

TEST_F(MicrophoneCapture, RequestsOutsideTheLimitsAreRefused)
{
    struct Case {
        int32_t frames, rate, bits, channels;
        bool taken;
    };
    // The limits are at least 1024 frames, a rate of at least 1, 8 or 16 bits, and one or two
    // channels. An odd rate such as 1 is fine, because conversion makes up the difference to the
    // device.
    const Case cases[] = {
        {1024, 11025, 8, 1, true}, {1023, 11025, 8, 1, false}, {1024, 1, 16, 2, true}, {1024, 0, 8, 1, false},
        {1024, 11025, 12, 1, false}, {1024, 11025, 8, 3, false}, {1024, 11025, 8, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixer().setCaptureFormat(c.frames, c.rate, c.bits, c.channels), c.taken)
            << c.frames << " " << c.rate << " " << c.bits << " " << c.channels;
    // A request too large for memory fails to open instead of exhausting it.
    ASSERT_TRUE(mixer().setCaptureFormat(2000000000, 44100, 16, 2));
    EXPECT_FALSE(mixer().openCapture());
}

TEST_F(MicrophoneCapture, EightThousandHertzReadsTheNearestSourceFrame)
{
    capture_.offered = kRates11025And22050;
    openAs(4096, 8000, 8, 1);
    EXPECT_EQ(MURO::gCapture.device.rate, 11025);
    const std::vector<uint8_t> heard = ramp(1000, 3);
    capture_.capture(heard);
    const std::vector<uint8_t> got = readAll(1);
    // 1000 frames at 11025 make 725.6 at 8000, and the part of a frame is cut off: 725.
    ASSERT_EQ(got.size(), 1000u * 8000 / 11025);
    for (size_t i = 0; i < got.size(); ++i) {
        // One output frame covers 11025 / 8000 = 1.378125 source frames. Frame 1 lies at 1.38 and
        // takes source 1; frame 2 lies at 2.76 and takes source 3, so source 2 is skipped.
        const auto source = static_cast<size_t>(std::rint(static_cast<double>(i) * 1.378125));
        // The device delivers unsigned bytes with silence at 128, while the interface hands out
        // signed ones.
        ASSERT_EQ(got[i], static_cast<uint8_t>(heard[source] - 128)) << i;
    }
}

TEST_F(MicrophoneCapture, BitsChannelsAndSignednessConvert)
{
    using Format = MURO::SCaptureFormat;
    const Format mono8{1024, 11025, 8, 1, false};
    const Format stereo8{1024, 11025, 8, 2, false};
    const Format mono16{1024, 11025, 16, 1, true};
    const Format stereo16{1024, 11025, 16, 2, true};
    const auto as = [](Format f, bool isSigned) {
        f.isSigned = isSigned;
        return f;
    };
    struct Case {
        const char* what;
        Format device, asked;
        std::vector<uint8_t> in, out;
    };
    // 16-bit values stand low byte first: 0x90 from an 8-bit device becomes 0x9000 - 0x8000 =
    // 0x1000, written as 00 10. A mean is cut towards zero, so -1 and -2 give -1. In the shift by
    // 9, 0x1000 + 0x3000 gives 0x20, and twice -0x8000 gives -128, a sum that no longer fits in 16
    // bits.
    const Case cases[] = {
        {"8 to 16 bits multiplies by 256", mono8, as(mono16, false), {0x00, 0x81, 0xFF}, {0, 0, 0, 0x81, 0, 0xFF}},
        {"signed 16 bits from 8 subtracts 0x8000", mono8, mono16, {0x80, 0x90}, {0, 0, 0, 0x10}},
        {"signed 8-bit output subtracts 128", mono8, as(mono8, true), {0x80, 0x00, 0xFF}, {0x00, 0x80, 0x7F}},
        {"16 to 8 bits keeps the high byte", mono16, as(mono8, true), {0x34, 0x12, 0xFF, 0xFF}, {0x12, 0xFF}},
        {"unsigned 8 bits from 16 adds the flip", mono16, mono8, {0x00, 0x00, 0x00, 0xC0}, {0x80, 0x40}},
        {"16-bit stereo to mono is the mean", stereo16, mono16, {0x00, 0x01, 0x00, 0x03, 0xFF, 0xFF, 0xFE, 0xFF},
            {0x00, 0x02, 0xFF, 0xFF}},
        {"16-bit stereo to 8-bit mono shifts the sum by 9", stereo16, as(mono8, true),
            {0x00, 0x10, 0x00, 0x30, 0x00, 0x80, 0x00, 0x80}, {0x20, 0x80}},
        {"8-bit stereo to mono is the mean", stereo8, mono8, {0x80, 0x90, 0x00, 0xFF}, {0x88, 0x7F}},
        // Bytes on both sides of the middle must not wrap: 16 above and 16
        // below silence are silence.
        {"8-bit stereo to 16-bit mono", stereo8, mono16, {0x90, 0x70, 0x90, 0x90, 0x70, 0x70},
            {0x00, 0x00, 0x00, 0x10, 0x00, 0xF0}},
        {"mono to stereo duplicates", mono8, as(stereo16, false), {0x12}, {0x00, 0x12, 0x00, 0x12}},
        {"equal formats are copied", stereo16, stereo16, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The fill value occurs in no expected result, so a byte the conversion leaves unwritten
        // is noticed.
        std::vector<uint8_t> out(c.out.size() + 8, 0xEE);
        const auto frames = static_cast<int32_t>(c.in.size()) / c.device.bytesPerFrame();
        // All formats here share one rate, so as many frames come out as go in.
        EXPECT_EQ(MURO::convertCapture(c.in.data(), frames, c.device, out.data(), c.asked), frames) << c.what;
        out.resize(c.out.size());
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST_F(MicrophoneCapture, ARaisedRateNeverReadsPastTheSpan)
{
    const MURO::SCaptureFormat device{1024, 11025, 8, 1, false};
    const MURO::SCaptureFormat asked{1024, 22050, 8, 1, false};
    const uint8_t in[2] = {10, 20};
    uint8_t out[8] = {};
    // Doubling the rate turns 2 frames into 4. Frame 1 lies at source 0.5, which rounds to the
    // even 0, so the first sample appears twice.
    ASSERT_EQ(MURO::convertCapture(in, 2, device, out, asked), 4);
    // Frame 3 lies at source 1.5, which rounds to 2: the last frame stands in.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{10, 10, 20, 20}));
}

// The size takes the higher of the two rates and the larger of the two frame sizes, even if they
// come from different sides. For 11025 Hz at 1 byte and 8000 Hz at 2 bytes that is 22050 frames of
// 2 bytes, plus 200. A difference in sign alone still needs a buffer; equal formats need none.
TEST_F(MicrophoneCapture, TheConversionBufferHoldsTheLargerSide)
{
    const MURO::SCaptureFormat device{22050, 11025, 8, 1, false};
    EXPECT_EQ(MURO::conversionBufferBytes(device, {22050, 8000, 16, 1, true}), 11025 * 22050 * 2 / 11025 + 200);
    EXPECT_EQ(MURO::conversionBufferBytes(device, {22050, 44100, 8, 2, false}), 44100LL * 22050 * 2 / 11025 + 200);
    EXPECT_EQ(MURO::conversionBufferBytes(device, {22050, 11025, 8, 1, true}), 22050 + 200);
    EXPECT_EQ(MURO::conversionBufferBytes(device, device), 0);
}

TEST_F(MicrophoneCapture, AWrappedReadGivesTwoSpansInTheDevicesFormat)
{
    capture_.offered = kMono8At11025;
    // Asks for unsigned samples, which matches the device exactly, so the spans come without any
    // conversion. The interface's own call would ask for signed ones.
    ASSERT_TRUE(MURO::setCaptureFormat(1024, 11025, 8, 1, false));
    ASSERT_TRUE(MURO::openCapture());
    EXPECT_TRUE(MURO::gCapture.conversion.empty());
    capture_.capture(ramp(1000));
    EXPECT_EQ(readAll(1), ramp(1000));
    capture_.capture(ramp(100, 5));
    void* p1 = nullptr;
    void* p2 = nullptr;
    int32_t n1 = 0, n2 = 0;
    ASSERT_TRUE(MURO::readCapture(&p1, &n1, &p2, &n2));
    // The buffer holds 1024 frames and 1000 have been read. Of the next 100, 24 fit before its end
    // and 76 continue at its start.
    EXPECT_EQ(n1, 24);
    EXPECT_EQ(n2, 76);
    std::vector<uint8_t> got(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
    got.insert(got.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
    EXPECT_EQ(got, ramp(100, 5));
    EXPECT_TRUE(MURO::releaseCapture());
}

TEST_F(MicrophoneCapture, AnEmptyReadSucceedsWithEmptySpans)
{
    openAs(1024, 11025, 8, 1);
    // Starts with a real pointer and counts of -1, so the checks prove that an empty read writes
    // all four results and does not leave old values behind.
    void* p1 = &capture_;
    void* p2 = &capture_;
    int32_t n1 = -1, n2 = -1;
    EXPECT_TRUE(mixer().readCapture(&p1, &n1, &p2, &n2));
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n1, 0);
    EXPECT_EQ(n2, 0);
    // With nothing recorded the device must not be locked at all, yet the release that follows
    // still succeeds. A reader can pair the calls without checking for an empty read.
    EXPECT_EQ(capture_.locks, 0);
    EXPECT_TRUE(mixer().releaseCapture());
}

TEST_F(MicrophoneCapture, DeviceFailuresCloseTheCapture)
{
    enum Failure { position, lock, unlock, start };
    for (const Failure failure : {position, lock, unlock, start}) {
        // Sets all four flags in each round, so exactly one call fails and the failure of the
        // round before is cleared.
        capture_.positionFails = failure == position;
        capture_.lockFails = failure == lock;
        capture_.unlockFails = failure == unlock;
        capture_.startFails = failure == start;
        ASSERT_TRUE(mixer().setCaptureFormat(1024, 11025, 8, 1));
        const bool opened = mixer().openCapture();
        EXPECT_EQ(opened, failure != start) << failure;
        if (!opened) {
            EXPECT_FALSE(capture_.capturing);
            continue;
        }
        capture_.capture(ramp(10));
        void* p1 = nullptr;
        int32_t n1 = 0;
        const bool read = mixer().readCapture(&p1, &n1, nullptr, nullptr);
        // An unlock failure cannot show in the read, because the lock is held until the release.
        // The read succeeds there and the release reports the failure.
        EXPECT_EQ(read, failure == unlock) << failure;
        if (read) {
            EXPECT_FALSE(mixer().releaseCapture());
        }
        EXPECT_FALSE(mixer().isCaptureOpen()) << failure;
        EXPECT_FALSE(capture_.capturing) << failure;
        // Once a failure has closed the capture, further reads fail too, until it is opened again.
        EXPECT_FALSE(mixer().readCapture(&p1, &n1, nullptr, nullptr));
    }
}

class CaptureDuplex : public MicrophoneCapture {
protected:
    // These tests start the real output and its thread. Shutting down here also covers a test that
    // an assertion ends early.
    ~CaptureDuplex() override { mixer().shutdown(); }
};

TEST_F(CaptureDuplex, HalfDuplexStopsOutputWhileTheMicrophoneIsOpen)
{
    ASSERT_EQ(mixer().init(1 << 16), 1);
    ASSERT_TRUE(MURO::gOutput.outputRunning);
    openAs(1024, 11025, 8, 1);
    EXPECT_FALSE(MURO::gOutput.outputRunning);
    EXPECT_FALSE(MURO::mixerThreadRunning());
    // Opening again closes the open capture without bringing output back.
    EXPECT_TRUE(mixer().openCapture());
    EXPECT_FALSE(MURO::gOutput.outputRunning);
    EXPECT_TRUE(mixer().closeCapture());
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    EXPECT_FALSE(mixer().isCaptureOpen());
}

TEST_F(CaptureDuplex, FullDuplexKeepsOutputAndMuteKeepsItOff)
{
    ASSERT_EQ(mixer().init(1 << 16), 1);
    // Has to be set before opening, which is when it is decided whether the output stops.
    MURO::gCapture.fullDuplex = true;
    openAs(1024, 11025, 8, 1);
    EXPECT_TRUE(MURO::gOutput.outputRunning);
    EXPECT_TRUE(mixer().closeCapture());
    EXPECT_TRUE(MURO::gOutput.outputRunning);

    MURO::gCapture.fullDuplex = false;
    // Muting keeps the output stopped for its own reason, so closing the microphone must not start
    // it again, even though half duplex would normally give it back.
    mixer().setMute(1);
    openAs(1024, 11025, 8, 1);
    EXPECT_TRUE(mixer().closeCapture());
    EXPECT_FALSE(MURO::gOutput.outputRunning);
}

// The output has to stop before the device can be opened. When opening then fails, no later close
// will come to restart it, so the failed open must do so itself.
TEST_F(CaptureDuplex, AFailedOpenGivesHalfDuplexOutputBack)
{
    ASSERT_EQ(mixer().init(1 << 16), 1);
    capture_.present = false;
    ASSERT_TRUE(mixer().setCaptureFormat(1024, 11025, 8, 1));
    EXPECT_FALSE(mixer().openCapture());
    EXPECT_TRUE(MURO::gOutput.outputRunning);
}

// Reads the disk driver's capture until the whole file came; the exit code
// tells what went wrong (0: every frame is the file's byte - 128, in order).
[[noreturn]] void captureTheFileThroughSdl(const std::vector<uint8_t>& heard)
{
    // SDL reads these variables when its audio starts, so they must be set before the capture is
    // opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", sound_test::fixturePath("mic.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    // Removes the fixture's capture device, so that opening goes through SDL.
    platform::setAudioCapture(nullptr);
    MURO::gCapture.fullDuplex = true;
    MURO::CMixerSfxManager& mixer = MURO::mixerSfxManager();
    if (!mixer.setCaptureFormat(1 << 20, 11025, 8, 1) || !mixer.openCapture()) std::_Exit(2);
    std::vector<uint8_t> got;
    // Ends after 6000 polls, at least 30 seconds, if the frames never come. The file itself needs
    // about 44 runs of 512 frames, roughly half a second.
    for (int poll = 0; poll < 6000 && got.size() < heard.size(); ++poll) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        int32_t n1 = 0;
        int32_t n2 = 0;
        if (!mixer.readCapture(&p1, &n1, &p2, &n2)) std::_Exit(3);
        if (p1) got.insert(got.end(), static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        if (p2) got.insert(got.end(), static_cast<uint8_t*>(p2), static_cast<uint8_t*>(p2) + n2);
        mixer.releaseCapture();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    mixer.closeCapture();
    MURO::releaseCaptureDevice();
    if (got.size() < heard.size()) std::_Exit(4);
    // Compares only as many frames as the file has; more may have arrived by the last poll.
    for (size_t i = 0; i < heard.size(); ++i)
        if (got[i] != static_cast<uint8_t>(heard[i] - 128)) {
            std::fprintf(stderr, "frame %zu: %d for %d\n", i, got[i], heard[i]);
            std::_Exit(5);
        }
    // Leaves without running exit handlers or static destructors, so the code the parent sees is
    // the one chosen here.
    std::_Exit(0);
}

// SDL's disk driver captures from a file: the program's real capture path, in
// a process of its own (SDL takes its driver once per process). The file is
// fed in runs of 512 frames every 10 ms; the buffer holds far more than the
// whole file, so a slow reader loses nothing.
TEST_F(MicrophoneCapture, SdlCapturesTheDiskDriversFileInOrder)
{
    std::ifstream in(sound_test::fixturePath("mic.raw"), std::ios::binary);
    const std::vector<uint8_t> heard{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(heard.size(), 22050u);
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the test program anew and runs this test up to the statement
    // below, so it has no SDL state or threads from its parent. The flag is global, so the old
    // value is put back afterwards for the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SDL warns on stderr that its disk driver is in use.
    EXPECT_EXIT(captureTheFileThroughSdl(heard), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
