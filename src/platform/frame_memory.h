#pragma once
// The memory the engine draws into while it runs in a window: it stands in
// for the DIB section of the windowed frame buffer. Rows run top to bottom,
// packed (pitch = width × bytes a pixel). At 8 bits a pixel the colour table
// (256 entries of blue, green, red, 0) says what each index shows; at 16 and
// 32 bits the channel masks say where red, green and blue lie. The window
// layer presents it; headless it is only memory.
#include <cstdint>
#include <memory>

namespace platform {

class FrameMemory {
 public:
  // False, with nothing allocated, when the memory cannot be had or the
  // size is not positive.
  bool create(int width, int height, int bitsPerPixel);
  void release();

  uint8_t* pixels() const { return pixels_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int bitsPerPixel() const { return bitsPerPixel_; }
  int pitch() const { return width_ * (bitsPerPixel_ / 8); }

  void setColorTable(const uint32_t (&bgrx)[256]);
  const uint32_t* colorTable() const { return colorTable_; }
  void setMasks(uint32_t red, uint32_t green, uint32_t blue);
  uint32_t redMask() const { return masks_[0]; }
  uint32_t greenMask() const { return masks_[1]; }
  uint32_t blueMask() const { return masks_[2]; }

 private:
  std::unique_ptr<uint8_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
  uint32_t colorTable_[256] = {};
  uint32_t masks_[3] = {};
};

}  // namespace platform
