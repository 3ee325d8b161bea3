#pragma once
// Rendering voices into a block's float accumulation buffer and turning the
// finished block into device samples. A sample voice is resampled without
// interpolation on a 32.32 fixed-point position whose step may change
// linearly within the block (a pitch ramp); it follows the sample's loops.
#include <cstdint>

namespace MURO {

struct SVoice;
struct SSampleState;

// A 32.32 fixed-point number held in two 32-bit words, as the inner loops
// carry it: the whole part (two's complement) and the fraction.
struct SFixed32 {
    int32_t whole = 0;
    uint32_t fraction = 0;
};

// What one mixing routine works on.
struct SMixParams {
    float* destination = nullptr;
    SFixed32 position;
    SFixed32 step;
    // Added to the step after every frame by the ramped routines.
    SFixed32 increment;
    int32_t frames = 0;
    const void* data = nullptr;
    // Left, right and mono/rear.
    float gains[3] = {};
};

using MixRoutine = void (*)(SMixParams& params);
// The routine for 8- or 16-bit samples, speaker mode 1 mono, 2 stereo or 3
// surround (matrixed into two channels), constant or ramped step.
MixRoutine mixRoutine(int32_t bits, int32_t speakerMode, bool ramped);
// Position advances without sound.
void advanceSilent(SMixParams& params);
void advanceSilentRamped(SMixParams& params);

// Block converters: frames x channels floats (full scale 1.0) into unsigned
// 8-bit or signed little-endian 16-bit samples, rounded to nearest (ties to
// even) and clipped.
using BlockConverter = void (*)(uint8_t* destination, const float* block, int32_t frames);
BlockConverter blockConverter(int32_t bits, int32_t channels);

// One voice for one block of frames at the output rate; silent only advances
// it. A voice that comes to its end stops as a natural end.
void renderVoice(SVoice& voice, int32_t frames, float* destination, bool silent);
// The resampler: false once the sample has ended (or gave up on a loop that
// yields no frames).
bool renderSample(SSampleState& state, float* destination, int32_t frames, const float gains[3], bool silent,
    const SVoice& voice);
// The mix operation of a sample voice.
bool mixSampleVoice(SVoice& voice, float* destination, int32_t frames, bool silent);

} // namespace MURO
