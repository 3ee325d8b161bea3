#pragma once
// The MOD player: a module plays as one voice of kind 2 whose mix steps the
// song tick by tick and renders every channel's sample through the sample
// renderer, so the song takes the same volume, fade, duck and output path as
// any voice.
#include <cstdint>

#include "sound/library/voices.h"
#include "sound/music/mod_module.h"

namespace MURO {

// Where a channel of the song is.
struct SModChannel {
    SSample* sample = nullptr;
    SSampleState play;
    int32_t note = 0;
    int32_t volume = 0;      // 0..64, with the tremolo
    int32_t baseVolume = 0;  // 0..64
    int32_t retrigger = 0;
    int32_t portamentoTarget = 0;
    int32_t portamentoSpeed = 0;
    int32_t pan = 0;
    int32_t sampleOffset = 0;
    // Periods are 16 times the Amiga's: the channel's rate is 14318184 / period.
    int32_t period = 0;
    int32_t slideSpeed = 0;
    int32_t vibratoPosition = 0, vibratoSpeed = 0, vibratoDepth = 0, vibratoWaveform = 0;
    int32_t tremoloPosition = 0, tremoloSpeed = 0, tremoloDepth = 0, tremoloWaveform = 0;
    int32_t instrument = 0;
};

// The song state of a MOD voice.
struct SModSong {
    SModule* module = nullptr;
    int32_t order = 0;
    int32_t pattern = 0;
    int32_t row = -1;
    int32_t tick = 0;
    int32_t ticksPerRow = 6;
    double secondsPerTick = 0.02;
    // The part of the current tick still to render (0..1).
    double tickFraction = 0.0;
    float tempoFactor = 1.0f;
    float panWidth = 0.75f;
    bool songLoop = false;
    bool jumpPending = false;
    int32_t jumpRow = 0, jumpOrder = 0;
    int32_t loopRow = 0, loopOrder = 0, loopCounter = 0;
    SModChannel channels[kModMaxChannels];
};

// Starts the named module as a voice; its handle, 0 when nothing started
// (muted, the gate closed, no device, no module, no slot). With keepLocked
// the library lock stays held once more for the caller.
int32_t playModule(const char* name, const float* position, const float* reference, int32_t flags, bool songLoop,
    bool keepLocked);

// The song of a MOD voice, null for another voice.
SModSong* modSongOf(SVoice& voice);
// Back to the start: order 0, the first tick next, every channel cleared.
void resetModSong(SModSong& song);
// Steps the song one tick; false when the song ended.
bool runModTick(SModSong& song);
// The MOD voice's mix operation.
bool mixModVoice(SVoice& voice, float* destination, int32_t frames, bool silent);
// A vibrato's period offset: the waveform's value at the position (a signed
// byte) times the depth, shifted right by 5 with its low 2 bits cleared, and
// negative in the waveform's negative half.
int32_t modWaveformValue(int32_t waveform, int32_t position, int32_t depth);

} // namespace MURO
