/*
 * Turns a message-box request into an SDL box, and the button pressed back into a
 * MessageBoxAnswer. One loop builds text and buttons from the request, shows the box and starts
 * over whenever the detail toggle is pressed. When SDL cannot show a box, the headless backend
 * answers the same request. Installing and removing act only when the headless backend or this one
 * is current, so another backend stays in place.
 */
#include "platform/message_box_sdl.h"

#include "platform/message_box.h"
#include "platform/video_window.h"

#include <SDL.h>

#include <vector>

namespace platform {
namespace {

// Button id of the detail toggle; the others are the answers' ids.
constexpr int kToggleId = 100;

const char* labelOf(MessageBoxAnswer answer)
{
    switch (answer) {
    case MessageBoxAnswer::Ok: return "OK";
    case MessageBoxAnswer::Cancel: return "Cancel";
    case MessageBoxAnswer::Abort: return "Abort";
    case MessageBoxAnswer::Retry: return "Retry";
    case MessageBoxAnswer::Ignore: return "Ignore";
    case MessageBoxAnswer::Yes: return "Yes";
    case MessageBoxAnswer::No: return "No";
    case MessageBoxAnswer::Close: return "Close";
    }
    return "OK";
}

Uint32 flagsOf(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Stop: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    // SDL has no question icon, so a question shares the information one.
    case MessageBoxIcon::Question:
    case MessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::None: break;
    }
    return 0;
}

class CSdlMessageBoxes : public CMessageBoxBackend {
public:
    MessageBoxAnswer show(SMessageBoxRequest& request) override
    {
        std::vector<MessageBoxAnswer> answers = answersOf(request.buttons);
        bool hasDetails = !request.detailsToggle.empty();
        // A shown SDL box cannot be changed, so each pass builds a fresh one. The toggle state
        // lives in the request, so the caller sees how it was left.
        for (;;) {
            std::string text = request.text;
            if (hasDetails && request.detailsShown) {
                text += "\n\n" + request.detailsTitle;
                for (const SMessageBoxField& field : request.details) {
                    text += "\n" + field.label + (field.label.empty() ? "" : ": ") + field.text;
                }
            }
            std::vector<SDL_MessageBoxButtonData> buttons;
            for (size_t i = 0; i < answers.size(); ++i) {
                Uint32 flags = 0;
                if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
                // Escape picks Cancel, or the sole button: OK alone gets both keys, OK and Cancel
                // get one each, and Yes with No leaves Escape without a button.
                if (answers[i] == MessageBoxAnswer::Cancel || answers.size() == 1) {
                    flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
                }
                // The id is the enumerator's value, cast back below, so no answer may be negative
                // or equal to kToggleId.
                buttons.push_back({flags, static_cast<int>(answers[i]), labelOf(answers[i])});
            }
            if (hasDetails) buttons.push_back({0, kToggleId, request.detailsToggle.c_str()});

            SDL_MessageBoxData data{};
            data.flags = flagsOf(request.icon);
            CVideoWindow* owner = request.hasOwner ? mainWindow() : nullptr;
            data.window = owner ? owner->sdlWindow() : nullptr;
            data.title = request.caption.c_str();
            data.message = text.c_str();
            data.numbuttons = static_cast<int>(buttons.size());
            data.buttons = buttons.data();
            int chosen = -1;
            if (SDL_ShowMessageBox(&data, &chosen) != 0) {
                // No box could be shown: answer as nobody chose, and record it.
                return headlessMessageBoxes().show(request);
            }
            if (chosen == kToggleId) {
                request.detailsShown = !request.detailsShown;
                continue;
            }
            // SDL reports -1 when the box was closed without a button.
            if (chosen < 0) return unattendedAnswer(request);
            return static_cast<MessageBoxAnswer>(chosen);
        }
    }
};

}  // namespace

CMessageBoxBackend& sdlMessageBoxes()
{
    static CSdlMessageBoxes sBoxes;
    return sBoxes;
}

bool installSdlMessageBoxes()
{
    // A second call also returns false, since the SDL backend is then the current one.
    if (&messageBoxBackend() != &headlessMessageBoxes()) return false;
    setMessageBoxBackend(&sdlMessageBoxes());
    return true;
}

void removeSdlMessageBoxes()
{
    if (&messageBoxBackend() == &sdlMessageBoxes()) setMessageBoxBackend(nullptr);
}

}  // namespace platform
