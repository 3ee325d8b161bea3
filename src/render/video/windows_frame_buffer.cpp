/*
 * Owns the engine's pixel memory and depth buffer and keeps everything derived from them in step.
 * A mode change stores the size in gFrameBuffer, enlarges the depth buffer if needed and maps new
 * pixel memory; mapping fills the bitmap header, sets the palette or channel masks and ends by
 * rebuilding the row tables. Drawing code reaches pixels and depth words through those row tables,
 * so they must be rebuilt whenever either memory moves. While DirectDraw is in use, lock and
 * unlock go through the hooks in gVideoHooks, and unlock points the rows back at the frame memory.
 */
#include "render/video/windows_frame_buffer.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/objects/sender.h"
#include "platform/frame_memory.h"
#include "render/images/color_tables.h"
#include "render/video/engine_raise.h"
#include "render/video/frame_buffer.h"
#include "render/video/renderer_library.h"

SDIBHeader gDIBHeader;
SWindowsPalette gWindowsPalette;
SVideoHooks gVideoHooks;
void* gMainWindow = nullptr;

namespace {

const char kSource[] = "engine/video";

platform::FrameMemory gFrameMemory;
uint8_t* gFrameBase = nullptr;

// Owns the raw block; gDepthBuffer points at an aligned address inside it and must not be freed
// itself.
std::unique_ptr<uint8_t[]> gDepthAllocation;
uint32_t* gDepthBuffer = nullptr;
size_t gDepthCapacity = 0;  // depth words

// What setChannelMasks remembers between calls.
int32_t gLastMaskDepth = 0;
bool gLastMaskLibrary = false;
// Makes the next setChannelMasks call recompute the pixel format even at an unchanged depth.
bool gForceChannelUpdate = false;

// Packs the first character into the highest byte: "dpal" becomes 0x6470616C.
constexpr uint32_t fourCharCode(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint8_t>(text[3]);
}

bool directDrawInUse() { return gVideoHooks.directDrawInUse && gVideoHooks.directDrawInUse(); }

// Depth words for width × height, with 64 spare bytes so that the first
// 16-byte boundary after the start (1 to 16 bytes in) leaves room.
bool allocateDepth(int32_t width, int32_t height) {
  // For 640x480 this is 307200 words, so the block takes 1228864 bytes. The trailing parentheses
  // of the new expression zero it.
  const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[words * 4 + 64]());
  if (!block) return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block.get());
  // A start of 0x1008 gives 0x1010, 8 bytes in; an already aligned 0x1000 also gives 0x1010, 16
  // bytes in.
  gDepthBuffer = reinterpret_cast<uint32_t*>((start + 16) & ~static_cast<uintptr_t>(15));
  gDepthAllocation = std::move(block);
  gDepthCapacity = words;
  return true;
}

}  // namespace

platform::FrameMemory& windowsFrame() { return gFrameMemory; }
uint8_t* windowsFrameMemory() { return gFrameMemory.pixels(); }
uint32_t* depthBuffer() { return gDepthBuffer; }

int setFrameBufferMode(int32_t width, int32_t height, int32_t bitsPerPixel) {
  // The row tables hold kMaxFrameRows rows; a taller mode would overrun them.
  if (width < 1 || height < 1 || height > kMaxFrameRows)
    raiseEngineError("setFrameBufferMode - invalid size", kSource, __LINE__);
  const FrameBufferDesc before = gFrameBuffer;
  // The size must be in gFrameBuffer before mapping, because mapWindowsFrameBuffer takes no
  // arguments and reads it from there.
  gFrameBuffer.xSize = width;
  gFrameBuffer.ySize = height;
  gFrameBuffer.bitsPerPixel = bitsPerPixel;
  // A mode that cannot be had leaves the old one as it was: its memory, its
  // sizes and its row tables.
  struct SRestore {
    const FrameBufferDesc& before;
    bool done = false;
    ~SRestore() {
      if (!done) gFrameBuffer = before;
    }
  } restore{before};
  // A mode larger than the depth buffer made at start-up gets a larger one,
  // so that the depth rows never run past it.
  if (gDepthBuffer && gDepthCapacity < static_cast<size_t>(width) * static_cast<size_t>(height) &&
      !allocateDepth(width, height))
    raiseEngineError("No room for frame buffer.  Please run SETUP", kSource, __LINE__);
  mapWindowsFrameBuffer();  // ends by building the row tables
  restore.done = true;
  // The drawing window has inclusive bounds: 640x480 gives 0 to 639 and 0 to 479.
  gFrameBuffer.xMin = 0;
  gFrameBuffer.yMin = 0;
  gFrameBuffer.xMax = width - 1;
  gFrameBuffer.yMax = height - 1;
  return 1;
}

