#pragma once
// The mixer: output start and stop, the block geometry, the mixer thread
// that refills the device's buffer block by block, and the mixing of one
// block. Everything it touches is guarded by the library lock; the thread's
// own flags are atomics.
#include <cstdint>
#include <vector>

namespace MURO {

struct SBlockGeometry {
    int32_t count = 0;
    int32_t frames = 0;
    int32_t bytes = 0;
};
// The device's blocks for a rate and frame size: 4 blocks of 50 ms on a
// mixing device, 8 of 37.5 ms in compatibility mode; on a block-queue device
// its block count (2 to 8) of its block size in frames.
SBlockGeometry blockGeometry(int32_t rate, int32_t bytesPerFrame, bool blockQueue, bool compatibility,
    int32_t queueBlocks, int32_t queueBlockFrames);

bool startOutput();
// With drain the device first plays out what was mixed (at most 500 ms).
bool stopOutput(bool drain);
// Mute on stops every voice and the output; off starts the output of an open
// device when something may sound. False when starting failed.
bool applyMuteSwitch();

bool startMixerThread();
bool stopMixerThread();
bool mixerThreadRunning();
// Milliseconds the thread sleeps between its steps: a fifth of a block.
int32_t mixerWakePeriod();
// How the thread is made: runs body on a new thread; false when it cannot.
// Tests install one that never runs it.
extern bool (*gCreateMixerThread)(void (*body)());

// One step of the thread: refills every block the device has played.
bool serviceMixer();
bool mixNextBlock();
// Mixes one block of the current format into destination.
void mixBlock(uint8_t* destination);

// The float accumulation buffer (channels x block frames).
std::vector<float>& accumulationBuffer();

} // namespace MURO
