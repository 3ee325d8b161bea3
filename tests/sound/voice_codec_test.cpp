#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "sound/voice/voice_codec.h"
#include "sound_fixture.h"

namespace {

std::vector<int8_t> codecMicSamples()
{
    std::ifstream in(sound_test::fixturePath("mic.raw"), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int8_t> samples;
    for (uint8_t b : bytes) samples.push_back(static_cast<int8_t>(b - 128));
    return samples;
}

// Samples that jump about: every step size and direction.
std::vector<int8_t> noise(size_t count)
{
    std::vector<int8_t> samples(count);
    uint32_t state = 12345;
    for (int8_t& s : samples) {
        state = state * 1103515245u + 12345u;
        s = static_cast<int8_t>(state >> 24);
    }
    return samples;
}

// What the receiver must hear: the modulator's predictions for the scaled
// input, limited to the 8-bit range (or, as the low bytes, what an
// unlimited output gave).
std::vector<int8_t> predictions(const std::vector<int8_t>& input, bool limited = true)
{
    CVoiceModulator modulator;
    std::vector<int8_t> out;
    for (int8_t s : input) {
        modulator.encodeSample(kVoiceScaleTable[static_cast<size_t>(s + 128)]);
        const int32_t p = modulator.prediction();
        out.push_back(static_cast<int8_t>(limited ? std::clamp(p, -128, 127) : (p & 0xFF)));
    }
    return out;
}

// A sine of the amplitude at 300 Hz, 8000 samples a second.
std::vector<int8_t> sine(double amplitude, size_t count)
{
    std::vector<int8_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int8_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * 300.0 * static_cast<double>(i) / 8000.0)));
    return samples;
}

std::string messageOf(const VRK_WinException& e) { return e.getMessage(); }

TEST(VoiceCodec, SamplesScaleByThreeQuartersTowardZero)
{
    const std::pair<int, int> cases[] = {{-128, -96}, {127, 95}, {3, 2}, {-3, -2}, {-5, -3}, {5, 3}, {-1, 0}, {0, 0}};
    for (const auto& [sample, scaled] : cases)
        EXPECT_EQ(kVoiceScaleTable[static_cast<size_t>(sample + 128)], scaled) << sample;
}

TEST(VoiceCodec, SilenceSettlesToZeroWithTheSmallestStep)
{
    const int32_t symbols[] = {0, 3, 2, 0, 0, 3, 2, 0, 0, 0, 0};
    const int32_t expected[] = {8, 4, -4, 0, 2, 1, -1, 0, 0, 0, 0};
    // Scaled samples below the gate count as silence.
    for (const int32_t quiet : {0, 4, -4, 2}) {
        CVoiceModulator modulator;
        for (size_t i = 0; i < std::size(symbols); ++i) {
            EXPECT_EQ(modulator.encodeSample(quiet), symbols[i]) << quiet << " #" << i;
            EXPECT_EQ(modulator.prediction(), expected[i]) << quiet << " #" << i;
        }
        EXPECT_EQ(modulator.stepIndex(), 0);
    }
    // 5 passes the gate: the second step goes down without growing.
    CVoiceModulator loud;
    EXPECT_EQ(loud.encodeSample(5), 0);
    EXPECT_EQ(loud.encodeSample(5), 2);
    EXPECT_EQ(loud.prediction(), 4);
}

// Eight silent samples visit eight fresh contexts: each symbol takes its
// quarter of the interval, two bits (symbol 0: 11, 2: 01, 3: 00), and the
// flush adds 0 and its follower 1. First bits go into bit 0.
TEST(VoiceCodec, EightSilentSamplesCodeToKnownBytes)
{
    std::vector<int8_t> silence(8, 0);
    std::vector<uint8_t> coded(kVoiceCodedBufferBytes);
    const int32_t bytes = CompressVoice(silence.data(), 8, coded.data());
    ASSERT_EQ(bytes, 3);
    EXPECT_EQ(coded[0], 0xE3);
    EXPECT_EQ(coded[1], 0xE3);
    EXPECT_EQ(coded[2], 0x02);
}

