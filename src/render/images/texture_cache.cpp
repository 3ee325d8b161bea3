/*
 * Keeps square 8-bit textures in a fixed number of slots and reuses the least recently used one
 * when all have been used. A model record names a texture; selectTexture finds it or loads it,
 * writes the slot number back into the record, and activate publishes the slot through
 * gActiveTexture. gCurrentTexture holds the matching record for the renderer library and for
 * replay. createTextureCache must run before records can select anything; until then mrglTexture
 * only steps over them. Textures registered in memory take precedence over files.
 */
#include "render/images/texture_cache.h"

#include <strings.h>
#include "render/images/texture_frame_counter.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "render/files/data_files.h"
#include "render/video/engine_raise.h"
#include "render/video/frame_buffer.h"
#include "render/video/renderer_library.h"

// Its pixel, opacity and palette pointers are borrowed from a slot, which remains their owner.
SActiveTexture gActiveTexture;
CTextureCache* gTextureCache = nullptr;
// Read when the cache is created and held to kMaxTextureSlots there.
int32_t gNumTextureSlots = 768;

namespace {

const char kTextureCacheSource[] = "engine/texture";
constexpr int kMaxTextureSlots = 2000;
// A fresh slot's pixel buffer holds a 128 × 128 texture.
constexpr size_t kInitialPixelBytes = 16384;

SCurrentTextureRecord gCurrentTexture;

uint32_t gClockCounter = 0;
// Counting before returning makes the first stamp 1, since 0 marks a slot as unused.
uint32_t counterClock() { return ++gClockCounter; }
uint32_t (*gTextureClock)() = counterClock;

// The byte count is the only clue to a texture's size, as the files have no header. 0 means the
// length fits no supported side.
int sideForSize(int32_t bytes) {
  switch (bytes) {
    case 1024: return 32;
    case 4096: return 64;
    case 16384: return 128;
    case 65536: return 256;
    default: return 0;
  }
}

// The smallest power of two that reaches side: 128 gives 7, and 0 or 1 gives 0.
int shiftForSide(int side) {
  int shift = 0;
  while ((1 << shift) < side) ++shift;
  return shift;
}

// The path with everything from its first '.' replaced by the extension.
std::string textureCacheWithExtension(const char* path, const char* extension) {
  const char* dot = std::strchr(path, '.');
  return std::string(path, dot ? dot : path + std::strlen(path)) + extension;
}

// A record's 16-character name, which need not end in a NUL.
std::string recordName(const uint8_t* record) {
  const char* name = reinterpret_cast<const char*>(record + 8);
  return std::string(name, strnlen(name, 16));
}

int32_t recordWord(const uint8_t* record, int index) {
  int32_t word;
  // Copying the bytes avoids any demand on the record's alignment.
  std::memcpy(&word, record + 4 * index, 4);
  return word;
}

void setRecordWord(uint8_t* record, int index, int32_t word) {
  std::memcpy(record + 4 * index, &word, 4);
}

}  // namespace

// A clock should return rising values other than 0, because findFreeSlot takes 0 as unused and the
// smallest stamp as the oldest. Null brings back the built-in counter.
void setTextureClock(uint32_t (*clock)()) { gTextureClock = clock ? clock : counterClock; }

// At least one slot exists, so findFreeSlot has a slot to return.
CTextureCache::CTextureCache(int slotCount) : slots_(slotCount > 0 ? slotCount : 1) {}

CTextureCache::~CTextureCache() {
  flush(0);
  // The slots' buffers are about to go, so the borrowed pointers are cleared with them.
  if (gActiveTexture.pixels) gActiveTexture = SActiveTexture{};
}

void CTextureCache::allocate() {
  flush(0);
  for (SSlot& slot : slots_) {
    slot.pixels.reset(new uint8_t[kInitialPixelBytes]());
    slot.pixelBytes = kInitialPixelBytes;
    slot.opacity.reset();
  }
}

// Empties the slots without freeing their buffers, so pointers in gActiveTexture stay valid until
// a slot is loaded again. Textures registered in memory are kept and can be loaded anew.
void CTextureCache::flush(int flag) {
  flushFlag_ = flag;
  for (SSlot& slot : slots_) {
    slot.side = 0;
    slot.name[0] = '\0';
    slot.lastUse = 0;
  }
}

void CTextureCache::touch(int slot) {
  if (slot >= 0 && slot < slotCount()) slots_[slot].lastUse = gTextureClock();
}

