/*
 * Connects the engine to the external renderer library and forwards drawing calls to it.
 * initRendererLibrary loads the module, checks its version block and entry points and passes it
 * gInitBlock; rendererSetVideoMode then makes it active, loading it first if needed. From then on
 * the wrappers call through the address table in gLoader, which loading fills and
 * unloadRendererLibrary clears. The library sees engine state through the pointers in gInitBlock,
 * so the words behind them must outlive it. Pipeline words are bound before the start, and
 * shutdownRendererLibrary comes last.
 */
#include "render/video/renderer_library.h"

#include <cstring>
#include <string>

#include "render/video/dll_loader.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/images/texture_cache.h"
#include "render/video/windows_frame_buffer.h"

SRendererSettings gRendererSettings;
// In 16.16 form: 3.75 × 65536 = 245760. rendererClearColor also puts it into its corner vertices.
int32_t gRendererClearDepth = 245760;
int32_t gRendererFlipWait = 0;

// A row's position is its index in gLoader.entries, so the Entry values below depend on this
// order; a row inserted in the middle shifts those after it. A missing entry marked true fails the
// load, while one marked false just leaves a null address.
const SRendererEntryName kRendererEntries[kRendererEntryCount] = {
    {"APIDLLinit", true},
    {"APIDLLkill", true},
    {"APIDLLtoggle", true},
    {"APIDLLsetVideoMode", true},
    {"APIDLLsetVideoMode2", true},
    {"APIDLLrestoreVideoMode", true},
    {"APIDLLbeginScene", true},
    {"APIDLLendScene", true},
    {"APIDLLlockFrame", true},
    {"APIDLLunlockFrame", true},
    {"APIDLLselectTexture", true},
    {"APIDLLupdateTexture", true},
    {"APIDLLselectTextureBGRA", false},
    {"APIDLLupdateTextureBGRA", false},
    {"APIDLLsetMipMapLevel", true},
    {"APIDLLdrawPolygon", true},
    {"APIDLLdrawPolygon2", true},
    {"APIDLLdrawPolyList", false},
    {"APIDLLdrawPolyList2", false},
    {"APIDLLdrawPolyList3", false},
    {"APIDLLaddParticle", true},
    {"APIDLLflushParticleList", true},
    {"APIDLLadd3dLine", true},
    {"APIDLLflushLineList", true},
    {"APIDLLclear", true},
    {"APIDLLsetFogColor", true},
    {"APIDLLsync", true},
    {"APIDLLclearZBuffer", true},
    {"APIDLLclearZBox", true},
    {"APIDLLsetColorTable16", true},
    {"APIDLLGetDisplayContext", true},
    {"APIDLLReleaseDisplayContext", true},
    {"APIDLLmasterZBuffer", true},
    {"APIDLLrestoreZBuffer", true},
    {"APIDLLgetVideoMemory", true},
    {"APIDLLselectCard", true},
    {"APIDLLbuildCardList", true},
    {"APIDLLlockHoldBuffer", false},
    {"APIDLLunlockHoldBuffer", false},
    {"APIDLLlockTexture", false},
    {"APIDLLunlockTexture", false},
    {"APIDLLgetTextureInfo", true},
    {"APIDLLsetVideoModeX", false},
    {"APIDLLrestoreVideoModeX", false},
    {"APIDLLlockFrameX", false},
    {"APIDLLunlockFrameX", false},
    {"APIDLLtoggleX", false},
};

