#pragma once
// Device-independent bitmaps of the window screens. CDIBSection loads a UI
// bitmap (a Windows BMP) from the UI folders and blits it into the main
// window's frame memory, converting through its colours into the frame's
// pixel format; CDIBPal is its colour table and finds the nearest entry to a
// colour. The display is never a palette device, so the 16-bit variants of
// the UI folders ("UI16") are searched first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class FrameMemory;
}

// One palette entry in red, green, blue, flags order.
struct SDIBPaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

class CDIBPal {
public:
    // From a colour table of blue, green, red, reserved quads; false when
    // there are no colours or the palette was already made.
    bool Create(const uint8_t* quads, size_t count);
    // From words of blue, green, red, 0 (lowest byte blue), as the frame
    // memory keeps its colour table.
    bool CreateFromBgrx(const uint32_t* bgrx, size_t count);
    // The candidate among entries 10 to 245 (the static system colours are
    // never chosen) nearest to the colour (0x00BBGGRR): an exact match at
    // once, else the first with the smallest sum of squared differences;
    // 0 when no entry in that range exists.
    int GetNearestIndex(uint32_t colorRef) const;

    size_t GetCount() const { return mEntries.size(); }
    const SDIBPaletteEntry& GetEntry(size_t index) const { return mEntries[index]; }

private:
    std::vector<SDIBPaletteEntry> mEntries;
};

// The colour table an 8-bit frame is shown with; null means the frame
// memory's own table.
extern CDIBPal* gViewPalette;

class CDIBSection {
public:
    virtual ~CDIBSection();

    // Splits the path into folder and file and opens, through the archive
    // file system, "<folder>16\file", "<folder>\file", "file" and
    // "<folder>16\file" in that order (the folder is "UI" when the path has
    // none); the first that opens is read. False, with the section empty,
    // when none opens or the file is not a UI bitmap.
    bool Load(const char* path);
    // Reads a UI bitmap from bytes; false with the reason in error.
    bool LoadBytes(const uint8_t* data, size_t size, std::string* error = nullptr);
    // An empty section of the size and depth (a negative height is top-down),
    // with the colour table when given (blue, green, red, reserved quads).
    bool Create(int32_t width, int32_t height, int bitsPerPixel, const uint8_t* quads = nullptr,
                size_t colorCount = 0);
    void Clear();

    bool HasBits() const { return !mBits.empty(); }
    int32_t GetWidth() const { return mWidth; }
    // The absolute height.
    int32_t GetHeight() const { return mHeight; }
    int32_t GetPitch() const { return mPitch; }
    int GetBitsPerPixel() const { return mBitsPerPixel; }
    bool IsTopDown() const { return mTopDown; }
    CDIBPal* GetPalette() const { return mPalette.get(); }
    uint8_t* GetBits() { return mBits.data(); }
    // The row that shows y-th from the top.
    const uint8_t* GetRow(int32_t y) const;
    // The colour at (x, y from the top) as 0x00RRGGBB; 0 outside.
    uint32_t GetPixelRGB(int32_t x, int32_t y) const;
    // The stored value at (x, y from the top): a colour index at 1, 4 and 8
    // bits, the raw pixel word otherwise; 0 outside.
    uint32_t GetPixelValue(int32_t x, int32_t y) const;

    // Copies width x height pixels from (sourceX, sourceY) to (x, y) of the
    // frame memory, clipped to both, converting each colour into the frame's
    // format: at 8 bits the nearest entry of gViewPalette (or the frame's
    // table), at 16 and 32 bits packed by the frame's channel masks.
    void Blit(platform::FrameMemory& frame, int32_t x, int32_t y, int32_t width, int32_t height,
              int32_t sourceX, int32_t sourceY) const;
    void Draw(platform::FrameMemory& frame, int32_t x, int32_t y) const
    {
        Blit(frame, x, y, mWidth, mHeight, 0, 0);
    }

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mPitch = 0;
    int mBitsPerPixel = 0;
    bool mTopDown = false;
    uint32_t mMasks[3] = {};
    std::unique_ptr<CDIBPal> mPalette;
    std::vector<uint8_t> mBits;
};

// Packs 0x00RRGGBB by channel masks (each mask a run of bits).
uint32_t packByMasks(uint32_t rgb, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
// Widens a channel taken by a mask to 8 bits.
uint32_t unpackByMask(uint32_t pixel, uint32_t mask);
