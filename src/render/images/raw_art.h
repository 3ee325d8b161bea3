#pragma once
// The art files of cockpits, gauges, fonts and cursors: raw 8-bit bitmaps
// (width × height palette indices, rows top to bottom, no header; the size
// comes from the caller) and their .ACT palettes (256 × red, green, blue,
// 768 bytes) in the art folder; remapping an image to the screen palette;
// the palette-to-pixel tables of 16 and 32 bits; and the plain and blended
// single-pixel writes of the antialiasing code.
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int kActPaletteBytes = 768;
// The folder of the art files.
inline constexpr char kArtFolder[] = "art";

// The palette file of an image: its extension replaced by ".ACT", or ".ACT"
// appended when it has none.
std::string actPaletteName(const char* imageName);
// True when the name's last extension is the given one (".raw"), ignoring case.
bool hasExtension(const char* name, const char* extension);
// The path up to the first '.' of its file name (after the last '\\' or '/')
// followed by extension; the whole path when the file name has no '.'.
std::string withExtension(const char* path, const char* extension);

// Reads exactly size bytes of ART\name into buffer.
void loadBitmapFile(const char* name, uint8_t* buffer, uint32_t size);
// The same into a buffer of its own.
std::unique_ptr<uint8_t[]> loadBitmapFile(const char* name, uint32_t size);

// Loads ART\name into buffer (nothing without a buffer) and remaps it with
// remapBitmap.
void loadBitmapRemapped(const char* name, uint8_t* buffer, uint32_t size, int keptIndex);
// Replaces each of count pixels by its nearest screen-palette index through
// the remap table of name's palette; keptIndex (0..255) maps to itself.
void remapBitmap(const char* name, uint8_t* pixels, uint32_t count, int keptIndex);
// table[i] = gColorMap entry of name's palette entry i.
void buildRemapTable(const char* name, uint8_t table[256]);
// The same for a palette already read.
void buildRemapTable(const uint8_t palette[kActPaletteBytes], uint8_t table[256]);

// Reads the 768 bytes of name's .ACT palette from the art folder; a missing
// file gives the default palette (ART\default.act), a short one an error.
void loadACTPalette(const char* name, uint8_t palette[kActPaletteBytes]);
// Reads ART\actName (a palette file's own name) when it exists: false when it
// is missing (palette untouched); a short file is an error.
bool readPaletteFile(const char* actName, uint8_t palette[kActPaletteBytes]);
// to = from × brightness for each of the 768 bytes, truncated toward zero and
// held to 0..255.
void scalePalette(const uint8_t from[kActPaletteBytes], float brightness, uint8_t to[kActPaletteBytes]);

// Rebuilds gPixel32 (32-bit screen) or gPixel16 (otherwise) from a 768-byte
// palette in the frame's channel layout and remembers it as the current one.
void buildPixelTables(const uint8_t* palette);
// The palette the pixel tables were last built from; null before the first.
const uint8_t* currentPixelTablePalette();
// Puts a table buildPixelTables made earlier for the palette, in the frame's
// current format, back into gPixel32 (32-bit screen) or gPixel16, without
// building it again.
void restorePixelTables(const uint8_t* palette, const uint32_t pixels[256]);
// How many times buildPixelTables has built the tables.
uint64_t pixelTableBuilds();

// Writes one pixel of a palette index when (x, y) lies strictly inside the
// clip window (its border rows and columns stay untouched).
void plotPixel(int32_t x, int32_t y, int index);
// Under the same condition mixes the pixel: keep × old + (1 − keep) × colour
// per channel, truncated.
void blendPixel(int32_t x, int32_t y, float keep, int index);

// A gauge's mask: a raw image with its palette. A byte of 0 lets the masked
// bitmap draw there.
struct SMaskImage {
  std::unique_ptr<uint8_t[]> pixels;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t palette[kActPaletteBytes] = {};
  // Pixel values of the palette; filled only on a 16-bit screen.
  uint16_t pixel16[256] = {};

  // Reads width × height bytes of ART\name (nothing when the file is missing),
  // then its .ACT palette when there is one.
  void load(const char* name, int32_t width, int32_t height);
  void free();
  // The byte at (x, y); null outside the image.
  const uint8_t* at(int32_t x, int32_t y) const;
};
