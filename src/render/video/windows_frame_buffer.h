#pragma once
// The frame buffer's own memory while the engine runs in a window (the DIB
// section, here platform::FrameMemory, which the window layer presents), its
// header and colour table, the logical palette, the pixel format's channel
// description, the row tables and the 32-bit depth buffer, and the lock and
// unlock pair around drawing (which switches to the full-screen back buffer
// while one is in use).
#include <cstdint>

namespace platform {
class FrameMemory;
}

// The bitmap header of the frame memory and its colour table: at 8 bits 256
// entries of blue, green, red, 0 (as one little-endian word 0x00RRGGBB); at
// 16 and 32 bits the first three entries are the red, green and blue masks.
struct SDIBHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // minus the frame height: rows run top to bottom
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // 0 (plain) at 8 bits, 3 (bit fields) at 16 and 32
  uint32_t imageSize = 0;
  int32_t xResolution = 0;
  int32_t yResolution = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
  uint32_t colorTable[256] = {};
};

inline constexpr uint32_t kCompressionRGB = 0;
inline constexpr uint32_t kCompressionBitFields = 3;
// Flag of a logical palette entry the engine may animate.
inline constexpr uint8_t kPaletteReserved = 0x01;

struct SLogicalPaletteEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t flags;
};

// The Windows palette of an 8-bit frame (version 0x300, 256 entries).
struct SWindowsPalette {
  bool created = false;
  uint16_t version = 0x300;
  uint16_t count = 256;
  SLogicalPaletteEntry entries[256] = {};
};

extern SDIBHeader gDIBHeader;
extern SWindowsPalette gWindowsPalette;

// What the layers above supply: the full-screen back buffer (in use, lock,
// unlock, its palette) and the main window. Unset hooks do nothing.
struct SVideoHooks {
  bool (*directDrawInUse)() = nullptr;
  int (*lockBackBuffer)() = nullptr;
  void (*unlockBackBuffer)() = nullptr;
  int (*setDirectDrawPalette)() = nullptr;
};
extern SVideoHooks gVideoHooks;
extern void* gMainWindow;

// The frame memory the window layer presents.
platform::FrameMemory& windowsFrame();
// Its first pixel (the DIB section's memory), null while none is mapped.
uint8_t* windowsFrameMemory();

int setFrameBufferMode(int32_t width, int32_t height, int32_t bitsPerPixel);
void mapWindowsFrameBuffer();
void unmapWindowsFrameBuffer();
void createWindowsPalette();
void setChannelMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
void getChannelInfo(uint32_t mask, int32_t* shift, int32_t* scale, int32_t* dropped);
// Rebuilds the frame's palette and announces ('dpal', 'engn', 0) on gEngineSender.
void updateScreenPalette();
int allocDepthBuffer(int32_t width, int32_t height);
void freeFrameBufferMemory();
void buildRowTables();
int lockFrameBuffer();
void unlockFrameBuffer();

// The aligned first depth word, null while no depth buffer exists.
uint32_t* depthBuffer();
