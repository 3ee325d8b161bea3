#pragma once
// Packed bitmaps: 8-bit art whose rows keep only the runs of visible pixels,
// so drawing skips transparent areas and needs no colour key.
//
// PBM file (integers little-endian):
//   0   "PBM" 0x1A
//   4   width, 8 height (unsigned, at least 1)
//   12  left 0, 16 top 0, 20 right width − 1, 24 bottom height − 1
//   28  rowOffset[height + 1]: signed offsets into the span data; entry 0 is
//       0, entry r is where row r's spans begin, entry height is the data's
//       size; they never decrease
//   32 + 4 × height  the span data
// A row's spans come in increasing x order, one per maximal run of visible
// pixels: x (u16), length n (u16, at least 1), the n palette indices, then
// padding so that the next span starts 4 + n rounded up to 4 bytes later.
// A row without visible pixels has no span.
//
// PBG file: "PBG" 0x1A, a 32-bit image count, then that many PBM records.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct SMaskImage;

class CPackedBitmap {
public:
  static constexpr int kNameSize = 20;  // 19 characters and a NUL
  // Spans store x and length in 16 bits, so no side can be longer; bounding
  // the height the same way keeps every size product inside 32 bits.
  static constexpr int32_t kMaxSide = 65535;
  // Bit 0 of the flags: the bitmap owns both palettes.
  static constexpr uint32_t kOwnsPalettes = 1;

  CPackedBitmap();
  ~CPackedBitmap();
  CPackedBitmap(CPackedBitmap&& other) noexcept;
  CPackedBitmap& operator=(CPackedBitmap&& other) noexcept;
  CPackedBitmap(const CPackedBitmap&) = delete;
  CPackedBitmap& operator=(const CPackedBitmap&) = delete;

  // Frees the spans and the row table; name and palettes stay.
  void free();
  bool isEmpty() const;

  // Packs an 8-bit image in memory (rowStride 0: the width).
  void load(const uint8_t* pixels, int32_t width, int32_t height, int transparentIndex, int32_t rowStride);
  // Reads ART\name; with remap, maps it to the screen palette (8-bit screens);
  // then takes the palette from the name with ".ACT" when that file exists.
  void loadPBM(const char* name, bool remap);
  // Reads and packs a RAW file of width × height bytes from the art folder;
  // the palette comes from paletteName (null or empty: the name with ".ACT").
  void loadRAW(const char* name, int32_t width, int32_t height, int transparentIndex, bool remap,
               const char* paletteName);
  // Reads the file the bitmap came from again (".raw" or ".pbm").
  void reload(bool remap);
  // Refills the existing spans from the RAW file (only pixels that were
  // visible when packed change) and re-reads the palette.
  void reloadRAW(bool remap);

  // Reads one PBM record at the file's position; the record is checked whole
  // (header, row table, every span against the width and its row) before the
  // bitmap takes it.
  void read(FILE* file);
  // Writes one PBM record.
  void write(FILE* file) const;

  // Maps every span pixel through the remap table of the palette name (or the
  // name when there is none); 8-bit screens only.
  void remapToScreenPalette();
  // Replaces every span pixel p by table[p].
  void remapSpans(const uint8_t table[256]);
  // Copies the pixels of an image into the existing spans; pixels outside
  // the image (srcWidth × srcHeight, rows stride bytes apart) stay.
  void refillSpans(const uint8_t* pixels, int32_t srcWidth, int32_t srcHeight, int32_t stride);

  // The palette index at (x, row), or −1 when no span covers it.
  int pixelAt(int32_t x, int32_t row) const;

  void setBrightness(float factor);
  // The 768-byte palette as drawn (scaled by the brightness).
  void getPalette(uint8_t out[768]) const;

  // Draws every row at (x, firstRow) (clipped only to the frame buffer).
  void drawRows(int32_t x, int32_t firstRow) const;
  // Draws the bitmap rectangle (left, top)–(right, bottom), inclusive, with
  // its top-left corner at screen (x, y), strictly inside the clip window.
  void drawRegion(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // Draws the whole bitmap at (x, y) clipped to the inclusive screen rectangle.
  void drawInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // drawRegion writing only where the mask byte (mask (maskX, maskY) matching
  // the region's top-left) is 0 and the source index is not 0.
  void drawMasked(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  const SMaskImage& mask, int32_t maskX, int32_t maskY) const;

  // Shares a set's palettes (the bitmap no longer owns any).
  void borrowPalettes(uint8_t* palette, uint8_t* scaledPalette);
  void setName(const char* name);
  void setPaletteName(const char* name);

  const char* name() const { return mName; }
  const char* paletteName() const { return mPaletteName; }
  int32_t width() const { return mWidth; }
  int32_t height() const { return mHeight; }
  const std::vector<int32_t>& rowOffsets() const { return mRowOffset; }
  const std::vector<uint8_t>& spanData() const { return mSpans; }
  const uint8_t* palette() const { return mPalette; }
  const uint8_t* scaledPalette() const { return mScaledPalette; }
  uint32_t flags() const { return mOwnedPalettes ? kOwnsPalettes : 0; }
  float brightness() const { return mBrightness; }

private:
  struct SClipBox {
    int64_t left, top, right, bottom;
  };
  void blit(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom, SClipBox clip,
            const SMaskImage* mask, int32_t maskX, int32_t maskY) const;
  static SClipBox innerClipWindow();
  const uint8_t* drawPalette() const;
  // Fills the frame's pixel tables for the palette: from the table kept for
  // it when the palette (as drawn, brightness included) and the frame's pixel
  // format are what it was made for, else built and kept.
  void usePixelTables(const uint8_t* palette) const;
  void ensureOwnedPalettes();
  void rebuildScaledPalette();
  // Reads the palette file actName once: with remap on an 8-bit screen maps
  // the spans to the screen palette, then takes the palette when the file
  // exists (a missing one leaves the palettes as they were).
  void takePalette(const char* actName, bool remap);

  char mName[kNameSize] = {};
  char mPaletteName[kNameSize] = {};
  std::vector<uint8_t> mSpans;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  std::vector<int32_t> mRowOffset;
  uint8_t* mPalette = nullptr;
  uint8_t* mScaledPalette = nullptr;
  std::unique_ptr<uint8_t[]> mOwnedPalettes;  // palette then scaled palette
  float mBrightness = 1.0f;
  // The 256-entry pixel table of the palette last drawn with, kept across
  // blits: a panel draws dozens of bitmaps a frame, and building the table
  // for each cost as much as a small bitmap's pixels.
  struct SPixelTable;
  mutable std::unique_ptr<SPixelTable> mPixelTable;
};

// Off, every blit builds its pixel tables anew as if none were kept (for
// measuring what keeping them saves).
extern bool gKeepPixelTables;

// Writes the 8-byte PBG header: "PBG" 0x1A and the image count.
void writePBGHeader(int32_t count, FILE* file);
