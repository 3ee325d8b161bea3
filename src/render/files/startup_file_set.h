#pragma once
// The startup file set: the files the simulator needs before any archive of
// its own is mounted, in seven groups of plain file names. The File System
// Manager writes them into the STARTUP archive's list, each as its folder, a
// backslash and the name, and removes them from the lists of other archives.
#include <cstddef>

struct SStartupFileGroup {
    const char* folder;  // "models", "art", "fog", "startup", "sound", "data"
    const char* const* names;
    size_t count;
};

// In list order: models (each followed in the STARTUP list by the models and
// textures it uses), pictures, palettes, fog tables, the start-up font,
// sounds, data and cursor files.
inline constexpr size_t kStartupFileGroups = 7;
extern const SStartupFileGroup gStartupFileSet[kStartupFileGroups];
