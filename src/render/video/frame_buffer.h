#pragma once
// The one frame buffer that every 2D primitive and the software renderer draw
// into. Pixels are palette indices at 8 bits a pixel, 5:6:5 words at 16 and
// 0x00RRGGBB words at 32; the drawing code reaches every row through the row
// table, never by computing addresses from a base.
#include <cstddef>
#include <cstdint>

inline constexpr int kMaxFrameRows = 1200;

struct FrameBufferDesc {
  int32_t xSize = 0;  // pixels
  int32_t ySize = 0;
  int32_t bitsPerPixel = 8;  // 8, 16 or 32
  // Row i's first byte, row 0 first. Rows are contiguous pixels; consecutive
  // rows may be any distance apart, downward in memory too.
  uint8_t* rows[kMaxFrameRows] = {};
  // Clip window of all 2D and 3D drawing, inclusive pixel bounds.
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = -1;
  int32_t yMax = -1;
  // Viewport (set by setViewport): window size in pixels, projection
  // half-width and half-height and projection centre in 16.16.
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t projHalfWidth = 0;
  int32_t projHalfHeight = 0;
  int32_t projCenterX = 0;
  int32_t projCenterY = 0;
  // Depth buffer rows: 32-bit depth keys, one a pixel, larger is nearer.
  uint32_t* zRows[kMaxFrameRows] = {};
};

// What mapFrameBuffer saves to put back on unmapFrameBuffer. The buffer is
// mapped while savedXSize is non-zero.
struct SFrameBufferSave {
  int32_t savedXSize = 0;
  int32_t savedYSize = 0;
  int32_t savedXMin = 0;
  int32_t savedYMin = 0;
  int32_t savedXMax = 0;
  int32_t savedYMax = 0;
  int32_t savedBitsPerPixel = 0;
  uint8_t* savedRow0 = nullptr;
  ptrdiff_t savedStride = 0;  // row 1 minus row 0, in bytes
};

extern FrameBufferDesc gFrameBuffer;
extern SFrameBufferSave gFrameBufferSave;

// Rows of the current frame that the row tables reach: ySize, which the
// mapping and the mode setting keep at most kMaxFrameRows; the bound holds
// even for a description filled in by hand.
inline int32_t frameRows() { return gFrameBuffer.ySize < kMaxFrameRows ? gFrameBuffer.ySize : kMaxFrameRows; }

// Whether there is a frame to draw into: none in a console tool or a test
// that never set a video mode or mapped memory.
inline bool hasFrameBuffer() { return gFrameBuffer.xSize > 0 && gFrameBuffer.ySize > 0 && gFrameBuffer.rows[0]; }

// Bytes a row of the current frame buffer holds (xSize × bytes a pixel).
inline int32_t frameRowBytes() { return gFrameBuffer.xSize * (gFrameBuffer.bitsPerPixel / 8); }

// Points the frame buffer at caller memory (stride 0: packed rows; negative:
// bottom-up). One level only; unmapFrameBuffer puts the previous one back.
void mapFrameBuffer(void* buffer, int32_t xSize, int32_t ySize, int32_t bitsPerPixel,
                    int32_t stride);
void unmapFrameBuffer();
