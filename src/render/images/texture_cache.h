#pragma once
// The software renderer's textures: square blocks of 8-bit palette indices
// (32, 64, 128 or 256 on a side) with their own palette and an optional
// opacity map, loaded from the folder ART on demand into a fixed number of
// slots; the least recently used slot is replaced when all are in use.
//
// Files: the texture (any extension) is side × side palette indices, rows top
// first, no header, its side known from its size alone (1024, 4096, 16384 or
// 65536 bytes); the ".act" of the same base name is its palette (768 bytes,
// else the engine palette is taken); the ".opa" its opacity map, one byte a
// texel, stored as read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/images/color_tables.h"

// The current texture, as the span fillers read it.
struct SActiveTexture {
  const uint8_t* pixels = nullptr;
  const uint8_t* opacity = nullptr;  // null: no opacity map
  int32_t side = 0;
  const PaletteEntry* palette = nullptr;
  // Texel index = ((u >> uShift) & uMask) + ((v >> vShift) & vMask) for 16.16
  // u, v where 256.0 spans the texture once.
  int32_t shift = 0;  // log2 of the side
  int32_t uShift = 0;
  int32_t vShift = 0;
  uint32_t uMask = 0;
  uint32_t vMask = 0;
  // Set while the renderer library is not active: the pixel value of each
  // palette index of the texture at 32 bits, or at other depths the 16-bit
  // value and the colour packed as red << 16 | green << 8 | blue; at 8 bits
  // also the engine palette index of each (0 stays 0, the keyed texel).
  uint32_t texel32[256] = {};
  uint16_t texel16[256] = {};
  uint32_t texelRGB[256] = {};
  uint8_t texel8[256] = {};
  // What the texel tables above were built from: a model that selects the
  // same texture for each of its polygons rebuilds them only when the
  // palette, the depth or the pixel format differs. 0 bits: not built.
  int32_t builtBits = 0;
  SPixelFormat builtFormat = {};
  PaletteEntry builtPalette[256] = {};
};
extern SActiveTexture gActiveTexture;

// The current texture record, laid out as the 72-byte MRGL texture record so
// that it can be saved and replayed as one.
struct SCurrentTextureRecord {
  int32_t first;
  int32_t slot;
  char name[16];
  char secondName[48];
};
static_assert(sizeof(SCurrentTextureRecord) == 72);

class CTextureCache {
 public:
  explicit CTextureCache(int slotCount);
  ~CTextureCache();
  CTextureCache(const CTextureCache&) = delete;
  CTextureCache& operator=(const CTextureCache&) = delete;

  void allocate();
  void flush(int flag);
  void touch(int slot);
  int find(int hint, const char* name) const;
  int findFreeSlot() const;
  int load(const char* name, const char* path);
  void activate(int slot);
  // record: an MRGL texture record (cached slot in the low 16 bits of its
  // second word, 16-character name at byte 8).
  void selectTexture(uint8_t* record, const char* path);
  // A texture made in memory under a name: selecting the name fills a slot
  // from these side x side pixels and this palette, never from a file, and a
  // slot the cache gave to another texture is made again from them at the
  // name's next selection. Setting a name again refreshes a slot holding it.
  void setMemoryTexture(const char* name, const uint8_t* pixels, int side, const PaletteEntry palette[256]);

  int slotCount() const { return static_cast<int>(slots_.size()); }
  int slotSide(int slot) const { return slots_[slot].side; }
  const char* slotName(int slot) const { return slots_[slot].name; }
  uint32_t slotUseTime(int slot) const { return slots_[slot].lastUse; }
  const uint8_t* slotPixels(int slot) const { return slots_[slot].pixels.get(); }
  size_t slotPixelBytes(int slot) const { return slots_[slot].pixelBytes; }
  const uint8_t* slotOpacity(int slot) const { return slots_[slot].opacity.get(); }
  const PaletteEntry* slotPalette(int slot) const { return slots_[slot].palette; }
  int flushFlag() const { return flushFlag_; }

 private:
  struct SSlot {
    int32_t side = 0;  // 0: empty
    std::unique_ptr<uint8_t[]> pixels;
    size_t pixelBytes = 0;
    std::unique_ptr<uint8_t[]> opacity;
    char name[64] = {};
    uint32_t lastUse = 0;  // 0: never used
    PaletteEntry palette[256] = {};
  };
  // bytes: the file's size, as load found it.
  int loadInto(int slot, const char* name, const char* path, int32_t bytes);
  struct SMemoryTexture {
    std::string name;
    int side = 0;
    std::vector<uint8_t> pixels;
    PaletteEntry palette[256] = {};
  };
  const SMemoryTexture* findMemoryTexture(const char* name) const;
  int loadMemory(int slot, const SMemoryTexture& texture);
  std::vector<SMemoryTexture> memory_;

  std::vector<SSlot> slots_;
  int flushFlag_ = 0;
};

extern CTextureCache* gTextureCache;
// Texture slots the cache is created with (the setting numTextureSlots).
extern int32_t gNumTextureSlots;

// The clock that stamps texture use: the situation's time in milliseconds.
// Until one is set, a counter that grows by one a use.
void setTextureClock(uint32_t (*clock)());

void createTextureCache();
void destroyTextureCache();
void flushTextureCache();

// MRGL record 13 (24 bytes): selects ART\<name>; returns the next record.
uint8_t* mrglTexture(uint8_t* record);
// MRGL record 64 (72 bytes): as record 13, then the second name at byte 24.
uint8_t* mrglTexture2(uint8_t* record);
void selectTextureForRenderer(uint8_t* record, const PaletteEntry* palette);
int textureSideFromFile(const uint8_t* record);
void preloadTexture(const char* path);
SCurrentTextureRecord* getCurrentTexture();
