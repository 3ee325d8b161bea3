/*
 * Drives the life of the global fonts from one table: loadGlobalFonts creates, opens and
 * configures a font for each row, and freeGlobalFonts deletes them through the same rows. System
 * fonts are attached last, as delegates of bitmap fonts that are already loaded. The globals are
 * null before loading and after freeing.
 */
#include "shell/startup/global_fonts.h"

#include <memory>

#include "render/draw2d/bit_font.h"
#include "render/draw2d/win_font.h"
#include "shell/ui/ui_font_manager.h"

CBitFont* gMonoFont = nullptr;
CBitFont* gMono12Font = nullptr;
CBitFont* gSmallFont = nullptr;
CBitFont* gMicroFont = nullptr;
CBitFont* gTinyFont = nullptr;
CBitFont* gDigitalFont = nullptr;
CBitFont* gDigital13Font = nullptr;
CBitFont* gTallThinFont = nullptr;
CBitFont* gGlassSmallFont = nullptr;
CBitFont* gGlassMicroFont = nullptr;
CBitFont* gGlassTinyFont = nullptr;
CBitFont* gGlassTallThinFont = nullptr;

namespace {

// Every font image is read with this background index.
constexpr int32_t kFontBackground = 255;

} // namespace

// Rows hold the address of each global, so the table stays constant while the pointers change. The
// overridable fonts must come first, because loadGlobalFonts finds them by index. The last four
// rows repeat the images and metrics of the small, micro, tiny and tall thin fonts, with no tag.
const SGlobalFont gGlobalFonts[kGlobalFontCount] = {
    {&gMonoFont, "ftmno14b.raw", 193, 97, 32, 126, 1, 1, 11, 0, 'mono'},
    {&gMono12Font, "ftmono12.raw", 222, 79, 32, 126, 1, 1, 6, 0, 'mo12'},
    {&gSmallFont, "ftasci10.raw", 272, 188, 32, 255, 1, 1, 4, 0, 'smal'},
    {&gMicroFont, "ftmicro5.raw", 100, 100, 32, 126, 0, 0, 1, 1, 'micr'},
    {&gTinyFont, "fttiny7.raw", 126, 68, 32, 126, 0, 0, 2, 0, 'tiny'},
    {&gDigitalFont, "ftdigi9.raw", 72, 110, 33, 133, 0, 0, 5, 0, 'digi'},
    {&gDigital13Font, "ftdigi13.raw", 97, 130, 33, 133, 0, 0, 7, 0, 'dg13'},
    {&gTallThinFont, "ftthin24.raw", 215, 151, 32, 126, 1, 1, 4, 0, 'tall'},
    {&gGlassSmallFont, "ftasci10.raw", 272, 188, 32, 255, 1, 1, 4, 0, 0},
    {&gGlassMicroFont, "ftmicro5.raw", 100, 100, 32, 126, 0, 0, 1, 1, 0},
    {&gGlassTinyFont, "fttiny7.raw", 126, 68, 32, 126, 0, 0, 2, 0, 0},
    {&gGlassTallThinFont, "ftthin24.raw", 215, 151, 32, 126, 1, 1, 4, 0, 0},
};

// Must keep the order of the table's first rows: index 3 is the micro font in both.
const char* const gGlobalFontNames[kOverridableFontCount] = {
    "FTMONO14B.RAW", "FTMONO12.RAW", "FTASCI10.RAW", "FTMICRO5.RAW",
    "FTTINY7.RAW", "FTDIGI9.RAW", "FTDIGI13.RAW", "FTTHIN24.RAW",
};

void loadGlobalFonts()
{
    for (const SGlobalFont& entry : gGlobalFonts) {
        // All objects exist before the first file is opened. If an open throws, freeGlobalFonts
        // can still delete every one of them.
        if (!*entry.font) *entry.font = new CBitFont();
    }
    for (const SGlobalFont& entry : gGlobalFonts) {
        CBitFont& font = **entry.font;
        // Set before opening: a font whose first code is 32 takes its space
        // glyph's width from it while loading.
        font.spaceWidth = entry.spaceWidth;
        font.open(entry.fileName, entry.width, entry.height, entry.firstCode, entry.lastCode, kFontBackground);
        font.shadowX = entry.shadowX;
        font.shadowY = entry.shadowY;
        // Set again so that the table's value holds whatever opening left there.
        font.spaceWidth = entry.spaceWidth;
        // A row with 0 leaves the font's own clip value alone.
        if (entry.clip) font.clip = 1;
    }
    for (int i = 0; i < kOverridableFontCount; ++i) {
        applyFontOverride(gGlobalFonts[i].overrideTag, *gGlobalFonts[i].font);
    }
}

void applyFontOverride(STag tag, CBitFont* font)
{
    if (!gUIFontManager || !font) return;
    VRKStr faceName;
    int32_t size = 0;
    if (!gUIFontManager->FindOverride(tag, faceName, size)) return;
    // The bitmap font object stays where it is, so pointers to it remain valid.
    font->setDelegate(std::make_unique<CWinFont>(faceName.getText(), size));
}

void remapGlobalFonts()
{
    // Filled anew on each call, since the globals change when fonts are loaded or freed; null
    // entries are passed over.
    CBitFont* const fonts[] = {gMonoFont, gMono12Font, gTinyFont, gSmallFont, gDigitalFont, gTallThinFont,
        gGlassMicroFont, gGlassTinyFont, gGlassSmallFont, gGlassTallThinFont};
    for (CBitFont* font : fonts) {
        if (font) font->remapToPalette();
    }
}

void freeGlobalFonts()
{
    for (const SGlobalFont& entry : gGlobalFonts) {
        // Fonts that share an image file are still separate objects, so none is deleted twice, and
        // deleting a null pointer does nothing.
        delete *entry.font;
        *entry.font = nullptr;
    }
}
