/*
 * Renders text in stages: the system font fills a mask, the mask colours an off-screen strip, and
 * the strip's non-key pixels go to the frame. canDraw, the two size queries and drawText all go
 * through makeStrip, so a missing font or an unsupported depth stops each of them the same way.
 * measure leaves its result in lastWidth_ and lastHeight_, which drawText reads right after
 * calling it. Strip columns match frame columns, so only rows are shifted when copying.
 */
#include "render/draw2d/win_font.h"

#include <algorithm>
#include <cstring>

#include "platform/font_text.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"

namespace {

constexpr int kStripRows = 100;
// The key colour magenta in the strip's formats: 5:5:5 at 16 bits.
constexpr uint16_t kKey16 = 0x7C1F;
constexpr uint32_t kKey32 = 0xFF00FF;

struct SRgb {
  int red, green, blue;
};

// Drops the low three bits of each channel: red 255, green 128, blue 0 become 31, 16, 0 and so
// 0x7E00.
uint16_t strip16(const SRgb& c) {
  return static_cast<uint16_t>((c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3));
}

uint32_t strip32(const SRgb& c) {
  return static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | static_cast<uint32_t>(c.blue);
}

// A strip pixel (5 bits a channel at 16 bits) in the frame buffer's format;
// the strip's depth is the frame's.
uint32_t toFramePixel(uint32_t pixel, int bits) {
  if (bits == 32) return pixel;
  // Copying the top three bits into the low ones keeps the full range: 31 becomes 255 and 16
  // becomes 132, where a plain shift would end at 248.
  auto eight = [](uint32_t fiveBits) { return static_cast<int>(fiveBits << 3 | fiveBits >> 2); };
  return packRgb(eight(pixel >> 10 & 31), eight(pixel >> 5 & 31), eight(pixel & 31));
}

}  // namespace

CWinFont::CWinFont(const char* faceName, int size) : font_(std::make_unique<platform::SystemFont>()) {
  // A font that fails to open is dropped, so a non-null font_ means an opened one; makeStrip,
  // measure and hasFont rely on that.
  if (!faceName || !font_->open(faceName, size)) font_.reset();
}

CWinFont::~CWinFont() = default;

bool CWinFont::hasFont() const { return font_ != nullptr; }

bool CWinFont::isLeadByte(unsigned char) { return false; }

bool CWinFont::canDraw() { return makeStrip(); }

bool CWinFont::makeStrip() {
  if (!font_) return false;
  const int bits = gFrameBuffer.bitsPerPixel;
  if (bits != 16 && bits != 32) return false;
  const int width = gFrameBuffer.xSize;
  const int height = kStripRows;
  if (width <= 0) return false;
  // A strip wider than the frame is kept, so its row length is stripWidth_, not the frame width; a
  // change of depth forces a new one.
  if (stripBits_ == bits && stripWidth_ >= width && stripHeight_ >= height) return true;
  strip_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bits / 8), 0);
  stripWidth_ = width;
  stripHeight_ = height;
  stripBits_ = bits;
  return true;
}

bool CWinFont::measure(const char* text) {
  lastWidth_ = lastHeight_ = 0;
  if (!font_ || !text) return false;
  return font_->measure(text, &lastWidth_, &lastHeight_);
}

int CWinFont::getTextWidth(const char* text) {
  if (!makeStrip() || !measure(text)) return 0;
  return lastWidth_;
}

int CWinFont::getTextHeight(const char* text) {
  if (!makeStrip() || !measure(text)) return 0;
  return lastHeight_;
}

int CWinFont::drawText(const char* text, int x, int y, int color, int shadowColor) {
  if (!text) return -1;
  SRgb ink;
  if (color >= 0) {
    const PaletteEntry& p = gPalette[color & 0xFF];
    ink = {p.red, p.green, p.blue};
  } else {
    ink = {gTrueColor.red & 0xFF, gTrueColor.green & 0xFF, gTrueColor.blue & 0xFF};
  }
  const bool shadow = shadowColor != -1;
  // With shadowColor -1 this reads entry 255, whose colour then goes unused because shadow is
  // false.
  const PaletteEntry& s = gPalette[shadowColor & 0xFF];
  const SRgb shade = {s.red, s.green, s.blue};

  if (!makeStrip()) return -1;
  if (!measure(text)) return -1;
  const int width = lastWidth_;
  // The strip is as high as it is; a taller text is cut to it.
  const int height = std::min(lastHeight_, stripHeight_);
  const int bits = stripBits_;
  const int bytes = bits / 8;

  // Key colour over the strip rows in use, then the shadow pass and the text pass.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < stripWidth_; ++col) {
      uint8_t* p = strip_.data() + (static_cast<size_t>(row) * stripWidth_ + col) * bytes;
      if (bits == 16) std::memcpy(p, &kKey16, 2);
      else std::memcpy(p, &kKey32, 4);
    }
  std::vector<uint8_t> mask(static_cast<size_t>(stripWidth_) * static_cast<size_t>(height));
  auto paint = [&](int px, int py, const SRgb& c) {
    // Both passes share the mask, so it must be emptied, or shadow pixels would be painted again
    // in the ink colour.
    std::fill(mask.begin(), mask.end(), 0);
    font_->draw(text, px, py, mask.data(), stripWidth_, height);
    const uint16_t v16 = strip16(c);
    const uint32_t v32 = strip32(c);
    for (size_t i = 0; i < mask.size(); ++i)
      if (mask[i]) {
        uint8_t* p = strip_.data() + i * bytes;
        if (bits == 16) std::memcpy(p, &v16, 2);
        else std::memcpy(p, &v32, 4);
      }
  };
  // The shadow goes one pixel right and down, and first, so the ink covers it where they overlap.
  if (shadow) paint(x + 1, 1, shade);
  paint(x, 0, ink);

  // Copy inside the clip window; the key colour is left out.
  const int x0 = std::max(x, gFrameBuffer.xMin);
  const int x1 = std::min(x + width, gFrameBuffer.xMax);
  const int y0 = std::max(y, gFrameBuffer.yMin);
  const int y1 = std::min(y + height, gFrameBuffer.yMax);
  const int frameBits = gFrameBuffer.bitsPerPixel;
  for (int fy = y0; fy < y1; ++fy) {
    uint8_t* frameRow = gFrameBuffer.rows[fy];
    if (!frameRow) continue;
    const uint8_t* stripRow = strip_.data() + static_cast<size_t>(fy - y) * stripWidth_ * bytes;
    for (int fx = x0; fx < x1; ++fx) {
      // The text was painted at x in the strip, so fx indexes both; columns outside the strip hold
      // nothing to copy.
      if (fx < 0 || fx >= stripWidth_) continue;
      uint32_t pixel = 0;
      std::memcpy(&pixel, stripRow + static_cast<size_t>(fx) * bytes, bytes);
      if ((bits == 16 && pixel == kKey16) || (bits == 32 && pixel == kKey32)) continue;
      const uint32_t out = toFramePixel(pixel, bits);
      if (frameBits == 16) {
        const uint16_t v = static_cast<uint16_t>(out);
        std::memcpy(frameRow + fx * 2, &v, 2);
      } else {
        std::memcpy(frameRow + fx * 4, &out, 4);
      }
    }
  }
  return 0;
}
