/*
 * Redirects the shared frame buffer description to caller memory and back. mapFrameBuffer checks
 * its arguments before it changes anything, records the current frame in gFrameBufferSave and then
 * describes the new one; unmapFrameBuffer rebuilds the former frame from that record and empties
 * it. Map and unmap must therefore alternate. Projection, window size and depth rows are left as
 * they were.
 */
#include "render/video/frame_buffer.h"

#include <cstdlib>

#include "render/video/engine_raise.h"

FrameBufferDesc gFrameBuffer;
SFrameBufferSave gFrameBufferSave;

namespace {
const char kSource[] = "engine/2d";
}

void mapFrameBuffer(void* buffer, int32_t xSize, int32_t ySize, int32_t bitsPerPixel,
                    int32_t stride) {
  if (gFrameBufferSave.savedXSize != 0)
    raiseEngineError("mapFrameBuffer - already mapped!", kSource, __LINE__);
  // 64-bit arithmetic: a huge size must fail the checks below, not wrap.
  const int64_t rowBytes = static_cast<int64_t>(xSize) * bitsPerPixel / 8;
  // Stride 0 means packed rows: 640 pixels at 16 bits give a step of 1280 bytes.
  int64_t step = stride == 0 ? rowBytes : stride;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32)
    raiseEngineError("mapFrameBuffer - invalid bits/pixel", kSource, __LINE__);
  // The absolute value lets bottom-up strides through: for 1280-byte rows -1280 passes, while 1278
  // would make rows overlap and is refused.
  if (std::llabs(step) < rowBytes)
    raiseEngineError("mapFrameBuffer - invalid stride", kSource, __LINE__);
  if (xSize < 1 || ySize < 1) raiseEngineError("mapFrameBuffer - invalid size", kSource, __LINE__);
  if (ySize > kMaxFrameRows)
    raiseEngineError("mapFrameBuffer - ySize too big!", kSource, __LINE__);
  if (!buffer) raiseEngineError("mapFrameBuffer - invalid buffer!", kSource, __LINE__);

  SFrameBufferSave& save = gFrameBufferSave;
  save.savedXSize = gFrameBuffer.xSize;
  save.savedYSize = gFrameBuffer.ySize;
  save.savedXMin = gFrameBuffer.xMin;
  save.savedYMin = gFrameBuffer.yMin;
  save.savedXMax = gFrameBuffer.xMax;
  save.savedYMax = gFrameBuffer.yMax;
  save.savedBitsPerPixel = gFrameBuffer.bitsPerPixel;
  // Only row 0 and the distance to row 1 are kept instead of the whole table, which relies on the
  // former rows being evenly spaced.
  save.savedRow0 = gFrameBuffer.rows[0];
  // Integer arithmetic: row 1 may be unset when the previous buffer had one row.
  save.savedStride = static_cast<ptrdiff_t>(reinterpret_cast<intptr_t>(gFrameBuffer.rows[1]) -
                                            reinterpret_cast<intptr_t>(gFrameBuffer.rows[0]));
  // An unset frame buffer has xSize 0; the mapping must still count as made.
  if (save.savedXSize == 0) save.savedXSize = -1;

  gFrameBuffer.xSize = xSize;
  gFrameBuffer.ySize = ySize;
  gFrameBuffer.bitsPerPixel = bitsPerPixel;
  gFrameBuffer.xMin = 0;
  gFrameBuffer.yMin = 0;
  gFrameBuffer.xMax = xSize - 1;
  gFrameBuffer.yMax = ySize - 1;
  uint8_t* base = static_cast<uint8_t*>(buffer);
  // With a negative step the caller's pointer must be that of the top row, which then lies highest
  // in memory.
  for (int32_t i = 0; i < ySize; ++i) gFrameBuffer.rows[i] = base + i * step;
}

void unmapFrameBuffer() {
  SFrameBufferSave& save = gFrameBufferSave;
  if (save.savedXSize == 0)
    raiseEngineError("unmapFrameBuffer - frame buffer was not mapped!", kSource, __LINE__);
  // Taken before ySize is overwritten, since the last loop needs the mapped frame's row count:
  // after 480 mapped rows over a 200-row frame, rows 200 to 479 are cleared.
  const int32_t mappedRows = frameRows();
  // A saved width of -1 stands for a former width of 0, so it turns back into 0 here.
  gFrameBuffer.xSize = save.savedXSize < 0 ? 0 : save.savedXSize;
  gFrameBuffer.ySize = save.savedYSize;
  gFrameBuffer.xMin = save.savedXMin;
  gFrameBuffer.yMin = save.savedYMin;
  gFrameBuffer.xMax = save.savedXMax;
  gFrameBuffer.yMax = save.savedYMax;
  gFrameBuffer.bitsPerPixel = save.savedBitsPerPixel;
  const int32_t rowCount = save.savedYSize < kMaxFrameRows ? save.savedYSize : kMaxFrameRows;
  for (int32_t i = 0; i < rowCount; ++i)
    gFrameBuffer.rows[i] =
        save.savedRow0 ? reinterpret_cast<uint8_t*>(reinterpret_cast<intptr_t>(save.savedRow0) +
                                                    i * save.savedStride)
                       : nullptr;
  // The caller's memory may go once it is unmapped: no row past the restored
  // frame may still point into it.
  for (int32_t i = rowCount; i < mappedRows; ++i) gFrameBuffer.rows[i] = nullptr;
  // Resets savedXSize to 0, which allows the next mapping.
  save = SFrameBufferSave{};
}
