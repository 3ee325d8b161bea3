#pragma once
// The duration of the last frame in 1/65536 second: what timed work (deferred
// tasks, the key-sequence timer) counts down by each frame. The application's
// frame loop sets it; it reads 0 until then.
#include <cstdint>

extern int32_t gFrameTime;