namespace {

// Positions in kRendererEntries of the entry points the engine calls.
enum Entry {
  // The values count from 0: APIDLLsetVideoMode2 is the fifth row, so kSetVideoMode2 is 4. The
  // entries named here are all marked required, which is why the wrappers call them without a null
  // test; an optional one added here would need its own.
  kInit = 0,
  kKill = 1,
  kToggle = 2,
  kSetVideoMode2 = 4,
  kRestoreVideoMode = 5,
  kBeginScene = 6,
  kEndScene = 7,
  kLockFrame = 8,
  kUnlockFrame = 9,
  kSelectTexture = 10,
  kUpdateTexture = 11,
  kDrawPolygon = 15,
  kDrawPolygon2 = 16,
  kClear = 24,
  kSetFogColor = 25,
  kClearZBuffer = 27,
  kClearZBox = 28,
  kSetColorTable16 = 29,
  kSelectCard = 35,
  kGetTextureInfo = 41,
};

using InformationFn = int32_t (*)(void* module, uint8_t* block);
using InitFn = int32_t (*)(void* window, SRendererInitBlock* block);
using NoArgFn = int32_t (*)();
using OneArgFn = int32_t (*)(int32_t);
using FourArgFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
using SetVideoModeFn = int32_t (*)(int32_t width, int32_t height, int32_t bits, uint8_t** rows);
using ColorTableFn = int32_t (*)(const PaletteEntry* palette, const uint16_t* pixel16);
using FogColorFn = int32_t (*)(int32_t red, int32_t green, int32_t blue);
using TextureFn = int32_t (*)(const void* record, int32_t side, const uint8_t* texels,
                              const PaletteEntry* palette, const uint8_t* opacity);
using PolygonFn = int32_t (*)(const void* vertices, int32_t count, int32_t flags);
using Polygon2Fn = int32_t (*)(const void* const* vertices, int32_t count, int32_t flags);

// loaded means that the version and entry checks passed; active means that the library also
// accepted a video mode. Unloading clears both. engineBitsPerPixel keeps the frame depth that a
// lock replaces, libraryBitsPerPixel is the depth the lock puts in its place. The fog colour is
// kept even while inactive, so the next mode set can deliver it.
struct SLoaderState {
  void* module = nullptr;
  bool loaded = false;
  bool active = false;
  void* window = nullptr;
  int32_t engineBitsPerPixel = 0;
  int32_t libraryBitsPerPixel = 0;
  bool frameLocked = false;
  void* entries[kRendererEntryCount] = {};
  int32_t fogRed = 0;
  int32_t fogGreen = 0;
  int32_t fogBlue = 0;
};
SLoaderState gLoader;

// Placeholders for the pipeline's words until the pipeline binds its own.
int32_t gPlaceholderBlendMode = 0;
int32_t gPlaceholderShadeLevel = 256;
int32_t gPlaceholderTranslucency = 255;
int32_t gPlaceholderLinearDepth = 0;
int32_t gPlaceholderLibrarySwitch = 1;
// These pointers are never null: bindRendererPipelineWords puts the placeholder back for a null
// argument.
struct SPipelineWords {
  int32_t* blendMode = &gPlaceholderBlendMode;
  int32_t* shadeLevel = &gPlaceholderShadeLevel;
  int32_t* translucency = &gPlaceholderTranslucency;
  int32_t* linearDepth = &gPlaceholderLinearDepth;
  int32_t* librarySwitch = &gPlaceholderLibrarySwitch;
} gPipelineWords;

int32_t gFixedOne = 1;
int32_t gFixedSixtyFour = 64;
// Lives as long as the program: the library keeps the block's address.
SRendererInitBlock gInitBlock;

// Neither the address nor the signature is checked. Callers must first know that the library is
// loaded, and Fn must match what the library exports under that name.
template <typename Fn>
Fn entry(Entry which) {
  return reinterpret_cast<Fn>(gLoader.entries[which]);
}

// Little-endian, byte by byte, so neither alignment nor host byte order matters: bytes 00 01 give
// 0x0100.
uint16_t read16(const uint8_t* block, size_t offset) {
  return static_cast<uint16_t>(block[offset] | block[offset + 1] << 8);
}

// The bytes are widened before shifting, because a top byte of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
uint32_t read32(const uint8_t* block, size_t offset) {
  return static_cast<uint32_t>(block[offset]) | static_cast<uint32_t>(block[offset + 1]) << 8 |
         static_cast<uint32_t>(block[offset + 2]) << 16 |
         static_cast<uint32_t>(block[offset + 3]) << 24;
}

// Stores addresses rather than values, so a later change of, say, gColor reaches the library
// without another call. Must run before the library's init entry receives the block.
void buildInitBlock() {
  SRendererInitBlock& b = gInitBlock;
  b.redShift = &gPixelFormat.red.shift;
  b.redScale = &gPixelFormat.red.scale;
  b.redDropped = &gPixelFormat.red.dropped;
  b.greenShift = &gPixelFormat.green.shift;
  b.greenScale = &gPixelFormat.green.scale;
  b.greenDropped = &gPixelFormat.green.dropped;
  b.blueShift = &gPixelFormat.blue.shift;
  b.blueScale = &gPixelFormat.blue.scale;
  b.blueDropped = &gPixelFormat.blue.dropped;
  b.blendMode = gPipelineWords.blendMode;
  b.shadeLevel = gPipelineWords.shadeLevel;
  b.translucency = gPipelineWords.translucency;
  b.drawColor = &gColor;
  b.clipLeft = &gFrameBuffer.xMin;
  b.clipTop = &gFrameBuffer.yMin;
  b.clipRight = &gFrameBuffer.xMax;
  b.clipBottom = &gFrameBuffer.yMax;
  b.fixedOne = &gFixedOne;
  b.textureSide = &gActiveTexture.side;
  b.textureShift = &gActiveTexture.shift;
  b.clearDepth = &gRendererClearDepth;
  b.ditherFlag = &gRendererSettings.ditherFlag;
  b.fixedSixtyFour = &gFixedSixtyFour;
  b.flipWait = &gRendererFlipWait;
  b.filterFlag = &gRendererSettings.filterFlag;
  b.useAGPFlag = &gRendererSettings.useAGPFlag;
  b.linearDepth = gPipelineWords.linearDepth;
  b.librarySwitch = gPipelineWords.librarySwitch;
  // The vertex layout in bytes, for records of twelve 4-byte words. Offset 12 is word 3, where
  // rendererClearColor writes the depth; 32, 36 and 40 are words 8, 9 and 10; 44 is the last word,
  // shared by fog level and opacity.
  b.vertexSize = 48;
  b.fogLevelOffset = 44;
  b.reciprocalOffset = 12;
  b.shadeOffset = 32;
  b.blueLightOffset = 40;
  b.greenLightOffset = 36;
  b.opacityOffset = 44;
}

}  // namespace

