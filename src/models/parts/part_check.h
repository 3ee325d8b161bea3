#pragma once
// Consistency checks of the part code, named by the expression and the
// part module.
#include "platform/assertion.h"

#define ZAV_PART_CHECK(condition, text) \
    ((condition) ? static_cast<void>(0) : ::platform::assertionFailed((text), "core/part", __LINE__))
