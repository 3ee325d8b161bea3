#pragma once
// CUISurface: the UI library's memory surface. It holds a buffer of 16-bit
// 1-5-5-5 or 32-bit ARGB pixels placed at its frame rectangle and draws
// pixels, lines, rectangles, circles and other surfaces into it, blending
// with transparency or replacing. It is also a set of graphic objects that it
// draws onto itself.
//
// Failures are text exceptions (a const char* with the message), as the
// frame loop's text clauses expect.
#include <cstdint>

#include "shell/ui/ui_geometry.h"
#include "shell/ui/ui_graphic_object.h"

// A colour of four 16-bit components; transparency 0 is opaque, 65535 fully
// transparent.
struct SUIColor16 {
    uint16_t transparency = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    bool operator==(const SUIColor16&) const = default;
};

struct CUI1555Pixel {
    // Bit 15 the transparency bit, bits 10-14 red, 5-9 green, 0-4 blue.
    static constexpr uint32_t kPixelType = '1555';
};
struct CUIARGBPixel {
    // 0xTTRRGGBB as a little-endian word: transparency on top, blue lowest.
    static constexpr uint32_t kPixelType = 'ARGB';
};

SUIColor16 colorFrom1555(uint16_t pixel);
uint16_t colorTo1555(const SUIColor16& color);
SUIColor16 colorFromARGB(uint32_t pixel);
uint32_t colorToARGB(const SUIColor16& color);

// The top colour over the bottom one, by the top's transparency.
SUIColor16 Composite(const SUIColor16& top, const SUIColor16& bottom);

class CUISurface : public CUIGOSet {
public:
    CUISurface();
    // Frees an owned buffer.
    ~CUISurface() override;

    virtual void DrawSelf();
    virtual int HitTestSelf(const SUIPoint& point);
    // Frees an owned buffer and resets the surface; a locked surface raises.
    virtual void DestroyPixels();
    // Composites the colour over the pixel at the point (surface
    // coordinates); points outside the clip or the buffer are dropped.
    virtual void BlendPixel(const SUIPoint& point, const SUIColor16& color);
    // The same, the colour replacing the pixel.
    virtual void PutPixel(const SUIPoint& point, const SUIColor16& color);
    virtual void DrawLine(const SUIPoint& from, const SUIPoint& to, const SUIColor16& color, bool replace,
                          int16_t width);
    virtual void DrawRect(const SUIRect& rect, const SUIColor16& color, bool replace, int16_t width);
    virtual void DrawCircle(const SUIRect& rect, const SUIColor16& color, bool replace, int16_t width);
    virtual void FillRect(const SUIRect& rect, const SUIColor16& color, bool replace);
    virtual void FillCircle(const SUIRect& rect, const SUIColor16& color, bool replace);
    // Copies the source's pixels into the destination rectangle, scaled by
    // point sampling when both have one pixel type and no colour key.
    virtual void DrawSurface(CUISurface* source, const SUIRect& destination);
    virtual void DrawSurfaceAt(CUISurface* source, const SUIPoint& point);

    // No pixels, no type, empty rectangles; a locked surface raises.
    void Init();
    // Takes the buffer (an owned one comes from std::malloc) as the surface's
    // pixels of the type, placed at (0, 0).
    void SetPixels(void* buffer, int32_t width, int32_t height, int32_t pitch, bool owns,
                   uint32_t pixelType = CUI1555Pixel::kPixelType);
    // The buffer when the surface's pixels are of that type; else raises.
    uint16_t* GetPixels1555();
    uint32_t* GetPixelsARGB();
    // The frame rectangle's top-left becomes the point.
    void MoveTo(const SUIPoint& point);

    void Lock() { ++mLockCount; }
    void Unlock() { --mLockCount; }
    bool HasPixels() const { return mPixels != nullptr; }
    uint32_t GetPixelType() const { return mPixelType; }
    int32_t GetPitch() const { return mPitch; }
    const SUIRect& GetFrame() const { return mFrame; }
    const SUIRect& GetExtent() const { return mExtent; }
    const SUIRect& GetClip() const { return mClip; }
    void SetClip(const SUIRect& clip) { mClip = clip; }
    void SetColorKey(bool on, const SUIColor16& key)
    {
        mColorKeyOn = on ? 1 : 0;
        mColorKey = key;
    }
    // The pixel at buffer coordinates as a colour (no bounds check beyond
    // the buffer's: outside gives a transparent colour).
    SUIColor16 GetPixelColor(int32_t x, int32_t y) const;

private:
    bool ClipIsEmpty() const { return mClip.left == mClip.right && mClip.top == mClip.bottom; }
    void Plot(const SUIPoint& point, const SUIColor16& color, bool replace);
    void WritePixel(const SUIPoint& point, const SUIColor16& color, bool replace);
    void WriteColorAt(int32_t x, int32_t y, const SUIColor16& color);
    void FreeOwnedPixels();

    int32_t mLockCount = 0;
    uint32_t mPixelType = 0;
    uint8_t* mPixels = nullptr;
    int32_t mPitch = 0;
    SUIRect mFrame;
    SUIRect mExtent;
    SUIRect mClip;
    bool mOwnsPixels = false;
    uint8_t mColorKeyOn = 0;
    SUIColor16 mColorKey;
};
