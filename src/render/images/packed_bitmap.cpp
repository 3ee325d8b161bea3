/*
 * Keeps 8-bit images as rows of opaque spans, reads and writes them as files, and draws them at
 * the screen's depth. mRowOffset marks where each row's spans begin and end in mSpans; load
 * produces that layout and read verifies it, and the methods that walk spans rely on it without
 * further checks. The file loaders fill the spans first and then call takePalette, which may remap
 * the pixels and keeps the palette. The draw methods choose a clip box and hand over to blit,
 * which sets up the shared pixel tables for the bitmap's palette before converting spans.
 */
#include "render/images/packed_bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <strings.h>

#include "foundation/streams/byte_order.h"
#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pixel_access.h"
#include "render/video/processor.h"
#include "render/images/raw_art.h"

// The engine palettes are also viewed as plain bytes through casts below, and padding in an entry
// would shift the colours after it.
static_assert(sizeof(PaletteEntry) == 3, "the engine palette is read as 768 bytes");

namespace {

const char kMagicPBM[4] = {'P', 'B', 'M', 0x1A};
const char kMagicPBG[4] = {'P', 'B', 'G', 0x1A};
// The magic and six 32-bit little-endian fields: width, height, two zeros, width − 1 and height −
// 1.
constexpr int kHeaderBytes = 28;
// The packer's span buffer grows this far beyond what it needs.
constexpr size_t kPackSlack = 16384;
// Span data is read in pieces of at most this size, so a row table that
// promises more than the file holds fails at the end of the file instead of
// allocating what it promises.
constexpr size_t kReadChunk = 1 << 20;

// Bytes a span of n pixels occupies: its 4-byte head and the pixels padded
// to a multiple of 4.
size_t spanBytes(uint32_t n) { return 4 + ((static_cast<size_t>(n) + 3) & ~size_t{3}); }

[[noreturn]] void raiseReadError() {
  VRK_RAISE("IO error reading PBM (possibly corrupt file).", gMsgUnexpectedError);
}
[[noreturn]] void raiseCorrupt() { VRK_RAISE("Corrupt data detected reading PBM.", gMsgUnexpectedError); }
[[noreturn]] void raiseNoMemory() { VRK_RAISE("Out of memory reading PBM", gMsgUnexpectedError); }

void readExactly(FILE* file, void* out, size_t count) {
  if (count != 0 && readDataBytes(file, out, count) != count) raiseReadError();
}

// Reads count bytes into a vector that grows only as the bytes arrive.
void readGrowing(FILE* file, std::vector<uint8_t>& out, size_t count) {
  out.clear();
  while (out.size() < count) {
    const size_t have = out.size();
    const size_t piece = std::min(count - have, kReadChunk);
    try {
      out.resize(have + piece);
    } catch (const std::bad_alloc&) {
      raiseNoMemory();
    }
    readExactly(file, out.data() + have, piece);
  }
}

// True when every row's bytes are exactly its spans in increasing x order,
// each at least one pixel long and inside the width.
bool spansAreSound(const std::vector<uint8_t>& spans, const std::vector<int32_t>& offsets, uint32_t width) {
  // The caller must already have checked that the offsets never decrease and that the last one
  // equals the size of spans.
  for (size_t r = 0; r + 1 < offsets.size(); ++r) {
    size_t pos = static_cast<size_t>(offsets[r]);
    const size_t end = static_cast<size_t>(offsets[r + 1]);
    uint32_t nextFree = 0;
    while (pos < end) {
      if (end - pos < 4) return false;
      const uint32_t x = loadLE16(&spans[pos]);
      const uint32_t n = loadLE16(&spans[pos + 2]);
      // Both values come from 16 bits, so x + n cannot overflow. After a span with x = 2 and n =
      // 3, nextFree is 5: a span at 5 may follow directly, one at 4 overlaps and is refused.
      if (n == 0 || x < nextFree || x + n > width) return false;
      const size_t bytes = spanBytes(n);
      // Comparing with the bytes left before advancing keeps pos from passing end, so end - pos
      // never wraps around.
      if (bytes > end - pos) return false;
      pos += bytes;
      nextFree = x + n;
    }
  }
  return true;
}

// Longer names are cut and null gives an empty name; the zero fill guarantees the terminator. from
// must not point into to, which is cleared before the copy.
void copyName(char (&to)[CPackedBitmap::kNameSize], const char* from) {
  std::memset(to, 0, sizeof to);
  if (from) std::strncpy(to, from, sizeof to - 1);
}

}  // namespace

