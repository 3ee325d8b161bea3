#pragma once
// Message boxes: the one service through which the engine shows a system
// message box (the fatal-error box) or the error dialog with its detail block.
// The backend is replaceable: headless runs (no display, tests) use a recorder
// that keeps every request and answers from a script; a windowed backend is
// installed by the video layer when there is a display.
#include <deque>
#include <string>
#include <vector>

namespace platform {

// Button sets, in the order of the system's message-box styles.
enum class MessageBoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel, Close };

enum class MessageBoxIcon { None, Stop, Question, Warning, Information };

// The button the user chose; values are the system's dialog result ids.
enum class MessageBoxAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, Close = 8 };

// One labelled line of a detail block; an empty label shows the text alone.
struct SMessageBoxField {
    std::string label;
    std::string text;
};

struct SMessageBoxRequest {
    std::string caption;
    std::string text;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    // False for a box that must not depend on the application's windows
    // (the fatal box is shown with no owner).
    bool hasOwner = true;
    // The question's first answer changes files outside the program's own
    // folder (the user's desktop settings, say): when nobody answers, the
    // box answers No (or Cancel) instead.
    bool changesOutside = false;
    // Optional detail block the user shows or hides with a toggle labelled
    // detailsToggle; empty detailsToggle means the box has none.
    std::string detailsToggle;
    std::string detailsTitle;
    std::vector<SMessageBoxField> details;
    // In: whether the details are shown when the box opens. Out: whether they
    // were shown when the user closed it.
    bool detailsShown = false;
};

class CMessageBoxBackend {
public:
    virtual ~CMessageBoxBackend() = default;
    // Shows the box modally and returns the user's answer; may update
    // request.detailsShown.
    virtual MessageBoxAnswer show(SMessageBoxRequest& request) = 0;
};

// The answers of a button set, one a button in the order they are shown.
std::vector<MessageBoxAnswer> answersOf(MessageBoxButtons buttons);
// The answer a box gives when nobody chooses: its first button.
MessageBoxAnswer defaultAnswer(MessageBoxButtons buttons);
// The answer a request gets when nobody chooses: No, else Cancel, for a
// question that changes files outside the program's folder; otherwise the
// first button.
MessageBoxAnswer unattendedAnswer(const SMessageBoxRequest& request);

// Records every request as it was asked for and answers from a script (then
// as nobody answering: unattendedAnswer).
// Echoes each box to stderr unless told not to, so that a headless run still
// shows its errors.
class CHeadlessMessageBoxes : public CMessageBoxBackend {
public:
    MessageBoxAnswer show(SMessageBoxRequest& request) override;

    // Answers for the next boxes, in order.
    void scriptAnswer(MessageBoxAnswer answer) { mAnswers.push_back(answer); }
    // Detail-toggle states the user leaves for the next boxes with details.
    void scriptDetailsShown(bool shown) { mDetailsShown.push_back(shown); }
    void setEcho(bool echo) { mEcho = echo; }

    const std::vector<SMessageBoxRequest>& shown() const { return mShown; }
    void clear();

private:
    std::vector<SMessageBoxRequest> mShown;
    std::deque<MessageBoxAnswer> mAnswers;
    std::deque<bool> mDetailsShown;
    bool mEcho = true;
};

// The caption of a box asked for without one, as the window system gives it.
inline constexpr const char* kDefaultMessageBoxCaption = "Error";

// Shows a box through the current backend; a box without a caption is
// captioned kDefaultMessageBoxCaption.
MessageBoxAnswer showMessageBox(SMessageBoxRequest& request);
MessageBoxAnswer showMessageBox(const std::string& caption, const std::string& text,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok,
                                MessageBoxIcon icon = MessageBoxIcon::None, bool hasOwner = true);

// Installs a backend (not owned); null returns to the headless recorder.
void setMessageBoxBackend(CMessageBoxBackend* backend);
CMessageBoxBackend& messageBoxBackend();
// The process's headless recorder, the backend when none other is installed.
CHeadlessMessageBoxes& headlessMessageBoxes();

}  // namespace platform
