#pragma once
// Consistency checks of the BSP code, named by the expression and the BSP
// module.
#include "platform/assertion.h"

#define BSP_CHECK(condition, text) \
    ((condition) ? static_cast<void>(0) : ::platform::assertionFailed((text), "core/bspmodel", __LINE__))
