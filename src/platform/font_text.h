#pragma once
// Text in an installed system font (the Windows fonts of the settings'
// font overrides), found by family name through fontconfig and drawn with
// FreeType. Texts are bytes of the Windows Western code page (1252). Glyphs
// are drawn without smoothing: a pixel is ink or not, so that the caller's
// key colour never blends into the edges.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class SystemFont {
 public:
  SystemFont() = default;
  ~SystemFont();
  SystemFont(const SystemFont&) = delete;
  SystemFont& operator=(const SystemFont&) = delete;

  // Opens the installed face of that family (compared without case) with
  // characters `pixelHeight` pixels high. False, and no font, when no
  // installed face has the family or it cannot be read.
  bool open(const std::string& family, int pixelHeight);
  bool isOpen() const { return face_ != nullptr; }
  // The open face at another size: cheaper than opening it again for each
  // size tried. False, and no font, when the face cannot take the size.
  bool setPixelHeight(int pixelHeight);
  void close();

  // Advance width and line height of the text in pixels; false without a font.
  bool measure(std::string_view text, int* width, int* height) const;
  // Marks with 1 every ink pixel of the text drawn with its top-left corner
  // at (x, y) into a mask of width × height bytes; ink outside is dropped.
  void draw(std::string_view text, int x, int y, uint8_t* mask, int width, int height) const;

 private:
  void* face_ = nullptr;  // FT_Face
};

// Unicode code point of a byte of the Windows Western code page.
uint32_t westernCodePoint(uint8_t byte);

}  // namespace platform
