#include "render/images/tga_image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/archives/keg_support.h"
#include "render/images/color_quantizer.h"
#include "render/files/data_files.h"
#include "render/video/engine_raise.h"
#include "render/images/raw_art.h"

namespace {

constexpr const char* kTgaImageSource = "engine/targa";
constexpr int kTrueColorImage = 2;
constexpr int kDescriptorRight = 0x10;
constexpr int kDescriptorTop = 0x20;
// A 32-bit image names its alpha bits (8) in the descriptor's low nibble.
constexpr int kDescriptorAlphaBits = 0x08;

// Size of the file the image was opened from: the member's size when a
// mounted archive holds it, else the size on disk (64-bit: a windowed
// image may be larger than 2 GB).
int64_t imageFileSize(const char* path) {
  if (archiveHasMember(path)) return dataFileSize(path);
  return kegDiskFileSize(path);
}

bool seekTo(FILE* file, int64_t position) { return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0; }

}  // namespace

CTargaImage::CTargaImage() = default;

CTargaImage::~CTargaImage() { close(); }

void CTargaImage::close() {
  if (file_) closeDataFile(file_);
  file_ = nullptr;
  pixels_.clear();
  pixels_.shrink_to_fit();
  x0_ = y0_ = x1_ = y1_ = -1;
  width_ = height_ = 0;
  windowWidth_ = windowHeight_ = 0;
  fileName_.clear();
}

bool CTargaImage::refuse(const std::string& reason) {
  close();
  failure_ = reason;
  return false;
}

int CTargaImage::open(const char* path, int whole, bool withAlpha) {
  close();
  failure_.clear();
  if (!path || !*path) return refuse("CTargaImage::open - no file name");

  FILE* file = openDataFile(nullptr, path, "rb");
  if (!file) return refuse(std::string("CTargaImage::open - Unable to open ") + path);
  const int64_t base = ftello(file);
  if (readDataBytes(file, header_, kHeaderSize) != kHeaderSize) {
    closeDataFile(file);
    return refuse(std::string("CTargaImage::open - Truncated header: ") + path);
  }

  const int idLength = header_[0];
  const int colorMapType = header_[1];
  const int imageType = header_[2];
  const int colorMapLength = loadLE16(header_ + 5);
  const int colorMapBits = header_[7];
  const int width = loadLE16(header_ + 12);
  const int height = loadLE16(header_ + 14);
  const int bits = header_[16];
  const int descriptor = header_[17];

  std::string unsupported;
  char text[160];
  if (imageType != kTrueColorImage) {
    std::snprintf(text, sizeof text, "image type %d (only 2, uncompressed true colour, is read)", imageType);
    unsupported = text;
  } else if (bits != 24 && !(withAlpha && bits == 32)) {
    std::snprintf(text, sizeof text, "%d bits a pixel (only 24 are read)", bits);
    unsupported = text;
  } else if ((descriptor & ~(kDescriptorRight | kDescriptorTop | (bits == 32 ? kDescriptorAlphaBits : 0))) != 0) {
    std::snprintf(text, sizeof text, "descriptor 0x%02X (only 0x00, 0x10, 0x20 and 0x30 are read)", descriptor);
    unsupported = text;
  } else if (colorMapType > 1) {
    std::snprintf(text, sizeof text, "colour-map type %d", colorMapType);
    unsupported = text;
  } else if (width == 0 || height == 0) {
    unsupported = "an image without pixels";
  }
  if (!unsupported.empty()) {
    closeDataFile(file);
    return refuse(std::string("CTargaImage::open - Unsupported TGA (") + unsupported + "): " + path);
  }

  // The pixels start behind the image id and the colour map, which the
  // header announces; reading them from byte 18 would shift the whole image
  // of any file that carries an id.
  const int64_t colorMapBytes = colorMapType == 1 ? (static_cast<int64_t>(colorMapLength) * colorMapBits + 7) / 8 : 0;
  const int64_t dataOffset = kHeaderSize + idLength + colorMapBytes;
  const int bytesPerPixel = bits / 8;
  const int64_t pixelBytes = bytesPerPixel * static_cast<int64_t>(width) * height;
  const int64_t size = imageFileSize(path);
  if (size >= 0 && size < dataOffset + pixelBytes) {
    closeDataFile(file);
    std::snprintf(text, sizeof text, "CTargaImage::open - Truncated TGA (%lld of %lld bytes): ",
                  static_cast<long long>(size), static_cast<long long>(dataOffset + pixelBytes));
    return refuse(text + std::string(path));
  }

  width_ = width;
  height_ = height;
  bytesPerPixel_ = bytesPerPixel;
  whole_ = whole ? 1 : 0;
  fileName_ = path;
  dataOffset_ = dataOffset;
  windowBase_ = base;
  try {
    if (whole_) {
      const bool read = readWhole(file, base + dataOffset_, pixels_);
      closeDataFile(file);
      if (!read) return refuse(std::string("CTargaImage::open - Unable to read the pixels of ") + path);
    } else {
      windowWidth_ = std::min(width_, kMaxWindowSide);
      windowHeight_ = std::min(height_, kMaxWindowSide);
      pixels_.assign(static_cast<size_t>(windowWidth_) * windowHeight_, STargaPixel{});
      file_ = file;
    }
  } catch (const std::bad_alloc&) {
    if (file != file_) closeDataFile(file);
    file_ = nullptr;
    return refuse(std::string("CTargaImage::open - Not enough memory for ") + path);
  }
  return 1;
}

