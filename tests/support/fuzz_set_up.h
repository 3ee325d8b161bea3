#pragma once
// The once-only start of a fuzz target. A malformed input breaks the
// engine's consistency checks on purpose, and what counts is that the
// reader goes on safely after a failed one, so the checks are quieted
// before anything else; then the target's own set-up runs, once per
// process, and what it made is kept for every input.
#include <type_traits>

#include "platform/assertion.h"

namespace test_support {

inline void ignoreCheck(const char*, const char*, int) { }

// `setUp` is a lambda of the calling target (each lambda is a type of its
// own, so each target keeps its own result). A set-up without a result
// gives true.
template <class SetUp> auto& fuzzSetUp(SetUp setUp)
{
    static auto made = [&] {
        platform::setAssertionHandler(&ignoreCheck);
        if constexpr (std::is_void_v<decltype(setUp())>) {
            setUp();
            return true;
        } else {
            return setUp();
        }
    }();
    return made;
}

// A target with nothing of its own to set up.
inline void fuzzSetUp()
{
    fuzzSetUp([] { });
}

} // namespace test_support
