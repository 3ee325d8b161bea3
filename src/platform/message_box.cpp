/*
 * Routes each message box to the installed backend, or to a headless recorder when there is none.
 * Both showMessageBox forms end in the backend's show, which may write back into the request. The
 * recorder takes its answers from a queue and falls back on unattendedAnswer once that is empty.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace platform {
namespace {
// Not owned: a backend must be uninstalled before it is destroyed.
CMessageBoxBackend* gBackend = nullptr;
}

// The order matters, since defaultAnswer and unattendedAnswer take the first entry; the list is
// therefore never empty, even for a value outside the enum.
std::vector<MessageBoxAnswer> answersOf(MessageBoxButtons buttons)
{
    using A = MessageBoxAnswer;
    switch (buttons) {
    case MessageBoxButtons::Ok: return {A::Ok};
    case MessageBoxButtons::OkCancel: return {A::Ok, A::Cancel};
    case MessageBoxButtons::AbortRetryIgnore: return {A::Abort, A::Retry, A::Ignore};
    case MessageBoxButtons::YesNoCancel: return {A::Yes, A::No, A::Cancel};
    case MessageBoxButtons::YesNo: return {A::Yes, A::No};
    case MessageBoxButtons::RetryCancel: return {A::Retry, A::Cancel};
    case MessageBoxButtons::Close: return {A::Close};
    }
    return {A::Ok};
}

MessageBoxAnswer defaultAnswer(MessageBoxButtons buttons) { return answersOf(buttons).front(); }

MessageBoxAnswer unattendedAnswer(const SMessageBoxRequest& request)
{
    const std::vector<MessageBoxAnswer> answers = answersOf(request.buttons);
    if (request.changesOutside) {
        // No is sought through the whole set before Cancel, so YesNoCancel gives No and OkCancel
        // gives Cancel. AbortRetryIgnore has neither and falls through to Abort.
        for (MessageBoxAnswer safe : {MessageBoxAnswer::No, MessageBoxAnswer::Cancel})
            for (MessageBoxAnswer answer : answers)
                if (answer == safe) return safe;
    }
    return answers.front();
}

MessageBoxAnswer CHeadlessMessageBoxes::show(SMessageBoxRequest& request)
{
    if (mEcho) {
        std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
        for (const SMessageBoxField& field : request.details)
            std::fprintf(stderr, "    %s%s%s\n", field.label.c_str(), field.label.empty() ? "" : ": ",
                         field.text.c_str());
    }
    // Recorded as asked for; the scripted user then acts on it.
    mShown.push_back(request);
    // A box without a toggle leaves the scripted state queued for the next box that has one.
    if (!request.detailsToggle.empty() && !mDetailsShown.empty()) {
        request.detailsShown = mDetailsShown.front();
        mDetailsShown.pop_front();
    }
    if (mAnswers.empty()) return unattendedAnswer(request);
    MessageBoxAnswer answer = mAnswers.front();
    mAnswers.pop_front();
    return answer;
}

// Drops the records and both scripts but keeps the echo setting.
void CHeadlessMessageBoxes::clear()
{
    mShown.clear();
    mAnswers.clear();
    mDetailsShown.clear();
}

CHeadlessMessageBoxes& headlessMessageBoxes()
{
    static CHeadlessMessageBoxes sHeadless;
    return sHeadless;
}

void setMessageBoxBackend(CMessageBoxBackend* backend) { gBackend = backend; }

CMessageBoxBackend& messageBoxBackend()
{
    if (gBackend) return *gBackend;
    return headlessMessageBoxes();
}

MessageBoxAnswer showMessageBox(SMessageBoxRequest& request)
{
    // Written into the caller's request, so the backend and the recorder see the final caption.
    if (request.caption.empty()) request.caption = kDefaultMessageBoxCaption;
    return messageBoxBackend().show(request);
}

MessageBoxAnswer showMessageBox(const std::string& caption, const std::string& text,
                                MessageBoxButtons buttons, MessageBoxIcon icon, bool hasOwner)
{
    SMessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    request.hasOwner = hasOwner;
    return showMessageBox(request);
}

}  // namespace platform
