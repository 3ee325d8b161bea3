#pragma once
// Internal checks of the polygon code, named by the text the report shows.
#include "platform/assertion.h"

#define ZAV_POLYGON_CHECK(condition, text) \
    ((condition) ? static_cast<void>(0) : ::platform::assertionFailed((text), __FILE__, __LINE__))
