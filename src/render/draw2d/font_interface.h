#pragma once
// The engine's font interface: what a bitmap font delegates to when a font
// override puts a system font in its place. drawText's result is handed on
// by the bitmap font unless it is -1, which makes the bitmap font draw the
// text itself.
class CFontInterface {
 public:
  virtual ~CFontInterface() = default;
  virtual int drawText(const char* text, int x, int y, int color, int shadowColor) = 0;
  virtual int getTextWidth(const char* text) = 0;
  virtual int getTextHeight(const char* text) = 0;
  virtual bool isLeadByte(unsigned char) { return false; }
  // False when the font cannot draw at all (a face that is not installed):
  // the bitmap font then draws and measures with its own glyphs.
  virtual bool canDraw() { return true; }
};
