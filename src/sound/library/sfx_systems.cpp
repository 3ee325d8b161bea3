/*
 * Implements the silent system and the bookkeeping of which system is current, and holds the two
 * static systems themselves. The base constructor and destructor maintain the global pointer; the
 * null system also takes it in init and shutdown and clears it when destroyed. Apart from that
 * pointer the null methods keep no state, so a getter's answer does not depend on what a setter
 * was given. Static construction ends with the mixer system current, and destruction runs in the
 * opposite order, mixer first.
 */
#include "sound/library/sfx_systems.h"

namespace MURO {

// A constant initializer takes effect before any constructor of a static object runs, so a system
// registering itself finds null here and its entry is not overwritten later.
CSfxManager* gCurrentSfxManager = nullptr;

CSfxManager::CSfxManager(Registration registration)
{
    // The pointer is set while only the base part of the object exists, so nothing may call
    // through it until the derived constructor has finished.
    if (registration == Registration::current ||
        (registration == Registration::fallback && gCurrentSfxManager == nullptr))
        gCurrentSfxManager = this;
}

// A system that goes leaves no pointer to itself behind.
CSfxManager::~CSfxManager()
{
    // The comparison matters: a system that was replaced earlier must not clear the pointer to its
    // successor. The place is left empty, not handed to another system.
    if (gCurrentSfxManager == this) gCurrentSfxManager = nullptr;
}

// Fallback keeps a null system built after a real one from silencing it.
CNullSfxManager::CNullSfxManager() : CSfxManager(Registration::fallback) {}

// Whatever is current, the library has no system once the null one is gone.
CNullSfxManager::~CNullSfxManager() { gCurrentSfxManager = nullptr; }

// Calling this on the null system switches sound off for everything that goes through the pointer,
// even if the mixer system was current.
int32_t CNullSfxManager::init(int32_t)
{
    gCurrentSfxManager = this;
    return 0;
}
// Leaves the null system current and does not clear the pointer, so calls made after shutdown
// still have an object to reach.
void CNullSfxManager::shutdown() { gCurrentSfxManager = this; }
void CNullSfxManager::playMusic(const char*, int32_t, int32_t) {}
void CNullSfxManager::stopMusic() {}
void CNullSfxManager::fadeMusic(float, float) {}
// False at once, so a loop that waits for a sound to end does not hang without a sound system.
bool CNullSfxManager::isPlaying(int32_t) { return false; }
void CNullSfxManager::stopAllEffects() {}
bool CNullSfxManager::stop(int32_t) { return false; }
int32_t CNullSfxManager::stopByTags(int32_t, int32_t) { return 0; }
int32_t CNullSfxManager::stopByTag1(int32_t, int32_t) { return 0; }
int32_t CNullSfxManager::stopByTag2(int32_t, int32_t) { return 0; }
int32_t CNullSfxManager::playAtDouble(const char*, double, double, double) { return 0; }
int32_t CNullSfxManager::playAt(const char*, float, float, float) { return 0; }
// Returns handle 0, which the other null methods accept and ignore, so callers can go on using it
// without a check.
int32_t CNullSfxManager::play(const char*) { return 0; }
bool CNullSfxManager::preload(const char*) { return false; }
bool CNullSfxManager::unload(const char*, int32_t) { return false; }
void CNullSfxManager::stopEverything() {}
bool CNullSfxManager::setPlayFrame(int32_t, uint32_t) { return false; }
void CNullSfxManager::setPositionDouble(int32_t, double, double, double) {}
bool CNullSfxManager::setPosition(int32_t, float, float, float) { return false; }
void CNullSfxManager::setDirectionDouble(int32_t, double, double, double) {}
bool CNullSfxManager::setDirection(int32_t, float, float, float) { return false; }
void CNullSfxManager::setVelocityDouble(int32_t, double, double, double) {}
bool CNullSfxManager::setVelocity(int32_t, float, float, float) { return false; }
void CNullSfxManager::setEffectsVolume(float) {}
bool CNullSfxManager::setVolume(int32_t, float) { return false; }
void CNullSfxManager::setVolumeByTag1(int32_t, float) {}
void CNullSfxManager::setVolumeByTag2(int32_t, float) {}
bool CNullSfxManager::setPitch(int32_t, float, float) { return false; }
bool CNullSfxManager::setPitchOverFrame(int32_t, float) { return false; }
void CNullSfxManager::setRolloffDouble(int32_t, double) {}
bool CNullSfxManager::setRolloff(int32_t, float) { return false; }
bool CNullSfxManager::setDuck(int32_t, float) { return false; }
bool CNullSfxManager::setEndCallback(int32_t, SoundEndCallback) { return false; }
bool CNullSfxManager::setStartDelay(int32_t, float) { return false; }
float CNullSfxManager::getDuration(int32_t) { return 0.0f; }
float CNullSfxManager::getPlayTime(int32_t) { return 0.0f; }
int32_t CNullSfxManager::getPlayFrame(int32_t) { return 0; }
bool CNullSfxManager::setTags(int32_t, int32_t, int32_t) { return false; }
bool CNullSfxManager::setTag1(int32_t, int32_t) { return false; }
bool CNullSfxManager::setTag2(int32_t, int32_t) { return false; }
// Leaves both outputs as they were, unlike getRedBookPosition and getPoolStats, which write zeros.
bool CNullSfxManager::getTags(int32_t, int32_t*, int32_t*) { return false; }
bool CNullSfxManager::setFlags(int32_t, int32_t) { return false; }
bool CNullSfxManager::clearFlags(int32_t, int32_t) { return false; }
bool CNullSfxManager::getSampleInfo(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) { return false; }
SVoice* CNullSfxManager::lockVoice(int32_t) { return nullptr; }
void CNullSfxManager::unlockVoice(int32_t) {}
void CNullSfxManager::stopAll() {}
void CNullSfxManager::pause() {}
void CNullSfxManager::resume() {}
void CNullSfxManager::setMute(int32_t) {}
bool CNullSfxManager::isMuted() { return false; }
bool CNullSfxManager::isDeviceAvailable() { return false; }
// Takes no lock at all, so it gives no mutual exclusion between threads.
void CNullSfxManager::lock() {}
void CNullSfxManager::unlock() {}
void CNullSfxManager::setListenerPositionDouble(double, double, double) {}
void CNullSfxManager::setListenerPosition(float, float, float) {}
void CNullSfxManager::setListenerOrientationDouble(double, double, double) {}
void CNullSfxManager::setListenerOrientation(float, float, float) {}
void CNullSfxManager::setListenerVelocityDouble(double, double, double) {}
void CNullSfxManager::setListenerVelocity(float, float, float) {}
void CNullSfxManager::setMaxDistanceDouble(double) {}
void CNullSfxManager::setMaxDistance(float) {}
int32_t CNullSfxManager::loadSettings(const char*, const char*) { return 0; }
void CNullSfxManager::saveSettings(const char*, const char*) {}
void CNullSfxManager::configure() {}
void CNullSfxManager::setMusicVolume(float) {}
// Still 0 after setMusicVolume(1.0f), because the setter stores nothing. Code that saves and
// restores a volume through this system gets 0 back.
float CNullSfxManager::getMusicVolume() { return 0.0f; }
float CNullSfxManager::getEffectsVolume() { return 0.0f; }
void CNullSfxManager::setModMusicEnabled(int32_t) {}
bool CNullSfxManager::isModMusicEnabled() { return false; }
void CNullSfxManager::enableAllCategories(int32_t) {}
bool CNullSfxManager::anyCategoryEnabled() { return false; }
void CNullSfxManager::enableCategory(int32_t, int32_t) {}
bool CNullSfxManager::isCategoryEnabled(int32_t) { return false; }
void CNullSfxManager::setRedBookEnabled(int32_t) {}
bool CNullSfxManager::isRedBookEnabled() { return false; }
bool CNullSfxManager::setSpeakerConfig(int32_t) { return false; }
int32_t CNullSfxManager::getSpeakerConfig() { return 0; }
bool CNullSfxManager::setOutputRate(int32_t) { return false; }
int32_t CNullSfxManager::getOutputRate() { return 0; }
bool CNullSfxManager::setOutputBits(int32_t) { return false; }
bool CNullSfxManager::getOutputBits() { return false; }
int32_t CNullSfxManager::getDeviceCount() { return 0; }
// Writes just the terminator, so the caller can print the buffer without a check. A null buffer is
// accepted and comes back as null.
char* CNullSfxManager::getDeviceName(char* out, int32_t)
{
    if (out) *out = 0;
    return out;
}
bool CNullSfxManager::selectDeviceByName(const char*) { return false; }
bool CNullSfxManager::selectDevice(int32_t) { return false; }
// Index 0 names no device here, since getDeviceCount is 0 as well.
int32_t CNullSfxManager::getCurrentDeviceIndex() { return 0; }
char* CNullSfxManager::getCurrentDeviceName(char* out)
{
    if (out) *out = 0;
    return out;
}
bool CNullSfxManager::startRedBook(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
int32_t CNullSfxManager::getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame)
{
    // The list holds copies of the pointers, so writing through out reaches the caller's
    // variables. Null entries are skipped, and a caller may pass only those it wants.
    for (int32_t* out : {track, minute, second, frame})
        if (out) *out = 0;
    return 0;
}
bool CNullSfxManager::stopRedBook() { return false; }
int32_t CNullSfxManager::getRedBookTrack() { return 0; }
int32_t CNullSfxManager::getRedBookTrackCount() { return 0; }
int32_t CNullSfxManager::getRedBookTrackType(int32_t) { return 0; }
void CNullSfxManager::getPoolStats(int32_t* blocks, int32_t* bytes, int32_t* freeBlocks, int32_t* freeBytes,
    int32_t* lockedBlocks, int32_t* lockedBytes, int32_t* cachedBlocks, int32_t* cachedBytes)
{
    // Zeros all eight counts, so totals the caller computes from them do not use uninitialized
    // values.
    for (int32_t* out : {blocks, bytes, freeBlocks, freeBytes, lockedBlocks, lockedBytes, cachedBlocks, cachedBytes})
        if (out) *out = 0;
}
namespace {
// Built in this order: the null system first, then the mixer system, which
// stays current for the whole run.
CNullSfxManager gNullSfxManager;
// Traced: the null system finds the pointer null and takes it, then this object registers as
// current and replaces it. With the two definitions swapped the mixer system would still end up
// current, because a fallback leaves a set pointer alone.
CMixerSfxManager gMixerSfxManager;
} // namespace

// Gives a reference to a static object, so the caller must not delete it. A static constructor in
// another source file may run before this object is built and should not call this.
CNullSfxManager& nullSfxManager() { return gNullSfxManager; }
CMixerSfxManager& mixerSfxManager() { return gMixerSfxManager; }

} // namespace MURO
