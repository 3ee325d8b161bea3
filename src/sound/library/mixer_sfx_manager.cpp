// The mixer system's operations other than the voice rows: start and
// shut-down, plays, music and the CD, volumes, categories, the listener, the
// settings, the output device and its format.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/app/vrk_app.h"
#include "sound/library/microphone_capture.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/output_devices.h"
#include "sound/library/sample_cache.h"
#include "sound/library/sfx_systems.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/music/mod_module.h"
#include "sound/music/music_selection.h"
#include "sound/music/red_book.h"
#include "sound/settings/sound_settings.h"

namespace MURO {

namespace {

// Stands as the device name until one is opened, and is what getCurrentDeviceName reports while
// none is open.
constexpr char kNoDevice[] = "(none)";
constexpr float kInitialMasterVolume = 0.67f;
constexpr float kMinimumMaxDistance = 0.01f;

// init installs this as gFrameTimeSource, and setPitchOverFrame takes its result as the length of
// a pitch ramp. Before the application exists the frame time is 0.
float appFrameTime() { return gApp ? gApp->GetFrameTime() : 0.0f; }

// The buffer must hold 256 bytes: a longer name is cut to 255 characters and the terminator. A
// null buffer is skipped, and null is returned.
char* copyName(char* out, const char* name)
{
    if (out) std::snprintf(out, 256, "%s", name);
    return out;
}

// A new format for the open device (without one it is only kept for the
// next device).
bool reopenFormat(int32_t bits, int32_t rate, int32_t speakerMode)
{
    // One lock covers the test for an open device and the three writes, so no other holder of the
    // lock sees a half-changed format.
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    if (gOutput.deviceOpen) return setOutputFormat(bits, rate, speakerMode);
    // Nothing checks the values here. startOutput passes what gOutput holds to setOutputFormat,
    // and looks for a supported format if that is refused.
    gOutput.bits = bits;
    gOutput.rate = rate;
    gOutput.speakerMode = speakerMode;
    return true;
}

// Shared by the listener's position, orientation and velocity. The components and the update
// change under one lock, so the mixer thread does not meet a new local value with an old update.
// Without the lock the vector stays as it was.
void setVector(SSoundVector& vector, float x, float y, float z)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    vector.local[0] = x;
    vector.local[1] = y;
    vector.local[2] = z;
    vector.update();
}

} // namespace

// With a device already open the setup is skipped and only the mute switch is applied again. The
// result is 0 when the library lock cannot be taken or the output of an open device does not
// start; having no device at all still gives 1.
int32_t CMixerSfxManager::init(int32_t poolBytes)
{
    gFrameTimeSource = &appFrameTime;
    if (!gOutput.deviceOpen) {
        gDevice.currentName = kNoDevice;
        gVolume.masterLeft = gVolume.masterRight = kInitialMasterVolume;
        MURO::openRedBook();
        createLibraryLock();
        createPool(poolBytes);
        // Volumes act through the gain vectors, so these are recomputed after the master volume is
        // set, just as the effects and music volume setters do.
        updateGainVectors();
        // Until the sound settings are read, the default device opens with
        // the library's current format; starting the output below sets it.
        if (gSettings.loaded)
            openFromSettings(gSettings.config);
        else
            openDefaultDevice();
    }
    // This is what starts the output of the device just opened, provided that mute is off and a
    // category or module music is enabled.
    return applyMuteSwitch() ? 1 : 0;
}

// The order matters: the sound device is closed before the modules and the pool are freed, since a
// block mixed afterwards could read memory that is gone.
void CMixerSfxManager::shutdown()
{
    CLibraryLockGuard guard;
    releaseCaptureDevice();
    closeSoundDevice();
    freeAllModules();
    MURO::closeRedBook();
    freePool();
}

// The MURO:: qualifier is needed here and in the other forwarders that share a name with their
// function: inside the class the plain name finds the member, which would call itself.
void CMixerSfxManager::playMusic(const char* name, int32_t track, int32_t play) { MURO::playMusic(name, track, play); }
void CMixerSfxManager::stopMusic() { MURO::stopMusic(); }
void CMixerSfxManager::fadeMusic(float seconds, float target) { MURO::fadeMusic(seconds, target); }
void CMixerSfxManager::stopAllEffects() { stopAllVoices(false); }
// The double-precision operations are empty in this system. This one returns 0 without starting a
// voice; callers use the float versions.
int32_t CMixerSfxManager::playAtDouble(const char*, double, double, double) { return 0; }

