// A radio's voice: a transmission's wave files (made by sox) joined into one
// in-memory sound of the sound library, played from the point the
// transmission has reached; the errors of its files; and the text still to
// be spoken.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/radio_hooks.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/sample_cache.h"
#include "sound/library/voices.h"
#include "sound/sound_fixture.h"
#include "support/restored_value.h"
#include "support/thrown_message.h"

namespace {

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an empty
// string and no error here, so the fault first shows in the test that uses the wave.
std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/avionics/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

CRadioTransmission transmission(std::string waves, float timer, float duration = 2.0f)
{
    CRadioTransmission t;
    t.frequency = 118.3f;
    t.waves = std::move(waves);
    t.timer = timer;
    t.duration = duration;
    return t;
}

// The sound library as the program starts it, with a pool, the mixer as the
// current system and the sox-made waves in the scratch folder "sound".
class RadioVoice : public sound_test::SoundTest {
protected:
    RadioVoice()
    {
        EXPECT_TRUE(MURO::createPool(1 << 16));
        MURO::gCurrentSfxManager = &mixer();
        gSfxManager->reset();
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) writeSound(name, fixture(name));
    }
    // This body runs before the members are destroyed: the library is reset first, then the radio
    // goes, and the hooks are put back last.
    ~RadioVoice() override { gSfxManager->reset(); }

    // The name comes from the radio's id alone, so successive transmissions of one radio share a
    // single cache entry.
    std::string voiceName() const { return "radio" + std::to_string(radio.GetRadioId()) + ".wav"; }

    test_support::RestoredValue<SRadioSoundHooks> soundHooks_ {gRadioSoundHooks};
    CCommRadio radio;
};

TEST_F(RadioVoice, TwoWavesPlayAsOneVoiceFromTheElapsedTime)
{
    // Two spaces and a tab part the names, so a run of mixed white space has to count as one
    // separator.
    CRadioTransmission t = transmission("a.wav  \tb.wav", 0.5f);
    radio.PlayTransmission(&t);
    ASSERT_EQ(std::string(radio.GetVoiceName()), voiceName());
    const MURO::SSample* sample = MURO::findCachedSample(voiceName().c_str());
    ASSERT_NE(sample, nullptr);
    // soxi -s: 11025 and 5512 samples.
    EXPECT_EQ(sample->frames, 16537);
    EXPECT_EQ(sample->bits, 8);
    EXPECT_EQ(sample->rate, 11025);
    const int32_t handle = static_cast<int32_t>(radio.GetVoiceHandle());
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(radio.IsVoicePlaying());
    // Half a second at 11025 samples a second is 5512.5 samples, so a start on a whole sample may
    // be off by about 0.00005 s, well inside the tolerance.
    EXPECT_NEAR(gSfxManager->getPlayTime(handle), 0.5f, 1e-3f);
    EXPECT_EQ(MURO::voiceOfHandle(handle)->flags & 7, 7);

    radio.StopVoice();
    EXPECT_EQ(radio.GetVoiceHandle(), 0u);
    EXPECT_FALSE(radio.IsVoicePlaying());
}

TEST_F(RadioVoice, ATransmissionPastTheEndOfItsWavesIsNotPlayed)
{
    // The waves last 16537 / 11025 = 1.499955 s.
    struct Case {
        float elapsed;
        bool plays;
    };
    // The duration is 2 s in both cases, so the length of the waves decides, not the duration:
    // 1.49 s is still inside them, 1.6 s is past them.
    for (const Case& c : {Case {1.49f, true}, Case {1.6f, false}}) {
        SCOPED_TRACE(c.elapsed);
        CRadioTransmission t = transmission("a.wav b.wav", c.elapsed);
        radio.PlayTransmission(&t);
        EXPECT_EQ(radio.GetVoiceHandle() != 0, c.plays);
        // The radio is the same in both cases, so the second one also checks that the sound cached
        // by the first is gone.
        EXPECT_EQ(MURO::findCachedSample(voiceName().c_str()) != nullptr, c.plays);
    }
}

