/*
 * Implements a drawing surface over a pixel buffer in 1555 or ARGB format, either borrowed or
 * owned. Lines, rectangles, circles and fills go through Plot to WritePixel, which clips, turns
 * surface coordinates into buffer coordinates by subtracting the frame's origin, and either
 * replaces the pixel or composites with it. DrawSurface does its own clipping and writes to the
 * buffer directly. Colours pass between the formats as SUIColor16, whose transparency runs from 0
 * (opaque) to 65535 (nothing to see). SetPixels has to supply a buffer before drawing has any
 * effect, and the buffer cannot be exchanged while the surface is locked.
 */
#include "shell/ui/ui_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// w is the share of the bottom value, from 0 to 1, and the result is cut to a whole number: bottom
// 1000 and top 2000 with w 0.25 give 1750.
uint16_t mix(uint16_t bottom, uint16_t top, double w)
{
    return static_cast<uint16_t>(bottom * w + top * (1.0 - w));
}

int32_t trunc32(double value) { return static_cast<int32_t>(value); }

}  // namespace

// Each 5-bit channel moves to the top of its 16-bit field, so the brightest value 31 becomes
// 63488, not 65535. The top bit becomes a transparency of 32768.
SUIColor16 colorFrom1555(uint16_t pixel)
{
    SUIColor16 color;
    color.transparency = static_cast<uint16_t>(pixel & 0x8000);
    color.red = static_cast<uint16_t>(((pixel >> 10) & 0x1F) << 11);
    color.green = static_cast<uint16_t>(((pixel >> 5) & 0x1F) << 11);
    color.blue = static_cast<uint16_t>((pixel & 0x1F) << 11);
    return color;
}

// Keeps the top five bits of each channel, which makes a trip through colorFrom1555 and back
// exact. Transparency shrinks to one bit, set from 32768 upwards.
uint16_t colorTo1555(const SUIColor16& color)
{
    return static_cast<uint16_t>((color.transparency & 0x8000) | ((color.red >> 11) << 10) |
                                 ((color.green >> 11) << 5) | (color.blue >> 11));
}

// The top byte is taken as transparency, not opacity: 0 is opaque. A byte of 255 becomes 65280,
// which stays just below the 65535 that Composite tests for.
SUIColor16 colorFromARGB(uint32_t pixel)
{
    SUIColor16 color;
    color.transparency = static_cast<uint16_t>(((pixel >> 24) & 0xFF) << 8);
    color.red = static_cast<uint16_t>(((pixel >> 16) & 0xFF) << 8);
    color.green = static_cast<uint16_t>(((pixel >> 8) & 0xFF) << 8);
    color.blue = static_cast<uint16_t>((pixel & 0xFF) << 8);
    return color;
}

uint32_t colorToARGB(const SUIColor16& color)
{
    return (uint32_t(color.transparency >> 8) << 24) | (uint32_t(color.red >> 8) << 16) |
           (uint32_t(color.green >> 8) << 8) | uint32_t(color.blue >> 8);
}

// Lays top over bottom, with top's transparency as the share of bottom that shows through. The
// early returns hand back one colour unchanged where the other cannot contribute, so the mixing
// only sees real blends. The transparency is mixed as well: a top of 32768 over an opaque bottom
// leaves 16383.
SUIColor16 Composite(const SUIColor16& top, const SUIColor16& bottom)
{
    const uint16_t t = top.transparency;
    if (t == 0) return top;
    if (t == 65535) return bottom;
    if (bottom.transparency == 65535) return top;
    const double w = t / 65535.0;
    SUIColor16 result;
    result.red = mix(bottom.red, top.red, w);
    result.green = mix(bottom.green, top.green, w);
    result.blue = mix(bottom.blue, top.blue, w);
    result.transparency = mix(bottom.transparency, t, w);
    return result;
}

CUISurface::CUISurface() : CUIGOSet(false) {}

CUISurface::~CUISurface() { FreeOwnedPixels(); }

// Frees without looking at the lock count, so the destructor can use it without throwing;
// DestroyPixels adds that check. An owned buffer is released with std::free and so must come from
// malloc or its relatives. A borrowed buffer is only forgotten.
void CUISurface::FreeOwnedPixels()
{
    if (mOwnsPixels) std::free(mPixels);
    mPixels = nullptr;
    mOwnsPixels = false;
}

void CUISurface::DrawSelf() { DrawAll(this); }

int CUISurface::HitTestSelf(const SUIPoint& point) { return HitTestAllSimple(this, point); }