bool gKeepPixelTables = true;

// A kept copy of the pixel values for one palette, together with the depth and format they depend
// on. usePixelTables reuses it only when all three still match.
struct CPackedBitmap::SPixelTable {
  uint8_t palette[kActPaletteBytes];  // as drawn
  int32_t bitsPerPixel;
  SPixelFormat format;
  uint32_t pixels[256];
};

namespace {

bool sameChannel(const SChannelInfo& a, const SChannelInfo& b) {
  return a.shift == b.shift && a.scale == b.scale && a.dropped == b.dropped;
}

bool samePixelFormat(const SPixelFormat& a, const SPixelFormat& b) {
  return a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
         sameChannel(a.red, b.red) && sameChannel(a.green, b.green) && sameChannel(a.blue, b.blue);
}

}  // namespace

CPackedBitmap::CPackedBitmap() = default;
// Defined here because destroying mPixelTable needs the complete SPixelTable, which only this
// source defines.
CPackedBitmap::~CPackedBitmap() = default;

CPackedBitmap::CPackedBitmap(CPackedBitmap&& other) noexcept { *this = std::move(other); }

CPackedBitmap& CPackedBitmap::operator=(CPackedBitmap&& other) noexcept {
  // Without this check, moving a bitmap onto itself would clear it in the lines at the end.
  if (this == &other) return *this;
  std::memcpy(mName, other.mName, sizeof mName);
  std::memcpy(mPaletteName, other.mPaletteName, sizeof mPaletteName);
  mSpans = std::move(other.mSpans);
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mRowOffset = std::move(other.mRowOffset);
  // Owned palettes live on the heap and move with their block; borrowed
  // ones stay where they are.
  mOwnedPalettes = std::move(other.mOwnedPalettes);
  mPalette = other.mPalette;
  mScaledPalette = other.mScaledPalette;
  mBrightness = other.mBrightness;
  mPixelTable = std::move(other.mPixelTable);
  // The source must forget its palette pointers: they now belong to this bitmap or its lender, and
  // ensureOwnedPalettes allocates only when mPalette is null. With its sides at zero the source
  // reports itself empty.
  other.mPalette = nullptr;
  other.mScaledPalette = nullptr;
  other.mWidth = 0;
  other.mHeight = 0;
  other.mSpans.clear();
  other.mRowOffset.clear();
  return *this;
}

// Drops only the image. Names, palettes, brightness and the kept pixel table survive, so a
// following load goes on with them.
void CPackedBitmap::free() {
  mSpans = {};
  mRowOffset = {};
  mWidth = 0;
  mHeight = 0;
}

// A fully transparent image is not empty: it has sides and a row table, only no spans.
bool CPackedBitmap::isEmpty() const { return mRowOffset.empty() || mWidth == 0 || mHeight == 0; }

void CPackedBitmap::setName(const char* name) { copyName(mName, name); }
void CPackedBitmap::setPaletteName(const char* name) { copyName(mPaletteName, name); }

