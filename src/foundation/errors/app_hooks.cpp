/*
 * Routes error reports and the UI redisplay through three replaceable functions kept in one shared
 * table, with a fallback wherever a slot is empty. reportCurrentException sorts the exception
 * being handled by type and passes it to reportWinException or reportOtherException, which choose
 * between hook and fallback.
 */
#include "foundation/errors/app_hooks.h"

#include "foundation/text/message_lookup.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

#include <exception>
#include <string>
#include <utility>

namespace {
struct SAppHooks {
    WinExceptionReportHook winException;
    OtherExceptionReportHook otherException;
    UIRedisplayHook uiRedisplay;
};

SAppHooks& hooks()
{
    // Built on the first call, so a setter that runs during another file's static initialization
    // still finds a constructed table.
    static SAppHooks sHooks;
    return sHooks;
}
}  // namespace

void setWinExceptionReportHook(WinExceptionReportHook hook) { hooks().winException = std::move(hook); }

void setOtherExceptionReportHook(OtherExceptionReportHook hook)
{
    hooks().otherException = std::move(hook);
}

void setUIRedisplayHook(UIRedisplayHook hook) { hooks().uiRedisplay = std::move(hook); }

void reportWinException(VRK_WinException& exception)
{
    if (hooks().winException) {
        hooks().winException(exception);
        return;
    }
    exception.report();
}

void reportOtherException(const char* text)
{
    if (hooks().otherException) {
        hooks().otherException(text);
        return;
    }
    // set() also raises the set flag; without it report() would replace this text with an empty
    // one.
    gException.set(text, lookupMessage(gMsgUnexpectedError), nullptr, -1);
    gException.report();
}

void reportCurrentException()
{
    try {
        // Needs an exception in flight: a bare throw outside a handler ends in std::terminate.
        throw;
    } catch (VRK_WinException& exception) {
        reportWinException(exception);
    } catch (const char* text) {
        reportOtherException(text);
    } catch (const std::string& text) {
        // The pointer is valid only while the caught string lives, so a hook that keeps the text
        // must copy it.
        reportOtherException(text.c_str());
    } catch (const VRKStr& text) {
        reportOtherException(text.getText());
    } catch (const std::exception& exception) {
        reportOtherException(exception.what());
    } catch (...) {
        reportOtherException("");
    }
}

bool hasUIController() { return static_cast<bool>(hooks().uiRedisplay); }

bool redisplayUI() { return hooks().uiRedisplay ? hooks().uiRedisplay() : false; }
