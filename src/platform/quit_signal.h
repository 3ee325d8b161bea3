#pragma once
// The requests to end the program that come as signals: SIGTERM (the
// session or a `kill`) and SIGINT (Ctrl+C in the terminal). They are caught
// and turned into a quit message of the window queue (peekMessage), so the
// program ends through its normal shut-down, settings written and lock
// released, whether or not it has a window.
namespace platform {

// Installs the handlers (once; later calls do nothing).
void installQuitSignals();
// True once after a quit signal arrived; clears the request.
bool takeQuitSignal();

}  // namespace platform
