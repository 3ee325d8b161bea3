#include "shell/toolkit/form_paint.h"

#include "render/draw2d/console_font.h"

#include <algorithm>

namespace toolkit {

void CPainter::fill(const platform::SRect& r, uint32_t colour)
{
    for (int y = std::max(0, r.top); y < std::min(mFrame.height(), r.bottom); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(mFrame.pixels() + static_cast<size_t>(y) * mFrame.pitch());
        for (int x = std::max(0, r.left); x < std::min(mFrame.width(), r.right); ++x) row[x] = colour;
    }
}

void CPainter::frame(const platform::SRect& r, uint32_t colour)
{
    fill({r.left, r.top, r.right, r.top + 1}, colour);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    fill({r.left, r.top, r.left + 1, r.bottom}, colour);
    fill({r.right - 1, r.top, r.right, r.bottom}, colour);
}

namespace {

// One colour channel of a pixel: its mask, and where and how wide it is.
struct SChannel {
    explicit SChannel(uint32_t aMask) : mask(aMask)
    {
        if (mask == 0) return;
        while (!((mask >> shift) & 1)) ++shift;
        most = mask >> shift;
    }
    // The channel scaled to 8 bits.
    uint32_t of(uint32_t pixel) const { return most ? ((pixel & mask) >> shift) * 255 / most : 0; }

    uint32_t mask;
    int shift = 0;
    uint32_t most = 0;
};

}  // namespace

void CPainter::blit(const platform::FrameMemory& source, int x, int y)
{
    if (!source.pixels()) return;
    const int bytes = source.bitsPerPixel() / 8;
    const SChannel red(source.redMask());
    const SChannel green(source.greenMask());
    const SChannel blue(source.blueMask());
    for (int row = 0; row < source.height(); ++row) {
        const int py = y + row;
        if (py < 0 || py >= mFrame.height()) continue;
        const uint8_t* from = source.pixels() + static_cast<size_t>(row) * source.pitch();
        auto* to = reinterpret_cast<uint32_t*>(mFrame.pixels() + static_cast<size_t>(py) * mFrame.pitch());
        for (int column = 0; column < source.width(); ++column) {
            const int px = x + column;
            if (px < 0 || px >= mFrame.width()) continue;
            uint32_t pixel = 0;
            for (int b = 0; b < bytes; ++b) pixel |= static_cast<uint32_t>(from[column * bytes + b]) << (8 * b);
            if (bytes == 1) {
                to[px] = source.colorTable()[pixel] & 0xFFFFFF;
            } else {
                to[px] = red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
            }
        }
    }
}

int CPainter::text(const std::string& text, int x, int y, uint32_t colour, const platform::SRect& clip)
{
    const int left = std::max({0, clip.left});
    const int top = std::max({0, clip.top});
    const int right = std::min(mFrame.width(), clip.right);
    const int bottom = std::min(mFrame.height(), clip.bottom);
    for (unsigned char c : text) {
        const uint8_t* glyph = c >= 32 && c < 128 ? consoleGlyphRecord(c) : nullptr;
        if (!glyph) continue;
        const int width = glyph[0];
        for (int row = 0; row < kConsoleGlyphRows; ++row) {
            const int py = y + row;
            if (py < top || py >= bottom) continue;
            auto* line = reinterpret_cast<uint32_t*>(mFrame.pixels() + static_cast<size_t>(py) * mFrame.pitch());
            for (int column = 0; column < width; ++column) {
                const int px = x + column;
                if (px >= left && px < right && glyph[1 + row * width + column] != 0) line[px] = colour;
            }
        }
        x += width + 1;
    }
    return x;
}

int consoleTextWidth(const std::string& text)
{
    return getEngineTextWidth(text.c_str());
}

std::string shownText(const char* text, std::string* key)
{
    std::string shown;
    for (const char* p = text; *p; ++p) {
        if (*p == '&') continue;
        if (*p == '\t') {
            if (key) *key = p + 1;
            break;
        }
        shown += *p;
    }
    return shown;
}

}  // namespace toolkit
