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
