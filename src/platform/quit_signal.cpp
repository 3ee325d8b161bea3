#include "platform/quit_signal.h"

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t gQuitSignal = 0;
bool gInstalled = false;

void onQuitSignal(int) { gQuitSignal = 1; }

}  // namespace

void installQuitSignals()
{
    if (gInstalled) return;
    gInstalled = true;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a signal must not fail a file write under way.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool takeQuitSignal()
{
    if (!gQuitSignal) return false;
    gQuitSignal = 0;
    return true;
}

}  // namespace platform