void mapWindowsFrameBuffer() {
  // Depths other than 8 and 16 become 32, so a request for 24 bits is mapped, and stored back
  // below, as 32.
  const int32_t bits = gFrameBuffer.bitsPerPixel == 8 || gFrameBuffer.bitsPerPixel == 16 ? gFrameBuffer.bitsPerPixel : 32;
  // The new memory first: when it cannot be had, the old memory and the row
  // tables into it stay as they were.
  platform::FrameMemory fresh;
  if (!fresh.create(gFrameBuffer.xSize, gFrameBuffer.ySize, bits))
    raiseEngineError("Brio failed to create bitmap.", kSource, __LINE__);
  // Also clears the palette's created flag, so it has to come before createWindowsPalette, which
  // sets the flag again at 8 bits.
  unmapWindowsFrameBuffer();
  gFrameMemory = std::move(fresh);
  gFrameBuffer.bitsPerPixel = bits;
  SDIBHeader& h = gDIBHeader;
  h = SDIBHeader{};
  h.width = gFrameBuffer.xSize;
  h.height = -gFrameBuffer.ySize;
  h.bitCount = static_cast<uint16_t>(bits);
  h.compression = bits == 8 ? kCompressionRGB : kCompressionBitFields;
  // Needs the depth stored above, since it switches on gFrameBuffer.bitsPerPixel, and fills the
  // colour table that the next lines hand to the frame memory.
  createWindowsPalette();
  if (bits == 8)
    gFrameMemory.setColorTable(h.colorTable);
  else
    gFrameMemory.setMasks(h.colorTable[0], h.colorTable[1], h.colorTable[2]);
  // Rows are counted without padding: 800x600 at 16 bits is 960000 bytes.
  h.imageSize = static_cast<uint32_t>(gFrameBuffer.xSize) * static_cast<uint32_t>(gFrameBuffer.ySize) *
                static_cast<uint32_t>(bits / 8);
  gFrameBase = gFrameMemory.pixels();
  buildRowTables();
}

void unmapWindowsFrameBuffer() {
  gFrameMemory.release();
  gFrameBase = nullptr;
  gWindowsPalette.created = false;
}

// At 16 and 32 bits there is no palette: the first three table words become channel masks and the
// pixel format follows them. At 8 bits both the logical palette and the colour table are filled
// from gPalette.
void createWindowsPalette() {
  SDIBHeader& h = gDIBHeader;
  switch (gFrameBuffer.bitsPerPixel) {
    case 16:
      h.colorTable[0] = 0xF800;
      h.colorTable[1] = 0x7E0;
      h.colorTable[2] = 0x1F;
      setChannelMasks(0xF800, 0x7E0, 0x1F);
      return;
    case 32:
      h.colorTable[0] = 0xFF0000;
      h.colorTable[1] = 0xFF00;
      h.colorTable[2] = 0xFF;
      setChannelMasks(0xFF0000, 0xFF00, 0xFF);
      return;
    case 8:
      break;
    default:
      raiseEngineError("Invalid bitsPerPixel in createWindowsPalette()", kSource, __LINE__);
  }
  gWindowsPalette = SWindowsPalette{};
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& c = gPalette[i];
    // The first ten and last ten entries get no flag; the 236 between them are marked as ones the
    // engine may animate.
    const bool animated = i >= 10 && i <= 245;
    gWindowsPalette.entries[i] = {c.red, c.green, c.blue, animated ? kPaletteReserved : uint8_t{0}};
    h.colorTable[i] = static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 |
                      static_cast<uint32_t>(c.blue);
  }
  gWindowsPalette.created = true;
  gFrameMemory.setColorTable(h.colorTable);
}

// Describes a channel by its lowest bit, the factor that stretches its largest value towards 255,
// and the number of low bits an 8-bit value loses. Mask 0x7E0 has shift 5 and largest value 63, so
// the scale is 255 / 63 = 4 and halving 4 down to 1 drops 2 bits. Mask 0xF800 gives 11, 8 and 3.
void getChannelInfo(uint32_t mask, int32_t* shift, int32_t* scale, int32_t* dropped) {
  int32_t s = 0;
  // A zero mask has no channel: position 0, nothing to scale.
  while (mask != 0 && s < 32 && !(mask & (1u << s))) ++s;
  const uint32_t largest = mask == 0 ? 0 : mask >> s;
  const int32_t sc = largest == 0 ? 0 : static_cast<int32_t>(255 / largest);
  int32_t d = 0;
  // The scale is 0 for an empty mask or a channel whose largest value exceeds 255; 32 then marks
  // every bit as dropped.
  if (sc == 0) {
    d = 32;
  } else {
    for (int32_t v = sc; v > 1; v >>= 1) ++d;
  }
  *shift = s;
  *scale = sc;
  *dropped = d;
}

