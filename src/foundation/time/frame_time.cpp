/*
 * Defines the one frame-time variable that timed code reads each frame.
 */
#include "foundation/time/frame_time.h"

int32_t gFrameTime = 0;
