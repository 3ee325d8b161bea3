#pragma once
// The engines' consistency checks: a failed one is reported with its
// condition text and the program may go on; the code after it guards itself.
#include "platform/assertion.h"

inline bool engineCheck(bool holds, const char* condition, const char* source)
{
    if (!holds) platform::checkFailed(condition, source, 0);
    return holds;
}