TEST(VoiceCodec, AFullContextHalvesItsFrequencies)
{
    std::vector<uint8_t> out(kVoiceCodedBufferBytes);
    TArithEncoder encoder(out.data(), kVoiceCodedBufferBytes);
    TArithModel model;
    EXPECT_EQ(model.total(), 4);
    for (int i = 0; i < 4091; ++i) encoder.encode(model, 2);
    EXPECT_EQ(model.total(), 4095);
    // The most frequent symbol moved to the first index.
    EXPECT_EQ(model.symbolOf(1), 2);
    EXPECT_EQ(model.frequency(1), 4092);
    encoder.encode(model, 2);
    EXPECT_EQ(model.frequency(1), 2047);
    for (int index = 2; index <= 4; ++index) EXPECT_EQ(model.frequency(index), 1) << index;
    EXPECT_EQ(model.total(), 2050);
}

TEST(VoiceCodec, DecodingGivesTheModulatorsPredictions)
{
    const std::vector<int8_t> mic = codecMicSamples();
    ASSERT_EQ(mic.size(), 22050u);
    struct Case {
        const char* what;
        std::vector<int8_t> input;
    };
    const Case cases[] = {
        {"one sample", {100}},
        {"silence", std::vector<int8_t>(400, 0)},
        {"a tone", std::vector<int8_t>(mic.begin(), mic.begin() + 4000)},
        {"noise", noise(4000)},
        {"full scale", std::vector<int8_t>(300, -128)},
        {"the largest packet", noise(44100)},
    };
    for (const Case& c : cases) {
        std::vector<int8_t> samples = c.input;
        std::vector<uint8_t> coded(kVoiceCodedBufferBytes);
        const int32_t bytes = CompressVoice(samples.data(), static_cast<int32_t>(samples.size()), coded.data());
        ASSERT_GT(bytes, 0) << c.what;
        // The samples were scaled in place.
        EXPECT_EQ(samples[0], kVoiceScaleTable[static_cast<size_t>(c.input[0] + 128)]) << c.what;

        const auto n = static_cast<int32_t>(c.input.size());
        std::vector<int8_t> decoded(c.input.size());
        ASSERT_EQ(DecompressVoice(coded.data(), decoded.data(), bytes, n, true, n), n) << c.what;
        EXPECT_EQ(decoded, predictions(c.input)) << c.what;

        // A complete packet reads past its end at most twice.
        std::vector<TArithModel> models(kVoiceContexts);
        CVoiceModulator modulator;
        TArithDecoder decoder(coded.data(), bytes);
        for (int32_t i = 0; i < n; ++i) modulator.decodeSymbol(decoder.decode(models[static_cast<size_t>(modulator.context())]));
        EXPECT_LE(decoder.readsPastEnd(), 2) << c.what;
    }
    std::vector<int8_t> silence(8, 0);
    std::vector<uint8_t> coded(kVoiceCodedBufferBytes);
    const int32_t bytes = CompressVoice(silence.data(), 8, coded.data());
    std::vector<int8_t> decoded(8);
    ASSERT_EQ(DecompressVoice(coded.data(), decoded.data(), bytes, 8, true, 8), 8);
    EXPECT_EQ(decoded, (std::vector<int8_t>{8, 4, -4, 0, 2, 1, -1, 0}));
}

