#pragma once
// CImageBuffer: an image in memory, rows from the top without padding; pixel
// (x, y) starts at byte (x + y * width) * bytes per pixel. Multi-byte pixels
// are little-endian numbers.
#include <cstdint>
#include <memory>

class CImageBuffer {
 public:
  CImageBuffer() = default;
  CImageBuffer(const CImageBuffer&) = delete;
  CImageBuffer& operator=(const CImageBuffer&) = delete;

  // Deletes the pixels; the sizes stay.
  void Free() { pixels_.reset(); }
  // Takes the pixels (width * height * bytes per pixel bytes), dropping the old ones.
  void Attach(std::unique_ptr<uint8_t[]> pixels, int width, int height, int bytesPerPixel);

  uint8_t* GetRow(int y) { return GetPixelAddress(0, y); }
  const uint8_t* GetRow(int y) const { return GetPixelAddress(0, y); }
  uint8_t* GetPixelAddress(int x, int y) {
    return pixels_.get() + (static_cast<int64_t>(x) + static_cast<int64_t>(y) * width_) * bytesPerPixel_;
  }
  const uint8_t* GetPixelAddress(int x, int y) const {
    return pixels_.get() + (static_cast<int64_t>(x) + static_cast<int64_t>(y) * width_) * bytesPerPixel_;
  }
  // The pixel's bytes as an unsigned little-endian number; no bounds check.
  uint32_t GetPixel(int x, int y) const;

  int GetBytesPerPixel() const { return bytesPerPixel_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  const uint8_t* GetPixels() const { return pixels_.get(); }
  uint8_t* GetPixels() { return pixels_.get(); }

 private:
  int bytesPerPixel_ = 1;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<uint8_t[]> pixels_;
};
