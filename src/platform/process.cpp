/*
 * Both endings first offer the exit code to one shared interceptor, which can throw to prevent
 * them.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {
ProcessExitInterceptor& interceptor()
{
    static ProcessExitInterceptor sInterceptor;
    return sInterceptor;
}
}  // namespace

void setProcessExitInterceptor(ProcessExitInterceptor newInterceptor)
{
    interceptor() = std::move(newInterceptor);
}

void exitProcess(int exitCode)
{
    if (interceptor()) interceptor()(exitCode);
    // _exit does not flush stdio buffers, so output still held there would be lost.
    std::fflush(nullptr);
    _exit(exitCode);
}

void abortProcess()
{
    if (interceptor()) interceptor()(kAbortExitCode);
    std::abort();
}

}  // namespace platform
