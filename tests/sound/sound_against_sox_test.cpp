// What the library plays, byte for byte, against sox's own conversion of the
// same file (tests/data/README.md names the commands). With every gain 1.0
// the mixer's arithmetic is exact: an 8-bit sample s becomes s x 256 at
// 16-bit output and s + 128 at 8-bit output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_output.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/output_devices.h"
#include "sound_fixture.h"

namespace {

using sound_test::SoundTest;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The library started as a program starts it, in the given format, with the
// master and effects volumes at 1.0 (init leaves the masters at 0.67).
void startAt(MURO::CSfxManager& s, int32_t rateCode, int32_t bitsCode)
{
    ASSERT_EQ(s.init(1 << 20), 1);
    ASSERT_TRUE(s.setSpeakerConfig(1));
    ASSERT_TRUE(s.setOutputRate(rateCode));
    ASSERT_TRUE(s.setOutputBits(bitsCode));
    {
        MURO::CLibraryLockGuard guard;
        MURO::gVolume.masterLeft = MURO::gVolume.masterRight = 1.0f;
    }
    s.setEffectsVolume(1.0f);
}

// Plays the sound to its end; false when it never ends.
bool playToTheEnd(MURO::CSfxManager& s, const char* name)
{
    const int32_t handle = s.play(name);
    if (handle == 0) return false;
    for (int i = 0; i < 4000 && s.isPlaying(handle); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !s.isPlaying(handle);
}

class SoundAgainstSox : public SoundTest {};

TEST_F(SoundAgainstSox, HeadlessSinkPlaysSoxsConversion)
{
    struct Case {
        const char* wave;
        int32_t rateCode, bitsCode;
        const char* raw;
    };
    const Case cases[] = {
        {"tone8.wav", 0, 1, "tone8.raw"},
        {"tone8.wav", 0, 0, "tone8u.raw"},
        {"tone22.wav", 1, 1, "tone22.raw"},
    };
    for (const Case& c : cases) {
        MURO::gOutput.deviceOpen = MURO::gOutput.outputRunning = false;
        writeSound(c.wave, readFile(sound_test::fixturePath(c.wave)));
        startAt(mixer(), c.rateCode, c.bitsCode);
        ASSERT_TRUE(playToTheEnd(mixer(), c.wave)) << c.wave;
        // The device plays out what was mixed.
        ASSERT_TRUE(MURO::stopOutput(true));
        const std::vector<uint8_t> played = output_.recording();
        const std::string expected = readFile(sound_test::fixturePath(c.raw));
        ASSERT_FALSE(expected.empty());
        const std::string heard(played.begin(), played.end());
        EXPECT_NE(heard.find(expected), std::string::npos) << c.raw;
        mixer().shutdown();
        MURO::resetLibraryState();
        output_.clearRecording();
    }
}

// SDL's disk driver writes what the device plays to a file: the program's
// real output path, from init to shutdown, in a process of its own. A machine
// too busy to run the mixer in time makes the device play silence in the
// middle (as a listener would hear it): the process tries three times.
TEST_F(SoundAgainstSox, SdlDiskDriverPlaysTheToneAsOneRun)
{
    // The process that plays runs this test again: it takes the file named
    // by the process that checks.
    const char* inherited = std::getenv("ZAV_SOUND_DISK_FILE");
    const std::string file = inherited ? inherited : (temp_.path() / "out.raw").string();
    setenv("ZAV_SOUND_DISK_FILE", file.c_str(), 1);
    const std::string expected = readFile(sound_test::fixturePath("tone22.raw"));
    ASSERT_FALSE(expected.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
            platform::setAudioOutput(nullptr);
            writeSound("tone22.wav", readFile(sound_test::fixturePath("tone22.wav")));
            int code = 3;
            for (int attempt = 0; attempt < 3 && code != 0; ++attempt) {
                MURO::resetLibraryState();
                startAt(mixer(), 1, 1);
                const bool played = MURO::gOutput.outputRunning && playToTheEnd(mixer(), "tone22.wav");
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                // A late device plays out what was mixed before it closes.
                MURO::stopOutput(true);
                mixer().shutdown();
                code = !played ? 3 : readFile(file).find(expected) == std::string::npos ? 4 : 0;
            }
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("ZAV_SOUND_DISK_FILE");
    const std::string heard = readFile(file);
    EXPECT_NE(heard.find(expected), std::string::npos) << heard.size() << " bytes written";
}

} // namespace
