#pragma once
// What the situation's frame, its start and stop and its files ask of the
// subsystems around it beyond the services' own entries (situation_services.h):
// the windows, the mouse and the overlay, the sky and
// the weather, sound, ATC, add-ons and the editor's tool windows. Each
// subsystem installs its functions when it exists; an unset function is a
// step that does nothing. A function that takes a service gets the service
// object (never null: without the service the step is skipped).
#include <cstdint>

#include "foundation/geodesy/position.h"

class CSituation;
class CStreamableObject;
class CWorldObject;
class CWorldObjectList;
class StringList;

struct SSituationHooks {
    // ---- the frame, the screen and the windows
    // A frame skipped after a quit request: the application finishes it.
    void (*finishSkippedFrame)() = nullptr;
    // The finished frame is shown.
    void (*showFrame)() = nullptr;
    // The globe's display list is emptied (once a frame, before drawing).
    void (*clearDisplayList)() = nullptr;
    // The main window's pending viewport request (set the viewport and clear
    // the request), and the viewport set to the main window unasked.
    void (*updateMainViewport)() = nullptr;
    void (*setMainViewport)() = nullptr;
    // The main window draws itself; the floating windows draw themselves,
    // bottom first.
    void (*drawMainWindow)() = nullptr;
    void (*drawFloatingWindows)() = nullptr;
    // The situation's overlay (messages, status box).
    void (*drawOverlay)(CSituation& situation) = nullptr;
    // The camera's render flags.
    void (*setCameraRenderFlags)(int32_t flags) = nullptr;
    // The console screen shown while loading, and its end.
    void (*showConsoleScreen)() = nullptr;
    void (*endConsoleScreen)() = nullptr;
    // The loading progress: shown with its maximum, its line, hidden.
    void (*showProgress)(int32_t maximum) = nullptr;
    void (*updateProgress)(const char* text) = nullptr;
    void (*hideProgress)() = nullptr;
    // The articulated models' part callbacks are removed.
    void (*clearPartCallbacks)() = nullptr;

    // ---- the mouse
    // Makes the mouse device when there is none; centres its pointer.
    void (*createMouseDevice)() = nullptr;
    void (*centreMouse)() = nullptr;
    // The area under the cursor is restored; the cursor is drawn, shown.
    void (*restoreCursorArea)() = nullptr;
    void (*drawCursor)() = nullptr;
    void (*showCursor)() = nullptr;
    // The mouse's frame work (presses, drags, picking).
    void (*processMouse)(CSituation& situation) = nullptr;
    // A release at the last mouse position ends a drag in progress.
    void (*releaseMouse)(CSituation& situation) = nullptr;

    // ---- sky, weather and scene weather
    // The scene weather draws itself (sky, clouds, the scene's terrain).
    void (*drawSceneWeather)(void* sceneWeather) = nullptr;
    // The scene weather's frame update in the simulation step.
    void (*sceneWeatherFrame)(void* sceneWeather) = nullptr;
    // The scene weather takes the weather at a position.
    void (*sceneWeatherAt)(void* sceneWeather, const SPosition& position) = nullptr;
    // The weather refreshes its data; advances its per-object data.
    void (*refreshWeather)(void* weather) = nullptr;
    void (*advanceWeather)(void* weather, float seconds) = nullptr;
    // The weather loads an observation file.
    void (*loadObservation)(void* weather, const char* name) = nullptr;
    // The weather as a streamable object ('wthr' items).
    CStreamableObject* (*weatherObject)(void* weather) = nullptr;
    // The ATC manager as a streamable object ('atcs' items of situation
    // streams), and its binding of what it read once the whole file is in.
    CStreamableObject* (*atcObject)(void* atc) = nullptr;
    void (*resolveATC)(void* atc) = nullptr;
    // The sky loads its texture and sun data; its star catalogue.
    void (*loadSky)(CSituation& situation) = nullptr;
    void (*loadStarCatalogue)(const char* name) = nullptr;
    // The sky adds the files of its art to a file list.
    void (*collectSkyFiles)(StringList& files) = nullptr;
    // The floating windows' frame pictures are loaded at the start (true
    // when this call loaded them) and released with the situation that
    // loaded them; their art joins the situation's file list.
    bool (*loadWindowArt)() = nullptr;
    void (*releaseWindowArt)() = nullptr;
    void (*addWindowArtFiles)(StringList& files) = nullptr;

    // ---- sound
    void (*stopAllSounds)() = nullptr;
    // Saves the sound state and pauses; gives the saved state back.
    void (*pauseSound)() = nullptr;
    void (*resumeSound)() = nullptr;
    // The value the sound system gets when a world has been prepared.
    void (*setSoundValue)(float value) = nullptr;
    // The listener of the 3-D sound follows the main view's camera once a
    // frame: an update begins, takes the listener's position, orientation and
    // velocity (feet a second), and ends.
    void (*beginListenerUpdate)() = nullptr;
    void (*setListenerPosition)(double x, double y, double z) = nullptr;
    void (*setListenerOrientation)(double x, double y, double z) = nullptr;
    void (*setListenerVelocity)(double x, double y, double z) = nullptr;
    void (*endListenerUpdate)() = nullptr;