// Packing: every run of pixels that differ from the transparent index becomes
// a span; after each row the running size is that row's end offset.
void CPackedBitmap::load(const uint8_t* pixels, int32_t width, int32_t height, int transparentIndex,
                         int32_t rowStride) {
  // Clearing before the size check means that a refused size leaves an empty bitmap, not the old
  // image.
  free();
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    VRK_RAISE_F(gMsgUnexpectedError, "Invalid bitmap size %d x %d in CPackedBitmap::load", width, height);
  mWidth = width;
  mHeight = height;
  try {
    // One entry more than rows, so that row r always spans entries r to r + 1. The first stays 0.
    mRowOffset.assign(static_cast<size_t>(height) + 1, 0);
  } catch (const std::bad_alloc&) {
    VRK_RAISE("Unable to allocate memory for rowOffset table in CPackedBitmap::load", gMsgUnexpectedError);
  }
  const ptrdiff_t stride = rowStride == 0 ? width : rowStride;
  std::vector<uint8_t> spans;
  const uint8_t* row = pixels;
  for (int32_t r = 0; r < height; ++r, row += stride) {
    int32_t x = 0;
    while (x < width) {
      // The comparison is done in int, so a transparentIndex outside 0..255, such as -1, matches
      // no pixel and each row becomes a single span.
      if (row[x] == transparentIndex) {
        ++x;
        continue;
      }
      // With 0 transparent, the row 0 0 7 7 7 0 9 gives the spans x = 2, n = 3 and x = 6, n = 1.
      // Each takes 8 bytes with its head and padding, so the row takes 16.
      int32_t end = x;
      while (end < width && row[end] != transparentIndex) ++end;
      const uint32_t n = static_cast<uint32_t>(end - x);
      const size_t at = spans.size();
      const size_t needed = at + spanBytes(n);
      // The buffer at least doubles when it grows, so that packing a large
      // image copies its spans a bounded number of times; the 16 KiB step
      // keeps small images from growing span by span.
      const size_t capacity = std::max(needed + kPackSlack, 2 * spans.capacity());
      try {
        if (spans.capacity() < needed) spans.reserve(capacity);
        // New bytes are zeroed by resize, so the padding after the pixels has a fixed value when
        // the bitmap is written to a file.
        spans.resize(needed);
      } catch (const std::bad_alloc&) {
        VRK_RAISE_F(gMsgUnexpectedError, "Out of memory packing file \"%s\" on row %u trying to get %u bytes",
                    mName, static_cast<unsigned>(r), static_cast<unsigned>(capacity));
      }
      // Start and length are stored in 16 bits each, so kMaxSide must not be raised above 65535.
      storeLE16(&spans[at], static_cast<uint16_t>(x));
      storeLE16(&spans[at + 2], static_cast<uint16_t>(n));
      std::memcpy(&spans[at + 4], row + x, n);
      x = end;
    }
    // A row without visible pixels repeats the previous offset, which makes the loops over its
    // spans end at once.
    mRowOffset[static_cast<size_t>(r) + 1] = static_cast<int32_t>(spans.size());
  }
  spans.shrink_to_fit();
  mSpans = std::move(spans);
}

// Everything is read and checked in local variables, and the members are set only at the end, so a
// failed read leaves an empty bitmap.
void CPackedBitmap::read(FILE* file) {
  free();
  uint8_t header[kHeaderBytes];
  readExactly(file, header, sizeof header);
  if (std::memcmp(header, kMagicPBM, 4) != 0) raiseCorrupt();
  const uint32_t width = loadLE32(header + 4);
  const uint32_t height = loadLE32(header + 8);
  // Checked before the sides decide the size of the row table. They are unsigned here, so a
  // negative number in the file shows up as a huge one and is refused.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) raiseCorrupt();
  if (loadLE32(header + 12) != 0 || loadLE32(header + 16) != 0 || loadLE32(header + 20) != width - 1 ||
      loadLE32(header + 24) != height - 1)
    raiseCorrupt();

  std::vector<uint8_t> table;
  std::vector<int32_t> offsets;
  try {
    table.resize((static_cast<size_t>(height) + 1) * 4);
    offsets.resize(static_cast<size_t>(height) + 1);
  } catch (const std::bad_alloc&) {
    raiseNoMemory();
  }
  readExactly(file, table.data(), table.size());
  // Stored values of 2^31 and above turn negative here. The checks that follow catch them, since
  // the offsets must start at 0 and never fall.
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = static_cast<int32_t>(loadLE32(&table[i * 4]));
  if (offsets[0] != 0) raiseCorrupt();
  for (size_t i = 0; i + 1 < offsets.size(); ++i)
    if (offsets[i] > offsets[i + 1]) raiseCorrupt();

  // An image without visible pixels has no span data at all: reading its
  // zero bytes succeeds.
  std::vector<uint8_t> spans;
  // The last offset is the total size of the span data.
  readGrowing(file, spans, static_cast<size_t>(offsets[height]));
  if (!spansAreSound(spans, offsets, width)) raiseCorrupt();

  mWidth = static_cast<int32_t>(width);
  mHeight = static_cast<int32_t>(height);
  mRowOffset = std::move(offsets);
  mSpans = std::move(spans);
}

