/*
 * Sends both kinds of failed check through one process-wide handler; checkFailed can return to its
 * caller, while assertionFailed calls it and then aborts.
 */
#include "platform/assertion.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

std::atomic<AssertionHandler> gHandler{nullptr};

void reportToStderr(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression ? expression : "",
                 file ? file : "", line);
    std::fflush(stderr);
}

}  // namespace

AssertionHandler setAssertionHandler(AssertionHandler handler)
{
    return gHandler.exchange(handler);
}

void assertionFailed(const char* expression, const char* file, int line)
{
    checkFailed(expression, file, line);
    std::abort();
}

void checkFailed(const char* expression, const char* file, int line)
{
    // Read once into a local, so another thread resetting the handler between the test and the
    // call cannot cause a call through null.
    AssertionHandler handler = gHandler.load();
    if (handler) {
        handler(expression, file, line);
    } else {
        reportToStderr(expression, file, line);
    }
}

}  // namespace platform
