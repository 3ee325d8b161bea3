#pragma once
// An off-screen block of 8-bit pixels holding one or more frames of the same
// size, one of them current. Instrument displays draw into it and read pixels
// back by position. The block holds the frames one after another, each pixY
// rows of pixX bytes.
#include <cstdint>

class CSurface {
 public:
  CSurface() = default;
  ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  // Every argument must be at least 1; stride is only checked (rows are
  // always pixX bytes apart).
  void create(int32_t pixX, int32_t pixY, int32_t stride, int32_t frameCount);
  // 0 <= frame < frameCount; the frame value is kept, frame trunc(frame) shown.
  void setFrame(float frame);
  void release();
  // Sets every byte of the current frame.
  void fill(uint8_t value);
  uint8_t* pixelAddress(int32_t x, int32_t y);

  int32_t pixX = 0;
  int32_t pixY = 0;
  int32_t stride = 0;
  int32_t centerX = 0;
  int32_t centerY = 0;
  float frame = 0;
  int32_t frameCount = 0;
  int32_t ownsPixels = 0;
  uint8_t* pixels = nullptr;
  uint8_t* currentFrame = nullptr;
};
