#include "render/images/texture_record.h"

#include <cstring>

#include "render/images/texture_cache.h"

void CTextureRecord::setName(const char* name)
{
  std::memset(mName, 0, sizeof mName);
  std::memcpy(mName, name, strnlen(name, sizeof mName - 1));
  reset();
}

void CTextureRecord::select()
{
  // The cache reads the record as bytes: kind, slot, name.
  uint8_t record[24];
  std::memcpy(record, &mKind, 4);
  std::memcpy(record + 4, &mSlot, 4);
  std::memcpy(record + 8, mName, 16);
  mrglTexture(record);
  std::memcpy(&mSlot, record + 4, 4);
}
