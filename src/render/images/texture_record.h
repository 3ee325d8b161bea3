#pragma once
// A texture record kept by an object that selects one texture again and
// again: the 24-byte MRGL texture record (kind, cached slot, 16-character
// name), so that the texture cache finds the slot from the last selection.
#include <cstdint>

class CTextureRecord {
 public:
  // Names the texture (at most 15 characters kept) and forgets the slot, so
  // that the next selection looks the name up again.
  void setName(const char* name);
  const char* name() const { return mName; }
  // Forgets the cached slot.
  void reset() { mSlot = -1; }
  // Makes the texture the current one (mrglTexture).
  void select();

 private:
  int32_t mKind = 13;
  int32_t mSlot = -1;
  char mName[16] = {};
};
static_assert(sizeof(CTextureRecord) == 24, "a texture record is 24 bytes");
