/*
 * Shows printf-style messages in a box: both public error functions gather their variable
 * arguments and pass them to one helper, which reads the shared window flag each time it shows a
 * box.
 */
#include "casklook/error_report.h"

#include "platform/message_box.h"
#include "platform/process.h"

#include <cstdarg>
#include <cstdio>

namespace casklook {
namespace {

bool gMainWindowPresent = false;

void showErrorBox(const char* format, va_list arguments)
{
    char text[kErrorTextSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    platform::showMessageBox("Error", text, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning,
                             gMainWindowPresent);
}

}  // namespace

void setMainWindowPresent(bool present)
{
    gMainWindowPresent = present;
}

void fatalError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    showErrorBox(format, arguments);
    va_end(arguments);
    // Reached once the box call has returned; this call must not come back, because fatalError is
    // declared noreturn.
    platform::exitProcess(1);
}

void reportError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    showErrorBox(format, arguments);
    va_end(arguments);
}

}  // namespace casklook