// The hint is the slot number a record remembers. The slot may have been given to another texture
// since, so its name is checked before the hint is believed, and a full search follows if it
// fails. A side of 0 marks an empty slot, and names compare with case.
int CTextureCache::find(int hint, const char* name) const {
  if (!name) return -1;
  if (hint >= 0 && hint < slotCount() && slots_[hint].side != 0 &&
      std::strcmp(slots_[hint].name, name) == 0)
    return hint;
  for (int i = 0; i < slotCount(); ++i) {
    const SSlot& slot = slots_[i];
    // The first character decides most misses without a full compare.
    if (slot.side != 0 && slot.name[0] == name[0] && std::strcmp(slot.name, name) == 0) return i;
  }
  return -1;
}

// The first unused slot wins, otherwise the smallest stamp: stamps 7, 3 and 5 give slot 1. The
// slot is not cleared here; the loaders overwrite it.
int CTextureCache::findFreeSlot() const {
  int oldest = 0;
  for (int i = 0; i < slotCount(); ++i) {
    if (slots_[i].lastUse == 0) return i;
    if (slots_[i].lastUse < slots_[oldest].lastUse) oldest = i;
  }
  return oldest;
}

int CTextureCache::load(const char* name, const char* path) {
  const int slot = findFreeSlot();
  if (const SMemoryTexture* texture = findMemoryTexture(name)) return loadMemory(slot, *texture);
  const int32_t bytes = dataFileSize(path);
  if (sideForSize(bytes) == 0) {
    // A path that yields no valid length is tried once more in the art folder, so "maps\\t.raw"
    // falls back to "ART\\t.raw". The new path starts with "ART", which ends the recursion if that
    // fails too.
    if (std::strncmp(path, "ART", 3) != 0) {
      const std::string artPath = std::string("ART\\") + name;
      return load(name, artPath.c_str());
    }
    raiseEngineErrorF(kTextureCacheSource, __LINE__, "CTextureCache::load - Bad texture length : %s", name);
  }
  return loadInto(slot, name, path, bytes);
}

namespace {
// Counts loads from files and from memory alike, until resetTextureFrameCounter is called.
uint32_t gTexturesLoadedThisFrame = 0;
}  // namespace

uint32_t texturesLoadedThisFrame() { return gTexturesLoadedThisFrame; }
void resetTextureFrameCounter() { gTexturesLoadedThisFrame = 0; }

// Fills the slot in a fixed order: palette, pixels, optional opacity map, and the name last. The
// path needs a '.', because the palette and opacity names are formed from it; this is checked
// before the slot is changed.
int CTextureCache::loadInto(int index, const char* name, const char* path, int32_t bytes) {
  SSlot& slot = slots_[index];
  ++gTexturesLoadedThisFrame;
  const int side = sideForSize(bytes);
  if (!std::strchr(path, '.'))
    raiseEngineError("CTextureCache::load - Can't find extension", kTextureCacheSource, __LINE__);

  const std::string palettePath = textureCacheWithExtension(path, ".act");
  // Read apart from the slot so that a short palette file counts as missing. In both cases the
  // slot gets a copy of the engine palette.
  uint8_t paletteBytes[768];
  FILE* paletteFile = openDataFile(nullptr, palettePath.c_str(), "rb");
  const bool ownPalette =
      paletteFile && readDataBytes(paletteFile, paletteBytes, sizeof paletteBytes) == sizeof paletteBytes;
  closeDataFile(paletteFile);
  if (ownPalette)
    std::memcpy(slot.palette, paletteBytes, sizeof paletteBytes);
  else
    std::memcpy(slot.palette, gPalette, sizeof slot.palette);

  // Until the pixels are in, the slot is empty: a failed load must not leave
  // a name that finds a buffer of another size.
  slot.name[0] = '\0';
  slot.lastUse = gTextureClock();
  // A slot of the same side keeps its buffer, which already has the right length. After a flush
  // the side is 0, so a new buffer is always made.
  const bool sideChanged = slot.side != side;
  if (sideChanged) {
    slot.side = 0;
    slot.pixels.reset(new uint8_t[bytes]());
    slot.pixelBytes = static_cast<size_t>(bytes);
    slot.opacity.reset();
  }

  FILE* file = openDataFile(nullptr, path, "rb");
  if (!file) {
    slot.side = 0;
    raiseEngineErrorF(kTextureCacheSource, __LINE__, "CTextureMap::load - Unable to open texture %s", name);
  }
  const size_t texels = static_cast<size_t>(side) * static_cast<size_t>(side);
  const size_t got = readDataBytes(file, slot.pixels.get(), texels);
  closeDataFile(file);
  if (got != texels) {
    slot.side = 0;
    raiseEngineErrorF(kTextureCacheSource, __LINE__, "CTextureCache::load - Bad texture length : %s", name);
  }

  const std::string opacityPath = textureCacheWithExtension(path, ".opa");
  FILE* opacityFile = nullptr;
  // The map is optional. With archives preferred, it is opened only if archiveHasMember reports
  // it.
  if (!archivesPreferred() || archiveHasMember(opacityPath.c_str()))
    opacityFile = openDataFile(nullptr, opacityPath.c_str(), "rb");
  if (opacityFile) {
    if (sideChanged || !slot.opacity) slot.opacity.reset(new uint8_t[bytes]());
    // An opacity map cut short is dropped rather than half used.
    if (readDataBytes(opacityFile, slot.opacity.get(), texels) != texels) slot.opacity.reset();
    closeDataFile(opacityFile);
  } else {
    slot.opacity.reset();
  }

  // The name and side go in last, so find can match the slot only once its contents are complete.
  // strncpy may leave a long name unterminated, hence the explicit NUL.
  std::strncpy(slot.name, name, sizeof slot.name - 1);
  slot.name[sizeof slot.name - 1] = '\0';
  slot.side = side;
  return index;
}

