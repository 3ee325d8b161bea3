#include "render/images/texture_bridge.h"

#include <cstring>

#include "render/mrgl/mrgl.h"
#include "render/images/texture_cache.h"

static_assert(sizeof(STextureState) == sizeof(SCurrentTextureRecord), "the texture record is 72 bytes");

void saveTextureState(STextureState& out) { std::memcpy(out.bytes, getCurrentTexture(), sizeof out.bytes); }

void restoreTextureState(const STextureState& state) {
    // Replayed as the 72-byte texture record it is; a record that never named
    // a texture selects nothing.
    alignas(int32_t) uint8_t record[sizeof state.bytes];
    std::memcpy(record, state.bytes, sizeof record);
    const int32_t kind = MRGL_TEXTURE2;
    std::memcpy(record, &kind, sizeof kind);
    if (record[8] == 0) return;
    mrglTexture2(record);
}
