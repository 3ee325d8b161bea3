/*
 * Forwards polygon calls to the renderer library, changing only types: flags become signed and the
 * vertex pointer array is passed untyped.
 */
#include "render/library_bridge.h"

#include "render/renderer_library.h"

bool libraryActive() { return rendererIsActive(); }

void libraryDrawPolygon(const EngineVertex* vertices, int count, uint32_t flags) {
    rendererDrawPolygon(vertices, count, static_cast<int32_t>(flags));
}

void libraryDrawPolygon2(const EngineVertex* const* vertices, int count, uint32_t flags) {
    rendererDrawPolygon2(reinterpret_cast<const void* const*>(vertices), count, static_cast<int32_t>(flags));
}
