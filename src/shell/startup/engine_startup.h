#pragma once
// initEngine and closeEngine: the engine's managers and services come up in
// one fixed order (later steps rely on what earlier ones made: the texture
// cache takes its size from the settings read before, the second settings
// read reaches the situation) and go down in one fixed order at exit.
//
// Steps whose owners live in subsystems that are installed later (flight
// events, saved cameras, the situation, sound, ...) are hooks: a subsystem
// sets its hook when it is linked in; an unset hook is a step that does nothing.
#include <functional>

struct SEngineStartupHooks {
    // The multiplayer library's log (opened first, closed last).
    std::function<void()> openRoamingLog;
    std::function<void()> closeRoamingLog;
    // Flight-event manager for the log book (created first, deleted last).
    std::function<void()> createEventManager;
    std::function<void()> deleteEventManager;
    // Saved user cameras ("camera.sav" in "system").
    std::function<void()> readSavedCameras;
    std::function<void()> writeSavedCameras;
    // The situation: creation (with its optional exchange library) and
    // destruction.
    std::function<void()> createSituation;
    std::function<void()> destroySituation;
    // The current sound interface's release.
    std::function<void()> releaseSound;
};
extern SEngineStartupHooks gEngineStartupHooks;

// Brings the engine up; an exception leaves it at the step that raised.
void initEngine();
// Takes the engine down; called once at exit when initEngine completed.
void closeEngine();
