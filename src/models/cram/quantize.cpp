/*
 * Reduces 24-bit pictures to 8-bit indices over one palette, in three phases that share a
 * ColorQuantizer. The pixels of all pictures are gathered first, then the colour boxes are split
 * and turned into a palette, and last each picture is replaced by its indexed form. The order is
 * fixed: the palette phase frees the gathered pixels, and the mapping phase needs the finished
 * palette. quantizeImage wraps the phases for a plain pixel buffer, adding screen messages and
 * copying the result out. Failed allocations are turned into raised errors.
 */
#include "models/cram/quantize.h"

#include <algorithm>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/shape_screen.h"
#include "render/draw2d/draw2d.h"
#include "render/input/console_input.h"
#include "render/video/frame_buffer.h"

namespace {

constexpr const char* kQuantizeSource = "shape/quantize";

[[noreturn]] void raise(const std::string& message, int line)
{
    raiseException(message.c_str(), gMsgUnexpectedError, kQuantizeSource, line);
}

}  // namespace

// Makes a zeroed bitmap whose rows follow each other without padding: 100 x 50 at 24 bits has 300
// bytes per row and 15000 in all. Width and height are stored in 16 bits, so they must not exceed
// 65535.
std::unique_ptr<QuantBitmap> createQuantBitmap(int width, int height, int depth)
{
    int bytesPerPixel = 0;
    switch (depth) {
    case 8: bytesPerPixel = 1; break;
    case 15:
    case 16: bytesPerPixel = 2; break;
    case 24: bytesPerPixel = 3; break;
    case 32: bytesPerPixel = 4; break;
    default: raise(shapeFormat("Invalid bit depth [%d] for bitmap", depth), __LINE__);
    }
    auto bitmap = std::make_unique<QuantBitmap>();
    bitmap->width = static_cast<uint16_t>(width);
    bitmap->height = static_cast<uint16_t>(height);
    bitmap->depth = static_cast<uint8_t>(depth);
    bitmap->bytesPerPixel = static_cast<uint8_t>(bytesPerPixel);
    bitmap->bytesPerRow = bitmap->width * bytesPerPixel;
    try {
        bitmap->data.assign(static_cast<size_t>(bitmap->bytesPerRow) * bitmap->height, 0);
    } catch (const std::bad_alloc&) {
        raise("Could not allocate data buffer.", __LINE__);
    }
    try {
        bitmap->rows.resize(bitmap->height);
    } catch (const std::bad_alloc&) {
        raise("Could not allocate row table.", __LINE__);
    }
    // The row pointers lead into data, so data must not be resized after this. Handing the bitmap
    // on by its unique_ptr leaves them valid.
    for (size_t y = 0; y < bitmap->height; ++y) bitmap->rows[y] = bitmap->data.data() + y * bitmap->bytesPerRow;
    if (depth == 8) {
        try {
            bitmap->palette.assign(768, 0);
        } catch (const std::bad_alloc&) {
            raise("Unable to allocate memory for palette.", __LINE__);
        }
    }
    return bitmap;
}

