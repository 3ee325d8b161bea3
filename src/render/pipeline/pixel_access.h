#pragma once
// Writing and reading single pixels of the frame buffer through its row
// table at the current depth. The 2D code takes palette indices everywhere;
// at 16 and 32 bits an index becomes a pixel through gPixel16 and gPixel32.
// None of these clip: callers test their bounds first.
#include <cstdint>
#include <cstring>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"

// Stores a pixel value already in the frame's format (an index at 8 bits).
inline void storeFramePixel(int32_t x, int32_t y, uint32_t pixel) {
  uint8_t* row = gFrameBuffer.rows[y];
  switch (gFrameBuffer.bitsPerPixel) {
    case 8:
      row[x] = static_cast<uint8_t>(pixel);
      break;
    case 16: {
      const uint16_t value = static_cast<uint16_t>(pixel);
      std::memcpy(row + static_cast<ptrdiff_t>(x) * 2, &value, 2);
      break;
    }
    default:
      std::memcpy(row + static_cast<ptrdiff_t>(x) * 4, &pixel, 4);
      break;
  }
}

// The pixel value stored at (x, y) (an index at 8 bits).
inline uint32_t loadFramePixel(int32_t x, int32_t y) {
  const uint8_t* row = gFrameBuffer.rows[y];
  switch (gFrameBuffer.bitsPerPixel) {
    case 8:
      return row[x];
    case 16: {
      uint16_t value;
      std::memcpy(&value, row + static_cast<ptrdiff_t>(x) * 2, 2);
      return value;
    }
    default: {
      uint32_t value;
      std::memcpy(&value, row + static_cast<ptrdiff_t>(x) * 4, 4);
      return value;
    }
  }
}

// The pixel value of a palette index at the current depth.
inline uint32_t pixelOfIndex(uint8_t index) {
  switch (gFrameBuffer.bitsPerPixel) {
    case 8:
      return index;
    case 16:
      return gPixel16[index];
    default:
      return gPixel32[index];
  }
}

inline void storeIndexPixel(int32_t x, int32_t y, uint8_t index) { storeFramePixel(x, y, pixelOfIndex(index)); }

// True when (x, y) lies in the frame buffer's rows and columns.
inline bool insideFrame(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < gFrameBuffer.xSize && y < gFrameBuffer.ySize && y < kMaxFrameRows;
}