bool CTargaImage::readWhole(FILE* file, int64_t dataOffset, PixelBuffer& pixels) const {
  // Every pixel is written below: a buffer of the right size (the second
  // read of the quantizer) is reused as it is.
  const size_t count = static_cast<size_t>(width_) * height_;
  if (pixels.size() != count) pixels.assign(count, STargaPixel{});
  if (!seekTo(file, dataOffset)) return false;
  const bool bottomUp = !(descriptor() & kDescriptorTop);
  const bool rightToLeft = descriptor() & kDescriptorRight;
  // Many rows at a time, so that a large image costs few reads.
  const size_t rowBytes = static_cast<size_t>(bytesPerPixel_) * static_cast<size_t>(width_);
  const int step = bytesPerPixel_;
  const int rowsAtOnce = std::max(1, static_cast<int>((size_t{1} << 20) / std::max<size_t>(rowBytes, 1)));
  std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(std::min(rowsAtOnce, std::max(height_, 1))));
  for (int fy = 0; fy < height_;) {
    const int n = std::min(rowsAtOnce, height_ - fy);
    if (readDataBytes(file, rows.data(), rowBytes * n) != rowBytes * n) return false;
    for (int r = 0; r < n; ++r, ++fy) {
      const int y = bottomUp ? height_ - 1 - fy : fy;
      STargaPixel* out = pixels.data() + static_cast<size_t>(y) * width_;
      const uint8_t* p = rows.data() + rowBytes * r;
      if (rightToLeft) {
        for (int fx = 0; fx < width_; ++fx, p += step) out[width_ - 1 - fx] = {p[2], p[1], p[0], 0};
      } else {
        for (int fx = 0; fx < width_; ++fx, p += step) out[fx] = {p[2], p[1], p[0], 0};
      }
    }
  }
  return true;
}

void CTargaImage::toFile(int x, int y, int& fx, int& fy) const {
  fx = (descriptor() & kDescriptorRight) ? width_ - 1 - x : x;
  fy = (descriptor() & kDescriptorTop) ? y : height_ - 1 - y;
}

void CTargaImage::loadWindow(int fx, int fy) {
  // Centred on the pixel asked for, but kept inside the image at all four
  // edges: a window hanging over the right or bottom edge would read the
  // next row's pixels or past the end of the file.
  x0_ = std::clamp(fx - windowWidth_ / 2, 0, width_ - windowWidth_);
  y0_ = std::clamp(fy - windowHeight_ / 2, 0, height_ - windowHeight_);
  x1_ = x0_ + windowWidth_ - 1;
  y1_ = y0_ + windowHeight_ - 1;

  const int step = bytesPerPixel_;
  std::vector<uint8_t> row(static_cast<size_t>(step) * static_cast<size_t>(windowWidth_));
  for (int r = 0; r < windowHeight_; ++r) {
    const int64_t position = windowBase_ + dataOffset_ + step * (static_cast<int64_t>(y0_ + r) * width_ + x0_);
    size_t got = 0;
    if (seekTo(file_, position)) got = readDataBytes(file_, row.data(), row.size());
    // The size was checked at open; should the file shrink since, the
    // missing pixels read as black.
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(got), row.end(), 0);
    STargaPixel* out = pixels_.data() + static_cast<size_t>(r) * windowWidth_;
    for (int c = 0; c < windowWidth_; ++c) out[c] = {row[step * c + 2], row[step * c + 1], row[step * c], 0};
  }
}

