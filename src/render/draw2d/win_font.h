#pragma once
// Text drawn with an installed system font into the engine's frame buffer
// (16 or 32 bits a pixel). The text is first drawn into an off-screen strip
// as wide as the frame buffer and 100 rows high, on the key colour magenta,
// then every non-key pixel is copied into the frame inside the clip window.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/draw2d/font_interface.h"

namespace platform {
class SystemFont;
}

class CWinFont : public CFontInterface {
 public:
  // size: character height in pixels.
  CWinFont(const char* faceName, int size);
  ~CWinFont() override;

  // 0 once drawn. -1 when there is no font or no strip (also at 8 bits a
  // pixel), so that a bitmap font delegating to it draws the text itself.
  int drawText(const char* text, int x, int y, int color, int shadowColor) override;
  // 0 when the text cannot be measured.
  int getTextWidth(const char* text) override;
  int getTextHeight(const char* text) override;
  // The Western code page has no lead bytes.
  bool isLeadByte(unsigned char character) override;
  // A font and a strip at the frame's depth.
  bool canDraw() override;

  bool hasFont() const;

 private:
  // Makes the strip (frame width × 100 rows at the frame's depth) unless the
  // one there serves; false without a font or at 8 bits.
  bool makeStrip();
  bool measure(const char* text);

  std::unique_ptr<platform::SystemFont> font_;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  // The strip: stripWidth_ × stripHeight_ pixels at stripBits_ (0: none).
  std::vector<uint8_t> strip_;
  int stripWidth_ = 0;
  int stripHeight_ = 0;
  int stripBits_ = 0;
};
