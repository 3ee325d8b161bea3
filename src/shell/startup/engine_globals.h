#pragma once
// Engine-wide flags of the running program that the application object owns
// and every subsystem may read.
#include <cstdint>

// The frame loop ends when this is not 0 (the Exit command, the UI
// controller's close request, the timer's Cancel answer, a quit message).
extern int gQuit;
// Set while the situation runs its frames.
extern int gSimulationRunning;
// gFrameTime, the last frame's duration in 1/65536 second.
#include "foundation/time/frame_time.h"
