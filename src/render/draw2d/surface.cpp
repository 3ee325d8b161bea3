/*
 * Manages the pixel block behind a surface and the pointer to its current frame. create must come
 * before setFrame, which moves that pointer; fill and pixelAddress then work relative to it.
 */
#include "render/draw2d/surface.h"

#include <cstring>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"

namespace {
const char kSurfaceSource[] = "cockpit/surface";
}

CSurface::~CSurface() { release(); }

void CSurface::create(int32_t pixX, int32_t pixY, int32_t stride, int32_t frameCount) {
  VRK_ASSERT(pixX > 0);
  VRK_ASSERT(pixY > 0);
  VRK_ASSERT(stride > 0);
  VRK_ASSERT(frameCount > 0);
  // Frees an earlier block, so create can be called again on a surface in use.
  release();
  const size_t bytes = static_cast<size_t>(pixX) * static_cast<size_t>(pixY) * static_cast<size_t>(frameCount);
  pixels = new (std::nothrow) uint8_t[bytes];
  if (!pixels) raiseException("ERROR: Unable to allocate surface memory", gMsgOutOfMemory, kSurfaceSource, __LINE__);
  this->pixX = pixX;
  this->pixY = pixY;
  // Rows are packed, so the stored stride is pixX whatever was passed in.
  this->stride = pixX;
  centerX = pixX / 2;
  centerY = pixY / 2;
  this->frameCount = frameCount;
  frame = 0;
  currentFrame = pixels;
  ownsPixels = 1;
}

void CSurface::setFrame(float frame) {
  VRK_ASSERT(frame < frameCount);
  // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
  if (!(frame >= 0 && frame < frameCount))
    raiseException("ERROR: Trying to set invalid index on CSurface.", gMsgUnexpectedError, kSurfaceSource,
                   __LINE__);
  this->frame = frame;
  // The fraction is dropped: with 8 by 4 pixels, frame 2.7 starts at byte 2 * 4 * 8 = 64.
  currentFrame = pixels + static_cast<size_t>(static_cast<int32_t>(frame)) * static_cast<size_t>(pixY) *
                              static_cast<size_t>(pixX);
}

void CSurface::release() {
  // The pointers are cleared afterwards, which makes a second release harmless and turns fill into
  // a no-op.
  if (ownsPixels) delete[] pixels;
  pixels = nullptr;
  currentFrame = nullptr;
  ownsPixels = 0;
}

void CSurface::fill(uint8_t value) {
  if (!currentFrame) return;
  for (int32_t row = 0; row < pixY; ++row) std::memset(currentFrame + row * stride, value, pixX);
}

uint8_t* CSurface::pixelAddress(int32_t x, int32_t y) {
  VRK_ASSERT((y * stride + x) < stride * pixY);
  // A negative offset would point before the frame just as surely.
  VRK_ASSERT((y * stride + x) >= 0);
  return currentFrame + (y * stride + x);
}
