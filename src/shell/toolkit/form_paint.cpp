/*
 * Draws filled rectangles, outlines, images and text straight into the frame's memory, one
 * uint32_t a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The drawing
 * calls clip to the frame before they write, so coordinates may lie partly or wholly outside it.
 * Outlines are built from fills, and images of other pixel formats are converted through their
 * colour table or channel masks. The two free functions at the end only handle strings.
 */
#include "shell/toolkit/form_paint.h"

#include "render/draw2d/console_font.h"

#include <algorithm>
#include <vector>

namespace toolkit {

void CPainter::fill(const platform::SRect& r, uint32_t colour)
{
    for (int y = std::max(0, r.top); y < std::min(mFrame.height(), r.bottom); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(mFrame.pixels() + static_cast<size_t>(y) * mFrame.pitch());
        const int left = std::max(0, r.left);
        const int right = std::min(mFrame.width(), r.right);
        // A rectangle beside the frame leaves left past right (700 and 640 in a frame 640 wide), a
        // range std::fill must not get.
        if (left < right) std::fill(row + left, row + right, colour);
    }
}

// The one-pixel edges lie inside the rectangle, since right and bottom are exclusive.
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
        // Without this return an empty mask would keep the loop below from ending; most stays 0
        // and the channel reads as 0.
        if (mask == 0) return;
        while (!((mask >> shift) & 1)) ++shift;
        // Mask 0xF800 gives shift 11 and most 31, so a field of 16 scales to 16 * 255 / 31 = 131.
        most = mask >> shift;
    }
    // The channel scaled to 8 bits.
    uint32_t of(uint32_t pixel) const { return most ? ((pixel & mask) >> shift) * 255 / most : 0; }

    uint32_t mask;
    int shift = 0;
    uint32_t most = 0;
};

// Every value a pixel of two bytes can hold, as the frame's colour. The view
// is blitted each frame in the same format, so the table is made once for
// that format rather than three divisions made for every pixel.
const std::vector<uint32_t>& twoByteColours(uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    struct STable {
        uint32_t masks[3] = {};
        std::vector<uint32_t> colours;
    };
    // One table a thread needs no lock, but a later call with other masks refills it under the
    // reference returned earlier.
    thread_local STable table;
    const uint32_t masks[3] = {redMask, greenMask, blueMask};
    // The empty test matters on the first call, when masks of zero would equal the initial ones.
    if (table.colours.empty() || !std::equal(masks, masks + 3, table.masks)) {
        const SChannel red(redMask);
        const SChannel green(greenMask);
        const SChannel blue(blueMask);
        table.colours.resize(65536);
        for (uint32_t pixel = 0; pixel < 65536; ++pixel) {
            table.colours[pixel] = red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
        }
        std::copy(masks, masks + 3, table.masks);
    }
    return table.colours;
}

}  // namespace

void CPainter::blit(const platform::FrameMemory& source, int x, int y)
{
    if (!source.pixels()) return;
    const int bytes = source.bitsPerPixel() / 8;
    // The part of the source that lands inside the frame.
    const int firstColumn = std::max(0, -x);
    // With x = -5, a source 20 wide and a frame 10 wide, columns 5 to 14 are copied.
    const int endColumn = std::min(source.width(), mFrame.width() - x);
    const int firstRow = std::max(0, -y);
    const int endRow = std::min(source.height(), mFrame.height() - y);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const std::vector<uint32_t>* colours = nullptr;
    if (bytes == 2) colours = &twoByteColours(source.redMask(), source.greenMask(), source.blueMask());
    const SChannel red(source.redMask());
    const SChannel green(source.greenMask());
    const SChannel blue(source.blueMask());
    for (int row = firstRow; row < endRow; ++row) {
        const uint8_t* from = source.pixels() + static_cast<size_t>(row) * source.pitch();
        auto* to = reinterpret_cast<uint32_t*>(mFrame.pixels() + static_cast<size_t>(y + row) * mFrame.pitch());
        if (bytes == 1) {
            for (int column = firstColumn; column < endColumn; ++column) {
                // The table entry's top byte is cleared, as the other branches leave it 0 too.
                to[x + column] = source.colorTable()[from[column]] & 0xFFFFFF;
            }
        } else if (colours) {
            for (int column = firstColumn; column < endColumn; ++column) {
                to[x + column] = (*colours)[from[column * 2] | from[column * 2 + 1] << 8];
            }
        } else {
            for (int column = firstColumn; column < endColumn; ++column) {
                uint32_t pixel = 0;
                // Bytes are joined low byte first, the order the masks expect.
                for (int b = 0; b < bytes; ++b) pixel |= static_cast<uint32_t>(from[column * bytes + b]) << (8 * b);
                to[x + column] = red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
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
        // Characters without a glyph are skipped and take no width.
        const uint8_t* glyph = c >= 32 && c < 128 ? consoleGlyphRecord(c) : nullptr;
        if (!glyph) continue;
        // A record is its width, then one byte a pixel row by row: at width 6, row 2, column 3 is
        // byte 1 + 12 + 3 = 16.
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
        // The pen advances even for clipped glyphs, so the returned x doesn't depend on the clip.
        x += width + 1;
    }
    return x;
}

int consoleTextWidth(const std::string& text)
{
    return getEngineTextWidth(text.c_str());
}

// "&Open\tCtrl+O" returns "Open" and sets key to "Ctrl+O"; without a tab, key keeps its old value.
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
