#pragma once
// What the renderer needs of the texture cache: the current texture record
// (72 bytes, saved and replayed by the sorted polygons) and the selection of
// textures named by model records.
#include <cstdint>

struct STextureState {
    uint8_t bytes[72];  // the current texture record, in the 72-byte texture record layout
};

void saveTextureState(STextureState& out);
void restoreTextureState(const STextureState& state);