void collectPixels(ColorQuantizer& quantizer, QuantBitmap& bitmap)
{
    if (bitmap.depth != 24) return;
    // Two 16-bit sizes can multiply to more than an int holds, hence the 64-bit count.
    const int64_t added = static_cast<int64_t>(bitmap.width) * bitmap.height;
    try {
        // Resizing may move the pixels gathered earlier, so the output pointer is taken only after
        // it.
        quantizer.pixels.resize(static_cast<size_t>(4 * (quantizer.pixelCount + added)));
    } catch (const std::bad_alloc&) {
        raise("Unable to allocate memory for Pix array.", __LINE__);
    }
    try {
        quantizer.rowBuffer.resize(static_cast<size_t>(bitmap.bytesPerRow));
    } catch (const std::bad_alloc&) {
        raise("Unable to allocate memory for scanline array.", __LINE__);
    }
    uint8_t* out = quantizer.pixels.data() + 4 * quantizer.pixelCount;
    for (int y = 0; y < bitmap.height; ++y) {
        std::copy_n(bitmap.row(y), bitmap.bytesPerRow, quantizer.rowBuffer.begin());
        const uint8_t* p = quantizer.rowBuffer.data();
        // The source advances 3 bytes and the output 4; the fourth byte is left for the
        // brightness, filled in below.
        for (int x = 0; x < bitmap.width; ++x, p += 3, out += 4) {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    }
    // Only the pixels just appended are handled here; earlier bitmaps got their brightness in
    // their own call.
    setQuantizerBrightness(quantizer.pixels.data() + 4 * quantizer.pixelCount, added);
    quantizer.pixelCount += added;
    // The first box spans everything gathered so far, so after the last bitmap it is the starting
    // box for the splitting.
    quantizer.boxes[0].first = 0;
    quantizer.boxes[0].count = static_cast<int32_t>(quantizer.pixelCount);
}

void measureBox(ColorQuantizer& quantizer, SQuantizerBox& box) { computeBoxStatistics(box, quantizer.pixels.data()); }

void splitBoxes(ColorQuantizer& quantizer)
{
    // At step i there are i + 1 boxes and the new one goes into slot i + 1, so 256 colours take at
    // most 255 splits.
    for (int i = 0; i < quantizer.colors - 1; ++i) {
        const int chosen = chooseBoxToSplit(quantizer.boxes, i + 1);
        // Written as a negation so that a score that is not a number stops the loop too.
        if (!(quantizer.boxes[chosen].score > 0.0)) break;
        // The render code's split both partitions at the mean and refines by
        // the nearer box mean, measuring both boxes afterwards.
        splitBox(quantizer.pixels.data(), quantizer.boxes[chosen], quantizer.boxes[i + 1]);
    }
}

// Sorts before converting, so that index i means the same colour in both palettes. The cast drops
// fractions (127.9 becomes 127), and entry 10 fills bytes 30 to 32.
void finishPalette(ColorQuantizer& quantizer)
{
    buildSortedPalette(quantizer.boxes, quantizer.colors, quantizer.palette);
    for (int i = 0; i < quantizer.colors; ++i) {
        quantizer.bytePalette[3 * i] = static_cast<uint8_t>(quantizer.palette[i].red);
        quantizer.bytePalette[3 * i + 1] = static_cast<uint8_t>(quantizer.palette[i].green);
        quantizer.bytePalette[3 * i + 2] = static_cast<uint8_t>(quantizer.palette[i].blue);
    }
}

// Turns the gathered pixels into the finished palette. Every bitmap that shares the palette must
// have been collected before this call, because the pixels are released here.
void buildPalette(ColorQuantizer& quantizer)
{
    if (quantizer.pixelCount == 0) raise("Nothing to quantize.", __LINE__);
    // splitBoxes picks by score, so the first box needs its statistics before the loop starts.
    measureBox(quantizer, quantizer.boxes[0]);
    splitBoxes(quantizer);
    // From here on the boxes are enough; clear alone would keep the memory, so shrink_to_fit asks
    // for its release.
    quantizer.pixels.clear();
    quantizer.pixels.shrink_to_fit();
    finishPalette(quantizer);
}

// A squared, weighted distance without a root, good for comparing entries. Entry (110, 100, 100)
// with luminance 103 against pixel (100, 100, 100) gives 0.3 * 100 + 0.15 * 9 = 31.35.
double colorDistance(const SQuantizerPaletteEntry& entry, const uint8_t* pixel)
{
    const double luminance = 0.3 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2];
    const double d0 = entry.red - pixel[0];
    const double d1 = entry.green - pixel[1];
    const double d2 = entry.blue - pixel[2];
    const double dl = entry.luminance - luminance;
    return 0.3 * d0 * d0 + 0.59 * d1 * d1 + 0.11 * d2 * d2 + 0.15 * dl * dl;
}

void mapRowToPalette(ColorQuantizer& quantizer, const uint8_t* row, int width, uint8_t* out, bool rightToLeft)
{
    // The search is built once, from the palette as it stands at the first row, so finishPalette
    // must have run by then.
    if (!quantizer.search)
        quantizer.search = std::make_unique<CErrorDiffusionDither>(0, quantizer.palette, quantizer.colors);
    int previous = 0;
    for (int n = 0; n < width; ++n) {
        const int x = rightToLeft ? width - 1 - n : n;
        const uint8_t* p = row + 3 * x;
        const uint32_t key = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        // Each distinct colour is searched once and its answer kept for all later rows and
        // bitmaps, a failed search (-1) included. This holds because the palette no longer
        // changes.
        auto found = quantizer.nearest.find(key);
        if (found == quantizer.nearest.end()) {
            const double target[4] = {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]),
                                      0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]};
            found = quantizer.nearest.emplace(key, quantizer.search->nearestEntry(target)).first;
        }
        // Without a near entry the pixel takes the index of the one visited before it, which is
        // the right-hand neighbour when the row runs right to left.
        if (found->second >= 0) previous = found->second;
        out[x] = static_cast<uint8_t>(previous);
    }
}

