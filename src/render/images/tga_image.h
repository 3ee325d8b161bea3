#pragma once
// Uncompressed 24-bit TGA images, read whole or through a moving window of at
// most 512 × 512 pixels so that images larger than memory can be sampled, and
// their reduction to an 8-bit RAW image with its own .ACT palette.
//
// File layout (little-endian): an 18-byte header, the image id (id length
// bytes), the colour map (length × entry bits / 8 bytes, when the colour-map
// type is 1), then the pixel rows, 3 bytes a pixel in the order blue, green,
// red. Header bytes: id length (1), colour-map type (1), image type (1),
// colour-map origin (2), colour-map length (2), colour-map entry bits (1),
// x origin (2), y origin (2), width (2), height (2), bits a pixel (1),
// descriptor (1). The descriptor gives the first pixel's corner: 0 bottom
// left (rows bottom up), 0x10 bottom right, 0x20 top left, 0x30 top right.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/large_buffer.h"

// An image reduced to a palette: one index a pixel, rows top first whatever
// the file's own order, and the 768-byte palette (red, green, blue per entry,
// sorted by luminance; entries the quantizer did not form are black).
struct SQuantizedImage {
  int width = 0;
  int height = 0;
  // A large image's indices live in huge pages, as its pixels do.
  std::vector<uint8_t, platform::LargeBufferAllocator<uint8_t>> indices;
  uint8_t palette[768] = {};
};

// A pixel as the image hands it out: red, green, blue and a fourth byte,
// 0 as read (the quantizer keeps a brightness there).
struct STargaPixel {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t extra = 0;
};
static_assert(sizeof(STargaPixel) == 4, "the quantizer walks pixels as 4-byte colours");

class CTargaImage {
 public:
  // Whole images are large: their pixels live in huge-page buffers.
  using PixelBuffer = std::vector<STargaPixel, platform::LargeBufferAllocator<STargaPixel>>;

  static constexpr int kHeaderSize = 18;
  static constexpr int kMaxWindowSide = 512;

  CTargaImage();
  ~CTargaImage();
  CTargaImage(const CTargaImage&) = delete;
  CTargaImage& operator=(const CTargaImage&) = delete;

  // Opens a TGA through the archive file system. whole = 1: the pixels are
  // read and the file is closed; 0: the file stays open and pixels are read
  // a window at a time. 1 on success; 0 when the file does not open, is not
  // an uncompressed 24-bit true-colour image or is cut short
  // (failureReason tells which). withAlpha set: a 32-bit image is read too,
  // its alpha dropped (the fourth byte is 0 as for any pixel read).
  int open(const char* path, int whole, bool withAlpha = false);

  // The pixel at display coordinates (top-left origin). Coordinates outside
  // the image are moved to its nearest edge; a closed image gives black.
  STargaPixel getPixel(int x, int y);
  // getPixel (trunc(width × u), trunc(height × v)), u and v in 0..1.
  STargaPixel sample(float u, float v);
  // The bilinear blend of the four pixels around (width × u, height × v).
  STargaPixel sampleBilinear(float u, float v);

  // Quantizes the image to `colors` colours (1..256). The dither visits the
  // rows in the file's own order (bottom row first for a bottom-up file);
  // the indices come out top row first. False while no image is open; a file
  // that cannot be read again throws the engine exception.
  bool quantize(int colors, SQuantizedImage& out) const;

  // quantize, then writes the 8-bit RAW to path (rows from the bottom for a
  // bottom-up file, else from the top) and the palette to path up to the
  // first '.' of its file name plus ".ACT". Nothing happens while no image
  // is open; a file that cannot be read again or written throws the engine
  // exception.
  void saveQuantizedRaw(const char* path, int colors);

  int width() const { return width_; }
  int height() const { return height_; }
  uint8_t descriptor() const { return header_[17]; }
  // Why the last open failed ("" after a success).
  const char* failureReason() const { return failure_.c_str(); }

 private:
  void close();
  bool refuse(const std::string& reason);
  // Maps display (x, y) to file column and row.
  void toFile(int x, int y, int& fx, int& fy) const;
  void loadWindow(int fx, int fy);
  // Reads every pixel into pixels in display order (fourth byte 0).
  bool readWhole(FILE* file, int64_t dataOffset, PixelBuffer& pixels) const;
  // Opens the file again and reads every pixel; throws when it cannot.
  void readAgain(PixelBuffer& pixels) const;
  // The work of quantize: the 768-byte palette into palette, and each row of
  // indices (display order within the row) handed to rowDone right after it
  // is dithered, rows in the file's own order.
  bool quantizeRows(int colors, uint8_t* palette,
                    const std::function<void(int y, const uint8_t* indices)>& rowDone) const;

  FILE* file_ = nullptr;   // open in windowed mode only
  int64_t dataOffset_ = 0;  // first pixel row, from the file's first byte
  int64_t windowBase_ = 0;  // position of the file's first byte in the open handle
  int whole_ = 0;
  std::string fileName_;
  uint8_t header_[kHeaderSize] = {};
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 3;  // 4 for a 32-bit image opened withAlpha
  // Whole: width × height pixels in display order. Windowed: the window's
  // rows in file order, windowWidth_ pixels each.
  PixelBuffer pixels_;
  // Window bounds in file pixels, inclusive; -1 while none is loaded.
  int x0_ = -1;
  int y0_ = -1;
  int x1_ = -1;
  int y1_ = -1;
  int windowHeight_ = 0;
  int windowWidth_ = 0;
  std::string failure_;
};
