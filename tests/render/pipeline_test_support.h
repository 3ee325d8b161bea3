#pragma once
// Helpers shared by the renderer tests: an identity view, engine-vertex set-up
// and the check of the engine exception's internal text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/pipeline/engine_vertex.h"

namespace rendertest {

// Identity view matrix, eye at the origin, sine tables built.
void resetView();
// Vertex i at view position (x, y, z) with its clip flags or projection.
void placeVertex(int index, int32_t x, int32_t y, int32_t z);
// The internal message of the engine exception thrown by fn ("" when none).
std::string renderErrorText(const std::function<void()>& fn);

}  // namespace rendertest