void CPackedBitmap::write(FILE* file) const {
  uint8_t header[kHeaderBytes];
  std::memcpy(header, kMagicPBM, 4);
  storeLE32(header + 4, static_cast<uint32_t>(mWidth));
  storeLE32(header + 8, static_cast<uint32_t>(mHeight));
  storeLE32(header + 12, 0);
  storeLE32(header + 16, 0);
  storeLE32(header + 20, static_cast<uint32_t>(mWidth - 1));
  storeLE32(header + 24, static_cast<uint32_t>(mHeight - 1));
  std::vector<uint8_t> table(mRowOffset.size() * 4);
  // The row table goes out in little-endian order. The spans need no such step, because their
  // heads are already little-endian in memory.
  for (size_t i = 0; i < mRowOffset.size(); ++i) storeLE32(&table[i * 4], static_cast<uint32_t>(mRowOffset[i]));
  std::fwrite(header, 1, sizeof header, file);
  if (!table.empty()) std::fwrite(table.data(), 1, table.size(), file);
  if (!mSpans.empty()) std::fwrite(mSpans.data(), 1, mSpans.size(), file);
  // The stream's error flag stays set once a write has failed, so one test covers all three
  // writes.
  if (std::ferror(file)) VRK_RAISE("Error writing PBM", gMsgUnexpectedError);
}

void writePBGHeader(int32_t count, FILE* file) {
  uint8_t header[8];
  std::memcpy(header, kMagicPBG, 4);
  storeLE32(header + 4, static_cast<uint32_t>(count));
  std::fwrite(header, 1, sizeof header, file);
  if (std::ferror(file)) VRK_RAISE("Error writing PBG header", gMsgUnexpectedError);
}

void CPackedBitmap::loadPBM(const char* name, bool remap) {
  free();
  setName(name);
  // With no palette name, remapToScreenPalette falls back to the bitmap's own name.
  setPaletteName(nullptr);
  FILE* file = openDataFile(kArtFolder, name, "rb");
  if (!file) VRK_RAISE_F(gMsgUnexpectedError, "Unable to open PBM file %s", name);
  try {
    read(file);
  } catch (...) {
    closeDataFile(file);
    throw;
  }
  closeDataFile(file);
  // Comes after the read, because a remap rewrites the pixels just loaded.
  takePalette(actPaletteName(name).c_str(), remap);
}

void CPackedBitmap::loadRAW(const char* name, int32_t width, int32_t height, int transparentIndex, bool remap,
                            const char* paletteName) {
  free();
  setName(name);
  // load makes the same check, but only after the product below has decided how much to read, so
  // negative sides have to be stopped here.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    VRK_RAISE_F(gMsgUnexpectedError, "Invalid bitmap size %d x %d in CPackedBitmap::load", width, height);
  const uint32_t size = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  std::unique_ptr<uint8_t[]> pixels = loadBitmapFile(name, size);
  load(pixels.get(), width, height, transparentIndex, 0);
  const std::string act = paletteName && *paletteName ? std::string(paletteName) : actPaletteName(name);
  // Stored so that reloadRAW later uses the same palette, including one the caller named
  // explicitly.
  setPaletteName(act.c_str());
  takePalette(act.c_str(), remap);
}

// Reads the pixels again from the file the bitmap is named after. An empty bitmap, or one whose
// name has neither extension, stays as it is.
void CPackedBitmap::reload(bool remap) {
  if (isEmpty()) return;
  if (hasExtension(mName, ".raw")) {
    reloadRAW(remap);
  } else if (hasExtension(mName, ".pbm")) {
    // loadPBM clears mName before copying the name into it, so it must be given a separate copy.
    const std::string name = mName;
    loadPBM(name.c_str(), remap);
  }
}

// Refreshes the pixel values but keeps the existing spans: what was transparent stays so, whatever
// the file now holds there. The fresh pixels carry file indices again, so a remap here is not
// applied on top of an earlier one.
void CPackedBitmap::reloadRAW(bool remap) {
  if (isEmpty()) return;
  const uint32_t size = static_cast<uint32_t>(mWidth) * static_cast<uint32_t>(mHeight);
  std::unique_ptr<uint8_t[]> pixels = loadBitmapFile(mName, size);
  refillSpans(pixels.get(), mWidth, mHeight, mWidth);
  if (!mPaletteName[0]) setPaletteName(actPaletteName(mName).c_str());
  const std::string act = mPaletteName;
  takePalette(act.c_str(), remap);
}

