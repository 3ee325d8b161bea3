/*
 * Reads a PBG file into a series of packed bitmaps that borrow one palette pair held by the set.
 * load drives the chain: loadPBG opens the file, readPBG keeps the first image of each group, and
 * load then fills in the name, common size and palette. Since the frames draw on the set's arrays,
 * a new palette or brightness must be followed by rebuildScaledPalette. Reloading runs load again
 * or refills the existing spans from joined raw frames.
 */
#include "render/images/packed_bitmap_set.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/streams/byte_order.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/frame_buffer.h"
#include "render/images/raw_art.h"

namespace {

const char kSetMagicPBG[4] = {'P', 'B', 'G', 0x1A};
// Frames are added as they are read; a count that promises more than the
// file holds fails at its end without reserving room for the promise.
constexpr size_t kMaxReserve = 1024;

}  // namespace

CPackedBitmapSet::CPackedBitmapSet() = default;
CPackedBitmapSet::~CPackedBitmapSet() = default;

// Name, palettes and brightness survive, so frames loaded later start at the brightness set
// earlier.
void CPackedBitmapSet::free() {
  mBitmaps.clear();
  mBitmaps.shrink_to_fit();
  mCommonXSize = 0;
  mCommonYSize = 0;
}

void CPackedBitmapSet::readPBG(FILE* file, int32_t groupLength) {
  free();
  const uint32_t group = groupLength < 1 ? 1u : static_cast<uint32_t>(groupLength);
  uint8_t header[8];
  if (readDataBytes(file, header, sizeof header) != sizeof header)
    VRK_RAISE("IO error reading PBG (possibly corrupt file).", gMsgUnexpectedError);
  if (std::memcmp(header, kSetMagicPBG, 4) != 0) VRK_RAISE("Corrupt data detected reading PBG.", gMsgUnexpectedError);
  const uint32_t count = loadLE32(header + 4);
  // The division drops an incomplete last group: 10 images in groups of 4 give 2 frames, images 0
  // and 4, and images 8 and 9 are never read.
  const uint32_t kept = count / group;
  // No images, or fewer than one group: there would be no frame to keep.
  if (count == 0 || kept == 0) VRK_RAISE("Corrupt data detected reading PBG.", gMsgUnexpectedError);

  std::vector<CPackedBitmap> frames;
  try {
    frames.reserve(std::min<size_t>(kept, kMaxReserve));
  } catch (const std::bad_alloc&) {
    VRK_RAISE("Out of memory reading PBG", gMsgUnexpectedError);
  }
  // Records vary in length, so the images between kept ones must be read in full to reach the
  // next; one scratch bitmap takes them all.
  CPackedBitmap skipped;
  for (uint32_t i = 0; i < kept; ++i) {
    CPackedBitmap frame;
    frame.read(file);
    try {
      frames.push_back(std::move(frame));
    } catch (const std::bad_alloc&) {
      VRK_RAISE("Out of memory reading PBG", gMsgUnexpectedError);
    }
    for (uint32_t k = 1; k < group; ++k) skipped.read(file);
  }
  // The set was emptied at the start and takes the frames only here, so a record that fails midway
  // leaves it empty rather than half filled.
  mBitmaps = std::move(frames);
}

void CPackedBitmapSet::loadPBG(const char* name, bool remap, int32_t groupLength) {
  FILE* file = openDataFile(kArtFolder, name, "rb");
  if (!file) VRK_RAISE_F(gMsgUnexpectedError, "Unable to open PBG file %s", name);
  try {
    readPBG(file, groupLength);
  } catch (...) {
    closeDataFile(file);
    throw;
  }
  closeDataFile(file);
  for (CPackedBitmap& bitmap : mBitmaps) {
    bitmap.borrowPalettes(mPalette, mScaledPalette);
    // The name has to be in place before remapFrames(nullptr) below, which builds its table from
    // the first frame's name.
    bitmap.setName(name);
    bitmap.setBrightness(mBrightness);
  }
  if (remap) remapFrames(nullptr);
}

void CPackedBitmapSet::remapFrames(const uint8_t* palette) {
  // remapSpans overwrites the indices in place, so a second pass over the same pixels would map
  // them twice; load passes false to loadPBG and calls this once itself.
  if (gFrameBuffer.bitsPerPixel != 8 || mBitmaps.empty()) return;
  // Every frame has the set's name and no palette name of its own, so one
  // table serves them all.
  uint8_t table[256];
  if (palette)
    buildRemapTable(palette, table);
  else
    buildRemapTable(mBitmaps.front().name(), table);
  for (CPackedBitmap& bitmap : mBitmaps) bitmap.remapSpans(table);
}

