#pragma once
// The message of the engine error a piece of code raises, for tests that
// compare what two ways of doing one thing report.
#include <string>

#include "foundation/errors/vrk_exception.h"

namespace test_support {

// The message of the VRK_WinException fn throws, or "" when it throws none.
template <typename F>
std::string thrownBy(F fn)
{
    try {
        fn();
    } catch (const VRK_WinException& e) {
        return e.getMessage();
    }
    return "";
}

}  // namespace test_support
