#pragma once
// Failed internal checks throw for the life of the object, so that a test can
// expect one (or fail on one) instead of the program ending.
#include <stdexcept>

#include "platform/assertion.h"

namespace test_support {

class ThrowingAssertions {
public:
    ThrowingAssertions() : previous_(platform::setAssertionHandler(&fail)) {}
    ~ThrowingAssertions() { platform::setAssertionHandler(previous_); }
    ThrowingAssertions(const ThrowingAssertions&) = delete;
    ThrowingAssertions& operator=(const ThrowingAssertions&) = delete;

private:
    static void fail(const char* expression, const char*, int) { throw std::runtime_error(expression); }

    platform::AssertionHandler previous_;
};

}  // namespace test_support
