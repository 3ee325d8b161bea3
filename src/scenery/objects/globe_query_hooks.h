#pragma once
// Connects the scenery's terrain hooks to the globe: the world objects'
// ground elevation and latitude limit, the navaids' ground elevation and the
// ground-type editor's picking all answer from gGlobe.
//
// Installed once the globe exists (by whoever creates it) and removed before
// it goes; with no globe at the time of a call the answers are those of the
// unset hooks (sea level, no limit, nothing picked).

void installGlobeQueryHooks();
void removeGlobeQueryHooks();
