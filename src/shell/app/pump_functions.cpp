/*
 * Passes the pump calls on to gApp or gUIController, so that long loops need to know neither.
 */
#include "shell/app/pump_functions.h"

#include "shell/ui/ui_controller.h"
#include "shell/app/vrk_app.h"
#include "shell/app/window_timers.h"
#include "shell/controls/mouse_state.h"

void pumpMessages()
{
    if (!gApp) return;
    gApp->PumpMessage();
    // Due timers fire after the messages, and the mouse state is updated last.
    dispatchWindowTimers();
    updateMouseState();
}

void pumpFrameMessages() { pumpMessages(); }

void showFrame()
{
    if (gUIController)
        gUIController->ShowFrame();
    else if (gApp)
        gApp->OnIdle(0);
}

void showFrameAndPumpMessages()
{
    if (!gApp) return;
    showFrame();
    pumpMessages();
}

void flushReleasedKeys()
{
    if (gApp) gApp->FlushKeyReleases();
}

void goBack()
{
    if (gApp) gApp->GoBack();
}
