#pragma once
// What the foundation needs of the application object: its error-report hooks
// and the UI controller's redisplay. The foundation cannot see the shell, so
// the shell installs these when it starts; until then the defaults below act.
#include <functional>

class VRK_WinException;

// Reports a caught engine exception. Default: the exception's own report.
using WinExceptionReportHook = std::function<void(VRK_WinException& exception)>;
// Reports a caught exception of another kind with its text (null: none).
// Default: gException filled with the text as internal message and the
// unexpected-error user message, then reported.
using OtherExceptionReportHook = std::function<void(const char* text)>;
// Brings the UI controller's current group of windows back before a system
// dialog; false when it has none. Installed only while a UI controller exists.
using UIRedisplayHook = std::function<bool()>;

// Empty functions restore the defaults.
void setWinExceptionReportHook(WinExceptionReportHook hook);
void setOtherExceptionReportHook(OtherExceptionReportHook hook);
void setUIRedisplayHook(UIRedisplayHook hook);

void reportWinException(VRK_WinException& exception);
void reportOtherException(const char* text);
// For a catch (...) handler of the frame loop or the start-up: rethrows the
// exception being handled and reports it by its kind (an engine exception, a
// string, a text pointer, a standard exception, anything else).
void reportCurrentException();

// True when a UI controller exists (a redisplay hook is installed).
bool hasUIController();
// Calls the redisplay hook; false when there is none.
bool redisplayUI();