void CPackedBitmap::refillSpans(const uint8_t* pixels, int32_t srcWidth, int32_t srcHeight, int32_t stride) {
  // Rows and columns that the source does not cover keep their old pixels.
  const int32_t rows = std::min(mHeight, srcHeight);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* source = pixels + static_cast<ptrdiff_t>(r) * stride;
    for (size_t pos = static_cast<size_t>(mRowOffset[r]); pos < static_cast<size_t>(mRowOffset[r + 1]);) {
      const int32_t x = loadLE16(&mSpans[pos]);
      const int32_t n = loadLE16(&mSpans[pos + 2]);
      // Cut to the source width: a span with x = 8 and n = 6 over a source 10 wide takes 2 pixels.
      // A span starting beyond the source gives zero or less and is skipped.
      const int32_t count = std::min(n, srcWidth - x);
      if (count > 0) std::memcpy(&mSpans[pos + 4], source + x, static_cast<size_t>(count));
      // Advances by the stored length, not the copied count, to land on the next head.
      pos += spanBytes(static_cast<uint32_t>(n));
    }
  }
}

void CPackedBitmap::remapToScreenPalette() {
  // At other depths the pixels keep the indices of their own palette, which blit converts through
  // the pixel tables.
  if (gFrameBuffer.bitsPerPixel != 8) return;
  uint8_t table[256];
  buildRemapTable(mPaletteName[0] ? mPaletteName : mName, table);
  remapSpans(table);
}

// Rewrites the pixels in place, so a second call translates indices that are already translated.
// Transparency lies in the gaps between spans, so no result of the table can make a pixel
// transparent or change a span's shape.
void CPackedBitmap::remapSpans(const uint8_t table[256]) {
  for (size_t r = 0; r + 1 < mRowOffset.size(); ++r) {
    for (size_t pos = static_cast<size_t>(mRowOffset[r]); pos < static_cast<size_t>(mRowOffset[r + 1]);) {
      const uint32_t n = loadLE16(&mSpans[pos + 2]);
      for (uint32_t i = 0; i < n; ++i) mSpans[pos + 4 + i] = table[mSpans[pos + 4 + i]];
      pos += spanBytes(n);
    }
  }
}

// Returns the palette index, or -1 for a transparent pixel or a position outside the bitmap. No
// test of x is needed, since a column outside lies in no span.
int CPackedBitmap::pixelAt(int32_t x, int32_t row) const {
  if (isEmpty() || row < 0 || row >= mHeight) return -1;
  for (size_t pos = static_cast<size_t>(mRowOffset[row]); pos < static_cast<size_t>(mRowOffset[row + 1]);) {
    const int32_t start = loadLE16(&mSpans[pos]);
    const int32_t n = loadLE16(&mSpans[pos + 2]);
    if (x >= start && x < start + n) return mSpans[pos + 4 + static_cast<size_t>(x - start)];
    pos += spanBytes(static_cast<uint32_t>(n));
  }
  return -1;
}

void CPackedBitmap::ensureOwnedPalettes() {
  // Borrowed palettes count as present, so nothing is allocated over them.
  if (mPalette) return;
  // One zeroed block holds both palettes: the original in the first 768 bytes, the
  // brightness-scaled one after it.
  mOwnedPalettes.reset(new uint8_t[2 * kActPaletteBytes]());
  mPalette = mOwnedPalettes.get();
  mScaledPalette = mOwnedPalettes.get() + kActPaletteBytes;
}

// The bitmap does not own this memory, so the lender has to keep it alive as long as the bitmap
// uses it.
void CPackedBitmap::borrowPalettes(uint8_t* palette, uint8_t* scaledPalette) {
  mOwnedPalettes.reset();
  mPalette = palette;
  mScaledPalette = scaledPalette;
}

void CPackedBitmap::rebuildScaledPalette() {
  if (!mPalette || !mScaledPalette) return;
  scalePalette(mPalette, mBrightness, mScaledPalette);
}

// Reads the palette, remaps the pixels if asked at 8 bits, then keeps the colours. When the file
// is missing, the remap still takes place, but the palette held before stays.
void CPackedBitmap::takePalette(const char* actName, bool remap) {
  uint8_t bytes[kActPaletteBytes];
  const bool found = readPaletteFile(actName, bytes);
  if (remap && gFrameBuffer.bitsPerPixel == 8) {
    // The remap goes by the palette name with ".ACT": when that is the file
    // just read (names match in any case), its bytes serve, the default
    // palette standing in for a missing file.
    uint8_t table[256];
    if (strcasecmp(actPaletteName(actName).c_str(), actName) == 0)
      buildRemapTable(found ? bytes : reinterpret_cast<const uint8_t*>(gDefaultPalette), table);
    else
      buildRemapTable(actName, table);
    remapSpans(table);
  }
  if (!found) return;
  ensureOwnedPalettes();
  // With borrowed palettes this writes into the lender's memory, so the other bitmaps sharing it
  // see the new colours too.
  std::memcpy(mPalette, bytes, sizeof bytes);
  rebuildScaledPalette();
}