// Resets the fields but frees nothing, so an owned buffer has to be released through
// DestroyPixels, which frees first and then calls this. The clip rectangle and the colour key are
// left alone.
void CUISurface::Init()
{
    // The exception is a string literal, here and in the other checks, so a handler has to catch
    // const char*.
    if (mLockCount > 0) throw "CUISurface::Init - surface is locked";
    mPixelType = 0;
    mPixels = nullptr;
    mPitch = 0;
    mOwnsPixels = false;
    mFrame = SUIRect{};
    mExtent = SUIRect{};
}

void CUISurface::DestroyPixels()
{
    if (mLockCount > 0) throw "CUISurface::DestroyPixels - surface is locked";
    FreeOwnedPixels();
    Init();
}

void CUISurface::SetPixels(void* buffer, int32_t width, int32_t height, int32_t pitch, bool owns,
                           uint32_t pixelType)
{
    if (mLockCount > 0) throw "CUISurface::SetPixels - Surface is locked!";
    // Releases the old buffer if it was owned, so the new one must not be that same buffer.
    DestroyPixels();
    mPixelType = pixelType;
    mPixels = static_cast<uint8_t*>(buffer);
    mPitch = pitch;
    // The bounds are in the order top, left, bottom, right, with right and bottom excluded. A new
    // buffer puts the surface back at the origin; a place other than that needs MoveTo afterwards.
    mFrame = SUIRect{0, 0, height, width};
    mExtent = SUIRect{0, 0, height, width};
    mOwnsPixels = owns;
}

uint16_t* CUISurface::GetPixels1555()
{
    if (mPixelType != CUI1555Pixel::kPixelType) throw "CUISurface::GetPixels - Invalid Type";
    return reinterpret_cast<uint16_t*>(mPixels);
}

uint32_t* CUISurface::GetPixelsARGB()
{
    if (mPixelType != CUIARGBPixel::kPixelType) throw "CUISurface::GetPixels - Invalid Type";
    return reinterpret_cast<uint32_t*>(mPixels);
}

// Moves only the frame; the pixels and mExtent stay as they are. Drawing coordinates are relative
// to the same origin as the frame, so after a move the same point addresses another pixel of the
// buffer.
void CUISurface::MoveTo(const SUIPoint& point)
{
    const int32_t width = mFrame.width();
    const int32_t height = mFrame.height();
    mFrame = SUIRect{point.y, point.x, point.y + height, point.x + width};
}

// x and y count from the buffer's first pixel, not in surface coordinates. A position outside, a
// missing buffer or an unknown format gives a fully transparent colour instead of an error.
SUIColor16 CUISurface::GetPixelColor(int32_t x, int32_t y) const
{
    SUIColor16 none;
    none.transparency = 65535;
    if (!mPixels || x < 0 || y < 0 || x >= mFrame.width() || y >= mFrame.height()) return none;
    if (mPixelType == CUIARGBPixel::kPixelType) {
        uint32_t pixel = 0;
        // The pitch is in bytes and is rounded down to whole pixels: 1290 counts as 1288 for
        // 4-byte pixels. Copying with memcpy avoids any demand on the alignment of the buffer.
        std::memcpy(&pixel, mPixels + static_cast<size_t>(y) * (mPitch / 4) * 4 + static_cast<size_t>(x) * 4, 4);
        return colorFromARGB(pixel);
    }
    if (mPixelType == CUI1555Pixel::kPixelType) {
        uint16_t pixel = 0;
        std::memcpy(&pixel, mPixels + static_cast<size_t>(y) * (mPitch / 2) * 2 + static_cast<size_t>(x) * 2, 2);
        return colorFrom1555(pixel);
    }
    return none;
}

// Takes buffer coordinates and checks neither them nor the buffer pointer; callers must clip
// first, as WritePixel and DrawSurface do.
void CUISurface::WriteColorAt(int32_t x, int32_t y, const SUIColor16& color)
{
    if (mPixelType == CUIARGBPixel::kPixelType) {
        const uint32_t pixel = colorToARGB(color);
        std::memcpy(mPixels + static_cast<size_t>(y) * (mPitch / 4) * 4 + static_cast<size_t>(x) * 4, &pixel, 4);
    } else if (mPixelType == CUI1555Pixel::kPixelType) {
        const uint16_t pixel = colorTo1555(color);
        std::memcpy(mPixels + static_cast<size_t>(y) * (mPitch / 2) * 2 + static_cast<size_t>(x) * 2, &pixel, 2);
    }
}