TEST_F(RadioVoice, TheSecondTransmissionPlaysItsOwnSamples)
{
    CRadioTransmission first = transmission("a.wav", 0.0f);
    radio.PlayTransmission(&first);
    CRadioTransmission second = transmission("b.wav", 0.0f);
    radio.PlayTransmission(&second);
    const MURO::SSample* sample = MURO::findCachedSample(voiceName().c_str());
    ASSERT_NE(sample, nullptr);
    // Still finding a.wav's 11025 samples here would mean that the old sound had been kept under
    // the shared name.
    ASSERT_EQ(sample->frames, 5512);
    // The first samples are b's, made signed: sox's unsigned bytes less 128.
    const std::string b = fixture("b.wav");
    // The samples follow the chunk's four-letter name and its four-byte size, hence the 8.
    const size_t data = b.find("data") + 8;
    const auto* samples = static_cast<const unsigned char*>(sample->data);
    // The subtraction wraps within a byte: 128, the middle of the unsigned range, becomes 0, and 0
    // becomes 128, which is -128 when read as signed.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(samples[i], static_cast<unsigned char>(static_cast<unsigned char>(b[data + i]) - 128u)) << i;
}

TEST_F(RadioVoice, BadWaveFilesRaiseTheirMessages)
{
    // The file opens and has RIFF and WAVE in their places but no proper chunk after them, so it
    // gets past the opening and fails as invalid.
    writeSound("bad.wav", "RIFF....WAVEjunk");
    struct Case {
        std::string waves;
        std::string message;
    };
    const Case cases[] = {
        {"a.wav c.wav", "All radio transmission wavs don't have same format!"},
        {"../x.wav", "Can't open radio transmission wav file ../x.wav"},
        {"missing.wav", "Can't open radio transmission wav file missing.wav"},
        {"bad.wav", "Invalid radio transmission wav file bad.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CRadioTransmission t = transmission(c.waves, 0.0f);
        // One radio serves all the cases, so each failure must leave it without a voice and fit
        // for the next call.
        EXPECT_EQ(test_support::thrownBy([&] { radio.PlayTransmission(&t); }), c.message);
        EXPECT_EQ(radio.GetVoiceHandle(), 0u);
    }
}

TEST_F(RadioVoice, RadioSoundSwitchedOffPlaysNothing)
{
    gRadioSoundHooks.isRadioSoundOn = [] { return false; };
    CRadioTransmission t = transmission("a.wav", 0.0f);
    radio.PlayTransmission(&t);
    EXPECT_EQ(radio.GetVoiceHandle(), 0u);
    EXPECT_EQ(MURO::findCachedSample(voiceName().c_str()), nullptr);
}

TEST_F(RadioVoice, ARadioThatGoesTakesItsVoiceWithIt)
{
    std::string name;
    {
        CCommRadio going;
        CRadioTransmission t = transmission("a.wav", 0.0f);
        going.PlayTransmission(&t);
        // The name is copied into a string that outlives the radio, since it is needed after the
        // inner scope ends.
        name = going.GetVoiceName();
        // Without this check the last one would also pass if the sound had never been cached.
        ASSERT_NE(MURO::findCachedSample(name.c_str()), nullptr);
    }
    // No sound is left registered on the freed buffer.
    EXPECT_EQ(MURO::findCachedSample(name.c_str()), nullptr);
}

TEST(RadioTransmissionText, TheUnspokenRestOfTheText)
{
    const std::string text = "0123456789abcdefghijklmnopqrstuv";
    ASSERT_EQ(text.size(), 32u);
    struct Case {
        float elapsed;
        float duration;
        std::string expected;
    };
    const Case cases[] = {
        {0.5f, 1.0f, text.substr(16)},
        {0.25f, 1.0f, text.substr(8)},
        {1.0f, 1.0f, ""},
        {1.5f, 1.0f, ""},
        {0.0f, 1.0f, text},
        // A transmission without a duration shows all of it.
        {0.5f, 0.0f, text},
    };
    // The cut falls at elapsed / duration of the length: 0.25 of 32 characters drops the first 8.
    // At or past the full duration nothing is left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        CRadioTransmission t;
        t.text = text;
        t.timer = c.elapsed;
        t.duration = c.duration;
        EXPECT_EQ(CRadio::UnspokenText(t), c.expected);
    }
}

} // namespace
