/*
 * Loads the receiver's character glyphs from an archive file and draws them pixel by pixel in two
 * sizes. The file holds only the large glyphs; the small ones are sampled from them after each
 * read, so both sets always come from the same data. Each set is one flat array with a byte per
 * pixel, glyph after glyph. A missing or short file is reported and leaves dark pixels, so drawing
 * still works. One shared instance is loaded on first use.
 */
#include "gps/radio/gps_font.h"

#include <algorithm>
#include <cstdio>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "render/draw2d/draw_surface.h"

namespace {

constexpr size_t kLargeGlyphBytes = static_cast<size_t>(CGPSFont::kLargeWidth) * CGPSFont::kLargeHeight;
constexpr size_t kSmallGlyphBytes = static_cast<size_t>(CGPSFont::kSmallWidth) * CGPSFont::kSmallHeight;
constexpr uint8_t kLitByte = 255;

}  // namespace

CGPSFont::CGPSFont()
    : mLarge(kLargeGlyphBytes * kGlyphCount, 0), mSmall(kSmallGlyphBytes * kGlyphCount, 0)
{
}

bool CGPSFont::read(const uint8_t* data, size_t size)
{
    // Only lit pixels are written below, so the old glyphs must be cleared first; null data
    // therefore leaves a blank font.
    std::fill(mLarge.begin(), mLarge.end(), 0);
    const size_t count = data ? std::min(size, kFileSize) : 0;
    // The file stores all glyphs side by side, so one file row holds the same pixel row of every
    // glyph.
    const size_t fileRow = static_cast<size_t>(kGlyphCount) * kLargeWidth;
    for (size_t at = 0; at < count; ++at) {
        // Only the exact value 255 is lit; 254 stays dark.
        if (data[at] != kLitByte) continue;
        // For example, the byte at fileRow + kLargeWidth + 2 is row 1, glyph 1, column 2.
        const size_t row = at / fileRow;
        const size_t glyph = at % fileRow / kLargeWidth;
        const size_t column = at % kLargeWidth;
        mLarge[glyph * kLargeGlyphBytes + row * kLargeWidth + column] = 1;
    }
    deriveSmall();
    return size >= kFileSize;
}

bool CGPSFont::load()
{
    FILE* file = kegOpen(kFolder, kFileName, "rb");
    if (!file) {
        // Blanks both sizes, so a failed reload does not keep the earlier glyphs.
        read(nullptr, 0);
        platform::checkFailed("art\\digittxt.raw is missing: the GPS receiver shows no text", ZAV_SOURCE_FILE,
                              __LINE__);
        return false;
    }
    std::vector<uint8_t> bytes(kFileSize);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    kegClose(file);
    // Only the bytes really read are passed on, and read returns false when they are fewer than a
    // full file.
    if (read(bytes.data(), got)) return true;
    platform::checkFailed("art\\digittxt.raw is short: the GPS receiver's glyphs are partly blank", ZAV_SOURCE_FILE,
                          __LINE__);
    return false;
}

void CGPSFont::deriveSmall()
{
    // Small pixel (x, y), x 1..6 and y 1..8, samples large pixel
    // (2x - 1, 2y - 1); row 0 and column 0 stay dark.
    std::fill(mSmall.begin(), mSmall.end(), 0);
    for (int32_t glyph = 0; glyph < kGlyphCount; ++glyph) {
        // Starting at 1 keeps 2 * y - 1 from going negative; the last small pixel (6, 8) samples
        // large pixel (11, 15).
        for (int32_t y = 1; y < kSmallHeight; ++y) {
            for (int32_t x = 1; x < kSmallWidth; ++x) {
                mSmall[glyph * kSmallGlyphBytes + static_cast<size_t>(y * kSmallWidth + x)] =
                    mLarge[glyph * kLargeGlyphBytes + static_cast<size_t>((2 * y - 1) * kLargeWidth + 2 * x - 1)];
            }
        }
    }
}

bool CGPSFont::isLit(int32_t code, int32_t x, int32_t y, bool large) const
{
    const int32_t width = large ? kLargeWidth : kSmallWidth;
    const int32_t height = large ? kLargeHeight : kSmallHeight;
    // Anything outside the glyph table or the cell counts as dark, which also keeps the index
    // within the array.
    if (code < 0 || code >= kGlyphCount || x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t at = static_cast<size_t>(code) * static_cast<size_t>(width * height) + static_cast<size_t>(y * width + x);
    return (large ? mLarge : mSmall)[at] != 0;
}

void CGPSFont::drawGlyph(const CDrawSurface& surface, int32_t x, int32_t y, int32_t code, bool large) const
{
    if (code < 0 || code >= kGlyphCount) return;
    const int32_t width = large ? kLargeWidth : kSmallWidth;
    const int32_t height = large ? kLargeHeight : kSmallHeight;
    const uint8_t* pixels = (large ? mLarge : mSmall).data() + static_cast<size_t>(code) * static_cast<size_t>(width * height);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            // Dark pixels are skipped, so whatever is already on the surface shows through.
            if (pixels[row * width + column]) surface.drawPixel(x + column, y + row);
        }
    }
}

CGPSFont& CGPSFont::sharedFont()
{
    // Built once, on the first call; a failed load is not tried again until reloadShared.
    static CGPSFont font = [] {
        CGPSFont loaded;
        loaded.load();
        return loaded;
    }();
    return font;
}

const CGPSFont& CGPSFont::shared() { return sharedFont(); }

// Reloads the same object in place, so references obtained from shared() stay valid and see the
// new glyphs.
void CGPSFont::reloadShared() { sharedFont().load(); }