void CUISurface::WritePixel(const SUIPoint& point, const SUIColor16& color, bool replace)
{
    if (!mPixels) return;
    // An empty clip rectangle means no clipping, not that everything is clipped away.
    if (!ClipIsEmpty() && !mClip.contains(point.x, point.y)) return;
    // With the frame's left edge at 100, a point at x 103 falls in column 3 of the buffer.
    const int32_t x = point.x - mFrame.left;
    const int32_t y = point.y - mFrame.top;
    if (x < 0 || y < 0 || x >= mFrame.width() || y >= mFrame.height()) return;
    if (mPixelType != CUIARGBPixel::kPixelType && mPixelType != CUI1555Pixel::kPixelType) return;
    // Replacing stores the colour together with its transparency; otherwise it is composited over
    // the pixel already there.
    WriteColorAt(x, y, replace ? color : Composite(color, GetPixelColor(x, y)));
}

void CUISurface::BlendPixel(const SUIPoint& point, const SUIColor16& color) { WritePixel(point, color, false); }

void CUISurface::PutPixel(const SUIPoint& point, const SUIColor16& color) { WritePixel(point, color, true); }

void CUISurface::Plot(const SUIPoint& point, const SUIColor16& color, bool replace)
{
    if (replace)
        PutPixel(point, color);
    else
        BlendPixel(point, color);
}

// Cuts the line to the frame in two passes, first by columns and then by rows, and then walks
// along it in steps of one pixel's length. Each pass orders the ends first, so that only the first
// end can need moving forward and only the second one back. The pixel writers still check every
// point, so rounding in the cuts cannot lead to a write outside the buffer.
void CUISurface::DrawLine(const SUIPoint& from, const SUIPoint& to, const SUIColor16& color, bool replace,
                          int16_t width)
{
    const int32_t left = mFrame.left;
    const int32_t top = mFrame.top;
    const int32_t right = mFrame.right;
    const int32_t bottom = mFrame.bottom;
    int32_t x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
    if ((x1 < left && x2 < left) || (x1 > right && x2 > right) || (y1 < top && y2 < top) ||
        (y1 > bottom && y2 > bottom))
        return;

    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // A vertical line gets slope 0 to avoid dividing by zero. Otherwise the slope moves y along
    // with x: a line from (-10, 0) to (10, 20) cut at left edge 0 starts at (0, 10).
    const float m = x1 == x2 ? 0.0f : static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
    if (x1 < left) {
        y1 = trunc32(y1 + static_cast<float>(left - x1) * m);
        x1 = left;
    }
    if (x2 >= right) {
        // The right edge is excluded, hence the extra 1: with the edge at 100, an end at x 110
        // goes back 11 columns to 99.
        y2 = trunc32(y2 - static_cast<float>(x2 - right + 1) * m);
        x2 = right - 1;
    }

    // The column pass may have left the ends in either vertical order, so they are sorted again,
    // now by y.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float k = y1 == y2 ? 0.0f : static_cast<float>(x2 - x1) / static_cast<float>(y2 - y1);
    if (y1 < top) {
        x1 = trunc32(x1 + static_cast<float>(top - y1) * k);
        y1 = top;
    }
    if (y2 >= bottom) {
        x2 = trunc32(x2 - static_cast<float>(y2 - bottom + 1) * k);
        y2 = bottom - 1;
    }

    const int32_t dx = x2 - x1;
    const int32_t dy = y2 - y1;
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // Two equal ends draw nothing, and the division by the length below depends on this return.
    if (length <= 0.0) return;
    const double stepX = dx / length;
    const double stepY = dy / length;
    double x = x1;
    double y = y1;
    // The walk stops short of the second end: a level line from x 0 to x 10 plots columns 0 to 9.
    for (double remaining = length; remaining > 0.0; remaining -= 1.0) {
        const int32_t tx = trunc32(x);
        const int32_t ty = trunc32(y);
        if (width == 1) {
            Plot({tx, ty}, color, replace);
        } else if (width == 2) {
            Plot({tx, ty}, color, replace);
            if (dx > dy)
                Plot({tx, ty + 1}, color, replace);
            else
                Plot({tx + 1, ty}, color, replace);
        } else if (width > 0) {
            // Thicker lines are laid around the centre line: width 4 plots the offsets -2 to 1.
            const int32_t h = width / 2;
            for (int32_t n = -h; n <= h - 1; ++n) {
                if (dx > dy)
                    Plot({tx, trunc32(y + n)}, color, replace);
                else
                    Plot({trunc32(x + n), ty}, color, replace);
            }
        }
        x += stepX;
        y += stepY;
    }
}