void remapBitmap(ColorQuantizer& quantizer, std::unique_ptr<QuantBitmap>& bitmap)
{
    if (bitmap->depth != 24) return;
    auto mapped = createQuantBitmap(bitmap->width, bitmap->height, 8);
    // Odd rows run left to right, even rows right to left.
    for (int y = 0; y < bitmap->height; ++y)
        mapRowToPalette(quantizer, bitmap->row(y), bitmap->width, mapped->row(y), y % 2 == 0);
    // An 8-bit bitmap is created with a palette of exactly 768 bytes, which this copy fills.
    std::copy_n(quantizer.bytePalette, 768, mapped->palette.begin());
    // The move frees the 24-bit bitmap and leaves the caller's pointer on the indexed one.
    bitmap = std::move(mapped);
}

// Collecting and remapping are separate loops because the palette has to reflect all the bitmaps
// before the first is mapped. If none has 24 bits, buildPalette raises.
void quantizeBitmaps(int count, std::unique_ptr<QuantBitmap>* bitmaps)
{
    auto quantizer = std::make_unique<ColorQuantizer>();
    for (int i = 0; i < count; ++i) collectPixels(*quantizer, *bitmaps[i]);
    buildPalette(*quantizer);
    for (int i = 0; i < count; ++i) remapBitmap(*quantizer, bitmaps[i]);
}

void quantizeBitmap(std::unique_ptr<QuantBitmap>& bitmap) { quantizeBitmaps(1, &bitmap); }

int quantizeImage(const uint8_t* pixels, std::vector<uint8_t>& indices, std::vector<uint8_t>& palette, int width,
                  int height, int depth, int messageLine, bool showMessages)
{
    std::unique_ptr<QuantBitmap> bitmap;
    try {
        bitmap = createQuantBitmap(width, height, depth);
    } catch (const std::bad_alloc&) {
        raise(shapeFormat("Unable to allocate %d-bit bitmap for color quantization", depth), __LINE__);
    }
    // The caller's buffer must hold the whole picture in the tight row layout: 256 x 256 at 24
    // bits reads 196608 bytes.
    std::copy_n(pixels, bitmap->data.size(), bitmap->data.begin());
    if (showMessages) {
        shapeText(messageLine, shapeFormat("%d-bit color", depth));
        shapeShow();
    }
    std::unique_ptr<ColorQuantizer> quantizer(new (std::nothrow) ColorQuantizer());
    if (!quantizer) raise("Unable to allocate object for color quantization", __LINE__);
    if (showMessages) {
        shapeText(messageLine + 2, "Performing color quantization...");
        shapeShow();
    }
    flushKeys();
    collectPixels(*quantizer, *bitmap);
    // A picture of another depth added no pixels, so it ends here with a raised error.
    buildPalette(*quantizer);
    remapBitmap(*quantizer, bitmap);
    if (showMessages) {
        shapeText(messageLine + 2, shapeFormat("%d-color palette created", quantizer->colors));
        const int32_t top = (messageLine + 3) * shapeLineHeight();
        fillRect(0, top, gFrameBuffer.xSize - 1, top + shapeLineHeight() - 1, 0);
        shapeShow();
    }
    try {
        // remapBitmap has swapped the bitmap, so data now holds one index per pixel.
        indices.assign(bitmap->data.begin(), bitmap->data.end());
    } catch (const std::bad_alloc&) {
        raise("Unable to allocate quantized bitmap!", __LINE__);
    }
    try {
        palette.assign(bitmap->palette.begin(), bitmap->palette.end());
    } catch (const std::bad_alloc&) {
        raise("Unable to allocate quantized palette!", __LINE__);
    }
    return 1;
}
