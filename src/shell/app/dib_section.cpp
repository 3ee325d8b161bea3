/*
 * Loads uncompressed UI bitmaps, answers for their pixels and copies them into a frame of 8, 16 or
 * 32 bits. Load finds the file, LoadBytes checks its headers before Create allocates, and a load
 * that fails leaves the section empty. Rows stay in the file's order and GetRow turns them, so
 * callers count y from the top. Blit converts colours through the frame's channel masks, or
 * through a palette search when the frame has 8 bits.
 */
#include "shell/app/dib_section.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "foundation/archives/keg_manager.h"
#include "platform/frame_memory.h"

// While set, this palette decides the indexes Blit writes to 8-bit frames; while null, the frame's
// own colour table does.
CDIBPal* gViewPalette = nullptr;

namespace {

// UI bitmap layout: a 14-byte file header (its offset to the bits at 10),
// a 40-byte info header, the channel masks at 16 and 32 bits with bit-field
// compression, then the colour table.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;
// Larger images are no UI bitmap; the bound keeps a hostile header from
// asking for gigabytes.
constexpr int64_t kMaxSide = 16384;
// Two sides at the limit would give 2^28 pixels, so the area needs its own bound of 2^26, which is
// 256 MB at 32 bits.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Reads byte by byte, so neither the alignment of the data nor the machine's byte order matters.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns false so that a check can report and leave in one statement; a null error drops the
// text.
bool fail(std::string* error, const char* text)
{
    if (error) *error = text;
    return false;
}

int32_t rowBytes(int32_t width, int bitsPerPixel)
{
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    return static_cast<int32_t>(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
}

bool readWhole(const char* folder, const char* name, std::vector<uint8_t>& bytes)
{
    FILE* file = kegOpen(folder, name, "rb");
    if (!file) return false;
    const int32_t size = kegGetFileSize(folder, name);
    bool ok = size >= 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        // A short read counts as failure, and the file is still closed below. An empty file reads
        // successfully here and is turned down later by LoadBytes.
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    kegClose(file);
    return ok;
}

}  // namespace

uint32_t unpackByMask(uint32_t pixel, uint32_t mask)
{
    // A zero mask has no lowest bit to shift to and would lead to a division by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    const uint32_t value = (pixel & mask) >> shift;
    // Scales the channel to 0..255 with rounding. With mask 0x7C00 top is 31, so 16 becomes (4080
    // + 15) / 31 = 132 and 31 becomes 255.
    return (value * 255 + top / 2) / top;
}

uint32_t packByMasks(uint32_t rgb, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    auto pack = [](uint32_t channel, uint32_t mask) -> uint32_t {
        if (mask == 0) return 0;
        const int shift = std::countr_zero(mask);
        const uint32_t top = mask >> shift;
        // The reverse of unpackByMask: for a top of 31, 132 becomes (4092 + 127) / 255 = 16 and
        // 255 becomes 31.
        return ((channel * top + 127) / 255) << shift;
    };
    return pack(rgb >> 16 & 0xFF, redMask) | pack(rgb >> 8 & 0xFF, greenMask) | pack(rgb & 0xFF, blueMask);
}

bool CDIBPal::Create(const uint8_t* quads, size_t count)
{
    // A palette is filled only once; a second call fails and leaves the entries as they are.
    if (!quads || count == 0 || !mEntries.empty()) return false;
    mEntries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Each entry takes 4 bytes in the order blue, green, red and one unused, so quads must
        // hold count * 4 bytes.
        mEntries[i].red = quads[i * 4 + 2];
        mEntries[i].green = quads[i * 4 + 1];
        mEntries[i].blue = quads[i * 4];
    }
    return true;
}

bool CDIBPal::CreateFromBgrx(const uint32_t* bgrx, size_t count)
{
    if (!bgrx || count == 0 || !mEntries.empty()) return false;
    mEntries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        mEntries[i].red = static_cast<uint8_t>(bgrx[i] >> 16);
        mEntries[i].green = static_cast<uint8_t>(bgrx[i] >> 8);
        mEntries[i].blue = static_cast<uint8_t>(bgrx[i]);
    }
    return true;
}

