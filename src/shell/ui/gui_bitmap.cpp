/*
 * Decodes uncompressed 24-bit BMP images into 16-bit pixels and draws such surfaces into others.
 * LoadFile opens and closes the file around Load, which checks the headers and the file's length
 * before it allocates, then converts row by row into a temporary buffer. The surface receives that
 * buffer only after the last row has been read, so a failed load leaves it without pixels. Errors
 * are thrown as plain text pointers, to be caught as const char*.
 */
#include "shell/ui/gui_bitmap.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/archives/keg_manager.h"

namespace {

constexpr const char* kNotBitmap = "The map image file is not of the correct format.";
constexpr const char* kCompressed = "The map image file is compressed.  Compression is not supported..";
constexpr const char* kNot24Bit = "The map image is not in 24-bit format.";
constexpr const char* kNoCache = "Cannot create a cache for the image.";

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

// Built byte by byte, so neither alignment nor the host's byte order matters: 36 00 00 00 in hex
// gives 54.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Matches the malloc in Load; a plain delete would be wrong for that memory.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

bool PUICoordinateSystem::GetBounds(CUISurface*, CUIGraphicObject*, SUIRect& bounds, SUIRect& wrap)
{
    bounds = mBounds;
    wrap = mBounds;
    return true;
}

void GUISurface::DrawAt(CUISurface* target, const SUIRect& rect)
{
    if (target) target->DrawSurface(this, rect);
}

void GUIBitmap::LoadFile(const char* name)
{
    // A null name gives a null file, for which Load just drops the old pixels.
    FILE* file = name ? kegOpen(nullptr, name, "rb") : nullptr;
    try {
        Load(file);
    } catch (...) {
        if (file) kegClose(file);
        throw;
    }
    if (file) kegClose(file);
}

void GUIBitmap::Load(FILE* file)
{
    DestroyPixels();
    if (!file) return;
    // The image may begin in the middle of the stream, so the pixel offset and the length check
    // count from here.
    const long start = std::ftell(file);

    uint8_t header[kFileHeaderSize + kInfoHeaderSize];
    if (std::fread(header, 1, kFileHeaderSize, file) != kFileHeaderSize) throw kNotBitmap;
    if (header[0] != 'B' || header[1] != 'M') throw kNotBitmap;
    if (std::fread(header + kFileHeaderSize, 1, kInfoHeaderSize, file) != kInfoHeaderSize) throw kNotBitmap;
    const uint32_t pixelOffset = le32(header + 10);
    const uint8_t* info = header + kFileHeaderSize;
    const int32_t width = static_cast<int32_t>(le32(info + 4));
    const int32_t fileHeight = static_cast<int32_t>(le32(info + 8));
    const uint16_t bitsPerPixel = le16(info + 14);
    const uint32_t compression = le32(info + 16);
    // Tested before the depth, so a compressed 8-bit image reports the compression.
    if (compression != 0) throw kCompressed;
    if (bitsPerPixel != 24) throw kNot24Bit;
    // A negative height: the rows run from the top.
    const bool topDown = fileHeight < 0;
    // Widened before the sign changes, because the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    const int64_t height = topDown ? -int64_t(fileHeight) : int64_t(fileHeight);
    if (width <= 0 || height == 0 || int64_t(width) * height > kMaxPixels) throw kNotBitmap;

    // Each row holds 3 bytes a pixel, padded to a multiple of 4.
    const size_t rowBytes = static_cast<size_t>(((24 * int64_t(width) + 31) / 8) & ~int64_t(3));
    // A file too short for its rows is refused before the buffer is made.
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) throw kNotBitmap;
    const long end = std::ftell(file);
    if (end < 0 || int64_t(end) - start < int64_t(pixelOffset) + int64_t(rowBytes) * height) throw kNotBitmap;

    std::unique_ptr<uint16_t, FreeDeleter> pixels(
        static_cast<uint16_t*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 2)));
    if (!pixels) throw kNoCache;

    if (std::fseek(file, start + static_cast<long>(pixelOffset), SEEK_SET) != 0) throw kNotBitmap;
    // The padding is read along with the pixels: at a width of 3 a row takes 12 bytes, of which
    // the loop uses 9.
    std::vector<uint8_t> row(rowBytes);
    for (int64_t i = 0; i < height; ++i) {
        if (std::fread(row.data(), 1, rowBytes, file) != rowBytes) throw kNotBitmap;
        // Rows stored from the bottom are flipped: with a height of 4, the first row read goes to
        // y 3.
        const int64_t y = topDown ? i : height - 1 - i;
        uint16_t* out = pixels.get() + y * width;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* bgr = &row[static_cast<size_t>(x) * 3];
            // The file stores blue, green, red. Each keeps its top 5 bits: red 255, green 128,
            // blue 0 give 31, 16, 0, packed as 0x7E00.
            out[x] = static_cast<uint16_t>(((bgr[2] >> 3) << 10) | ((bgr[1] >> 3) << 5) | (bgr[0] >> 3));
        }
    }
    // Released only here, past every throw above, so an error frees the buffer. The row pitch is
    // in bytes, 2 a pixel.
    SetPixels(pixels.release(), width, static_cast<int32_t>(height), width * 2, true);
    MoveTo({0, 0});
}
