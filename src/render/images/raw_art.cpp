/*
 * Reads raw bitmaps and their palettes from the art folder, translates bitmap indices to the
 * screen palette and writes single pixels into the frame. Remapping goes from a palette through
 * gColorMap to a 256-entry table, which is then applied to the pixels. The pixel tables filled by
 * buildPixelTables supply blendPixel's colours at 16 and 32 bits, so they must be built for the
 * wanted palette and frame format first. Missing or short bitmaps raise an error, while a missing
 * palette file is tolerated.
 */
#include "render/images/raw_art.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <strings.h>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"
#include "render/files/data_files.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pixel_access.h"

namespace {

const uint8_t* gTablePalette = nullptr;
uint64_t gPixelTableBuilds = 0;

// A closed-on-scope data file.
struct ArtFile {
  explicit ArtFile(const char* name) : file(openDataFile(kArtFolder, name, "rb")) {}
  ~ArtFile() { closeDataFile(file); }
  // Two copies would close the same FILE twice.
  ArtFile(const ArtFile&) = delete;
  ArtFile& operator=(const ArtFile&) = delete;
  FILE* file;
};

// One channel of a pixel in its own width (5, 6 or 8 bits).
uint32_t channelOf(uint32_t pixel, uint32_t mask, int32_t shift) { return (pixel & mask) >> shift; }

// A keep of 1 gives the old value and 0 the new colour; within that range the result stays between
// the two. With keep 0.5, old 10 and colour 21, 15.5 becomes 15.
uint32_t blendChannel(float keep, uint32_t old, uint32_t colour) {
  return static_cast<uint32_t>(keep * static_cast<float>(old) + (1.0f - keep) * static_cast<float>(colour));
}

bool strictlyInsideClip(int32_t x, int32_t y) {
  const FrameBufferDesc& f = gFrameBuffer;
  return f.xMin < x && x < f.xMax && f.yMin < y && y < f.yMax && insideFrame(x, y);
}

}  // namespace

// Only a dot after the last separator counts, so "maps.v2\\t" becomes "maps.v2\\t.ACT". The last
// dot is used, unlike in withExtension: "a.b.raw" gives "a.b.ACT" here. A null name gives ".ACT".
std::string actPaletteName(const char* imageName) {
  std::string name = imageName ? imageName : "";
  const size_t folder = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (folder == std::string::npos || dot > folder)) name.erase(dot);
  return name + ".ACT";
}

bool hasExtension(const char* name, const char* extension) {
  const char* dot = std::strrchr(name, '.');
  return dot && strcasecmp(dot, extension) == 0;
}

std::string withExtension(const char* path, const char* extension) {
  // The first dot of the file name: a dot in a folder name ("maps.v2\\t.raw")
  // is no extension.
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '\\' || *c == '/') name = c + 1;
  const char* dot = std::strchr(name, '.');
  return std::string(path, dot ? dot : path + std::strlen(path)) + extension;
}

// A file longer than size is accepted and only its first size bytes are asked for; a shorter one
// raises.
void loadBitmapFile(const char* name, uint8_t* buffer, uint32_t size) {
  ArtFile in(name);
  if (!in.file) VRK_RAISE_F(gMsgUnexpectedError, "Unable to open bitmap file (%s).", name);
  if (readDataBytes(in.file, buffer, size) != size)
    VRK_RAISE_F(gMsgUnexpectedError, "Unable to read bitmap file (%s).", name);
}

std::unique_ptr<uint8_t[]> loadBitmapFile(const char* name, uint32_t size) {
  // A size of 0 still allocates one byte. The nothrow form lets a failed allocation be reported
  // with the file's name.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
  if (!buffer) VRK_RAISE_F(gMsgUnexpectedError, "Unable to allocate %u bytes for bitmap file (%s).", size, name);
  loadBitmapFile(name, buffer.get(), size);
  return buffer;
}

void loadBitmapRemapped(const char* name, uint8_t* buffer, uint32_t size, int keptIndex) {
  if (!buffer) return;
  loadBitmapFile(name, buffer, size);
  remapBitmap(name, buffer, size, keptIndex);
}

// Works in place, so a second call would translate indices that are already screen indices. A
// keptIndex outside 0..255, such as -1, exempts no index.
void remapBitmap(const char* name, uint8_t* pixels, uint32_t count, int keptIndex) {
  uint8_t table[256];
  buildRemapTable(name, table);
  if (keptIndex >= 0 && keptIndex <= 255) table[keptIndex] = static_cast<uint8_t>(keptIndex);
  for (uint32_t i = 0; i < count; ++i) pixels[i] = table[pixels[i]];
}

void buildRemapTable(const char* name, uint8_t table[256]) {
  uint8_t palette[kActPaletteBytes];
  loadACTPalette(name, palette);
  buildRemapTable(palette, table);
}

// The table reflects gColorMap at the time of the call and has to be rebuilt once that map
// changes.
void buildRemapTable(const uint8_t palette[kActPaletteBytes], uint8_t table[256]) {
  for (int i = 0; i < 256; ++i)
    table[i] = gColorMap[colorMapIndex(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2])];
}

bool readPaletteFile(const char* actName, uint8_t palette[kActPaletteBytes]) {
  ArtFile in(actName);
  if (!in.file) return false;
  // Read into a local buffer first, so that a short file raises before the caller's palette is
  // touched.
  uint8_t bytes[kActPaletteBytes];
  if (readDataBytes(in.file, bytes, sizeof bytes) != sizeof bytes)
    VRK_RAISE_F(gMsgUnexpectedError, "Error reading %s.", actName);
  std::memcpy(palette, bytes, sizeof bytes);
  return true;
}

