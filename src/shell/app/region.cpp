/*
 * Keeps an area as a list of rectangles whose right and bottom edges lie outside, and moves it
 * between bitmaps, region data and files. buildRegionFromBackground makes the list from the pixels
 * that are not magenta, while loadRegionFile reads bytes from the archives and leaves checking
 * them to CreateFromData. GetRegionData produces the same layout for writeRegionFile. Empty
 * rectangles are dropped or refused on the way in, and a load or build that fails leaves the
 * region empty.
 */
#include "shell/app/region.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/archives/keg_manager.h"
#include "shell/app/dib_section.h"

namespace {

// Reads the low byte first whatever the machine's byte order or the pointer's alignment. Each byte
// is widened before the shift, because 128 or more shifted by 24 does not fit an int.
uint32_t regionLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// No window or bitmap a region outlines is wider or taller than this.
constexpr int32_t kRegionLimit = 16384;

bool withinRegionLimits(const SRgnRect& r)
{
    return r.left >= 0 && r.top >= 0 && r.right <= kRegionLimit && r.bottom <= kRegionLimit;
}

bool regionFail(std::string* error, const char* text)
{
    if (error) *error = text;
    return false;
}

// The pieces of a rectangle left outside a cut: above, below, left, right.
void subtractRect(const SRgnRect& from, const SRgnRect& cut, std::vector<SRgnRect>& out)
{
    const SRgnRect overlap{std::max(from.left, cut.left), std::max(from.top, cut.top), std::min(from.right, cut.right),
                           std::min(from.bottom, cut.bottom)};
    if (overlap.IsEmpty()) {
        out.push_back(from);
        return;
    }
    // The upper and lower pieces take the full width and the side pieces only the rows of the
    // overlap, so no two pieces share a pixel. Cutting 2,3,5,6 out of 0,0,10,10 leaves 0,0,10,3
    // and 0,6,10,10 and 0,3,2,6 and 5,3,10,6.
    const SRgnRect pieces[] = {
        {from.left, from.top, from.right, overlap.top},
        {from.left, overlap.bottom, from.right, from.bottom},
        {from.left, overlap.top, overlap.left, overlap.bottom},
        {overlap.right, overlap.top, from.right, overlap.bottom},
    };
    for (const SRgnRect& piece : pieces)
        if (!piece.IsEmpty()) out.push_back(piece);
}

}  // namespace

void CRgn::SetRect(const SRgnRect& rect)
{
    mRects.clear();
    if (!rect.IsEmpty()) mRects.push_back(rect);
}

void CRgn::SetRects(std::vector<SRgnRect> rects)
{
    std::erase_if(rects, [](const SRgnRect& r) { return r.IsEmpty(); });
    mRects = std::move(rects);
}

void CRgn::Subtract(const CRgn& other)
{
    // Each cut works on what the cuts before it left, so one rectangle may be split again and
    // again.
    for (const SRgnRect& cut : other.mRects) {
        std::vector<SRgnRect> kept;
        for (const SRgnRect& rect : mRects) subtractRect(rect, cut, kept);
        mRects.swap(kept);
    }
}

