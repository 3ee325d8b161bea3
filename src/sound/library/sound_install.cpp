/*
 * Connects the rest of the program to the sound manager by filling tables of hooks with small
 * lambdas that forward each call. Two routes lead to the manager. Hooks that go through
 * currentSystem() test for null and then do nothing or answer with a default, while hooks that use
 * gSfxManager make no such test and need it usable when they are called. Volume and delay are set
 * in separate calls after a sound is opened, so those hooks check the returned handle first.
 */
#include "sound/library/sound_install.h"

#include "shell/app/app_sound.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_startup.h"
#include "shell/startup/settings.h"
#include "sim/objects/object_sound.h"
#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "sim/vehicle/black_box_recorder.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/dll_sound_services.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/sfx_manager.h"
#include "sound/library/sound_library.h"
#include "sound/vehicle/vehicle_sound_install.h"
#include "sound/voice/live_mic.h"
#include "sound/voice/live_mic_transmit.h"
#include "systems/network/subsystem_sound.h"

namespace {

// Reads the global afresh on each call, so a hook can be installed before there is a manager and
// follows it when it changes.
MURO::CSfxManager* currentSystem() { return MURO::gCurrentSfxManager; }

// The mute switch as it was when the situation paused its sound.
bool gMutedBeforePause = false;

// Except for the settings pair, these hooks do nothing without a manager, so the shell can call
// them early in start-up or late in shutdown.
void installShellHooks()
{
    gEngineStartupHooks.releaseSound = [] {
        if (MURO::CSfxManager* s = currentSystem()) s->shutdown();
    };
    gAppSoundHooks.pause = [] {
        if (MURO::CSfxManager* s = currentSystem()) s->pause();
    };
    gAppSoundHooks.resume = [] {
        if (MURO::CSfxManager* s = currentSystem()) s->resume();
    };
    gAppSoundHooks.isMuted = [] {
        MURO::CSfxManager* s = currentSystem();
        // Without a manager the answer is false, that is, not muted.
        return s && s->isMuted();
    };
    gAppSoundHooks.setMute = [](bool on) {
        if (MURO::CSfxManager* s = currentSystem()) s->setMute(on ? 1 : 0);
    };
    gAppSoundHooks.isDeviceAvailable = [] {
        MURO::CSfxManager* s = currentSystem();
        // No manager counts as no device.
        return s && s->isDeviceAvailable();
    };
    // Reading returns the result only a later loader gives meaning to.
    gSettingsHooks.readSoundSettings = [](const char* fileName, const char* section) {
        gSfxManager->loadSettings(fileName, section);
    };
    gSettingsHooks.writeSoundSettings = [](const char* fileName, const char* section) {
        gSfxManager->saveSettings(fileName, section);
    };
}

// The listener hooks form a bracket: beginListenerUpdate, then the position, orientation and
// velocity setters, then endListenerUpdate. The first takes the manager's lock and only the last
// gives it back, so a caller must not leave early between them.
void installSituationHooks()
{
    gSituationHooks.stopAllSounds = [] {
        if (MURO::CSfxManager* s = currentSystem()) s->stopAllEffects();
    };
    gSituationHooks.pauseSound = [] {
        MURO::CSfxManager* s = currentSystem();
        if (!s) return;
        // The switch has to be read before setMute(1), or the saved value would be muted every
        // time. Saving it lets a player who had muted the sound before the pause stay muted after
        // it.
        gMutedBeforePause = s->isMuted();
        s->setMute(1);
    };
    gSituationHooks.resumeSound = [] {
        if (MURO::CSfxManager* s = currentSystem()) s->setMute(gMutedBeforePause ? 1 : 0);
    };
    gSituationHooks.setSoundValue = [](float value) { gSfxManager->setMaxDistanceDouble(value); };
    gSituationHooks.beginListenerUpdate = [] { gSfxManager->lock(); };
    gSituationHooks.setListenerPosition = [](double x, double y, double z) {
        gSfxManager->setListenerPositionDouble(x, y, z);
    };
    gSituationHooks.setListenerOrientation = [](double x, double y, double z) {
        gSfxManager->setListenerOrientationDouble(x, y, z);
    };
    gSituationHooks.setListenerVelocity = [](double x, double y, double z) {
        gSfxManager->setListenerVelocityDouble(x, y, z);
    };
    // The live microphone's frame runs at the end of the listener update:
    // the microphone is read and sent, and the talkers heard are stepped.
    gSituationHooks.endListenerUpdate = [] {
        // The lock taken by beginListenerUpdate is released before the microphone frame, so that
        // work does not run under this hold of it. Without gApp the frame counts as 0 seconds
        // long.
        gSfxManager->unlock();
        runLiveMicFrame(gApp ? gApp->GetFrameTime() : 0.0f);
    };
    gSituationHooks.isLiveMicSending = &isLiveMicTransmitting;
    // The listener for the talkers heard exists from start-up on.
    liveMic();

    gSituationLightHooks.soundReady = [] { return MURO::gOutput.outputRunning; };
    // The kind becomes the voice's mode; the value is the delay of the sound
    // (thunder comes later the farther the flash).
    gSituationLightHooks.playSound = [](const char* name, const SPosition& at, double level, double value,
                                         int32_t kind) {
        const int32_t handle =
            gSfxManager->openSoundAt(name, at.longitude.value(), at.latitude, at.altitude, nullptr, kind, 0);
        // A handle of 0 means no sound was opened, so there is nothing to give a volume or a
        // delay.
        if (handle == 0) return;
        gSfxManager->setVolume(handle, static_cast<float>(level));
        gSfxManager->setStartDelay(handle, static_cast<float>(value));
    };
}

// Object and subsystem sounds are known to their callers by handle alone. The caller keeps the
// handle and passes it back to stop, move or query the sound.
void installWorldHooks()
{
    gObjectSoundHooks.start = [](const char* fileName, const SPosition& position, double volume) {
        const int32_t handle = gSfxManager->openSoundAt(
            fileName, position.longitude.value(), position.latitude, position.altitude, nullptr, 0, 0);
        if (handle != 0) gSfxManager->setVolume(handle, static_cast<float>(volume));
        // A failed open gives the caller 0, the same value that is tested above.
        return handle;
    };
    gObjectSoundHooks.stop = [](int32_t handle) { gSfxManager->stop(handle); };
    gObjectSoundHooks.isPlaying = [](int32_t handle) { return gSfxManager->isPlaying(handle) ? 1 : 0; };
    gObjectSoundHooks.move = [](int32_t handle, const SPosition& position) {
        gSfxManager->setPositionDouble(handle, position.longitude.value(), position.latitude, position.altitude);
    };

    gSoundSwitchHooks.get = [] {
        MURO::CSfxManager* s = currentSystem();
        // The switch is the mute state, so 1 means silent. Without a manager it reads 0.
        return static_cast<int32_t>(s && s->isMuted() ? 1 : 0);
    };
    gSoundSwitchHooks.set = [](int32_t on) {
        if (MURO::CSfxManager* s = currentSystem()) s->setMute(on);
    };
    // Nothing the sound system does is tied to these objects yet: the handler
    // takes the object and leaves it as it is.
    gVehicleSoundHooks.globalEvent = [](void*) {};

    gSubsystemSoundHooks.isPlaying = [](int32_t handle) { return gSfxManager->isPlaying(handle) ? 1 : 0; };
    // Unlike the object hook, this one passes an owning vehicle and no position, and returns the
    // handle without setting a volume.
    gSubsystemSoundHooks.openSound = [](const char* name, CVehicle* owner, int32_t mode, int32_t argument) {
        return gSfxManager->openSound(name, owner, mode, argument);
    };
    gSubsystemSoundHooks.setFlags = [](int32_t handle, int32_t flags) { gSfxManager->setFlags(handle, flags); };
    gSubsystemSoundHooks.stop = [](int32_t handle) { gSfxManager->stop(handle); };
}

} // namespace

void installSound()
{
    installShellHooks();
    installSituationHooks();
    installWorldHooks();
    installVehicleSound();
    installDLLSoundServices();
}