STargaPixel CTargaImage::getPixel(int x, int y) {
  if (width_ <= 0 || height_ <= 0) return {};
  // Sampling at u or v = 1.0 asks for the column or row just past the image.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  if (whole_) return pixels_[static_cast<size_t>(y) * width_ + x];

  int fx;
  int fy;
  toFile(x, y, fx, fy);
  if (fx < x0_ || fx > x1_ || fy < y0_ || fy > y1_) loadWindow(fx, fy);
  return pixels_[static_cast<size_t>(fy - y0_) * windowWidth_ + (fx - x0_)];
}

STargaPixel CTargaImage::sample(float u, float v) {
  return getPixel(static_cast<int>(width_ * u), static_cast<int>(height_ * v));
}

STargaPixel CTargaImage::sampleBilinear(float u, float v) {
  const float fx = width_ * u;
  const float fy = height_ * v;
  const int x = static_cast<int>(fx);
  const int y = static_cast<int>(fy);
  const float a = fx - x;
  const float b = fy - y;

  auto inside = [&](int px, int py) { return px >= 0 && px < width_ && py >= 0 && py < height_; };
  auto neighbour = [&](int px, int py) { return inside(px, py) ? getPixel(px, py) : getPixel(x, y); };
  const STargaPixel p00 = getPixel(x, y);
  const STargaPixel p10 = neighbour(x + 1, y);
  const STargaPixel p01 = neighbour(x, y + 1);
  const STargaPixel p11 = neighbour(x + 1, y + 1);

  auto blend = [&](uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11) {
    const float top = c00 + (c10 - c00) * a;
    const float bottom = c01 + (c11 - c01) * a;
    const float rowFirst = top + (bottom - top) * b;
    const float left = c00 + (c01 - c00) * b;
    const float right = c10 + (c11 - c10) * b;
    const float columnFirst = left + (right - left) * a;
    return static_cast<uint8_t>((rowFirst + columnFirst) * 0.5f);
  };
  return {blend(p00.red, p10.red, p01.red, p11.red), blend(p00.green, p10.green, p01.green, p11.green),
          blend(p00.blue, p10.blue, p01.blue, p11.blue), 0};
}

namespace {

void writeOrRaise(FILE* file, const void* bytes, size_t count, const char* path, int line) {
  if (std::fwrite(bytes, 1, count, file) != count) {
    closeDataFile(file);
    raiseEngineErrorF(kTgaImageSource, line, "CTargaImage::saveQuantizedRaw - Unable to write %s", path);
  }
}

// Flushes and closes a written file; a failed flush is a failed write.
void finishOrRaise(FILE* file, const char* path, int line) {
  const bool flushed = std::fflush(file) == 0;
  closeDataFile(file);
  if (!flushed) raiseEngineErrorF(kTgaImageSource, line, "CTargaImage::saveQuantizedRaw - Unable to write %s", path);
}

}  // namespace

void CTargaImage::readAgain(PixelBuffer& pixels) const {
  FILE* file = openDataFile(nullptr, fileName_.c_str(), "rb");
  if (!file)
    raiseEngineErrorF(kTgaImageSource, __LINE__, "CTargaImage::saveQuantizedRaw - Unable to open %s", fileName_.c_str());
  bool read = false;
  try {
    read = readWhole(file, ftello(file) + dataOffset_, pixels);
  } catch (const std::bad_alloc&) {
  }
  closeDataFile(file);
  if (!read)
    raiseEngineErrorF(kTgaImageSource, __LINE__, "CTargaImage::saveQuantizedRaw - Unable to read %s", fileName_.c_str());
}

