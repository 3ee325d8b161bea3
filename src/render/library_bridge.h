#pragma once
// The few calls the software renderer makes into the renderer library, in one
// place: when the library is not active every one of them does nothing.
#include <cstdint>

#include "render/engine_vertex.h"

bool libraryActive();
void libraryDrawPolygon(const EngineVertex* vertices, int count, uint32_t flags);
void libraryDrawPolygon2(const EngineVertex* const* vertices, int count, uint32_t flags);