// Ignores case, unlike find. The pointer refers into memory_ and may dangle once another texture
// is added.
const CTextureCache::SMemoryTexture* CTextureCache::findMemoryTexture(const char* name) const {
  for (const SMemoryTexture& texture : memory_)
    if (strcasecmp(texture.name.c_str(), name) == 0) return &texture;
  return nullptr;
}

int CTextureCache::loadMemory(int index, const SMemoryTexture& texture) {
  SSlot& slot = slots_[index];
  ++gTexturesLoadedThisFrame;
  slot.lastUse = gTextureClock();
  slot.side = texture.side;
  slot.pixelBytes = texture.pixels.size();
  // The slot gets its own copy, so replacing the registered texture later cannot disturb the
  // slot's buffer.
  slot.pixels.reset(new uint8_t[slot.pixelBytes]);
  std::memcpy(slot.pixels.get(), texture.pixels.data(), slot.pixelBytes);
  slot.opacity.reset();
  std::memcpy(slot.palette, texture.palette, sizeof slot.palette);
  std::strncpy(slot.name, texture.name.c_str(), sizeof slot.name - 1);
  slot.name[sizeof slot.name - 1] = '\0';
  return index;
}

// Expects side × side texels and copies them with the palette. An existing entry of that name is
// replaced; a side of 0 or less is ignored.
void CTextureCache::setMemoryTexture(const char* name, const uint8_t* pixels, int side, const PaletteEntry palette[256]) {
  if (side <= 0) return;
  SMemoryTexture* texture = const_cast<SMemoryTexture*>(findMemoryTexture(name));
  if (!texture) {
    memory_.emplace_back();
    texture = &memory_.back();
    texture->name = name;
  }
  texture->side = side;
  texture->pixels.assign(pixels, pixels + static_cast<size_t>(side) * static_cast<size_t>(side));
  std::memcpy(texture->palette, palette, sizeof texture->palette);
  // Slots already holding this name are refreshed at once, because find would otherwise go on
  // returning the old picture.
  for (int i = 0; i < slotCount(); ++i)
    if (slots_[i].side > 0 && strcasecmp(slots_[i].name, name) == 0) loadMemory(i, *texture);
}

void CTextureCache::activate(int index) {
  if (index < 0 || index >= slotCount()) return;
  const SSlot& slot = slots_[index];
  SActiveTexture& t = gActiveTexture;
  t.pixels = slot.pixels.get();
  t.opacity = slot.opacity.get();
  t.side = slot.side;
  t.palette = slot.palette;
  // For a side of 128 the shift is 7, uShift 17, vShift 10, uMask 127 and vMask 16256. Shifted and
  // masked this way, bits 17 to 23 of a coordinate give the column, or the row already multiplied
  // by 128.
  t.shift = shiftForSide(slot.side);
  t.uShift = 24 - t.shift;
  t.vShift = 24 - 2 * t.shift;
  t.uMask = slot.side > 0 ? static_cast<uint32_t>(slot.side - 1) : 0;
  t.vMask = t.uMask * static_cast<uint32_t>(slot.side);
  // The tables below are skipped while the renderer library is active.
  if (rendererIsActive()) return;
  // The colour map behind the 8-bit table can change with the engine palette.
  const int32_t bits = gFrameBuffer.bitsPerPixel;
  // The palettes are compared by content, so switching between slots with equal palettes costs no
  // rebuild.
  if (bits != 8 && t.builtBits == bits && std::memcmp(&t.builtFormat, &gPixelFormat, sizeof gPixelFormat) == 0 &&
      std::memcmp(t.builtPalette, slot.palette, sizeof t.builtPalette) == 0)
    return;
  t.builtBits = bits;
  t.builtFormat = gPixelFormat;
  std::memcpy(t.builtPalette, slot.palette, sizeof t.builtPalette);
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& c = slot.palette[i];
    if (gFrameBuffer.bitsPerPixel == 32) {
      t.texel32[i] = packRgb(c.red, c.green, c.blue);
    } else {
      t.texel16[i] = static_cast<uint16_t>(packRgb(c.red, c.green, c.blue));
      // Red goes in the high byte whatever the frame's layout: 1, 2, 3 gives 0x010203.
      t.texelRGB[i] = static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 |
                      static_cast<uint32_t>(c.blue);
    }
    if (gFrameBuffer.bitsPerPixel == 8)
      t.texel8[i] = i == 0 ? 0 : gColorMap[colorMapIndex(c.red, c.green, c.blue)];
  }
}