void CPackedBitmap::setBrightness(float factor) {
  if (factor == mBrightness) return;
  mBrightness = factor;
  // A borrowed scaled palette may serve several bitmaps, so it is left to its owner; only the
  // factor is recorded here.
  if (mOwnedPalettes) rebuildScaledPalette();
}

void CPackedBitmap::getPalette(uint8_t out[768]) const {
  if (mScaledPalette) {
    std::memcpy(out, mScaledPalette, kActPaletteBytes);
  } else if (mPalette) {
    scalePalette(mPalette, mBrightness, out);
  } else {
    std::memset(out, 0, kActPaletteBytes);
  }
}

// Picks the scaled palette first, then the original, then the engine palette for a bitmap that has
// none.
const uint8_t* CPackedBitmap::drawPalette() const {
  if (mScaledPalette) return mScaledPalette;
  if (mPalette) return mPalette;
  return reinterpret_cast<const uint8_t*>(gPalette);
}

// gPixel16 and gPixel32 are shared by everything that draws, so they must be set for this palette
// before each drawing, even if nothing about this bitmap has changed.
void CPackedBitmap::usePixelTables(const uint8_t* palette) const {
  const int32_t bits = gFrameBuffer.bitsPerPixel;
  // Compared by content: a set's frames share one palette that the set
  // rescales in place, and a palette may be read again over the old one.
  const SPixelTable* kept = mPixelTable.get();
  if (gKeepPixelTables && kept && kept->bitsPerPixel == bits && samePixelFormat(kept->format, gPixelFormat) &&
      std::memcmp(kept->palette, palette, kActPaletteBytes) == 0) {
    restorePixelTables(palette, kept->pixels);
    return;
  }
  buildPixelTables(palette);
  if (!gKeepPixelTables) return;
  if (!mPixelTable) mPixelTable = std::make_unique<SPixelTable>();
  SPixelTable& table = *mPixelTable;
  std::memcpy(table.palette, palette, kActPaletteBytes);
  table.bitsPerPixel = bits;
  table.format = gPixelFormat;
  // Copied out of the global table for the current depth; 16-bit values are widened.
  for (int i = 0; i < 256; ++i) table.pixels[i] = bits == 32 ? gPixel32[i] : gPixel16[i];
}

