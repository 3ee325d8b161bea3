#pragma once
// The engine error an action raises, as "message | user message", for the
// sky tests' checks of exact texts.
#include <functional>
#include <string>

#include "foundation/errors/vrk_exception.h"

inline std::string raisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VRK_BasicException& error) {
        return std::string(error.getMessage()) + " | " + error.getUserMessageText();
    }
    return "nothing raised";
}