// Also updates gInitBlock, so a rebinding after initialisation still reaches the block whose
// address the library holds. The words must stay alive as long as they are bound.
void bindRendererPipelineWords(int32_t* blendMode, int32_t* shadeLevel, int32_t* translucency,
                               int32_t* linearDepth, int32_t* librarySwitch) {
  gPipelineWords.blendMode = blendMode ? blendMode : &gPlaceholderBlendMode;
  gPipelineWords.shadeLevel = shadeLevel ? shadeLevel : &gPlaceholderShadeLevel;
  gPipelineWords.translucency = translucency ? translucency : &gPlaceholderTranslucency;
  gPipelineWords.linearDepth = linearDepth ? linearDepth : &gPlaceholderLinearDepth;
  gPipelineWords.librarySwitch = librarySwitch ? librarySwitch : &gPlaceholderLibrarySwitch;
  gInitBlock.blendMode = gPipelineWords.blendMode;
  gInitBlock.shadeLevel = gPipelineWords.shadeLevel;
  gInitBlock.translucency = gPipelineWords.translucency;
  gInitBlock.linearDepth = gPipelineWords.linearDepth;
  gInitBlock.librarySwitch = gPipelineWords.librarySwitch;
}

bool acceptRendererVersion(const uint8_t* library) {
  // The engine's expectations: no name, major version 1, no second version,
  // interface 1, feature bit 0, sixteen zero reserved words.
  uint8_t expected[kRendererVersionBlockSize] = {};
  // The high byte of a little-endian 16-bit word is its second byte, so this makes the word
  // 0x0100.
  expected[kVersionMajorOffset + 1] = 0x01;
  expected[kVersionInterfaceOffset] = 1;
  expected[kVersionFeaturesOffset] = 1;

  const char* expectedName = reinterpret_cast<const char*>(expected + kVersionNameOffset);
  if (expectedName[0] != '\0' &&
      std::strncmp(expectedName, reinterpret_cast<const char*>(library + kVersionNameOffset),
                   256) != 0)
    return false;
  // Only the high bytes are compared: a library reporting 0x0105 passes, one reporting 0x0200 is
  // refused.
  if ((read16(expected, kVersionMajorOffset) >> 8) != (read16(library, kVersionMajorOffset) >> 8))
    return false;
  // An expected value of zero switches this test off, whatever the library reports.
  const uint16_t second = read16(expected, kVersionSecondOffset);
  if (second != 0 && (second >> 8) != (read16(library, kVersionSecondOffset) >> 8)) return false;
  const uint16_t interface = read16(library, kVersionInterfaceOffset);
  if (interface != read16(expected, kVersionInterfaceOffset) && interface != 0xFFFF) return false;
  const uint32_t features = read32(expected, kVersionFeaturesOffset);
  // Extra feature bits do no harm: with 1 expected, a library reporting 3 passes and one reporting
  // 2 fails.
  if ((read32(library, kVersionFeaturesOffset) & features) != features) return false;
  if (read32(library, kVersionCountOffset) != 16) return false;
  for (size_t i = 0; i < 16; ++i)
    if (read32(library, kVersionReservedOffset + 4 * i) !=
        read32(expected, kVersionReservedOffset + 4 * i))
      return false;
  return true;
}

