#pragma once
// A numbered series of packed bitmaps (the frames of a needle, a switch or a
// counter) that share one palette, read from a PBG file: "PBG" 0x1A, a
// 32-bit image count, then that many PBM records (see packed_bitmap.h).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "render/images/packed_bitmap.h"

class CPackedBitmapSet {
public:
  CPackedBitmapSet();
  ~CPackedBitmapSet();
  CPackedBitmapSet(const CPackedBitmapSet&) = delete;
  CPackedBitmapSet& operator=(const CPackedBitmapSet&) = delete;

  void free();
  bool isEmpty() const { return mBitmaps.empty(); }

  // Reads ART\name as a PBG keeping every groupLength-th image (images 0, L,
  // 2L ...), then the set's palette from the name with ".ACT".
  void load(const char* name, bool remap, int32_t groupLength);
  // The file part of load: opens, reads, closes; with remap on an 8-bit
  // screen maps every frame by the file's palette.
  void loadPBG(const char* name, bool remap, int32_t groupLength);
  // Reads a PBG from an open file. A file with no images, or with fewer
  // than one group, is refused.
  void readPBG(FILE* file, int32_t groupLength);
  // Reads the file again (".raw": reloadJoinedRAW; ".pbg": load); a set
  // without a name reloads each bitmap.
  void reload(bool remap);
  // Refills every frame's spans from ART\<name>, a RAW file of the frames
  // one after another, commonXSize × commonYSize bytes each. Returns 0.
  int reloadJoinedRAW(bool remap);

  void setBrightness(float factor);
  void getPalette(uint8_t out[768]) const;

  CPackedBitmap* getBitmap(int32_t index);

  int32_t numBitmaps() const { return static_cast<int32_t>(mBitmaps.size()); }
  const char* name() const { return mName; }
  int32_t commonXSize() const { return mCommonXSize; }
  int32_t commonYSize() const { return mCommonYSize; }
  int32_t groupLength() const { return mGroupLength; }
  float brightness() const { return mBrightness; }
  const uint8_t* palette() const { return mPalette; }
  const uint8_t* scaledPalette() const { return mScaledPalette; }

private:
  void rebuildScaledPalette();
  // Maps every frame to the screen palette (8-bit screens only) by one
  // table: from the given 768-byte palette, or null for the set's name's.
  void remapFrames(const uint8_t* palette);

  std::vector<CPackedBitmap> mBitmaps;
  char mName[CPackedBitmap::kNameSize] = {};
  // The width and height every frame shares, 0 when they differ.
  int32_t mCommonXSize = 0;
  int32_t mCommonYSize = 0;
  int32_t mGroupLength = 1;
  uint8_t mPalette[768] = {};
  uint8_t mScaledPalette[768] = {};
  float mBrightness = 1.0f;
};
