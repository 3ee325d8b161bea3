#pragma once
// Ending the process from the fatal-error paths. Tests install an interceptor
// so that a fatal report can be checked without the test program ending.
#include <functional>

namespace platform {

// What an interceptor sees when the process would be aborted (the runtime's
// abort status) rather than ended with an exit code.
inline constexpr int kAbortExitCode = 3;

// Called instead of ending the process. It must not return normally (a test's
// interceptor throws); if it does, the process ends anyway.
using ProcessExitInterceptor = std::function<void(int exitCode)>;

// Installs or, with an empty function, removes the interceptor.
void setProcessExitInterceptor(ProcessExitInterceptor interceptor);

// Ends the process at once with exitCode: no atexit handlers, no destructors
// of globals, as the fatal path wants after its last message box.
[[noreturn]] void exitProcess(int exitCode);

// Abnormal termination (the runtime's abort).
[[noreturn]] void abortProcess();

}  // namespace platform
