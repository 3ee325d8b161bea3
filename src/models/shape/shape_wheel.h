#pragma once
// The viewer's mouse modes: the wheel polygon reducer, which replaces a fan
// or strip of coplanar polygons by one convex polygon, and the mouse polygon
// tools (merger, attacher, detacher and two welders), each acting on the
// polygon under the mouse on the first frame of a left press.

// Merges the fan or strip around polygon s; returns s's index afterwards.
int wheelPolygonReducer(int s);
// The polygon whose projected centre lies nearest the mouse among those
// facing the eye; -1 for none.
int pickPolygonUnderMouse();

// Called by the view each frame with its selection; each returns the
// polygon to show as selected.
int wheelReducerMode(int selected);
int mousePolygonTools(int selected);

void toggleWheelReducer();
void toggleMouseTools();
// M: the next tool, 1..5 then 0.
void cycleMouseTool();
bool wheelReducerOn();
bool mouseToolsOn();
int currentMouseTool();
// Switches both modes off and forgets their notes.
void resetMouseModes();
