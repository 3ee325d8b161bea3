#pragma once
// Joins the sky to the situation: its lighting update sets the sky's time,
// its loading reads the sky's art and star catalogue, and its file list
// takes the sky's files; the effects (particles, shadows, reflections)
// are installed with it, and so are the sun flare's view of the scene and
// the light state the ground tiles draw by.
#include <cstdint>

class CWorldObject;

void installSkyHooks();

// The light state the ground tiles draw by: the situation's day phase when
// it is not daylight (1), else from the sun: 1 above the horizon, 2 (dusk)
// down to 6 degrees below it, 3 (night) lower.
int32_t skyLightState();
// The object the sun flare's line test leaves out: the user's vehicle while
// the camera object shows it from inside; else null.
CWorldObject* flareLeftOutObject();