TEST(VoiceCodec, LoudSpeechDoesNotWrapRoundAndQuietSpeechIsAsItWas)
{
    struct Case {
        double amplitude;
        bool overshoots; // whether the unlimited prediction leaves the 8-bit range
    } cases[] = {{120.0, true}, {60.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        const std::vector<int8_t> input = sine(c.amplitude, 4000);
        std::vector<int8_t> samples = input;
        std::vector<uint8_t> coded(kVoiceCodedBufferBytes);
        const int32_t bytes = CompressVoice(samples.data(), 4000, coded.data());
        ASSERT_GT(bytes, 0);
        std::vector<int8_t> decoded(4000);
        ASSERT_EQ(DecompressVoice(coded.data(), decoded.data(), bytes, 4000, true, 4000), 4000);
        int largestJump = 0;
        for (size_t i = 1; i < decoded.size(); ++i) largestJump = std::max(largestJump, std::abs(decoded[i] - decoded[i - 1]));
        // No step of the modulator is larger than 64.
        EXPECT_LE(largestJump, 64);
        EXPECT_EQ(predictions(input, true) != predictions(input, false), c.overshoots);
        EXPECT_EQ(decoded, predictions(input));
    }
}

TEST(VoiceCodec, TheFifteenthReadPastTheEndRaises)
{
    // No data at all: the code value's 16 bits are two reads past the end,
    // and each symbol of a fresh model takes two more bits.
    TArithDecoder decoder(nullptr, 0);
    EXPECT_EQ(decoder.readsPastEnd(), 2);
    int32_t symbols = 0;
    int32_t before = 0;
    try {
        for (; symbols < 1000; ++symbols) {
            TArithModel fresh;
            before = decoder.readsPastEnd();
            // Past the end every bit is 1: the top interval, the first index.
            EXPECT_EQ(decoder.decode(fresh), 0);
        }
        ADD_FAILURE() << "no end of data";
    } catch (const VRK_WinException& e) {
        EXPECT_EQ(messageOf(e), "TArithDecoder:InputByte Attempt to Read past EOF");
        EXPECT_STREQ(e.getUserMessageText(), gMsgUnexpectedError);
    }
    EXPECT_EQ(before, 14);
    EXPECT_EQ(decoder.readsPastEnd(), 15);
    EXPECT_EQ(symbols, 48);
}

TEST(VoiceCodec, APacketCutShortDecodesOnOrRaises)
{
    std::vector<int8_t> samples(codecMicSamples());
    samples.resize(4000);
    std::vector<uint8_t> coded(kVoiceCodedBufferBytes);
    const int32_t bytes = CompressVoice(samples.data(), 4000, coded.data());
    ASSERT_GT(bytes, 10);
    for (const int32_t kept : {1, 5, bytes - 1}) {
        std::vector<int8_t> out(4000);
        try {
            EXPECT_EQ(DecompressVoice(coded.data(), out.data(), kept, 4000, true, 4000), 4000) << kept;
        } catch (const VRK_WinException& e) {
            EXPECT_EQ(messageOf(e), "TArithDecoder:InputByte Attempt to Read past EOF") << kept;
        }
    }
}

TEST(VoiceCodec, RawPacketsAndBadCallsStayAsTheyAre)
{
    std::vector<int8_t> samples = {3, -128, 127, 0};
    std::vector<uint8_t> out(kVoiceCodedBufferBytes);
    EXPECT_EQ(CompressVoice(samples.data(), 4, out.data(), false), 4);
    EXPECT_EQ(samples, (std::vector<int8_t>{3, -128, 127, 0}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{3, 0x80, 0x7F, 0}));
    EXPECT_EQ(CompressVoice(samples.data(), 0, out.data()), 0);

    std::vector<int8_t> back(4, 9);
    EXPECT_EQ(DecompressVoice(out.data(), back.data(), 4, 1000, false, 4), 4);
    EXPECT_EQ(back, (std::vector<int8_t>{3, -128, 127, 0}));
    EXPECT_EQ(DecompressVoice(out.data(), back.data(), 0, 4, true, 4), 0);
    // An output too small for the data is refused, not overrun.
    EXPECT_EQ(DecompressVoice(out.data(), back.data(), 5, 4, false, 4), -1);
    EXPECT_EQ(DecompressVoice(out.data(), back.data(), 4, 5, true, 4), -1);

    TArithModel model;
    TArithEncoder encoder(out.data(), kVoiceCodedBufferBytes);
    try {
        encoder.encode(model, 4);
        ADD_FAILURE() << "symbol 4 coded";
    } catch (const VRK_WinException& e) {
        EXPECT_EQ(messageOf(e), "TArithModel:NewInterval out of range");
    }
}

} // namespace
