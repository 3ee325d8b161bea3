#include "foundation/errors/vrk_exception.h"
#include "platform/sanitizer_build.h"

#include "foundation/errors/app_hooks.h"
#include "foundation/errors/error_dialog.h"
#include "foundation/errors/fault_translation.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/vrk_str.h"
#include "platform/process.h"
#include "platform/structured_exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

constinit VRK_WinException gException;

namespace {

// Copies text into a message buffer, cut at kMessageSize - 1 characters.
void copyMessage(char (&buffer)[VRK_BasicException::kMessageSize], const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > VRK_BasicException::kMessageSize - 1) length = VRK_BasicException::kMessageSize - 1;
    // The source may be this very buffer (an exception set from its own text).
    if (length) std::memmove(buffer, text, length);
    buffer[length] = '\0';
}

}  // namespace

void VRK_BasicException::set(const char* message, const char* userMessage, const char* file,
                             int line)
{
    copyMessage(mMessage, message);
    copyMessage(mUserMessage, userMessage);
    mFile = file;
    mLine = line;
    mSet = true;
}

void VRK_BasicException::update(const char* message, const char* userMessage, const char* file,
                                int line)
{
    set(message, userMessage, file, line);
}

void VRK_BasicException::report() { platform::abortProcess(); }

void VRK_BasicException::getUserMessage(VRKStr& out) const { out.assign(mUserMessage); }

const char* VRK_BasicException::getMessage() const { return mMessage; }

void raiseException(const char* message, const char* userMessage, const char* file, int line)
{
    gException.set(message, lookupMessage(userMessage), file, line);
    throwRaisedException();
}

void throwRaisedException()
{
    VRK_WinException raised(gException);
    gException.clearSetFlag();
    throw raised;
}

void raiseExceptionF(const char* userMessage, const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);
    raiseException(message.c_str(), userMessage, file, line);
}

void VRK_WinException::report()
{
    if (!isSet()) set("", lookupMessage(gMsgUnexpectedError), nullptr, -1);
    // Later faults translate again. The exception reported is usually a copy
    // of gException, whose own flag must be cleared as well.
    clearSetFlag();
    gException.clearSetFlag();
    if (hasUIController()) redisplayUI();
    bool failed = false;
    try {
        CErrorDialog dialog(*this);
        dialog.doModal();
    } catch (...) {
        failed = true;
    }
    if (failed) reportFatalError(*this);
}

void VRK_WinException::installFaultTranslation()
{
    static bool sInstalled = false;
    if (sInstalled) return;
    sInstalled = true;
#if ZAV_ADDRESS_SANITIZER
    // Under AddressSanitizer its own fault reports (with the stack) are worth
    // more than the translation; tests install the translator themselves.
#else
    platform::installFaultTranslator(translateFault);
#endif
}

namespace {
// gException is built at compile time; the translator is installed when the
// program starts, as its constructor would have done.
[[maybe_unused]] const bool gFaultTranslationInstalled =
    (VRK_WinException::installFaultTranslation(), true);
}  // namespace
