/*
 * Forwards each request to the matching function in one global record. Each is tested first,
 * because calling an empty std::function throws std::bad_function_call; a request without its hook
 * is dropped, not kept for later.
 */
#include "shell/windows/window_manager_hooks.h"

SWindowManagerHooks gWindowManagerHooks;

// A result of 0 can mean a missing clock as well as a real time of 0.
uint32_t situationTimeMs() { return gWindowManagerHooks.situationTime ? gWindowManagerHooks.situationTime() : 0; }

void windowManagerAdd(CFloatingWindow* window, bool autoPlace, bool activate)
{
    if (gWindowManagerHooks.addWindow) gWindowManagerHooks.addWindow(window, autoPlace, activate);
}

void windowManagerRemove(CFloatingWindow* window, bool activateNext)
{
    if (gWindowManagerHooks.removeWindow) gWindowManagerHooks.removeWindow(window, activateNext);
}

void windowManagerClose(CFloatingWindow* window, bool activateNext)
{
    if (gWindowManagerHooks.closeWindow) gWindowManagerHooks.closeWindow(window, activateNext);
}

void situationSetCursor(CMouseCursor* cursor, CFloatingWindow* window)
{
    if (gWindowManagerHooks.setCursor) gWindowManagerHooks.setCursor(cursor, window);
}

void situationRestoreDefaultCursor()
{
    if (gWindowManagerHooks.restoreDefaultCursor) gWindowManagerHooks.restoreDefaultCursor();
}

void situationCloseMenuBar()
{
    if (gWindowManagerHooks.closeMenuBar) gWindowManagerHooks.closeMenuBar();
}