// Loads the module, then applies the version test and the entry-point test; a failure at any stage
// undoes the load. It also clears useDirect3D, so later calls of initRendererLibrary return 0 at
// once until the setting is switched on again.
bool loadRendererLibrary() {
  const char* name = gRendererSettings.rendererDLLPath[0] ? gRendererSettings.rendererDLLPath
                                                          : kDefaultRendererLibrary;
  // The length is capped at 255, so a path that fills the whole 256-byte setting without a NUL
  // still becomes a terminated string.
  gLoader.module = loadDLL(std::string(name, strnlen(name, 255)).c_str());
  bool usable = gLoader.module != nullptr;
  if (usable) {
    auto information =
        reinterpret_cast<InformationFn>(getDLLProcAddress(gLoader.module, "APIDLLInformation"));
    // Zeroed before each load, so values from an earlier library cannot pass for this one's. A
    // library that writes nothing is refused, because the count word stays 0 instead of 16. The
    // call's return value is ignored; the block alone decides.
    static uint8_t block[kRendererVersionBlockSize];
    std::memset(block, 0, sizeof block);
    usable = information != nullptr;
    if (usable) {
      information(gLoader.module, block);
      usable = acceptRendererVersion(block);
    }
  }
  if (usable) {
    bool missing = false;
    // The loop goes on after a missing entry, so each slot is overwritten with this module's
    // address or null.
    for (int i = 0; i < kRendererEntryCount; ++i) {
      gLoader.entries[i] = getDLLProcAddress(gLoader.module, kRendererEntries[i].name);
      if (!gLoader.entries[i] && kRendererEntries[i].required) missing = true;
    }
    usable = !missing;
  }
  if (!usable) {
    unloadRendererLibrary();
    gRendererSettings.useDirect3D = 0;
    return false;
  }
  gLoader.loaded = true;
  return true;
}

// Also used after a partly failed load, hence the test for a module. The table is cleared because
// its addresses point into the freed module. The library's own kill entry is not called here;
// shutdownRendererLibrary does that.
void unloadRendererLibrary() {
  gLoader.loaded = false;
  gLoader.active = false;
  if (gLoader.module) freeDLL(gLoader.module);
  gLoader.module = nullptr;
  for (void*& e : gLoader.entries) e = nullptr;
}

// Returns 1 only when the library loaded and accepted the init block. A null window keeps the one
// given earlier, which lets rendererSetVideoMode start the library without knowing the window.
int initRendererLibrary(void* window) {
  if (window) gLoader.window = window;
  if (!gRendererSettings.useDirect3D) return 0;
  if (!loadRendererLibrary()) return 0;
  buildInitBlock();
  // The card is selected only after a successful init. A refusal clears useDirect3D, as a failed
  // load does.
  if (entry<InitFn>(kInit)(gLoader.window, &gInitBlock)) {
    entry<OneArgFn>(kSelectCard)(gRendererSettings.rendererVideoCard);
    return 1;
  }
  gRendererSettings.useDirect3D = 0;
  return 0;
}

// The kill entry must run before the unload, which frees its code and clears its address. Returns
// 1 even if nothing was loaded.
int shutdownRendererLibrary() {
  if (gLoader.loaded) {
    entry<NoArgFn>(kKill)();
    unloadRendererLibrary();
  }
  return 1;
}

bool rendererIsLoaded() { return gLoader.loaded; }
bool rendererIsActive() { return gLoader.active; }
bool rendererFrameLocked() { return gLoader.frameLocked; }

