#pragma once
// What the application object asks of the sound system: the sound library
// lives above the shell, so it fills this table at start-up. While an entry is
// unset there is no sound system: pausing and resuming do nothing, the switch
// cannot be toggled and sound is not available.
struct SAppSoundHooks {
    void (*pause)() = nullptr;
    void (*resume)() = nullptr;
    // Whether the mute switch is on, and setting it.
    bool (*isMuted)() = nullptr;
    void (*setMute)(bool on) = nullptr;
    // Whether an output device exists at all.
    bool (*isDeviceAvailable)() = nullptr;
};
extern SAppSoundHooks gAppSoundHooks;
