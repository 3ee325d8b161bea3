#include "sound/voice/voice_codec.h"

#include <algorithm>
#include <cstring>
#include <vector>

void CVoiceModulator::advance(int32_t symbol)
{
    mIndex = (symbol & 1) ? std::min(mIndex + 1, 7) : std::max(mIndex - 1, 0);
    // The low two bits always hold the last symbol: the next context is the
    // new step index and the last two symbols.
    mContext = 16 * mIndex + 4 * (mContext & 3) + symbol;
}

int32_t CVoiceModulator::encodeSample(int32_t sample)
{
    if (sample > -kNoiseGate && sample < kNoiseGate) sample = 0;
    const int32_t step = kSteps[mIndex];
    int32_t difference = sample - mPrediction;
    int32_t symbol = 0;
    if (difference < 0) {
        mPrediction -= step;
        symbol = 2;
        difference = -difference;
    } else {
        mPrediction += step;
    }
    if (difference > step) symbol |= 1;
    advance(symbol);
    return symbol;
}

int8_t CVoiceModulator::decodeSymbol(int32_t symbol)
{
    const int32_t step = kSteps[mIndex];
    mPrediction += (symbol & 2) ? -step : step;
    advance(symbol);
    // The prediction may overshoot a loud sample past the 8-bit range; its
    // low byte would then wrap to the other end, a click. The output is
    // limited, the prediction (and so the coding) is not.
    return static_cast<int8_t>(std::clamp(mPrediction, -128, 127));
}

int32_t CompressVoice(int8_t* samples, int32_t n, uint8_t* out, bool compressed)
{
    if (n < 1 || !samples || !out) return 0;
    if (!compressed) {
        if (n > kVoiceCodedBufferBytes) return -1;
        std::memcpy(out, samples, static_cast<size_t>(n));
        return n;
    }
    std::vector<TArithModel> models(kVoiceContexts);
    CVoiceModulator modulator;
    TArithEncoder encoder(out, kVoiceCodedBufferBytes);
    for (int32_t i = 0; i < n; ++i) {
        samples[i] = kVoiceScaleTable[static_cast<size_t>(samples[i] + 128)];
        const int32_t context = modulator.context();
        encoder.encode(models[static_cast<size_t>(context)], modulator.encodeSample(samples[i]));
    }
    const int32_t bytes = encoder.finish();
    return encoder.overflowed() ? -1 : bytes;
}

int32_t DecompressVoice(const uint8_t* data, int8_t* out, int32_t length, int32_t sampleCount, bool compressed,
    int32_t capacity)
{
    if (length < 1 || !data || !out) return 0;
    if (!compressed) {
        if (length > capacity) return -1;
        std::memcpy(out, data, static_cast<size_t>(length));
        return length;
    }
    if (sampleCount < 0 || sampleCount > capacity) return -1;
    std::vector<TArithModel> models(kVoiceContexts);
    CVoiceModulator modulator;
    TArithDecoder decoder(data, length);
    for (int32_t i = 0; i < sampleCount; ++i) {
        const int32_t context = modulator.context();
        out[i] = modulator.decodeSymbol(decoder.decode(models[static_cast<size_t>(context)]));
    }
    return sampleCount;
}
