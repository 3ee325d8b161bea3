/*
 * Keeps the pixel block and the numbers describing it in step: both are dropped before a new size
 * is tried, so a failed create leaves an empty frame. The colour table and masks outlive release.
 */
#include "platform/frame_memory.h"

#include <cstring>
#include <new>

namespace platform {

bool FrameMemory::create(int width, int height, int bitsPerPixel) {
  release();
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel % 8 != 0) return false;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) *
                       static_cast<size_t>(bitsPerPixel / 8);
  // The trailing parentheses zero the pixels, and nothrow turns a failed allocation into null.
  pixels_.reset(new (std::nothrow) uint8_t[bytes]());
  if (!pixels_) return false;
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bitsPerPixel;
  return true;
}

void FrameMemory::release() {
  pixels_.reset();
  width_ = height_ = bitsPerPixel_ = 0;
}

void FrameMemory::setColorTable(const uint32_t (&bgrx)[256]) {
  std::memcpy(colorTable_, bgrx, sizeof colorTable_);
}

void FrameMemory::setMasks(uint32_t red, uint32_t green, uint32_t blue) {
  masks_[0] = red;
  masks_[1] = green;
  masks_[2] = blue;
}

}  // namespace platform
