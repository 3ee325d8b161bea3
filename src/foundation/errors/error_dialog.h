#pragma once
// The error dialog in which an engine exception reports itself, and the fatal
// box shown when even that fails. Both go through the platform message-box
// service.
#include "platform/message_box.h"

class VRK_BasicException;

class CErrorDialog {
public:
    // Builds the dialog's contents from the exception: the user message on
    // top; under "Show Details" the internal message, the file ("<Unknown>"
    // when none), the line (empty unless positive) and an empty error code.
    explicit CErrorDialog(const VRK_BasicException& exception);

    // Shows the dialog modally; remembers the "Show Details" state the user
    // leaves for the next error dialog of the process.
    platform::MessageBoxAnswer doModal();

    // The "Show Details" state the next dialog opens with (initially clear).
    static bool getDetailsShown();
    static void setDetailsShown(bool shown);

private:
    platform::SMessageBoxRequest mRequest;
};

// The fatal box: "<<1>>\r<<2>>\rFile=<<3>>   Line=<<4>>" filled with the
// internal message, user message, file and line, caption "Fatal Error", stop
// icon, no owner; when that box cannot be shown, "An unrecoverable error has
// occurred!". Then ends the process with exit code -1.
[[noreturn]] void reportFatalError(const VRK_BasicException& exception);
