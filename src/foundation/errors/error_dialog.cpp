/*
 * Turns an engine exception into a message-box request, and provides the last-resort box that ends
 * the process. The constructor copies the exception's data into mRequest and doModal shows it. The
 * state of the details section passes from one dialog to the next through a file-wide flag.
 */
#include "foundation/errors/error_dialog.h"

#include "foundation/text/message_lookup.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/process.h"

#include <string>

namespace {
bool gDetailsShown = false;
}

CErrorDialog::CErrorDialog(const VRK_BasicException& exception)
{
    mRequest.caption = "Error";
    mRequest.text = exception.getUserMessageText();
    mRequest.buttons = platform::MessageBoxButtons::Close;
    mRequest.icon = platform::MessageBoxIcon::None;
    mRequest.detailsToggle = "Show Details";
    mRequest.detailsTitle = "Debugging information";
    const char* file = exception.getFile() ? exception.getFile() : lookupMessage("<Unknown>");
    const std::string line = exception.getLine() > 0 ? std::to_string(exception.getLine()) : "";
    mRequest.details = {
        {"", exception.getMessage()},
        {"File", file},
        {"Line", line},
        {"ErrorCode", ""},
    };
    // Taken at construction, so a later setDetailsShown does not change this dialog.
    mRequest.detailsShown = gDetailsShown;
}

platform::MessageBoxAnswer CErrorDialog::doModal()
{
    platform::MessageBoxAnswer answer = platform::showMessageBox(mRequest);
    // Skipped if showMessageBox throws, which leaves the previous state in place.
    gDetailsShown = mRequest.detailsShown;
    return answer;
}

bool CErrorDialog::getDetailsShown() { return gDetailsShown; }

void CErrorDialog::setDetailsShown(bool shown) { gDetailsShown = shown; }

void reportFatalError(const VRK_BasicException& exception)
{
    try {
        VRKStr text("<<1>>\r<<2>>\rFile=<<3>>   Line=<<4>>");
        // The calls follow the placeholder numbers, <<1>> to <<4>>, so their order must match the
        // template.
        text.substitute(exception.getMessage());
        text.substitute(exception.getUserMessageText());
        text.substitute(exception.getFile() ? exception.getFile() : "");
        text.substitute(exception.getLine());
        platform::showMessageBox(lookupMessage("Fatal Error"), text.getText(),
                                 platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Stop,
                                 false);
    } catch (...) {
        // The second attempt uses fixed texts and needs none of the exception's data or the
        // substitution that may have failed.
        try {
            platform::showMessageBox(lookupMessage("Fatal Error"),
                                     lookupMessage("An unrecoverable error has occurred!"),
                                     platform::MessageBoxButtons::Ok,
                                     platform::MessageBoxIcon::Stop, false);
        } catch (...) {
        }
    }
    // Both handlers swallow what they catch, so control gets here even when neither box could be
    // shown, as [[noreturn]] requires.
    platform::exitProcess(-1);
}