int32_t CMixerSfxManager::playAt(const char* name, float x, float y, float z)
{
    return playVoice(name, x, y, z, nullptr, 0, false);
}

// Differs from playAt in two ways: the position is the origin, and kFlagPlain is passed where
// playAt passes 0.
int32_t CMixerSfxManager::play(const char* name) { return playVoice(name, 0.0f, 0.0f, 0.0f, nullptr, kFlagPlain, false); }
bool CMixerSfxManager::preload(const char* name) { return loadSample(name, 0) != nullptr; }
bool CMixerSfxManager::unload(const char* name, int32_t stop) { return unloadSample(name, stop != 0); }
void CMixerSfxManager::stopEverything() { stopAllVoices(true); }

// Values outside 0 to 1 are clamped, so 1.5 is kept as 1. The gains are recomputed under the same
// lock, so the mixer thread cannot mix a block between the new volume and its gains.
void CMixerSfxManager::setEffectsVolume(float volume)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    gVolume.effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    updateGainVectors();
}

void CMixerSfxManager::stopAll()
{
    stopMusic();
    stopAllEffects();
}

// Neither call changes anything: voices and output run on. Silence has to come from mute or from
// the stop calls.
void CMixerSfxManager::pause() {}
void CMixerSfxManager::resume() {}

// The flag must be stored first, because applyMuteSwitch reads it to decide whether to stop the
// voices and the output or to start the output again.
void CMixerSfxManager::setMute(int32_t on)
{
    gVolume.muted = on != 0;
    applyMuteSwitch();
}

bool CMixerSfxManager::isMuted() { return gVolume.muted; }

bool CMixerSfxManager::isDeviceAvailable()
{
    // The first call enumerates and keeps the answer. While availabilityKnown stays set, later
    // calls return that answer without looking at the devices again.
    if (!gDevice.availabilityKnown) {
        enumerateDevices();
        gDevice.available = !gDevice.list.empty();
        gDevice.availabilityKnown = true;
    }
    return gDevice.available;
}
// Each successful lock needs its own unlock on the same thread. The mutex is recursive, so the
// holder can still call methods that take it, but the mixer thread cannot refill blocks meanwhile:
// held longer than the buffered sound lasts, it makes the output run dry.
void CMixerSfxManager::lock() { takeLibraryLock(); }
void CMixerSfxManager::unlock() { releaseLibraryLock(); }
void CMixerSfxManager::setListenerPositionDouble(double, double, double) {}
void CMixerSfxManager::setListenerPosition(float x, float y, float z) { setVector(gListener.position, x, y, z); }
void CMixerSfxManager::setListenerOrientationDouble(double, double, double) {}

void CMixerSfxManager::setListenerOrientation(float a1, float a2, float a3)
{
    setVector(gListener.orientation, a1, a2, a3);
}

void CMixerSfxManager::setListenerVelocityDouble(double, double, double) {}
void CMixerSfxManager::setListenerVelocity(float x, float y, float z) { setVector(gListener.velocity, x, y, z); }
void CMixerSfxManager::setMaxDistanceDouble(double) {}

void CMixerSfxManager::setMaxDistance(float distance)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    // Not 0: the distance factor divides by its root.
    const float kept = distance < kMinimumMaxDistance ? kMinimumMaxDistance : distance;
    // The root and the square are worked out once here and must change together with the distance.
    // A distance of 100 gives 10 and 10000; a distance of 0 is kept as 0.01, with a root of 0.1.
    gVolume.maxDistance = kept;
    gVolume.maxDistanceRoot = std::sqrt(kept);
    gVolume.maxDistanceSquare = kept * kept;
}

