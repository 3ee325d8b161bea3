#pragma once
// The engine's twelve global bitmap fonts, loaded at engine start-up from
// the art folder, remapped after palette changes and freed at shut-down.
// The first eight can be replaced by a system font through the UI library's
// font overrides; the four glass fonts are separate copies of four of them
// that the glass cockpit displays may change freely.
#include <cstdint>

#include "foundation/streams/tag.h"

class CBitFont;

extern CBitFont* gMonoFont;
extern CBitFont* gMono12Font;
extern CBitFont* gSmallFont;
extern CBitFont* gMicroFont;
extern CBitFont* gTinyFont;
extern CBitFont* gDigitalFont;
extern CBitFont* gDigital13Font;
extern CBitFont* gTallThinFont;
extern CBitFont* gGlassSmallFont;
extern CBitFont* gGlassMicroFont;
extern CBitFont* gGlassTinyFont;
extern CBitFont* gGlassTallThinFont;

inline constexpr int kGlobalFontCount = 12;
// The fonts that have an override tag (the first eight).
inline constexpr int kOverridableFontCount = 8;

// One global font as it is loaded.
struct SGlobalFont {
    CBitFont** font;
    const char* fileName;
    int32_t width;  // of the font image
    int32_t height;
    int32_t firstCode;
    int32_t lastCode;
    int32_t shadowX;
    int32_t shadowY;
    int32_t spaceWidth;
    int32_t clip;
    uint32_t overrideTag; // 0: none
};

// The twelve in loading order.
extern const SGlobalFont gGlobalFonts[kGlobalFontCount];
// The names by which the add-on services address the first eight, in order.
extern const char* const gGlobalFontNames[kOverridableFontCount];

// Creates, loads and configures the twelve fonts in table order, then
// applies the font overrides to the first eight. A font that cannot be read
// raises the font's own errors.
void loadGlobalFonts();
// A system font of the override's face and size becomes the font's delegate,
// when the UI font manager exists and has an override for the tag.
void applyFontOverride(STag tag, CBitFont* font);
// Remaps ten of the fonts to the current palette (not the micro and the
// 13-pixel digital fonts).
void remapGlobalFonts();
// The same step where the editor changes the palette under its fonts: the
// ten read their images again in the new colours.
inline void reloadGlobalFonts() { remapGlobalFonts(); }
// Deletes every font that exists, in table order, and clears its global.
void freeGlobalFonts();