int CDIBPal::GetNearestIndex(uint32_t colorRef) const
{
    // The colour has red in its low byte, the reverse of the 0xRRGGBB values used elsewhere here,
    // so callers must swap red and blue.
    const int red = colorRef & 0xFF;
    const int green = colorRef >> 8 & 0xFF;
    const int blue = colorRef >> 16 & 0xFF;
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry tried always
    // replaces it.
    int64_t bestDistance = 134217729;
    const size_t last = std::min<size_t>(mEntries.size(), 246);
    // Only indexes 10 to 245 are tried; Windows keeps its static colours in the ten entries at
    // each end of a 256-colour palette. With ten entries or fewer the result is 0.
    for (size_t i = 10; i < last; ++i) {
        const SDIBPaletteEntry& e = mEntries[i];
        const int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
        const int64_t distance = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
        if (distance == 0) return static_cast<int>(i);
        // The strict comparison gives a tie to the lower index.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

CDIBSection::~CDIBSection() = default;

void CDIBSection::Clear()
{
    mWidth = mHeight = mPitch = 0;
    mBitsPerPixel = 0;
    mTopDown = false;
    mMasks[0] = mMasks[1] = mMasks[2] = 0;
    mPalette.reset();
    mBits.clear();
    mBits.shrink_to_fit();
}

bool CDIBSection::Create(int32_t width, int32_t height, int bitsPerPixel, const uint8_t* quads, size_t colorCount)
{
    // Cleared before the checks, so a refused size or depth leaves an empty section and not the
    // old picture.
    Clear();
    // Widened before the sign is turned, because the negative of INT32_MIN does not fit in 32
    // bits.
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width <= 0 || rows == 0 || width > kMaxSide || rows > kMaxSide || int64_t(width) * rows > kMaxPixels)
        return false;
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    mWidth = width;
    mHeight = static_cast<int32_t>(rows);
    mBitsPerPixel = bitsPerPixel;
    // A negative height means that the first stored row is the top one.
    mTopDown = height < 0;
    mPitch = rowBytes(width, bitsPerPixel);
    if (bitsPerPixel == 16) {
        // Five bits for each channel, the layout of a 16-bit bitmap without masks of its own.
        // Indexed depths keep zero masks and use the palette.
        mMasks[0] = 0x7C00, mMasks[1] = 0x03E0, mMasks[2] = 0x001F;
    } else if (bitsPerPixel > 16) {
        mMasks[0] = 0xFF0000, mMasks[1] = 0x00FF00, mMasks[2] = 0x0000FF;
    }
    mBits.assign(static_cast<size_t>(mPitch) * mHeight, 0);
    if (quads && colorCount > 0) {
        mPalette = std::make_unique<CDIBPal>();
        mPalette->Create(quads, colorCount);
    }
    return true;
}

bool CDIBSection::LoadBytes(const uint8_t* data, size_t size, std::string* error)
{
    Clear();
    // The 4 extra bytes cover the header's length field, which is read before the whole header is
    // known to be there.
    if (size < kFileHeaderSize + 4) return fail(error, "The bitmap file is too short.");
    const uint8_t* info = data + kFileHeaderSize;
    if (le32(info) != kInfoHeaderSize) return fail(error, "The bitmap's info header is not 40 bytes long.");
    if (size < kFileHeaderSize + kInfoHeaderSize) return fail(error, "The bitmap file is too short.");
    const int32_t width = static_cast<int32_t>(le32(info + 4));
    const int32_t height = static_cast<int32_t>(le32(info + 8));
    const int bitsPerPixel = le16(info + 14);
    const uint32_t compression = le32(info + 16);
    const uint32_t colorsUsed = le32(info + 32);
    const uint32_t bitsOffset = le32(data + 10);

    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return fail(error, "The bitmap's depth is not 1, 4, 8, 16, 24 or 32 bits.");
    }
    // Masks are accepted only at 16 and 32 bits; bit-field compression at another depth is refused
    // as compressed.
    const bool bitFields = compression == kCompressionBitFields && (bitsPerPixel == 16 || bitsPerPixel == 32);
    if (compression != kCompressionNone && !bitFields) return fail(error, "The bitmap is compressed.");
    // An indexed bitmap may not name more colours than its depth can address, 16 at 4 bits; deeper
    // ones may carry up to 256.
    if (colorsUsed > 256 || (bitsPerPixel <= 8 && colorsUsed > (1u << bitsPerPixel)))
        return fail(error, "The bitmap has too many colours.");
    if (width <= 0 || height == 0 || height == INT32_MIN) return fail(error, "The bitmap's size is not valid.");
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width > kMaxSide || rows > kMaxSide || int64_t(width) * rows > kMaxPixels)
        return fail(error, "The bitmap is too large.");

    size_t position = kFileHeaderSize + kInfoHeaderSize;
    uint32_t masks[3] = {};
    if (bitFields) {
        if (size < position + 12) return fail(error, "The bitmap file is too short.");
        for (int i = 0; i < 3; ++i) masks[i] = le32(data + position + 4 * i);
        position += 12;
        for (uint32_t mask : masks) {
            // A channel is one run of bits inside the pixel.
            if (mask == 0 || (bitsPerPixel == 16 && mask > 0xFFFF)) return fail(error, "The bitmap's channel masks are not valid.");
            const uint32_t run = mask >> std::countr_zero(mask);
            // Adding 1 to an unbroken run of ones clears it: 0x7C00 gives 31 & 32 = 0 and passes,
            // while 0x5000 gives 5 & 6 = 4 and is refused.
            if ((run & (run + 1)) != 0) return fail(error, "The bitmap's channel masks are not valid.");
        }
    }
    size_t colors = colorsUsed;
    // At 8 bits or less, a count of 0 stands for the full table, for example 16 entries at 4 bits.
    if (colors == 0 && bitsPerPixel <= 8) colors = size_t(1) << bitsPerPixel;
    if (size < position + colors * 4) return fail(error, "The bitmap file is too short.");
    const uint8_t* table = data + position;

    const int32_t pitch = rowBytes(width, bitsPerPixel);
    const uint64_t pixelBytes = uint64_t(pitch) * uint64_t(rows);
    // The offset is compared with the size before it is subtracted; otherwise the unsigned
    // difference could wrap to a huge number and pass.
    if (bitsOffset < kFileHeaderSize + kInfoHeaderSize || bitsOffset > size || size - bitsOffset < pixelBytes)
        return fail(error, "The bitmap's rows run past the end of the file.");

    if (!Create(width, height, bitsPerPixel, colors ? table : nullptr, colors)) return fail(error, "The bitmap cannot be created.");
    // Must follow Create, which clears the masks and sets the standard ones.
    if (bitFields) std::copy(masks, masks + 3, mMasks);
    // The file pads its rows as rowBytes does, so the pixels go over in one block, in their stored
    // order.
    std::copy(data + bitsOffset, data + bitsOffset + pixelBytes, mBits.begin());
    return true;
}

