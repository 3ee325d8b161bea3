#pragma once
// The live-microphone voice codec: an adaptive delta modulator turns every
// 8-bit sample into a two-bit symbol (direction and step change), and the
// arithmetic coder packs the symbols with one of 128 context models, chosen
// by the step index and the last two symbols. Every packet is coded on its
// own, from fresh models and a fresh modulator.
#include <array>
#include <cstdint>

#include "sound/voice/arith_coder.h"

// The largest coded packet: 44100 samples at the coder's worst 12 bits each.
inline constexpr int32_t kVoiceCodedBufferBytes = 66150;
inline constexpr int32_t kVoiceContexts = 128;

// Entry i is (i - 128) x 0.75 truncated toward zero; a sample s scales to
// entry [s + 128].
constexpr std::array<int8_t, 256> makeVoiceScaleTable()
{
    std::array<int8_t, 256> table{};
    // In integers, x 3 / 4 truncates toward zero as the float product does.
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<int8_t>((i - 128) * 3 / 4);
    return table;
}
inline constexpr std::array<int8_t, 256> kVoiceScaleTable = makeVoiceScaleTable();

// The modulator's state and its two directions.
class CVoiceModulator {
public:
    static constexpr int32_t kNoiseGate = 5;
    static constexpr int32_t kSteps[8] = {0, 1, 2, 4, 8, 16, 32, 64};

    // The symbol of a (scaled) sample: bit 1 a step down, bit 0 a larger step
    // next. Moves the prediction and the context.
    int32_t encodeSample(int32_t sample);
    // The output sample of a symbol: the new prediction, limited to the
    // 8-bit range.
    int8_t decodeSymbol(int32_t symbol);

    int32_t stepIndex() const { return mIndex; }
    int32_t context() const { return mContext; }
    int32_t prediction() const { return mPrediction; }

private:
    void advance(int32_t symbol);

    int32_t mIndex = 4;
    int32_t mContext = 0;
    int32_t mPrediction = 0;
};

// Codes n samples into out (kVoiceCodedBufferBytes at least); the byte count,
// 0 for n < 1, -1 when the coded data would not fit. Compressed, the samples
// are scaled in place first; otherwise they are copied as they are.
int32_t CompressVoice(int8_t* samples, int32_t n, uint8_t* out, bool compressed = true);

// Decodes length bytes of data into out, which holds capacity samples: raw
// data is copied (its length returned), coded data gives exactly sampleCount
// samples (returned). 0 for a length below 1; -1 when out is too small.
// Coded data that no encoder made raises the coder's exceptions.
int32_t DecompressVoice(const uint8_t* data, int8_t* out, int32_t length, int32_t sampleCount, bool compressed,
    int32_t capacity);