void CPackedBitmapSet::load(const char* name, bool remap, int32_t groupLength) {
  free();
  // The palette file is read once, below, for the remap and the set.
  loadPBG(name, false, groupLength);
  std::memset(mName, 0, sizeof mName);
  std::strncpy(mName, name, sizeof mName - 1);
  mCommonXSize = mBitmaps.front().width();
  mCommonYSize = mBitmaps.front().height();
  // Once a side is 0 it stays 0, as sizes are at least 1: widths 20, 24, 20 give 0 at the second
  // frame, and the third differs from 0 too.
  for (const CPackedBitmap& bitmap : mBitmaps) {
    if (bitmap.width() != mCommonXSize) mCommonXSize = 0;
    if (bitmap.height() != mCommonYSize) mCommonYSize = 0;
  }
  mGroupLength = groupLength;
  uint8_t bytes[kActPaletteBytes];
  const bool found = readPaletteFile(actPaletteName(name).c_str(), bytes);
  if (found) std::memcpy(mPalette, bytes, sizeof bytes);
  // A missing file remaps by the default palette and leaves the set's as it was.
  if (remap) remapFrames(found ? bytes : reinterpret_cast<const uint8_t*>(gDefaultPalette));
  rebuildScaledPalette();
}

void CPackedBitmapSet::reload(bool remap) {
  if (isEmpty()) return;
  if (!mName[0]) {
    for (CPackedBitmap& bitmap : mBitmaps) bitmap.reload(remap);
  } else if (hasExtension(mName, ".raw")) {
    reloadJoinedRAW(remap);
  } else if (hasExtension(mName, ".pbg")) {
    // load clears mName before copying the name into it, so passing mName itself would leave the
    // set nameless.
    const std::string name = mName;
    load(name.c_str(), remap, mGroupLength);
  }
}

int CPackedBitmapSet::reloadJoinedRAW(bool remap) {
  if (isEmpty()) return 0;
  FILE* file = openDataFile(kArtFolder, mName, "rb");
  if (!file) VRK_RAISE_F(gMsgUnexpectedError, "Unable to open %s in CPackedBitmapSet::reloadJoinedRAW", mName);
  // Both sides are at most 65535, so the product fits.
  const uint32_t frameSize = static_cast<uint32_t>(mCommonXSize) * static_cast<uint32_t>(mCommonYSize);
  // Frames of 10 × 4 take 40 bytes each, so the third starts at byte 80. When a common side is 0,
  // nothing is read and refillSpans leaves the spans as they are.
  std::unique_ptr<uint8_t[]> frame(new (std::nothrow) uint8_t[frameSize == 0 ? 1 : frameSize]);
  if (!frame) {
    closeDataFile(file);
    VRK_RAISE_F(gMsgUnexpectedError, "Can't allocate %u bytes for RAW buffer in CPackedBitmapSet::loadJoinedRAW",
                frameSize);
  }
  for (CPackedBitmap& bitmap : mBitmaps) {
    if (frameSize != 0 && readDataBytes(file, frame.get(), frameSize) != frameSize) {
      closeDataFile(file);
      VRK_RAISE_F(gMsgUnexpectedError, "Error reading from %s in CPackedBitmapSet::loadJoinedRAW", mName);
    }
    bitmap.refillSpans(frame.get(), mCommonXSize, mCommonYSize, mCommonXSize);
  }
  closeDataFile(file);
  if (remap) remapFrames(nullptr);
  return 0;
}

void CPackedBitmapSet::rebuildScaledPalette() { scalePalette(mPalette, mBrightness, mScaledPalette); }

void CPackedBitmapSet::setBrightness(float factor) {
  if (factor == mBrightness) return;
  mBrightness = factor;
  rebuildScaledPalette();
  for (CPackedBitmap& bitmap : mBitmaps) bitmap.setBrightness(factor);
}

void CPackedBitmapSet::getPalette(uint8_t out[768]) const { std::memcpy(out, mScaledPalette, 768); }

CPackedBitmap* CPackedBitmapSet::getBitmap(int32_t index) {
  VRK_ASSERT(!mBitmaps.empty());
  VRK_ASSERT(index >= 0);
  VRK_ASSERT(index < numBitmaps());
  // The pointer goes into the vector, so it holds only until the frames are freed or loaded again.
  return &mBitmaps[static_cast<size_t>(index)];
}