int32_t CMixerSfxManager::loadSettings(const char* fileName, const char* section)
{
    // The manager keeps its own copies, with null stored as an empty string and the section cut to
    // 31 characters. loadSoundSettings still gets the caller's pointers, uncut and possibly null;
    // saveSettings works the same way.
    mSettingsPath = fileName ? fileName : "";
    mSettingsSection = section ? std::string(section).substr(0, 31) : "";
    return loadSoundSettings(fileName, section);
}

void CMixerSfxManager::saveSettings(const char* fileName, const char* section)
{
    mSettingsPath = fileName ? fileName : "";
    mSettingsSection = section ? std::string(section).substr(0, 31) : "";
    saveSoundSettings(fileName, section);
}

void CMixerSfxManager::configure() { configureSound(); }

void CMixerSfxManager::setMusicVolume(float volume)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    gVolume.musicVolume = std::clamp(volume, 0.0f, 1.0f);
    updateGainVectors();
}

float CMixerSfxManager::getMusicVolume() { return gVolume.musicVolume; }
float CMixerSfxManager::getEffectsVolume() { return gVolume.effectsVolume; }

void CMixerSfxManager::setModMusicEnabled(int32_t on)
{
    {
        // The inner scope ends the lock before restartMusic, which runs for on and off alike and
        // finds the new flag already stored. If the lock cannot be taken, the flag and the music
        // stay as they are.
        CLibraryLockGuard guard;
        if (!guard.ok()) return;
        gVolume.modMusicEnabled = on != 0;
        if (!on) stopMusicVoices();
    }
    restartMusic(false);
}

bool CMixerSfxManager::isModMusicEnabled() { return gVolume.modMusicEnabled; }
// On sets bits 0 to 15 only; off clears all 32, including higher ones that enableCategory may have
// set. applyMuteSwitch reads the mask when it decides whether the output should run.
void CMixerSfxManager::enableAllCategories(int32_t on) { gVolume.categoryMask = on ? 0xFFFFu : 0u; }
bool CMixerSfxManager::anyCategoryEnabled() { return gVolume.categoryMask != 0; }

void CMixerSfxManager::enableCategory(int32_t index, int32_t on)
{
    // Shifting a 32-bit value by 32 or more is undefined, so the index wraps instead: 33 means
    // category 1, and -1 means 31. isCategoryEnabled wraps the same way, so both address the same
    // bit.
    const uint32_t bit = 1u << (index & 31);
    gVolume.categoryMask = on ? (gVolume.categoryMask | bit) : (gVolume.categoryMask & ~bit);
}

bool CMixerSfxManager::isCategoryEnabled(int32_t index) { return (gVolume.categoryMask & (1u << (index & 31))) != 0; }
void CMixerSfxManager::setRedBookEnabled(int32_t on) { MURO::setRedBookEnabled(on != 0); }
bool CMixerSfxManager::isRedBookEnabled() { return gRedBook.enabled; }
// Codes 0, 1 and 2 become speaker modes 1, 2 and 3, and any other code becomes mode 1.
// getSpeakerConfig subtracts 1 to return the code, so a 7 that was accepted reads back as 0.
bool CMixerSfxManager::setSpeakerConfig(int32_t code) { return reopenFormat(gOutput.bits, gOutput.rate, code == 1 ? 2 : code == 2 ? 3 : 1); }
int32_t CMixerSfxManager::getSpeakerConfig() { return gOutput.speakerMode - 1; }

bool CMixerSfxManager::setOutputRate(int32_t code)
{
    // Code 1 is 22050 Hz and code 2 is 44100 Hz; every other code falls to 11025 Hz. The current
    // bits and speaker mode go along unchanged, since a format is set as a whole.
    return reopenFormat(gOutput.bits, code == 1 ? 22050 : code == 2 ? 44100 : 11025, gOutput.speakerMode);
}

// A rate other than 22050 or 44100 is reported as 0, so 48000 would read the same as 11025.
int32_t CMixerSfxManager::getOutputRate() { return gOutput.rate == 22050 ? 1 : gOutput.rate == 44100 ? 2 : 0; }
bool CMixerSfxManager::setOutputBits(int32_t code) { return reopenFormat(code == 1 ? 16 : 8, gOutput.rate, gOutput.speakerMode); }
bool CMixerSfxManager::getOutputBits() { return gOutput.bits == 16; }

