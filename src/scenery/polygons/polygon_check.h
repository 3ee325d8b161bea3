#pragma once
// Internal checks of the polygon code, named by the text the report shows.
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"

#define ZAV_POLYGON_CHECK(condition, text) \
    ((condition) ? static_cast<void>(0) : ::platform::assertionFailed((text), __FILE__, __LINE__))

// Failures of the planar geometry operations (clipping, splitting, perimeter
// tracing): an internal error named by the operation, raised from the
// geometry module's source.
#define ZAV_GEOMETRY_RAISE(message) \
    ::raiseException((message), gMsgInternalError, "core/compgeom", __LINE__)
