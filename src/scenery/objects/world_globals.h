#pragma once
// The program-wide objects that world objects, the situation, the vehicles
// and the cameras share, and the few services world objects need from the
// layers that own them (the situation above, the globe beside them). Those
// owners install their functions when they exist; an unset function means
// "no such service" and every caller skips it.
#include <cstdint>

#include "foundation/time/frame_time.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/tag.h"

class CWorldObject;
class CCamera;
class VRKStr;

// The object the user controls, the object whose cameras give the view, and
// the object the sound listener rides on; null when none. A model object sets
// all three when it takes the user's controls; the situation clears them when
// such an object goes.
extern CWorldObject* gUserObject;
extern CWorldObject* gCameraObject;
extern CWorldObject* gListenerObject;
// Set by the scenery editor while its main window is shown: new model objects
// are then viewable (gestalt 0x10) and vehicles show their name labels.
extern int32_t gEditorMode;

// What world objects ask of the running situation. The situation installs
// these while it exists.
struct SWorldSituationHooks {
    // The object is being destroyed: take it out of every list (never delete it).
    void (*removeWorldObject)(CWorldObject* object) = nullptr;
    // Whether the situation shows objects of a scenery detail level (unset: yes).
    bool (*isDetailLevelShown)(int32_t level) = nullptr;
    // The heading (radians) of the current view orientation (unset: 0).
    double (*getViewHeading)() = nullptr;
    // Degrees per second of hand rotation (unset: 15).
    double (*getSlewRotation)() = nullptr;
    // Day lighting (unset: day).
    bool (*isDayMode)() = nullptr;
    // The situation's shadow switch (unset: on).
    bool (*areShadowsOn)() = nullptr;
    // The view object's camera changes: before, with the new camera, and after.
    void (*viewChanging)() = nullptr;
    void (*setViewCamera)(CCamera* camera) = nullptr;
    void (*viewChanged)() = nullptr;
};
extern SWorldSituationHooks gWorldSituationHooks;

// Whether the situation lights the world by day (so too without a situation).
inline bool isDayLighting() { return !gWorldSituationHooks.isDayMode || gWorldSituationHooks.isDayMode(); }

// One entry of the globe's display list: the globe culls it by position and
// radius and, when the sorted list is drawn, calls render(object).
struct SDisplayListEntry {
    void* object = nullptr;
    SPosition position;
    int32_t radius = 0;          // 1/256 ft
    int32_t boxMinimum[3] = {};  // model bounding box, 1/256 ft (zeros for none)
    int32_t boxMaximum[3] = {};
    void (*render)(void* object) = nullptr;
};

// What world objects ask of the terrain globe. The globe installs these when
// it starts; while unset, nothing is drawn, nothing is snapped to the ground
// and no latitude limit is enforced.
struct SWorldGlobeHooks {
    // Ground elevation in feet at the position (loadedOnly: only from tiles
    // in memory).
    double (*getElevation)(const SPosition& position, bool loadedOnly) = nullptr;
    // The position lies past the last latitude band edge.
    bool (*isPastLatitudeLimit)(const SPosition& position) = nullptr;
    // Moves such a position back within the last band.
    void (*clampLatitude)(SPosition& position) = nullptr;
    // Enters an entry into this frame's display list; false when culled or
    // the list is full.
    bool (*addDisplayListEntry)(const SDisplayListEntry& entry) = nullptr;
    // Whether an entry at the position with the radius would be accepted.
    bool (*acceptsDisplayListEntry)(const SPosition& position, int32_t radius) = nullptr;
};
extern SWorldGlobeHooks gWorldGlobeHooks;

// The ground elevation through the globe; false (elevation untouched) without one.
bool worldGroundElevation(const SPosition& position, double& elevation);