bool CDIBSection::Load(const char* path)
{
    Clear();
    if (!path) return false;
    std::string whole(path);
    std::replace(whole.begin(), whole.end(), '/', '\\');
    const size_t slash = whole.rfind('\\');
    std::string folder = slash == std::string::npos ? std::string() : whole.substr(0, slash);
    const std::string file = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (file.empty()) return false;
    // A bare name is looked up in the UI folders: "a.bmp" tries UI16, then UI, then no folder.
    // "art/a.bmp" tries art16 and art instead.
    if (folder.empty()) folder = "UI";
    const std::string folder16 = folder + "16";
    // Never a palette device, so the 16-bit folder comes first.
    const std::string order[] = {folder16, folder, std::string(), folder16};
    std::vector<uint8_t> bytes;
    for (const std::string& candidate : order) {
        if (!readWhole(candidate.empty() ? nullptr : candidate.c_str(), file.c_str(), bytes)) continue;
        // The first file that can be read settles the result; if its contents are refused, the
        // later folders are not tried.
        return LoadBytes(bytes.data(), bytes.size());
    }
    return false;
}

const uint8_t* CDIBSection::GetRow(int32_t y) const
{
    // In a bottom-up bitmap of 10 rows, y 0 is stored row 9. There is no range check, so y must
    // lie within the height.
    const int32_t stored = mTopDown ? y : mHeight - 1 - y;
    return mBits.data() + static_cast<size_t>(stored) * mPitch;
}