void loadACTPalette(const char* name, uint8_t palette[kActPaletteBytes]) {
  const std::string act = actPaletteName(name);
  if (!readPaletteFile(act.c_str(), palette)) std::memcpy(palette, gDefaultPalette, kActPaletteBytes);
}

// A brightness of 1.5 turns 200 into 255 (held down from 300), and 0.5 turns 101 into 50. Each
// byte is read before it is written, so from and to may be the same array.
void scalePalette(const uint8_t from[kActPaletteBytes], float brightness, uint8_t to[kActPaletteBytes]) {
  for (int i = 0; i < kActPaletteBytes; ++i) {
    const float v = static_cast<float>(from[i]) * brightness;
    // Written so that a NaN brightness gives 0 rather than an undefined cast.
    to[i] = v >= 255.0f ? 255 : v > 0.0f ? static_cast<uint8_t>(v) : 0;
  }
}

void buildPixelTables(const uint8_t* palette) {
  ++gPixelTableBuilds;
  // Only the pointer is kept, so the palette must stay alive for as long as
  // currentPixelTablePalette is used to reach it.
  gTablePalette = palette;
  if (gFrameBuffer.bitsPerPixel == 32) {
    for (int i = 0; i < 256; ++i) gPixel32[i] = packRgb(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
    return;
  }
  for (int i = 0; i < 256; ++i)
    gPixel16[i] = static_cast<uint16_t>(packRgb(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
}

const uint8_t* currentPixelTablePalette() { return gTablePalette; }

// The entries must have been made for the present frame format, as nothing is converted beyond
// narrowing to 16 bits. The build counter does not move.
void restorePixelTables(const uint8_t* palette, const uint32_t pixels[256]) {
  gTablePalette = palette;
  if (gFrameBuffer.bitsPerPixel == 32) {
    std::memcpy(gPixel32, pixels, sizeof gPixel32);
    return;
  }
  for (int i = 0; i < 256; ++i) gPixel16[i] = static_cast<uint16_t>(pixels[i]);
}

uint64_t pixelTableBuilds() { return gPixelTableBuilds; }

void plotPixel(int32_t x, int32_t y, int index) {
  if (!strictlyInsideClip(x, y)) return;
  storeIndexPixel(x, y, static_cast<uint8_t>(index));
}

void blendPixel(int32_t x, int32_t y, float keep, int index) {
  if (!strictlyInsideClip(x, y)) return;
  const uint8_t colour = static_cast<uint8_t>(index);
  const uint32_t old = loadFramePixel(x, y);
  const SPixelFormat& f = gPixelFormat;
  switch (gFrameBuffer.bitsPerPixel) {
    // At 8 bits the stored pixel is an index, so both indices are turned into colours, mixed, and
    // brought back to an index through gColorMap.
    case 8: {
      const PaletteEntry& a = gPalette[old];
      const PaletteEntry& b = gPalette[colour];
      const uint32_t r = blendChannel(keep, a.red, b.red);
      const uint32_t g = blendChannel(keep, a.green, b.green);
      const uint32_t bl = blendChannel(keep, a.blue, b.blue);
      storeFramePixel(x, y, gColorMap[colorMapIndex(static_cast<int>(r), static_cast<int>(g), static_cast<int>(bl))]);
      return;
    }
    case 16:
    case 32: {
      // Each channel is mixed in its own width, then shifted back and masked so that it cannot
      // spill into its neighbour. A 5-bit channel of 31 mixed with 0 at keep 0.5 becomes 15.
      const uint32_t c = gFrameBuffer.bitsPerPixel == 16 ? gPixel16[colour] : gPixel32[colour];
      const uint32_t r = blendChannel(keep, channelOf(old, f.redMask, f.red.shift), channelOf(c, f.redMask, f.red.shift));
      const uint32_t g =
          blendChannel(keep, channelOf(old, f.greenMask, f.green.shift), channelOf(c, f.greenMask, f.green.shift));
      const uint32_t b =
          blendChannel(keep, channelOf(old, f.blueMask, f.blue.shift), channelOf(c, f.blueMask, f.blue.shift));
      storeFramePixel(x, y,
                      (r << f.red.shift & f.redMask) | (g << f.green.shift & f.greenMask) |
                          (b << f.blue.shift & f.blueMask));
      return;
    }
    default:
      return;
  }
}

void SMaskImage::load(const char* name, int32_t w, int32_t h) {
  // Emptying first means that each early return below leaves an image without pixels, for which
  // at() gives null.
  free();
  if (w < 1 || h < 1) return;
  // The product is taken in 64 bits so that an oversized image is turned away instead of wrapping
  // to a small size.
  const uint64_t size = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  if (size > UINT32_MAX) return;
  // loadBitmapFile would raise for a missing file; here that case just leaves the mask empty.
  if (dataFileSize(kegMakePath(kArtFolder, name).c_str()) < 0) return;
  pixels = loadBitmapFile(name, static_cast<uint32_t>(size));
  width = w;
  height = h;
  readPaletteFile(actPaletteName(name).c_str(), palette);
  // These values are fixed at load time, so a new pixel format needs another load.
  if (gFrameBuffer.bitsPerPixel == 16) {
    for (int i = 0; i < 256; ++i)
      pixel16[i] = static_cast<uint16_t>(packRgb(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
  }
}

void SMaskImage::free() {
  pixels.reset();
  width = 0;
  height = 0;
}

// The pointer lies inside pixels and is good until the next load or free. In an image 10 wide, (3,
// 2) is byte 23.
const uint8_t* SMaskImage::at(int32_t x, int32_t y) const {
  if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  return pixels.get() + static_cast<ptrdiff_t>(y) * width + x;
}
