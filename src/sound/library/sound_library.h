#pragma once
// The sound library's global state that every part of it shares: the lock
// that guards voices, samples and volumes against the mixer thread, the
// output flags, the volume state with its gain vectors, the serial counter of
// handles and the frame-time source.
#include <cstdint>
#include <memory>
#include <mutex>

namespace MURO {

// The library lock: recursive within one thread. Created by init; before that
// the library has no second thread and its operations run unguarded.
extern std::unique_ptr<std::recursive_timed_mutex> gLibraryLock;
void createLibraryLock();

// Takes the library lock for a scope. A wait that times out leaves ok()
// false: the operation then gives its failure value and changes nothing.
class CLibraryLockGuard {
public:
    CLibraryLockGuard();
    ~CLibraryLockGuard();
    CLibraryLockGuard(const CLibraryLockGuard&) = delete;
    CLibraryLockGuard& operator=(const CLibraryLockGuard&) = delete;
    bool ok() const { return mOk; }

private:
    std::recursive_timed_mutex* mMutex = nullptr;
    bool mOk = false;
};
// The same by hand (lock, unlock, lockVoice): true when it is held.
bool takeLibraryLock();
void releaseLibraryLock();

// Output state: the library's current format and, once the device has it,
// the block geometry the mixer fills the device's buffer in.
struct SOutputState {
    bool deviceOpen = false;
    bool outputRunning = false;
    int32_t bits = 8;
    int32_t rate = 11025;
    // 1 mono, 2 stereo, 3 surround.
    int32_t speakerMode = 2;
    // The block geometry below is the device's.
    bool formatSet = false;
    int32_t blockCount = 0;
    int32_t blockFrames = 0;
    int32_t blockBytes = 0;
    int32_t blocksPerSecond = 0;
    // Seconds one mixing block lasts.
    float blockSeconds = 0.05f;
    // The device block the mixer fills next.
    int32_t nextBlock = 0;
    // The device applies the master volume itself.
    bool deviceSetsMasterVolume = false;

    int32_t channels() const { return speakerMode == 1 ? 1 : 2; }
    int32_t bytesPerFrame() const { return bits / 8 * channels(); }
};
extern SOutputState gOutput;

// Volumes, categories and the gain vectors the voices take.
struct SVolumeState {
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    float masterLeft = 1.0f;
    float masterRight = 1.0f;
    float stereoSeparation = 1.0f;
    float maxDistance = 1000.0f;
    float maxDistanceRoot = 31.622776f;
    float maxDistanceSquare = 1000000.0f;
    int32_t currentCategory = 0;
    uint32_t categoryMask = 0xFFFF;
    bool modMusicEnabled = true;
    float duckLevel = 1.0f;
    bool muted = false;
    // (left, right, their mean) for effects and for music.
    float effectsGains[3] = {1.0f, 1.0f, 1.0f};
    float musicGains[3] = {1.0f, 1.0f, 1.0f};
    // A voice is audible when one of its gains reaches it.
    float audibilityThreshold = 1.0f / 256.0f;
};
extern SVolumeState gVolume;

// Recomputes both gain vectors after a change of a volume, of the mute switch
// or of the device, and resets the audibility threshold.
void updateGainVectors();

// The serial of the next voice (or CD play): 1 ... 0xFFFFF, then 1 again.
int32_t takeSerial();
// For tests: the serial the next takeSerial gives.
void setNextSerial(int32_t serial);

// Seconds of the last frame, 0 when there is none; set by init.
extern float (*gFrameTimeSource)();

// Stops everything, frees the pool and resets every volume, voice and flag to
// its state at program start (shutdown and tests).
void resetLibraryState();

} // namespace MURO
