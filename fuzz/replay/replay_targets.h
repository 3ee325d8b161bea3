#pragma once
// The fuzz targets of the replay program: a target's input function and its
// set-up (null for a target without one), under the target's name.
#include <cstddef>
#include <cstdint>
#include <vector>

struct SReplayTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv);
};

const std::vector<SReplayTarget>& replayTargets();
