#pragma once
// Connects world objects to the terrain globe's display list: once installed,
// CWorldObject::Draw and CModelObject::Draw enter their objects into gGlobe's
// list (culled by its view, fog and overcast) and shadows ask it first whether
// they would be entered. Whoever creates gGlobe (the situation) installs them;
// while gGlobe is null the installed functions enter nothing.
void installGlobeDisplayHooks();
void removeGlobeDisplayHooks();