// The sides run on the right and bottom coordinates themselves, whereas FillRect stops one pixel
// before them.
void CUISurface::DrawRect(const SUIRect& rect, const SUIColor16& color, bool replace, int16_t width)
{
    DrawLine({rect.left, rect.top}, {rect.right, rect.top}, color, replace, width);
    DrawLine({rect.right, rect.top}, {rect.right, rect.bottom}, color, replace, width);
    DrawLine({rect.right, rect.bottom}, {rect.left, rect.bottom}, color, replace, width);
    DrawLine({rect.left, rect.bottom}, {rect.left, rect.top}, color, replace, width);
}

// The radius comes from the rectangle's width alone; its height only places the centre. A
// rectangle less than 2 wide draws nothing.
void CUISurface::DrawCircle(const SUIRect& rect, const SUIColor16& color, bool replace, int16_t)
{
    const int32_t r = (rect.right - rect.left) / 2;
    if (r < 1) return;
    const int32_t cx = rect.left + r;
    const int32_t cy = rect.top + (rect.bottom - rect.top) / 2;
    for (int32_t i = 0; i < r; ++i) {
        // One computed offset serves eight mirrored points: with r 5 and i 3, s is 4, which gives
        // the points 3 across and 4 down, 4 across and 3 down, and their reflections.
        const int32_t s = trunc32(std::sqrt(static_cast<double>(r) * r - static_cast<double>(i) * i));
        const SUIPoint points[8] = {{cx + i, cy - s}, {cx + s, cy - i}, {cx - i, cy - s}, {cx - s, cy - i},
                                    {cx - i, cy + s}, {cx - s, cy + i}, {cx + i, cy + s}, {cx + s, cy + i}};
        for (const SUIPoint& point : points) Plot(point, color, replace);
    }
}

void CUISurface::FillRect(const SUIRect& rect, const SUIColor16& color, bool replace)
{
    // Limiting the loops to the frame spares the pixels that would be refused anyway; the clip
    // rectangle is still tested for each pixel in WritePixel.
    const int32_t top = std::max(rect.top, mFrame.top);
    const int32_t left = std::max(rect.left, mFrame.left);
    const int32_t bottom = std::min(rect.bottom, mFrame.bottom);
    const int32_t right = std::min(rect.right, mFrame.right);
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) Plot({x, y}, color, replace);
    }
}

void CUISurface::FillCircle(const SUIRect& rect, const SUIColor16& color, bool replace)
{
    const int32_t r = (rect.right - rect.left) / 2;
    const int32_t cx = rect.left + r;
    const int32_t halfHeight = (rect.bottom - rect.top) / 2;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const int32_t d = y - rect.top - halfHeight;
        const double square = static_cast<double>(r) * r - static_cast<double>(d) * d;
        // In a rectangle taller than it is wide, rows farther from the centre than the radius have
        // no part of the circle, and their square root would not exist.
        if (square < 0) continue;
        // Half the width of the circle in this row: with r 5 and d 3, w is 4 and the row covers
        // the 8 pixels from cx - 4 to cx + 3.
        const int32_t w = trunc32(std::sqrt(square));
        for (int32_t x = cx - w; x <= cx + w - 1; ++x) Plot({x, y}, color, replace);
    }
}