// Makes the library active in the given mode. Depths under 16 are raised to 16, so a request for 8
// bits runs the library at 16. The library receives the frame's row table itself; if it refuses
// the mode, the result is 0 and active is cleared.
int rendererSetVideoMode(int32_t width, int32_t height, int32_t bits) {
  if (bits < 16) bits = 16;
  if (!gLoader.loaded && !initRendererLibrary(nullptr)) return 0;
  if (!entry<SetVideoModeFn>(kSetVideoMode2)(width, height, bits, gFrameBuffer.rows)) {
    gLoader.active = false;
    return 0;
  }
  entry<ColorTableFn>(kSetColorTable16)(gPalette, gPixel16);
  buildPixelColorTables();
  entry<FogColorFn>(kSetFogColor)(gLoader.fogRed, gLoader.fogGreen, gLoader.fogBlue);
  // Both words must be set before the trial lock below: rendererLockFrame returns 0 while
  // inactive, and it copies libraryBitsPerPixel into the frame.
  gLoader.active = true;
  gLoader.libraryBitsPerPixel = bits;
  // Touch the first pixel through the library's rows to prove the lock works.
  if (rendererLockFrame()) {
    uint8_t* pixel = gFrameBuffer.rows[0];
    // The pixel is saved and put back, so the picture does not change. Depths other than 16 are
    // touched as four bytes.
    if (pixel && bits == 16) {
      uint16_t saved;
      std::memcpy(&saved, pixel, 2);
      const uint16_t pattern = 0xABCD;
      std::memcpy(pixel, &pattern, 2);
      std::memcpy(pixel, &saved, 2);
    } else if (pixel) {
      uint32_t saved;
      std::memcpy(&saved, pixel, 4);
      const uint32_t pattern = 0xAABBCCDDu;
      std::memcpy(pixel, &pattern, 4);
      std::memcpy(pixel, &saved, 4);
    }
    rendererUnlockFrame(0);
  }
  return 1;
}

// The library stays loaded, so a later rendererSetVideoMode can skip loading and init.
int rendererRestoreVideoMode() {
  if (!gLoader.active) return 0;
  gLoader.active = false;
  return entry<NoArgFn>(kRestoreVideoMode)();
}

// Hands over the current palette again; the pixel colour tables are rebuilt only if the library
// accepts it.
int rendererRefreshColorTable() {
  if (!gLoader.active) return 0;
  int32_t result = entry<ColorTableFn>(kSetColorTable16)(gPalette, gPixel16);
  if (result) buildPixelColorTables();
  return result;
}

// While locked, gFrameBuffer.bitsPerPixel is the library's depth: an 8-bit engine frame reads as
// 16 until rendererUnlockFrame restores the 8. Locks must not be nested, since a second one would
// save the library's depth as the engine's.
int rendererLockFrame() {
  if (!gLoader.active || !entry<NoArgFn>(kLockFrame)()) return 0;
  gLoader.engineBitsPerPixel = gFrameBuffer.bitsPerPixel;
  gFrameBuffer.bitsPerPixel = gLoader.libraryBitsPerPixel;
  gLoader.frameLocked = true;
  return 1;
}

// Restores the depth saved by the matching lock. A flag of 0 unlocks the library's frame but
// leaves frameLocked set, so rendererFrameLocked keeps returning true; a non-zero flag clears it.
int rendererUnlockFrame(int32_t flag) {
  if (!gLoader.active) return 0;
  gFrameBuffer.bitsPerPixel = gLoader.engineBitsPerPixel;
  if (flag) gLoader.frameLocked = false;
  return entry<OneArgFn>(kUnlockFrame)(flag);
}

int rendererBeginScene() { return gLoader.active ? entry<NoArgFn>(kBeginScene)() : 0; }
int rendererEndScene() { return gLoader.active ? entry<NoArgFn>(kEndScene)() : 0; }

// The flag is not passed on: it only decides whether the engine's picture is copied first, which
// needs flag 0 and frameLocked clear. The library's toggle is called either way.
int rendererToggle(int32_t flag) {
  if (!gLoader.active) return 0;
  if (flag == 0 && !gLoader.frameLocked) {
    // Carry the engine's own frame over into the library's frame.
    lockFrameBuffer();
    // Address and row length are taken before rendererLockFrame changes the frame's depth.
    const uint8_t* engineFrame = windowsFrameMemory();
    const int32_t rowBytes = frameRowBytes();
    if (engineFrame && rendererLockFrame()) {
      // Computed under the lock, so at the library's depth: 640 pixels at 16 bits are 1280 bytes.
      // The shorter of the two rows limits the copy; bytes are moved as they are, without
      // converting pixels.
      const int32_t bytes = gFrameBuffer.xSize * gFrameBuffer.bitsPerPixel / 8;
      const int32_t copy = bytes < rowBytes ? bytes : rowBytes;
      const int32_t rows = gFrameBuffer.ySize < kMaxFrameRows ? gFrameBuffer.ySize : kMaxFrameRows;
      for (int32_t i = 0; i < rows; ++i)
        if (gFrameBuffer.rows[i]) std::memcpy(gFrameBuffer.rows[i], engineFrame + i * rowBytes, copy);
      rendererUnlockFrame(0);
    }
    unlockFrameBuffer();
  }
  // The copy above leaves this set, because it unlocks with flag 0.
  gLoader.frameLocked = false;
  return entry<NoArgFn>(kToggle)();
}

