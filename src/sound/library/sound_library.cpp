/*
 * Holds the state shared by the sound library, and the lock that guards it against the mixer
 * thread. Code takes the lock either through CLibraryLockGuard for a scope or by hand through
 * takeLibraryLock and releaseLibraryLock, and both succeed at once while no lock has been created.
 * Volume changes reach the voices through updateGainVectors, which must run after the values it
 * reads have changed.
 */
#include "sound/library/sound_library.h"

#include <chrono>

#include "sound/library/microphone_capture.h"
#include "sound/library/output_devices.h"
#include "sound/library/sample_cache.h"
#include "sound/library/voices.h"
#include "sound/music/mod_module.h"
#include "sound/music/music_selection.h"
#include "sound/music/red_book.h"
#include "sound/settings/sound_settings.h"

namespace MURO {

std::unique_ptr<std::recursive_timed_mutex> gLibraryLock;
SOutputState gOutput;
SVolumeState gVolume;
float (*gFrameTimeSource)() = nullptr;

namespace {

// The wait of the library lock: long enough that only a stuck mixer thread
// can exceed it.
constexpr auto kLockWait = std::chrono::milliseconds(999999);
constexpr int32_t kLastSerial = 0xFFFFF;
int32_t gNextSerial = 1;

} // namespace

void createLibraryLock()
{
    if (!gLibraryLock) gLibraryLock = std::make_unique<std::recursive_timed_mutex>();
}

// How often this thread holds the lock through takeLibraryLock: a release
// without a matching take (a take that timed out) releases nothing.
thread_local int gTakenByHand = 0;

bool takeLibraryLock()
{
    // This success is not counted, so its matching release does nothing even if the lock has been
    // created in between.
    if (!gLibraryLock) return true;
    if (!gLibraryLock->try_lock_for(kLockWait)) return false;
    ++gTakenByHand;
    return true;
}

void releaseLibraryLock()
{
    // Holds taken by a CLibraryLockGuard are not in this count, so a stray release cannot undo
    // them.
    if (!gLibraryLock || gTakenByHand == 0) return;
    --gTakenByHand;
    gLibraryLock->unlock();
}

// The mutex pointer is kept from construction on, so a guard made before the lock existed does not
// unlock one created during its scope.
CLibraryLockGuard::CLibraryLockGuard() : mMutex(gLibraryLock.get())
{
    mOk = mMutex ? mMutex->try_lock_for(kLockWait) : true;
}

CLibraryLockGuard::~CLibraryLockGuard()
{
    if (mMutex && mOk) mMutex->unlock();
}

void updateGainVectors()
{
    const auto fill = [](float gains[3], float volume) {
        // With the master volume applied by the device, multiplying it in here as well would count
        // it twice.
        if (gOutput.deviceSetsMasterVolume) {
            gains[0] = gains[1] = gains[2] = volume;
            return;
        }
        gains[0] = volume * gVolume.masterLeft;
        gains[1] = volume * gVolume.masterRight;
        // For example, volume 0.5 with masters 1.0 and 0.5 gives 0.5, 0.25 and a mean of 0.375.
        gains[2] = (gains[0] + gains[1]) * 0.5f;
    };
    fill(gVolume.effectsGains, gVolume.effectsVolume);
    fill(gVolume.musicGains, gVolume.musicVolume);
    gVolume.audibilityThreshold = 1.0f / 256.0f;
}

int32_t takeSerial()
{
    const int32_t serial = gNextSerial;
    // After 0xFFFFF comes 1, so 0 is never given out as a serial.
    gNextSerial = serial >= kLastSerial ? 1 : serial + 1;
    return serial;
}

void setNextSerial(int32_t serial) { gNextSerial = serial < 1 || serial > kLastSerial ? 1 : serial; }

void resetLibraryState()
{
    // The output and volume structs are replaced only after these calls, so the closing steps do
    // not start from defaults. The library lock itself is not destroyed here.
    resetCaptureState();
    closeSoundDevice();
    freeAllModules();
    resetMusicState();
    resetRedBook();
    resetSoundSettings();
    resetDeviceState();
    freePool();
    resetVoices();
    gOutput = SOutputState();
    gVolume = SVolumeState();
    gNextSerial = 1;
    gFrameTimeSource = nullptr;
}

} // namespace MURO