// Copies the source into the destination rectangle without blending: pixels replace what is there,
// transparency included. Only pixels equal to the source's colour key, when that is on, are left
// out.
void CUISurface::DrawSurface(CUISurface* source, const SUIRect& destination)
{
    if (!source || !source->mPixels || !mPixels) return;
    auto known = [](uint32_t type) { return type == CUI1555Pixel::kPixelType || type == CUIARGBPixel::kPixelType; };
    if (!known(mPixelType) || !known(source->mPixelType)) return;
    const int32_t sourceWidth = source->mFrame.width();
    const int32_t sourceHeight = source->mFrame.height();
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    double horizontal = static_cast<double>(destination.width()) / sourceWidth;
    double vertical = static_cast<double>(destination.height()) / sourceHeight;
    if (horizontal == 0.0) horizontal = 1.0;
    if (vertical == 0.0) vertical = 1.0;

    // The destination clipped to the clip rectangle (bounds included) and
    // to the buffer, in surface coordinates, right and bottom excluded.
    int32_t top = destination.top;
    int32_t left = destination.left;
    int32_t bottom = destination.bottom;
    int32_t right = destination.right;
    if (!ClipIsEmpty()) {
        top = std::max(top, mClip.top);
        left = std::max(left, mClip.left);
        // The clip's last row and column are included, so 1 is added to match the excluded bounds
        // used here: a clip ending at 99 allows pixels up to a bound of 100.
        bottom = std::min(bottom, mClip.bottom + 1);
        right = std::min(right, mClip.right + 1);
    }
    top = std::max(top, mFrame.top);
    left = std::max(left, mFrame.left);
    bottom = std::min(bottom, mFrame.bottom);
    right = std::min(right, mFrame.right);
    if (top >= bottom || left >= right) return;

    const bool keyed = source->mColorKeyOn != 0;
    const bool sameType = source->mPixelType == mPixelType;
    // Stretching takes place only between surfaces of the same format and without a colour key.
    // Other copies keep the source's size and end where the source or the clipped destination
    // ends, whichever comes first.
    const bool scaled = !keyed && sameType && !(horizontal == 1.0 && vertical == 1.0);
    // The first source pixel that is copied: the clipped-off part skipped.
    const int32_t skipX = left - destination.left;
    const int32_t skipY = top - destination.top;
    // The part clipped off is measured in destination pixels and has to be scaled back: at double
    // size, 20 pixels cut off on the left mean starting at source column 10.
    const int32_t firstX = scaled ? trunc32(skipX * (1.0 / horizontal)) : skipX;
    const int32_t firstY = scaled ? trunc32(skipY * (1.0 / vertical)) : skipY;
    if (firstX >= sourceWidth || firstY >= sourceHeight) return;

    if (!scaled) {
        // One source pixel for one destination pixel.
        const int32_t columns = std::min(right - left, sourceWidth - firstX);
        const int32_t rows = std::min(bottom - top, sourceHeight - firstY);
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t ty = top - mFrame.top + j;
            const int32_t sy = firstY + j;
            if (!keyed && sameType) {
                const int bytes = mPixelType == CUIARGBPixel::kPixelType ? 4 : 2;
                // With the same format and no key, a whole row can be copied at once with no
                // colour conversion.
                std::memcpy(mPixels + static_cast<size_t>(ty) * mPitch + static_cast<size_t>(left - mFrame.left) * bytes,
                            source->mPixels + static_cast<size_t>(sy) * source->mPitch + static_cast<size_t>(firstX) * bytes,
                            static_cast<size_t>(columns) * bytes);
                continue;
            }
            for (int32_t i = 0; i < columns; ++i) {
                const SUIColor16 color = source->GetPixelColor(firstX + i, sy);
                // The key is compared after widening to 16-bit channels, so a key for a 1555
                // source needs widened values, such as 63488 for a full channel.
                if (keyed && color == source->mColorKey) continue;
                WriteColorAt(left - mFrame.left + i, ty, color);
            }
        }
        return;
    }

    const int bytes = mPixelType == CUIARGBPixel::kPixelType ? 4 : 2;
    const double stepX = 1.0 / horizontal;
    const double stepY = 1.0 / vertical;
    double offsetY = 0.0;
    // Each destination pixel takes the nearest source pixel at or before its position: at double
    // size the step is 0.5, and the source rows run 0, 0, 1, 1. The limit to the last row and
    // column keeps accumulated rounding from reading past the source.
    for (int32_t ty = top; ty < bottom; ++ty, offsetY += stepY) {
        const int32_t sy = std::min(firstY + trunc32(offsetY), sourceHeight - 1);
        uint8_t* target = mPixels + static_cast<size_t>(ty - mFrame.top) * mPitch;
        const uint8_t* row = source->mPixels + static_cast<size_t>(sy) * source->mPitch;
        double offsetX = 0.0;
        for (int32_t tx = left; tx < right; ++tx, offsetX += stepX) {
            const int32_t sx = std::min(firstX + trunc32(offsetX), sourceWidth - 1);
            std::memcpy(target + static_cast<size_t>(tx - mFrame.left) * bytes, row + static_cast<size_t>(sx) * bytes,
                        static_cast<size_t>(bytes));
        }
    }
}

// The destination has the source's own size, so nothing is stretched; of the source's frame only
// the size counts, not its position.
void CUISurface::DrawSurfaceAt(CUISurface* source, const SUIPoint& point)
{
    if (!source) return;
    const SUIRect& frame = source->GetFrame();
    DrawSurface(source, SUIRect{point.y, point.x, point.y + frame.height(), point.x + frame.width()});
}
