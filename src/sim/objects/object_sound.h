#pragma once
// The sounds a world object plays at its own place (an animated ferry's
// engine, a train's horn at the end of its run). The sound manager installs
// the four entries; while they are unset every sound is silent: a start gives
// the handle 0 and the others do nothing. Tests install a recording fake.
#include <cstdint>

#include "foundation/geodesy/position.h"

struct SObjectSoundHooks {
    // Starts a sound file at a position with a volume (1.0 full); the handle
    // of the playing sound, 0 when none plays.
    int32_t (*start)(const char* fileName, const SPosition& position, double volume) = nullptr;
    void (*stop)(int32_t handle) = nullptr;
    // 1 while the sound of the handle still plays.
    int (*isPlaying)(int32_t handle) = nullptr;
    // The sound follows its object.
    void (*move)(int32_t handle, const SPosition& position) = nullptr;
};
extern SObjectSoundHooks gObjectSoundHooks;

// The entries, silent while unset; an empty name or a handle 0 is no sound.
int32_t startObjectSound(const char* fileName, const SPosition& position, double volume);
void stopObjectSound(int32_t handle);
bool isObjectSoundPlaying(int32_t handle);
void moveObjectSound(int32_t handle, const SPosition& position);
