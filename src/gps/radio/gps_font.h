#pragma once
// The KLN 89 receiver's character font: 256 glyphs of 14 x 18 pixels read
// from art\digittxt.raw, and the half-size font of 7 x 9 derived from it,
// which the receiver uses when drawn at half scale on a panel.
//
// The file holds one byte a pixel, stored row by row across the glyphs: for
// each of the 18 rows, for each of the 256 glyphs, that glyph's 14 bytes
// (64,512 bytes). A pixel is lit when its byte is 255; any other byte is dark.
#include <cstddef>
#include <cstdint>
#include <vector>

class CDrawSurface;

class CGPSFont {
public:
    static constexpr int32_t kGlyphCount = 256;
    static constexpr int32_t kLargeWidth = 14;
    static constexpr int32_t kLargeHeight = 18;
    static constexpr int32_t kSmallWidth = 7;
    static constexpr int32_t kSmallHeight = 9;
    static constexpr size_t kFileSize = static_cast<size_t>(kGlyphCount) * kLargeWidth * kLargeHeight;
    static constexpr const char* kFolder = "art";
    static constexpr const char* kFileName = "digittxt.raw";

    // Every glyph blank.
    CGPSFont();

    // Reads art\digittxt.raw through the archives. A missing file is
    // reported and leaves every glyph blank; a short one is reported and
    // keeps the bytes it has (the rest blank). False in both cases.
    bool load();
    // The same from bytes in the file's layout; false when short.
    bool read(const uint8_t* data, size_t size);

    // True when pixel (x, y) of a glyph is lit, in the large (14 x 18) or
    // the small (7 x 9) font; false outside the glyph or the codes.
    bool isLit(int32_t code, int32_t x, int32_t y, bool large) const;
    // Plots the lit pixels of a glyph with its top left corner at (x, y) in
    // the surface's current colour. Codes outside 0..255 draw nothing.
    void drawGlyph(const CDrawSurface& surface, int32_t x, int32_t y, int32_t code, bool large) const;

    // The receivers' one font, read at the first call (so a missing file is
    // reported once a process).
    static const CGPSFont& shared();
    // Reads the file into that font again (a data folder of its own, as a
    // test has).
    static void reloadShared();

private:
    static CGPSFont& sharedFont();
    void deriveSmall();

    std::vector<uint8_t> mLarge;  // glyph by glyph, 14 x 18 each, 1 lit
    std::vector<uint8_t> mSmall;  // glyph by glyph, 7 x 9 each
};
