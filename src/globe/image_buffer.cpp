/*
 * Replaces the pixel storage together with its layout, and reads single pixels through that
 * layout.
 */
#include "globe/image_buffer.h"

#include <utility>

void CImageBuffer::Attach(std::unique_ptr<uint8_t[]> pixels, int width, int height, int bytesPerPixel) {
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  bytesPerPixel_ = bytesPerPixel;
}

uint32_t CImageBuffer::GetPixel(int x, int y) const {
  const uint8_t* p = GetPixelAddress(x, y);
  uint32_t value = 0;
  // Goes from the last byte down: bytes 0x34, 0x12 give 0x12, then 0x1234.
  for (int i = bytesPerPixel_ - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}
