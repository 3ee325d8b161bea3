#pragma once
// The progress lines of the terrain commands: long work runs on the
// application's thread, so between its steps it clears the frame, draws
// where it stands centred across the clip window and pumps the messages
// once, which keeps the window alive.

#include <initializer_list>
#include <string>

class CBitFont;

// The font's line height; 0 without a font.
int progressFontHeight(CBitFont* font);
// Half the clip window's height: where a single progress line goes.
int progressMiddle();
// One line at the middle in the tall thin font.
void showProgressLine(const char* text);
// Two lines of a step: the first one font height above the middle, the
// second at the middle in secondFont (the tall thin font when null).
void showProgressPair(const char* first, const char* second, CBitFont* secondFont = nullptr);
// Two lines: the first at firstY in the tall thin font, the second one font
// height below it in secondFont (the tall thin font when null).
void showProgressLines(const char* first, const char* second, int firstY, CBitFont* secondFont = nullptr);
// Any lines, each centred at its own height in its own font (the tall thin
// font when null), on a cleared frame that is then shown.
struct SProgressText {
    const char* text;
    int y;
    CBitFont* font = nullptr;
};
void showProgressTexts(std::initializer_list<SProgressText> lines);
// A source image that does not open: said on a cleared frame and in an
// error box; the command then stops with nothing changed.
void reportMissingSourceImage(const std::string& path);