    // ---- ATC, radio and phrases
    void (*advanceATC)(void* atc, float seconds) = nullptr;
    void (*advanceSpectrum)(void* spectrum, float seconds) = nullptr;
    // The ATC manager resets, closes its window and drops its tuning handler.
    void (*restartATC)(void* atc) = nullptr;
    void (*loadPhrases)(void* phrases, const char* name) = nullptr;
    // The vehicle's com radio 1: the ATC menu of the facility it is tuned
    // to, or tuning it to the nearest facility (nothing without the radio).
    void (*openATCMenu)(CWorldObject* vehicle) = nullptr;
    void (*autoTuneComm)(CWorldObject* vehicle) = nullptr;

    // ---- the globe, the scenery and the navigation data
    // The ground tiles the globe will load around the viewer.
    void (*getLoadWindow)(void* globe, int32_t& firstX, int32_t& lastX, int32_t& firstZ, int32_t& lastZ) = nullptr;
    void (*setGlobeFlags)(void* globe, int32_t bits) = nullptr;
    // The globe's viewer position; false when it has none.
    bool (*getViewerPosition)(void* globe, SPosition& position) = nullptr;
    void (*loadGlobeTiles)(void* globe) = nullptr;
    // The list the scenery manager adds its objects to.
    void (*setSceneryObjectList)(void* scenery, CWorldObjectList* list) = nullptr;
    void (*loadSceneryAround)(void* scenery, const SPosition& position) = nullptr;
    void (*restartScenery)(void* scenery) = nullptr;
    // The navigation data manager finishes every pending load.
    void (*completeNavigationLoads)(void* navigation) = nullptr;

    // ---- add-ons, vehicles and the editor's tool windows
    void (*addOnFrame)(void* addOns, float seconds) = nullptr;
    void (*addOnSituationLoaded)(void* addOns) = nullptr;
    // A vehicle's idle work while the world does not advance.
    void (*vehicleIdle)(CWorldObject* vehicle) = nullptr;
    // The tool windows, each on its object.
    void (*addCameraViewWindow)(CWorldObject* viewObject) = nullptr;
    void (*addMapViewWindow)() = nullptr;
    void (*addVectorWindow)(CWorldObject* vehicle) = nullptr;
    void (*addAxisWindow)(CWorldObject* airplane) = nullptr;
    // Closes the open tool windows and opens each kind again on the user's
    // object (a restarted situation).
    void (*reopenToolWindows)(CSituation& situation) = nullptr;

    // ---- what the mouse and the overlay ask of subsystems not in the engine
    // The vehicle's cockpit takes a click (or a point) of the screen.
    bool (*cockpitTakesPoint)(CWorldObject* vehicle, int32_t x, int32_t y) = nullptr;
    // The editor selects a clicked object; moves its selected object to a
    // point of the terrain.
    void (*selectClickedObject)(CWorldObject* object) = nullptr;
    void (*moveSelectedObjectTo)(const SPosition& position) = nullptr;
    // An object leaves the situation: the editor lets go of it when it is
    // the one it carries.
    void (*forgetSelectedObject)(const CWorldObject* object) = nullptr;
    // The live microphone is on and sending.
    bool (*isLiveMicSending)() = nullptr;
    // The vehicle replays its history; its brakes are applied; its parking
    // brake is set.
    bool (*isReplaying)(CWorldObject* vehicle) = nullptr;
    bool (*brakesApplied)(CWorldObject* vehicle) = nullptr;
    bool (*parkingBrakeSet)(CWorldObject* vehicle) = nullptr;
    // The range finder's questions to the sky: whether the sun's or the
    // moon's disc as drawn in the last frame holds the screen point (and its
    // distance in km), and the name of the visible star there (null: none).
    bool (*sunAt)(int32_t x, int32_t y, double& km) = nullptr;
    bool (*moonAt)(int32_t x, int32_t y, double& km) = nullptr;
    const char* (*starAt)(int32_t x, int32_t y) = nullptr;
    // A navaid model's navaid: its frequency, and the name and identifier of
    // its identifying record (both null without one); false without a navaid.
    bool (*navaidOfModel)(CWorldObject* model, double& frequency, const char*& name, const char*& identifier) =
        nullptr;
};
extern SSituationHooks gSituationHooks;

// Calls a hook of the table when it is set.
template <class... Args, class... Given> void callHook(void (*hook)(Args...), Given&&... arguments)
{
    if (hook) hook(static_cast<Given&&>(arguments)...);
}