// Takes the vertex records one after another in memory, as rendererClearColor lays them out.
int rendererDrawPolygon(const void* vertices, int32_t count, int32_t flags) {
  return gLoader.active ? entry<PolygonFn>(kDrawPolygon)(vertices, count, flags) : 0;
}

// Takes an array of pointers to vertices, so the records may lie apart.
int rendererDrawPolygon2(const void* const* vertices, int32_t count, int32_t flags) {
  return gLoader.active ? entry<Polygon2Fn>(kDrawPolygon2)(vertices, count, flags) : 0;
}

int rendererClear() { return gLoader.active ? entry<NoArgFn>(kClear)() : 0; }

// Fills the clip window by drawing it as a four-cornered polygon. Returns 1 while active, whatever
// the draw call returns.
int rendererClearColor(int32_t color) {
  if (!gLoader.active) return 0;
  // Four EngineVertex records (twelve words each): the clip window's corners
  // in 16.16 screen positions (words 4 and 5) at the clear depth (word 3).
  int32_t corners[4][12] = {};
  const int32_t xs[4] = {gFrameBuffer.xMin, gFrameBuffer.xMax, gFrameBuffer.xMax, gFrameBuffer.xMin};
  const int32_t ys[4] = {gFrameBuffer.yMin, gFrameBuffer.yMin, gFrameBuffer.yMax, gFrameBuffer.yMax};
  for (int i = 0; i < 4; ++i) {
    corners[i][3] = gRendererClearDepth;
    // For example, x = 639 becomes 639 × 65536 = 41877504. Shifting as unsigned avoids a left
    // shift of a negative signed value.
    corners[i][4] = static_cast<int32_t>(static_cast<uint32_t>(xs[i]) << 16);
    corners[i][5] = static_cast<int32_t>(static_cast<uint32_t>(ys[i]) << 16);
  }
  // The library reads the colour through drawColor, so it must be set before drawing. gColor keeps
  // the new value afterwards.
  gColor = static_cast<uint32_t>(color);
  rendererDrawPolygon(corners, 4, 16);
  return 1;
}

int rendererClearZBuffer() { return gLoader.active ? entry<NoArgFn>(kClearZBuffer)() : 0; }

int rendererClearZBox(int32_t a, int32_t b, int32_t c, int32_t d) {
  return gLoader.active ? entry<FourArgFn>(kClearZBox)(a, b, c, d) : 0;
}

// Remembered even while inactive; rendererSetVideoMode sends the stored colour when it starts a
// mode.
void rendererSetFogColor(int red, int green, int blue) {
  gLoader.fogRed = red;
  gLoader.fogGreen = green;
  gLoader.fogBlue = blue;
  if (gLoader.active) entry<FogColorFn>(kSetFogColor)(red, green, blue);
}

// The mask keeps the index inside 0..255: 256 reads entry 0, and -1 reads entry 255.
void rendererSetFogColorIndex(int index) {
  const PaletteEntry& e = gPalette[index & 0xFF];
  rendererSetFogColor(e.red, e.green, e.blue);
}

// Side, texels and opacity come from gActiveTexture at the moment of the call, so the caller must
// make the texture active first.
int rendererSelectTexture(const void* record, const PaletteEntry* palette) {
  if (!gLoader.active) return 0;
  return entry<TextureFn>(kSelectTexture)(record, gActiveTexture.side, gActiveTexture.pixels,
                                          palette, gActiveTexture.opacity);
}

int rendererUpdateTexture(const void* record, const PaletteEntry* palette) {
  if (!gLoader.active) return 0;
  return entry<TextureFn>(kUpdateTexture)(record, gActiveTexture.side, gActiveTexture.pixels,
                                          palette, gActiveTexture.opacity);
}

int rendererGetTextureInfo(int32_t x) {
  return gLoader.active ? entry<OneArgFn>(kGetTextureInfo)(x) : 0;
}

// Tests loaded rather than active, since a card can be chosen before any video mode is set.
int rendererSelectCard(int32_t card) {
  return gLoader.loaded ? entry<OneArgFn>(kSelectCard)(card) : 0;
}
