#pragma once
// Internal checks that stop the program when they fail. VRK_ASSERT is active
// in every build: the checks guard against programming errors whose
// consequence (a wild write, a bad index) is worse than stopping.
//
// A failed check goes to the installed handler with the expression's text,
// the source file and the line. The default handler prints them on stderr and
// aborts; tests install one that throws, so the failure can be caught. When a
// handler returns, the program aborts all the same.

namespace platform {

using AssertionHandler = void (*)(const char* expression, const char* file, int line);

// Installs `handler` (nullptr: the default) and returns the one it replaces
// (nullptr when that was the default).
AssertionHandler setAssertionHandler(AssertionHandler handler);

// Reports a failed check through the handler; does not return.
[[noreturn]] void assertionFailed(const char* expression, const char* file, int line);

// Reports a failed check the program can go on after (the user may choose to
// continue): through the same handler, but it returns when the handler does.
void checkFailed(const char* expression, const char* file, int line);

}  // namespace platform

#define VRK_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::platform::assertionFailed(#expr, __FILE__, __LINE__))

// A check whose failure is reported and survived: true when expr holds. The
// code after it guards itself, so going on is safe.
#define VRK_CHECK(expr) \
    ((expr) ? true : (::platform::checkFailed(#expr, __FILE__, __LINE__), false))