int32_t CMixerSfxManager::getDeviceCount()
{
    enumerateDevices();
    return static_cast<int32_t>(gDevice.list.size());
}

char* CMixerSfxManager::getDeviceName(char* out, int32_t index)
{
    // Enumerating here makes the call work without getDeviceCount before it. A negative index, or
    // one past the list, gives an empty name and no error.
    enumerateDevices();
    const bool listed = index >= 0 && index < static_cast<int32_t>(gDevice.list.size());
    return copyName(out, listed ? gDevice.list[static_cast<size_t>(index)].name : "");
}

bool CMixerSfxManager::selectDeviceByName(const char* name) { return MURO::selectDeviceByName(name); }
bool CMixerSfxManager::selectDevice(int32_t index) { return MURO::selectDevice(index); }
int32_t CMixerSfxManager::getCurrentDeviceIndex() { return currentDeviceIndex(); }

char* CMixerSfxManager::getCurrentDeviceName(char* out)
{
    return copyName(out, gOutput.deviceOpen ? gDevice.currentName.c_str() : kNoDevice);
}

bool CMixerSfxManager::startRedBook(int32_t fromTrack, int32_t fromMinute, int32_t fromSecond, int32_t fromFrame,
    int32_t toTrack, int32_t toMinute, int32_t toSecond, int32_t toFrame)
{
    return MURO::startRedBook(fromTrack, fromMinute, fromSecond, fromFrame, toTrack, toMinute, toSecond, toFrame);
}

int32_t CMixerSfxManager::getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame)
{
    return MURO::getRedBookPosition(track, minute, second, frame);
}

bool CMixerSfxManager::stopRedBook() { return MURO::stopRedBook(); }
int32_t CMixerSfxManager::getRedBookTrack() { return MURO::getRedBookTrack(); }
int32_t CMixerSfxManager::getRedBookTrackCount() { return MURO::getRedBookTrackCount(); }
int32_t CMixerSfxManager::getRedBookTrackType(int32_t track) { return MURO::getRedBookTrackType(track); }

void CMixerSfxManager::getPoolStats(int32_t* blocks, int32_t* bytes, int32_t* freeBlocks, int32_t* freeBytes,
    int32_t* lockedBlocks, int32_t* lockedBytes, int32_t* cachedBlocks, int32_t* cachedBytes)
{
    const SPoolStats stats = MURO::getPoolStats();
    // Pairing each pointer with its value lets one loop do the null test for all eight, so callers
    // may pass null for numbers they do not want.
    const std::pair<int32_t*, int32_t> outs[] = {{blocks, stats.blocks}, {bytes, stats.bytes},
        {freeBlocks, stats.freeBlocks}, {freeBytes, stats.freeBytes}, {lockedBlocks, stats.lockedBlocks},
        {lockedBytes, stats.lockedBytes}, {cachedBlocks, stats.cachedBlocks}, {cachedBytes, stats.cachedBytes}};
    for (const auto& [out, value] : outs)
        if (out) *out = value;
}

bool CMixerSfxManager::defineSample(const char* name, int32_t bits, void* data, int32_t frames, int32_t rate)
{
    return MURO::defineSample(name, bits, data, frames, rate);
}

// The interface's capture rows always ask for signed output; its buffer
// length counts frames.
bool CMixerSfxManager::isCaptureOpen() { return MURO::isCaptureOpen(); }
bool CMixerSfxManager::openCapture() { return MURO::openCapture(); }
bool CMixerSfxManager::closeCapture() { return MURO::closeCapture(); }

bool CMixerSfxManager::setCaptureFormat(int32_t bufferFrames, int32_t rate, int32_t bits, int32_t channels)
{
    return MURO::setCaptureFormat(bufferFrames, rate, bits, channels, true);
}

bool CMixerSfxManager::readCapture(void** data1, int32_t* length1, void** data2, int32_t* length2)
{
    return MURO::readCapture(data1, length1, data2, length2);
}

bool CMixerSfxManager::releaseCapture() { return MURO::releaseCapture(); }

} // namespace MURO
