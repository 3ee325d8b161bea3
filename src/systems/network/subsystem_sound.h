#pragma once
// The sound a subsystem plays while it is active (a pump's whine, a gyro's
// spin-up). The engine's sound manager lives above the systems, so its four
// operations come through gSubsystemSoundHooks, which the sound library fills
// at start-up; while they are unset (tests, a program without sound) starting
// and stopping do nothing.
#include <cstdint>

#include "foundation/text/vrk_str.h"

class CVehicle;

struct SSubsystemSoundHooks {
    // 1 while the sound of the handle still plays.
    int (*isPlaying)(int32_t handle) = nullptr;
    // Opens a named sound for its owner; the handle, 0 when none opened.
    int32_t (*openSound)(const char* name, CVehicle* owner, int32_t mode, int32_t argument) = nullptr;
    void (*setFlags)(int32_t handle, int32_t flags) = nullptr;
    void (*stop)(int32_t handle) = nullptr;
};
extern SSubsystemSoundHooks gSubsystemSoundHooks;

struct SSubsystemSound {
    // Opened as a looping sound of its owner (mode 3), then made plain and
    // unpositioned (flags 0x1F): the cockpit hears it wherever the camera is.
    static constexpr int32_t kOpenMode = 3;
    static constexpr int32_t kPlainFlags = 0x1F;

    VRKStr name;
    CVehicle* owner = nullptr; // not owned
    int32_t handle = 0;        // 0: not playing

    // 1 starts the sound (unless it still plays), 0 stops it; other values
    // do nothing.
    void SetState(int state);
};