void CTextureCache::selectTexture(uint8_t* record, const char* path) {
  const std::string name = recordName(record);
  // The low half of word 1 carries the slot remembered from an earlier selection.
  int slot = find(recordWord(record, 1) & 0xFFFF, name.c_str());
  const bool fresh = slot < 0;
  if (fresh)
    slot = load(name.c_str(), path);
  else
    touch(slot);
  if (slot < 0) slot = 0;
  gCurrentTexture.slot = slot;
  // Storing the slot lets the next selection succeed on the hint alone. The upper half is
  // preserved: 0x00050003 with slot 12 becomes 0x0005000C.
  setRecordWord(record, 1, static_cast<int32_t>((static_cast<uint32_t>(recordWord(record, 1)) & 0xFFFF0000u) |
                                                static_cast<uint32_t>(slot)));
  activate(slot);
  // A fresh load may have reused a slot number that stood for another texture, so it is sent as an
  // update rather than a mere selection.
  if (rendererIsActive()) {
    if (fresh)
      rendererUpdateTexture(&gCurrentTexture, slots_[slot].palette);
    else
      rendererSelectTexture(&gCurrentTexture, slots_[slot].palette);
  }
  std::memset(gCurrentTexture.name, 0, sizeof gCurrentTexture.name);
  std::memcpy(gCurrentTexture.name, name.data(), name.size());
}

void createTextureCache() {
  destroyTextureCache();
  int32_t slots = gNumTextureSlots;
  if (slots > kMaxTextureSlots) slots = kMaxTextureSlots;
  gTextureCache = new CTextureCache(slots);
  gTextureCache->allocate();
  // Textures may come from an archive that is unmounted later.
  gKegUnmountHook = flushTextureCache;
}

void destroyTextureCache() {
  // The hook is cleared only if it is still this one, so a hook set by other code survives.
  if (gKegUnmountHook == flushTextureCache) gKegUnmountHook = nullptr;
  delete gTextureCache;
  gTextureCache = nullptr;
}

void flushTextureCache() {
  if (gTextureCache) gTextureCache->flush(0);
}

uint8_t* mrglTexture(uint8_t* record) {
  if (gTextureCache) {
    const std::string path = "ART\\" + recordName(record);
    gTextureCache->selectTexture(record, path.c_str());
  }
  // 8 bytes and the 16-character name make 24. The step is taken even without a cache, so the
  // caller can go on reading records.
  return record + 24;
}

uint8_t* mrglTexture2(uint8_t* record) {
  mrglTexture(record);
  const char* second = reinterpret_cast<const char*>(record + 24);
  std::memset(gCurrentTexture.secondName, 0, sizeof gCurrentTexture.secondName);
  // At most 47 characters are copied after the field is cleared. The second name spans bytes 24 to
  // 71, which makes the record 72 bytes long.
  std::memcpy(gCurrentTexture.secondName, second, strnlen(second, 47));
  return record + 72;
}

// The caller's palette is passed to the renderer library in place of the slot's own, which stays
// unchanged.
void selectTextureForRenderer(uint8_t* record, const PaletteEntry* palette) {
  mrglTexture(record);
  rendererUpdateTexture(&gCurrentTexture, palette);
}

// Looks only at the file's length and loads nothing. Lengths other than these three, 1024
// included, give 0.
int textureSideFromFile(const uint8_t* record) {
  const std::string path = "ART\\" + recordName(record);
  switch (dataFileSize(path.c_str())) {
    case 4096: return 64;
    case 16384: return 128;
    case 65536: return 256;
    default: return 0;
  }
}

void preloadTexture(const char* path) {
  if (!gTextureCache || !path) return;
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  // The hint -1 forces a search by name. A texture already present is neither loaded nor stamped
  // again, and the active texture is not switched.
  if (gTextureCache->find(-1, name) < 0) gTextureCache->load(name, path);
}

// This is the live record, which the next selection overwrites; copy it to keep it.
SCurrentTextureRecord* getCurrentTexture() { return &gCurrentTexture; }