// The pixel format is recomputed after a depth change, after a call made while the renderer
// library was active, or when forced. While the library is active the format and colour tables are
// left alone, but the call is remembered so that the next one without it recomputes.
void setChannelMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
  const bool library = rendererIsActive();
  if (!library) {
    if (gFrameBuffer.bitsPerPixel != gLastMaskDepth || gLastMaskLibrary || gForceChannelUpdate) {
      SPixelFormat& f = gPixelFormat;
      f.redMask = redMask;
      f.greenMask = greenMask;
      f.blueMask = blueMask;
      getChannelInfo(redMask, &f.red.shift, &f.red.scale, &f.red.dropped);
      getChannelInfo(greenMask, &f.green.shift, &f.green.scale, &f.green.dropped);
      getChannelInfo(blueMask, &f.blue.shift, &f.blue.scale, &f.blue.dropped);
      gForceChannelUpdate = false;
    }
    buildPixelColorTables();
  }
  gLastMaskDepth = gFrameBuffer.bitsPerPixel;
  gLastMaskLibrary = library;
}

void updateScreenPalette() {
  // Set before mapping, which reaches setChannelMasks at 16 and 32 bits. At 8 bits that call is
  // not made, so the request stays pending until a later one.
  gForceChannelUpdate = true;
  // This replaces the pixel memory, so a pointer taken earlier from windowsFrameMemory is no
  // longer valid.
  mapWindowsFrameBuffer();
  if (directDrawInUse() && gVideoHooks.setDirectDrawPalette) gVideoHooks.setDirectDrawPalette();
  gEngineSender.send(fourCharCode("dpal"), fourCharCode("engn"), 0);
}

// On failure the previous depth buffer stays in place and the renderer library is not initialised.
// The depth rows are not set here; they follow at the next buildRowTables.
int allocDepthBuffer(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || !allocateDepth(width, height)) return 0;
  initRendererLibrary(gMainWindow);
  return 1;
}

void freeFrameBufferMemory() {
  unmapWindowsFrameBuffer();
  gDepthAllocation.reset();
  gDepthBuffer = nullptr;
  gDepthCapacity = 0;
  for (uint32_t*& row : gFrameBuffer.zRows) row = nullptr;
  for (uint8_t*& row : gFrameBuffer.rows) row = nullptr;
  rendererRestoreVideoMode();
  // No frame is left: an empty frame and window make every later draw clip
  // to nothing instead of writing through the cleared rows.
  gFrameBuffer.xSize = gFrameBuffer.ySize = 0;
  gFrameBuffer.xMin = gFrameBuffer.yMin = 0;
  gFrameBuffer.xMax = gFrameBuffer.yMax = -1;
}

// Pixel rows step in bytes and depth rows in words: at 640 wide and 16 bits, row 2 starts 2560
// bytes into the pixels and 1280 words into the depth buffer. A depth buffer too small for the
// whole frame gives null for each depth row rather than a partial set.
void buildRowTables() {
  const int32_t rowBytes = gFrameBuffer.xSize * (gFrameBuffer.bitsPerPixel / 8);
  const int32_t rows = gFrameBuffer.ySize < kMaxFrameRows ? gFrameBuffer.ySize : kMaxFrameRows;
  const bool depthFits = gDepthBuffer && gDepthCapacity >= static_cast<size_t>(gFrameBuffer.xSize) *
                                                               static_cast<size_t>(rows);
  for (int32_t i = 0; i < rows; ++i) {
    gFrameBuffer.rows[i] = gFrameBase ? gFrameBase + static_cast<ptrdiff_t>(i) * rowBytes : nullptr;
    gFrameBuffer.zRows[i] =
        depthFits ? gDepthBuffer + static_cast<ptrdiff_t>(i) * gFrameBuffer.xSize : nullptr;
  }
}

int lockFrameBuffer() {
  if (directDrawInUse() && gVideoHooks.lockBackBuffer) return gVideoHooks.lockBackBuffer();
  return 0;
}

void unlockFrameBuffer() {
  if (!directDrawInUse()) return;
  if (gVideoHooks.unlockBackBuffer) gVideoHooks.unlockBackBuffer();
  // Drawing between lock and unlock may have used the back buffer, so the rows are pointed at the
  // engine's own memory again.
  gFrameBase = gFrameMemory.pixels();
  buildRowTables();
}