bool CTargaImage::quantizeRows(int colors, uint8_t* palette,
                               const std::function<void(int y, const uint8_t* indices)>& rowDone) const {
  if (fileName_.empty()) return false;
  colors = std::clamp(colors, 1, kMaxQuantizerColors);
  const int64_t count = static_cast<int64_t>(width_) * height_;
  // Boxes count their pixels in 32-bit integers.
  if (count > INT32_MAX)
    raiseEngineErrorF(kTgaImageSource, __LINE__, "CTargaImage::saveQuantizedRaw - Image too large: %s", fileName_.c_str());

  // The quantizer needs every pixel at once, whichever way the image was
  // opened (a whole image has them already). The splitting reorders them, so
  // it works on a copy; the dither then reads a whole image's own pixels, a
  // windowed one's from the file again.
  PixelBuffer pixels;
  if (whole_)
    pixels = pixels_;
  else
    readAgain(pixels);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  setQuantizerBrightness(bytes, count);

  std::vector<SQuantizerBox> boxes(static_cast<size_t>(colors));
  boxes[0].first = 0;
  boxes[0].count = static_cast<int32_t>(count);
  const int formed = splitIntoBoxes(bytes, boxes.data(), colors);
  // Only the boxes formed make palette entries; when the splitting stopped
  // early the remaining entries are black and no pixel uses them.
  SQuantizerPaletteEntry entries[kMaxQuantizerColors];
  buildSortedPalette(boxes.data(), formed, entries);

  if (!whole_) readAgain(pixels);
  const uint8_t* original = reinterpret_cast<const uint8_t*>(whole_ ? pixels_.data() : pixels.data());
  // The dither runs in the file's own row order, bottom row first for a
  // bottom-up file; even rows of that order go right to left, odd ones left
  // to right.
  std::memset(palette, 0, 768);
  for (int i = 0; i < formed; ++i) {
    palette[3 * i] = static_cast<uint8_t>(entries[i].red);
    palette[3 * i + 1] = static_cast<uint8_t>(entries[i].green);
    palette[3 * i + 2] = static_cast<uint8_t>(entries[i].blue);
  }
  CErrorDiffusionDither dither(width_, entries, formed);
  std::vector<uint8_t> row(static_cast<size_t>(width_));
  const bool bottomFirst = (descriptor() & (kDescriptorRight | kDescriptorTop)) == 0;
  for (int n = 0; n < height_; ++n) {
    const int y = bottomFirst ? height_ - 1 - n : n;
    dither.ditherRow(original + 4 * static_cast<int64_t>(y) * width_, row.data(), n % 2 == 0);
    rowDone(y, row.data());
  }
  return true;
}

bool CTargaImage::quantize(int colors, SQuantizedImage& out) const {
  if (fileName_.empty()) return false;
  out.width = width_;
  out.height = height_;
  out.indices.assign(static_cast<size_t>(width_) * height_, 0);
  return quantizeRows(colors, out.palette, [this, &out](int y, const uint8_t* indices) {
    std::memcpy(out.indices.data() + static_cast<int64_t>(y) * width_, indices, static_cast<size_t>(width_));
  });
}

void CTargaImage::saveQuantizedRaw(const char* path, int colors) {
  if (fileName_.empty() || !path) return;
  // Rows go out in the file's own order (bottom row first for a bottom-up
  // file), the order the dither makes them in: each is written as soon as
  // it is made. The file is opened with the first row, once the palette is
  // made.
  FILE* raw = nullptr;
  uint8_t palette[768];
  quantizeRows(colors, palette, [this, &raw, path](int, const uint8_t* indices) {
    if (!raw) {
      raw = openDataFile(nullptr, path, "wb");
      if (!raw)
        raiseEngineErrorF(kTgaImageSource, __LINE__, "CTargaImage::saveQuantizedRaw - Unable to open output %s", path);
    }
    writeOrRaise(raw, indices, static_cast<size_t>(width_), path, __LINE__);
  });
  if (!raw) raw = openDataFile(nullptr, path, "wb");
  if (!raw) raiseEngineErrorF(kTgaImageSource, __LINE__, "CTargaImage::saveQuantizedRaw - Unable to open output %s", path);
  finishOrRaise(raw, path, __LINE__);

  const std::string actPath = withExtension(path, ".ACT");
  FILE* act = openDataFile(nullptr, actPath.c_str(), "wb");
  if (!act)
    raiseEngineErrorF(kTgaImageSource, __LINE__, "CTargaImage::saveQuantizedRaw - Unable to open output %s", actPath.c_str());
  writeOrRaise(act, palette, sizeof palette, actPath.c_str(), __LINE__);
  finishOrRaise(act, actPath.c_str(), __LINE__);
}
