#pragma once
// What the SDL2 sound output and capture do alike with an opened audio
// device whose thread walks a ring: start it from the ring's beginning, halt
// it, and tell a device that is gone.
#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace platform {

// The ring offset goes back to 0 while the device's thread is held, then the
// device runs; false without a device.
inline bool runSdlDeviceFromStart(SDL_AudioDeviceID device, std::atomic<int32_t>& offset)
{
    if (device == 0) return false;
    SDL_LockAudioDevice(device);
    offset = 0;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

inline bool pauseSdlDevice(SDL_AudioDeviceID device)
{
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 1);
    return true;
}

// A removed device stops; it does not come back by itself.
inline bool sdlDeviceGone(SDL_AudioDeviceID device)
{
    return device == 0 || SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

} // namespace platform
