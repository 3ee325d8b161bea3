#pragma once
// The pump functions: how long-running work (consoles, database builders,
// globe tools, modal loops) keeps the screen and the window messages live.
// Each does nothing without an application.

// One step of the application's message pump; window timers that are due
// fire with it.
void pumpMessages();
// The same step; the frame loop and the modal loops call it once a turn.
void pumpFrameMessages();
// Shows the finished frame: through the UI controller, else the
// application's idle step presents the frame memory in the main window.
void showFrame();
// showFrame, then pumpMessages; called between the steps of long work.
void showFrameAndPumpMessages();
// Clears the key-state entries of the keys released since the last call.
void flushReleasedKeys();
// Back to the previous form.
void goBack();
