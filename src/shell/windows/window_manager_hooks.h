#pragma once
// What the floating windows, popup menus and the menu bar ask of the running
// situation: its clock, its window manager (adding, removing and closing
// windows) and its cursor requests. The situation fills the record when it
// starts; until then (and in tools without a situation) every request does
// nothing and the clock stands at 0.
#include <cstdint>
#include <functional>

class CFloatingWindow;
class CMouseCursor;

struct SWindowManagerHooks {
    // The situation's time in milliseconds.
    std::function<uint32_t()> situationTime;
    // Puts the window on top of the window list, placing it when autoPlace is
    // set and making it the active window when activate is set.
    std::function<void(CFloatingWindow* window, bool autoPlace, bool activate)> addWindow;
    // Takes the window out of the list and deactivates it; activateNext makes
    // the top window active. The window is not deleted.
    std::function<void(CFloatingWindow* window, bool activateNext)> removeWindow;
    // As removeWindow, then deletes the window.
    std::function<void(CFloatingWindow* window, bool activateNext)> closeWindow;
    // Shows the cursor for the window (ignored while another window holds
    // the mouse).
    std::function<void(CMouseCursor* cursor, CFloatingWindow* window)> setCursor;
    std::function<void()> restoreDefaultCursor;
    // Closes the full-screen menu bar (deleting it and its menus).
    std::function<void()> closeMenuBar;
};

extern SWindowManagerHooks gWindowManagerHooks;

// The calls through the record; each does nothing without its hook.
uint32_t situationTimeMs();
void windowManagerAdd(CFloatingWindow* window, bool autoPlace, bool activate);
void windowManagerRemove(CFloatingWindow* window, bool activateNext);
void windowManagerClose(CFloatingWindow* window, bool activateNext);
void situationSetCursor(CMouseCursor* cursor, CFloatingWindow* window);
void situationRestoreDefaultCursor();
void situationCloseMenuBar();