SRgnRect CRgn::GetBoundingBox() const
{
    if (mRects.empty()) return {};
    // Starting from a real rectangle matters: a box started at zero would stretch to the origin.
    SRgnRect box = mRects.front();
    for (const SRgnRect& r : mRects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

bool CRgn::Contains(int32_t x, int32_t y) const
{
    return std::any_of(mRects.begin(), mRects.end(),
                       [&](const SRgnRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

int64_t CRgn::GetArea() const
{
    int64_t area = 0;
    // The sides are widened to 64 bits before they are multiplied. Rectangles that overlap are
    // counted once each, so shared ground counts twice.
    for (const SRgnRect& r : mRects) area += (int64_t{r.right} - r.left) * (int64_t{r.bottom} - r.top);
    return area;
}

std::vector<uint8_t> CRgn::GetRegionData() const
{
    // The header holds its own size, the type, the count and the byte length of the rectangles,
    // then the bounding box from byte 16. The rectangles follow in list order.
    std::vector<uint8_t> bytes(kHeaderSize + kRectSize * mRects.size());
    put32(bytes, 0, kHeaderSize);
    put32(bytes, 4, kTypeRectangles);
    put32(bytes, 8, static_cast<uint32_t>(mRects.size()));
    put32(bytes, 12, static_cast<uint32_t>(kRectSize * mRects.size()));
    auto putRect = [&](size_t at, const SRgnRect& r) {
        put32(bytes, at, static_cast<uint32_t>(r.left));
        put32(bytes, at + 4, static_cast<uint32_t>(r.top));
        put32(bytes, at + 8, static_cast<uint32_t>(r.right));
        put32(bytes, at + 12, static_cast<uint32_t>(r.bottom));
    };
    putRect(16, GetBoundingBox());
    for (size_t i = 0; i < mRects.size(); ++i) putRect(kHeaderSize + kRectSize * i, mRects[i]);
    return bytes;
}

bool CRgn::CreateFromData(const uint8_t* data, size_t size, std::string* error)
{
    // Cleared first, so that every refusal below leaves an empty region and not the old one.
    mRects.clear();
    if (!data || size < kHeaderSize) return regionFail(error, "The region data are too short.");
    if (regionLe32(data) != kHeaderSize) return regionFail(error, "The region data's header is not 32 bytes long.");
    if (regionLe32(data + 4) != kTypeRectangles) return regionFail(error, "The region data do not hold rectangles.");
    const uint32_t count = regionLe32(data + 8);
    // An empty region written by GetRegionData has a count of 0 and is therefore refused when read
    // back.
    if (count == 0) return regionFail(error, "The region data hold no rectangle.");
    // Dividing the space that is left, instead of multiplying the count, keeps a huge count from
    // overflowing and passing the test. It also bounds the allocation below by the size of the
    // data.
    if (count > (size - kHeaderSize) / kRectSize) return regionFail(error, "The region's rectangles run past the end of the data.");
    std::vector<SRgnRect> rects(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kHeaderSize + size_t(kRectSize) * i;
        rects[i] = {static_cast<int32_t>(regionLe32(p)), static_cast<int32_t>(regionLe32(p + 4)), static_cast<int32_t>(regionLe32(p + 8)),
                    static_cast<int32_t>(regionLe32(p + 12))};
        if (rects[i].IsEmpty()) return regionFail(error, "The region data hold an empty rectangle.");
        if (!withinRegionLimits(rects[i])) return regionFail(error, "The region data hold a rectangle outside 0..16384.");
    }
    // The list is taken over only once all its rectangles have passed.
    mRects.swap(rects);
    return true;
}

void buildRegionFromBackground(const CDIBSection& background, CRgn& region)
{
    region.SetEmpty();
    const int32_t width = background.GetWidth();
    const int32_t height = background.GetHeight();
    if (!background.HasBits() || width <= 0 || height <= 0) return;

    const bool indexed = background.GetBitsPerPixel() <= 8;
    // The palette index that counts as transparent. While it is -1, isKey is false for all pixels
    // of an indexed bitmap, and the region becomes the whole bitmap.
    int64_t key = -1;
    if (indexed) {
        const CDIBPal* palette = background.GetPalette();
        const size_t count = palette ? palette->GetCount() : 0;
        if (count >= 11) {
            // The nearest entry is taken, so a magenta that is slightly off still serves as the
            // key.
            key = palette->GetNearestIndex(0xFF00FF);
        } else {
            // Too few entries for the nearest search: only an exact magenta is a key.
            for (size_t i = 0; i < count && key < 0; ++i) {
                const SDIBPaletteEntry& e = palette->GetEntry(i);
                if (e.red == 255 && e.green == 0 && e.blue == 255) key = static_cast<int64_t>(i);
            }
        }
    }
    auto isKey = [&](int32_t x, int32_t y) {
        if (indexed) return key >= 0 && background.GetPixelValue(x, y) == key;
        return background.GetPixelRGB(x, y) == 0xFF00FFu;
    };

    // Runs of kept pixels per row; a row whose runs equal the previous row's
    // extends that band instead of adding rectangles.
    std::vector<SRgnRect> rects;
    std::vector<std::pair<int32_t, int32_t>> previous, runs;
    // The rectangles of the current band run from this index to the end of the list.
    size_t bandStart = 0;
    for (int32_t y = 0; y < height; ++y) {
        runs.clear();
        // The two inner loops do the advancing. When a row ends in key pixels, start equals width
        // and no run is added.
        for (int32_t x = 0; x < width;) {
            while (x < width && isKey(x, y)) ++x;
            const int32_t start = x;
            while (x < width && !isKey(x, y)) ++x;
            if (x > start) runs.emplace_back(start, x);
        }
        // If rows 0 and 1 both hold the run 1..3, row 0 adds 1,0,3,1 and row 1 only moves its
        // bottom to 2. A run 1..4 in row 2 then opens a new band with 1,2,4,3. A row without kept
        // pixels ends the band, so equal rows on either side of it are not joined.
        if (y > 0 && runs == previous && !runs.empty()) {
            for (size_t i = bandStart; i < rects.size(); ++i) rects[i].bottom = y + 1;
            continue;
        }
        bandStart = rects.size();
        for (const auto& [left, right] : runs) rects.push_back({left, y, right, y + 1});
        previous.swap(runs);
    }
    region.SetRects(std::move(rects));
}

std::string regionFileName(const std::string& backgroundName)
{
    const size_t slash = backgroundName.find_last_of("\\/");
    const size_t dot = backgroundName.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/back" becomes "a.b/back.RGN", while
    // "back.bmp" becomes "back.RGN".
    const std::string stem =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? backgroundName : backgroundName.substr(0, dot);
    return stem + ".RGN";
}

bool loadRegionFile(const std::string& backgroundName, CRgn& region)
{
    region.SetEmpty();
    const std::string name = regionFileName(backgroundName);
    // The first folder that has the file decides. If that file is short or malformed, the result
    // is false and UI16 is not tried after UI.
    for (const char* folder : {"UI", "UI16"}) {
        FILE* file = kegOpen(folder, name.c_str(), "rb");
        if (!file) continue;
        const int32_t size = kegGetFileSize(folder, name.c_str());
        std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
        const bool read = size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        kegClose(file);
        return read && region.CreateFromData(bytes.data(), bytes.size());
    }
    return false;
}

bool writeRegionFile(const std::string& backgroundName, const CRgn& region)
{
    const std::vector<uint8_t> bytes = region.GetRegionData();
    FILE* file = std::fopen(regionFileName(backgroundName).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a failed write. Its
    // result counts because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}
