// The GPS receiver's font from arbitrary bytes: the input is written as
// art\digittxt.raw in a scratch data folder and read as the receiver reads
// it; every code, and a few outside the font, is then drawn at both scales
// into a small mapped frame and a surface that cuts the glyphs. Nothing may
// crash or read outside a buffer, and a glyph may only show where the file
// had a full byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gps/radio/gps_font.h"
#include "render/draw2d/draw_surface.h"
#include "support/fuzz_set_up.h"
#include "support/mapped_frame.h"
#include "support/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    static const test_support::TempFolder folder;
    folder.write("art/digittxt.raw", std::string(reinterpret_cast<const char*>(data), size));
    const test_support::CurrentFolder inside(folder.path());
    CGPSFont font;
    const bool whole = font.load();
    if (whole != (size >= CGPSFont::kFileSize)) std::abort();
    // Pixel (x, y) of glyph g is byte (y * 256 + g) * 14 + x of the file.
    for (int32_t code = 0; code < CGPSFont::kGlyphCount; ++code) {
        for (int32_t y = 0; y < CGPSFont::kLargeHeight; ++y) {
            for (int32_t x = 0; x < CGPSFont::kLargeWidth; ++x) {
                const size_t at = (static_cast<size_t>(y) * CGPSFont::kGlyphCount + static_cast<size_t>(code)) *
                                      CGPSFont::kLargeWidth + static_cast<size_t>(x);
                if (font.isLit(code, x, y, true) != (at < size && data[at] == 255)) std::abort();
            }
        }
    }
    const test_support::MappedFrame frame(48, 24, 8);
    const CDrawSurface surface(0, 0, 40, 20);
    CDrawSurface::setColor(7);
    for (int32_t code = -2; code < CGPSFont::kGlyphCount + 2; ++code) {
        font.drawGlyph(surface, code % 40 - 7, code % 20 - 9, code, true);
        font.drawGlyph(surface, code % 40, code % 20, code, false);
    }
    CDrawSurface::setColor(0);
    return 0;
}