// Everything drawn goes through here: the source rectangle (left, top)–
// (right, bottom) lands with (left, top) at screen (x, y); the rectangle is
// cut to the bitmap and to the clip box (inclusive, already inside the frame).
void CPackedBitmap::blit(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         SClipBox clip, const SMaskImage* mask, int32_t maskX, int32_t maskY) const {
  if (isEmpty()) return;
  // Worked in 64 bits so that extreme coordinates cannot overflow before they are cut.
  const int64_t originX = static_cast<int64_t>(x) - left;  // screen column of bitmap column 0
  const int64_t originY = static_cast<int64_t>(y) - top;
  // The limits are in bitmap coordinates. Drawn at x = -5 with left = 0 and a clip box starting at
  // 0, originX is -5 and l becomes 5, so bitmap column 5 lands in screen column 0.
  const int64_t l = std::max<int64_t>({left, 0, clip.left - originX});
  const int64_t t = std::max<int64_t>({top, 0, clip.top - originY});
  const int64_t r = std::min<int64_t>({right, mWidth - 1, clip.right - originX});
  const int64_t b = std::min<int64_t>({bottom, mHeight - 1, clip.bottom - originY});
  if (l > r || t > b) return;

  const int32_t bytesPerPixel = gFrameBuffer.bitsPerPixel / 8;
  // At 8 bits no pixel tables are prepared, as the screen itself holds palette indices.
  if (gFrameBuffer.bitsPerPixel != 8) usePixelTables(drawPalette());
  const RowConverter convert = rowConverterFor(gFrameBuffer.bitsPerPixel);

  for (int64_t row = t; row <= b; ++row) {
    const int32_t screenY = static_cast<int32_t>(originY + row);
    uint8_t* line = gFrameBuffer.rows[screenY];
    for (size_t pos = static_cast<size_t>(mRowOffset[row]); pos < static_cast<size_t>(mRowOffset[row + 1]);) {
      const int64_t start = loadLE16(&mSpans[pos]);
      const int64_t n = loadLE16(&mSpans[pos + 2]);
      const uint8_t* pixels = &mSpans[pos + 4];
      // Advanced before the visibility test, so that the continue below moves on to the next span.
      pos += spanBytes(static_cast<uint32_t>(n));
      // Cuts the span to the visible columns: a span covering 2..9 with l = 5 is drawn from 5,
      // three pixels into its data.
      const int64_t from = std::max(start, l);
      const int64_t to = std::min(start + n - 1, r);
      if (from > to) continue;
      if (!mask) {
        convert(line + (originX + from) * bytesPerPixel, pixels + (from - start), static_cast<int32_t>(to - from + 1));
        continue;
      }
      for (int64_t sx = from; sx <= to; ++sx) {
        const uint8_t index = pixels[sx - start];
        // The mask position counts from the requested left and top, not from the clipped ones, so
        // clipping does not slide the mask over the image.
        const uint8_t* m = mask->at(static_cast<int32_t>(maskX + (sx - left)), static_cast<int32_t>(maskY + (row - top)));
        // A pixel is drawn only where the mask byte is 0. Index 0 and positions for which the mask
        // returns null are skipped.
        if (index == 0 || !m || *m != 0) continue;
        storeIndexPixel(static_cast<int32_t>(originX + sx), screenY, index);
      }
    }
  }
}

// The clip window's inside (its border stays untouched), within the frame.
CPackedBitmap::SClipBox CPackedBitmap::innerClipWindow() {
  const FrameBufferDesc& f = gFrameBuffer;
  const int64_t rows = frameRows();
  // A window of 0..639 in a frame 640 wide gives 1..638. If window and frame do not meet, a lower
  // bound exceeds its upper one and blit draws nothing.
  return SClipBox{std::max<int64_t>(f.xMin + 1, 0), std::max<int64_t>(f.yMin + 1, 0),
                  std::min<int64_t>(f.xMax - 1, f.xSize - 1), std::min<int64_t>(f.yMax - 1, rows - 1)};
}

// Draws the whole bitmap against the full frame; the clip window is ignored here, unlike in the
// other draw methods.
void CPackedBitmap::drawRows(int32_t x, int32_t firstRow) const {
  const int64_t rows = frameRows();
  blit(x, firstRow, 0, 0, mWidth - 1, mHeight - 1, SClipBox{0, 0, gFrameBuffer.xSize - 1, rows - 1}, nullptr, 0, 0);
}

void CPackedBitmap::drawRegion(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  blit(x, y, left, top, right, bottom, innerClipWindow(), nullptr, 0, 0);
}

void CPackedBitmap::drawInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  // The part of the bitmap that falls inside the rectangle, in bitmap
  // coordinates, drawn where it belongs.
  const int64_t l = std::max<int64_t>(0, static_cast<int64_t>(left) - x);
  const int64_t t = std::max<int64_t>(0, static_cast<int64_t>(top) - y);
  const int64_t r = std::min<int64_t>(mWidth - 1, static_cast<int64_t>(right) - x);
  const int64_t b = std::min<int64_t>(mHeight - 1, static_cast<int64_t>(bottom) - y);
  // Also ends the call for an empty bitmap, whose right limit is at most -1.
  if (l > r || t > b) return;
  // The casts lose nothing: l to b lie within the bitmap by now, and x + l is simply the larger of
  // x and left. With x = 100 and left = 110, bitmap column 10 is drawn at 110.
  drawRegion(static_cast<int32_t>(x + l), static_cast<int32_t>(y + t), static_cast<int32_t>(l),
             static_cast<int32_t>(t), static_cast<int32_t>(r), static_cast<int32_t>(b));
}

// Mask pixel (maskX, maskY) lies over the source's (left, top), and both advance together from
// there.
void CPackedBitmap::drawMasked(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               const SMaskImage& mask, int32_t maskX, int32_t maskY) const {
  blit(x, y, left, top, right, bottom, innerClipWindow(), &mask, maskX, maskY);
}