uint32_t CDIBSection::GetPixelValue(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    const uint8_t* row = GetRow(y);
    switch (mBitsPerPixel) {
    // The leftmost pixel is the highest bit: x 10 is in byte 1, shifted down by 7 - 2 = 5. At 4
    // bits, even columns use the high half.
    case 1: return row[x >> 3] >> (7 - (x & 7)) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return le16(row + 2 * x);
    case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    case 32: return le32(row + 4 * x);
    default: return 0;
    }
}

uint32_t CDIBSection::GetPixelRGB(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    const uint32_t value = GetPixelValue(x, y);
    if (mBitsPerPixel <= 8) {
        // An index without a palette entry reads as black.
        if (!mPalette || value >= mPalette->GetCount()) return 0;
        const SDIBPaletteEntry& e = mPalette->GetEntry(value);
        return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    }
    return unpackByMask(value, mMasks[0]) << 16 | unpackByMask(value, mMasks[1]) << 8 | unpackByMask(value, mMasks[2]);
}

void CDIBSection::Blit(platform::FrameMemory& frame, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t sourceX, int32_t sourceY) const
{
    if (mBits.empty() || !frame.pixels()) return;
    // Clip against the source, then the frame.
    if (sourceX < 0) width += sourceX, x -= sourceX, sourceX = 0;
    if (sourceY < 0) height += sourceY, y -= sourceY, sourceY = 0;
    // Whatever is cut off on the left also moves the source: x -3 with width 10 becomes x 0, width
    // 7 and the source 3 further right.
    if (x < 0) width += x, sourceX -= x, x = 0;
    if (y < 0) height += y, sourceY -= y, y = 0;
    // A start beyond the source or the frame makes this zero or negative, and the check below ends
    // the copy.
    width = std::min({width, mWidth - sourceX, frame.width() - x});
    height = std::min({height, mHeight - sourceY, frame.height() - y});
    if (width <= 0 || height <= 0) return;

    const int depth = frame.bitsPerPixel();
    CDIBPal framePalette;
    const CDIBPal* target = gViewPalette;
    if (depth == 8 && !target) {
        framePalette.CreateFromBgrx(frame.colorTable(), 256);
        // Points at a local palette, which is why that is declared outside this block: it must
        // last until the loops end.
        target = &framePalette;
    }
    // An indexed source maps each of its colours once.
    std::vector<uint32_t> indexMap;
    // This saves a palette search for each pixel. Without a palette the map stays empty and the
    // loop below converts pixel by pixel.
    if (mBitsPerPixel <= 8 && mPalette) {
        indexMap.resize(mPalette->GetCount());
        for (size_t i = 0; i < indexMap.size(); ++i) {
            const SDIBPaletteEntry& e = mPalette->GetEntry(i);
            const uint32_t rgb = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
            indexMap[i] = depth == 8 ? static_cast<uint32_t>(target->GetNearestIndex(e.blue << 16 | e.green << 8 | e.red))
                                     : packByMasks(rgb, frame.redMask(), frame.greenMask(), frame.blueMask());
        }
    }
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = frame.pixels() + static_cast<size_t>(y + row) * frame.pitch();
        for (int32_t column = 0; column < width; ++column) {
            const int32_t sx = sourceX + column, sy = sourceY + row;
            uint32_t value;
            if (!indexMap.empty()) {
                const uint32_t index = GetPixelValue(sx, sy);
                // Pixel values can exceed a short colour table, so the index is checked; such
                // pixels get the value 0.
                value = index < indexMap.size() ? indexMap[index] : 0;
            } else {
                const uint32_t rgb = GetPixelRGB(sx, sy);
                // Swaps red and blue for GetNearestIndex: 0x112233 becomes 0x332211.
                value = depth == 8 ? static_cast<uint32_t>(target->GetNearestIndex((rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16))
                                   : packByMasks(rgb, frame.redMask(), frame.greenMask(), frame.blueMask());
            }
            const int32_t fx = x + column;
            // The value is written low byte first, whatever the machine's byte order. At other
            // frame depths nothing is written.
            switch (depth) {
            case 8: out[fx] = static_cast<uint8_t>(value); break;
            case 16: out[2 * fx] = static_cast<uint8_t>(value), out[2 * fx + 1] = static_cast<uint8_t>(value >> 8); break;
            case 32:
                for (int b = 0; b < 4; ++b) out[4 * fx + b] = static_cast<uint8_t>(value >> (8 * b));
                break;
            default: break;
            }
        }
    }
}
