#pragma once
// CRgn: a window region as a list of rectangles, the outline a shaped dialog
// takes from its background. It is built from the pixels that are not the
// magenta key, kept in region files as the region data block (a 32-byte
// header, then the rectangles), and clips the dialog's drawing and hit tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDIBSection;

struct SRgnRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const SRgnRect&) const = default;
};

class CRgn {
public:
    // The size of the region data block's header, its type for rectangles,
    // and the size of one rectangle in it.
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kTypeRectangles = 1;
    static constexpr uint32_t kRectSize = 16;

    bool IsEmpty() const { return mRects.empty(); }
    const std::vector<SRgnRect>& GetRects() const { return mRects; }
    void SetEmpty() { mRects.clear(); }
    void SetRect(const SRgnRect& rect);
    // The rectangles (meant not to overlap); empty ones are dropped.
    void SetRects(std::vector<SRgnRect> rects);
    // Removes the other region's pixels from this one.
    void Subtract(const CRgn& other);
    // The smallest rectangle around every pixel; empty for an empty region.
    SRgnRect GetBoundingBox() const;
    bool Contains(int32_t x, int32_t y) const;
    int64_t GetArea() const;

    // The region data block: header size, type, count, buffer size, the
    // bounding box, then the rectangles, all little-endian.
    std::vector<uint8_t> GetRegionData() const;
    // Takes a region data block; false, leaving the region empty, unless the
    // header size is 32, the type 1, the count at least 1, the rectangles lie
    // within the bytes and none of them is empty.
    bool CreateFromData(const uint8_t* data, size_t size, std::string* error = nullptr);

private:
    std::vector<SRgnRect> mRects;
};

// The region of a background: its whole rectangle less the pixels in the
// magenta key. Indexed bitmaps key on the palette entry nearest to magenta
// (with fewer than 11 colours, on an exact magenta entry or nothing);
// 16-, 24- and 32-bit bitmaps on pixels whose colour is exactly magenta.
// Rows are joined into bands of equal runs.
void buildRegionFromBackground(const CDIBSection& background, CRgn& region);

// The region file of a background: its name with the extension "RGN".
std::string regionFileName(const std::string& backgroundName);
// Reads the region file from "UI", else "UI16"; false (region empty) when
// neither holds it or its data are refused.
bool loadRegionFile(const std::string& backgroundName, CRgn& region);
// Writes the region data to the file in the current folder.
bool writeRegionFile(const std::string& backgroundName, const CRgn& region);
