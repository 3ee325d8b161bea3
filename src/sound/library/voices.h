#pragma once
// Voices: the 140 slots of playing sounds, their handles, the listener and
// the per-block computation of every voice's channel gains and pitch.
#include <cstdint>

#include "sound/library/sfx_manager.h"

namespace MURO {

struct SSample;
struct SVoice;

inline constexpr int kVoiceSlots = 140;
// At most this many voices are rendered in one block; the rest advance silently.
inline constexpr int kRenderedVoices = 16;
inline constexpr int32_t kMustBeHeardPriority = 0x7FFFFFFF;

// Play flags.
inline constexpr int32_t kFlagNoPan = 0x1;
inline constexpr int32_t kFlagSurround = 0x2;
inline constexpr int32_t kFlagNoDistance = 0x4;
inline constexpr int32_t kFlagNoCone = 0x8;
inline constexpr int32_t kFlagNoDoppler = 0x10;
inline constexpr int32_t kFlagPlain = 0x1F;
inline constexpr int32_t kFlagNoEcho = 0x200;
inline constexpr int32_t kFlagMusic = 0x400;
inline constexpr int32_t kFlagNoSeparation = 0x800;
inline constexpr int32_t kFlagNoDuck = 0x1000;

// A vector with an optional reference it is relative to: before each block
// value = local + reference (or local alone).
struct SSoundVector {
    float value[3] = {};
    const float* reference = nullptr;
    float local[3] = {};
    void update();
};

struct SVoiceOps {
    // Renders (or, silent, only advances) frames; false when the voice ended.
    bool (*mix)(SVoice& voice, float* destination, int32_t frames, bool silent) = nullptr;
    void (*saveState)(const SVoice& voice, void* block) = nullptr;
    void (*restoreState)(SVoice& voice, const void* block) = nullptr;
    void (*release)(SVoice& voice) = nullptr;
    float (*volumeScale)(const SVoice& voice) = nullptr;
};

struct SEchoTap {
    float delay = 0.0f;  // seconds
    float gain = 0.0f;
};

using SoundFadeCallback = void (*)(int32_t handle, int32_t tag1, int32_t tag2);

// Where a sample voice is in its sample.
struct SSampleState {
    SSample* sample = nullptr;
    int32_t position = 0;
    uint32_t fraction = 0;
    // 0 ended, 1 to the end, 2 forward loop, 3 ping-pong forward, 4 ping-pong backward.
    int32_t loopState = 0;
    int32_t loopIndex = 0;
    float rate = 0.0f;
};

struct SVoice {
    const SVoiceOps* ops = nullptr;
    SSoundVector position;   // feet
    SSoundVector direction;
    SSoundVector velocity;   // feet a second
    int32_t kind = 0;        // 0 free, 1 sample voice, 2 MOD voice
    int32_t category = 0;
    int32_t active = 0;
    int32_t priority = 1000; // lower ranks first
    int32_t serial = 0;
    float startDelay = 0.0f;
    float volume = 1.0f;
    int32_t flags = 0;
    int32_t tag1 = 0;
    int32_t tag2 = 0;
    float duckFactor = 1.0f;
    // The voice's own taps; nothing sets them and they are not rendered.
    SEchoTap* echoTaps = nullptr;
    SoundFadeCallback fadeCallback = nullptr;
    const float* gains = nullptr;  // effects or music gain vector
    float left = 0.0f, right = 0.0f, rear = 0.0f;
    float pitch = 1.0f, pitchTarget = 1.0f, pitchRampLeft = 0.0f;
    float blockPitchStart = 1.0f, blockPitchEnd = 1.0f, blockRampTime = 0.0f;
    float rolloff = 1.0f;
    float volumeTarget = 1.0f;
    float fadeLeft = -1.0f;  // -1: no fade
    int32_t fadeFinished = 0;
    int32_t audibility = 1;  // 1 silent or waiting, 2 audible, 3 audible and must be heard
    SoundEndCallback endCallback = nullptr;
    SVoice* nextActive = nullptr;
    SSampleState sampleState;
    SEchoTap echoTable[4];
};

// The listener: position, orientation (three angles, radians) and velocity.
struct SListener {
    SSoundVector position;
    SSoundVector orientation;
    SSoundVector velocity;
};
extern SListener gListener;

// Starts a sample voice; its handle, 0 when none started. With keepLocked
// the library lock stays held once more for the caller to adjust the voice.
int32_t playVoice(const char* name, float x, float y, float z, const float* reference, int32_t flags,
    bool keepLocked);
void stopVoice(SVoice& voice, bool naturalEnd);

// Voices of another kind (the MOD player) start like this: a free slot with
// its kind, operations and a new serial, linked but not active yet (null when
// every slot is taken; releaseVoiceSlot gives it back when the start fails),
// then the settings every new voice starts with.
// Mute off and the gate open: the MOD-music switch for a music voice, the
// current category's bit of the mask for any other.
bool mayStartVoice(int32_t flags);
SVoice* takeVoiceSlot(int32_t kind, const SVoiceOps* ops);
void releaseVoiceSlot(SVoice& voice);
void startVoiceDefaults(SVoice& voice, float x, float y, float z, const float* reference, int32_t flags);
int32_t findVoiceByTags(int32_t start, int32_t value1, int32_t mask1, int32_t value2, int32_t mask2);
int32_t stopVoicesByTags(int32_t value1, int32_t mask1, int32_t value2, int32_t mask2);
void setSoundCategory(int32_t index);
// Stops every active voice, or every one without the music flag.
void stopAllVoices(bool withMusic);
// Stops the voices with the music flag.
void stopMusicVoices();
// The voice of a valid handle (no lock taken), else null.
SVoice* voiceOfHandle(int32_t handle);
SVoice& voiceSlot(int32_t index);
// The handle of a voice in its slot.
int32_t voiceHandle(const SVoice& voice);
// The slots as at program start.
void resetVoices();

// The rotation into the listener's frame from its orientation angles.
void buildListenerMatrix(float matrix[3][3]);
// The product of the duck factors of the voices playing in this block, which
// the duck level takes.
void updateDuckLevel(float blockSeconds);
// One block's gains, pitches and audibility of a voice.
void updateVoiceParameters(SVoice& voice, const float matrix[3][3], float duckLevel, float blockSeconds);
// Ranks the active voices; the first ones (at most kRenderedVoices) are
// rendered, their count returned; listed gets every active voice in rank order
// (listed[0 .. count) the rendered ones) and total their number.
int32_t selectVoicesForBlock(SVoice* listed[kVoiceSlots], int32_t& total);

} // namespace MURO
