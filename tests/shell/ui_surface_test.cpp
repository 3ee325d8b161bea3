/*
 * Checks the UI library's 16-bit-per-channel colours, its drawing surfaces and the graphic objects
 * placed on them. Most surface tests draw into a small 1-5-5-5 buffer owned by the test and then
 * compare the exact set of pixels that changed. The later tests use stub coordinate systems and
 * markers to follow how an object's bounds become draw calls and hit tests, with wrapping and
 * stacking order. Rectangles are written top, left, bottom, right, while points are written x, y;
 * mixing the two orders up is the easiest mistake to make here.
 */
#include "shell/ui/ui_surface.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/ui/gui_bitmap.h"

namespace {

// The first member is transparency: 0 is opaque and 65535 is fully transparent.
constexpr SUIColor16 kOpaqueWhite{0, 65535, 65535, 65535};
// Fully transparent, yet with full red, so a pixel that was stored can be told from one that was
// blended and left alone.
constexpr SUIColor16 kClear{65535, 65535, 0, 0};

// A 1-5-5-5 surface of its own pixels, all 0 (opaque black).
class Surface16 : public CUISurface {
public:
    // The pitch is given in bytes, two for each pixel. The buffer is a member of this class and so
    // is ready before the body hands its address to the base.
    Surface16(int32_t width, int32_t height) : mBuffer(static_cast<size_t>(width) * height, 0)
    {
        SetPixels(mBuffer.data(), width, height, width * 2, false);
    }
    // Reads the buffer by its own coordinates, so MoveTo does not shift what this returns. The
    // position is not checked.
    uint16_t at(int32_t x, int32_t y) const { return mBuffer[static_cast<size_t>(y) * GetFrame().width() + x]; }
    // The plotted pixels: those no longer 0.
    std::set<std::pair<int, int>> plotted() const
    {
        std::set<std::pair<int, int>> points;
        for (int32_t y = 0; y < GetFrame().height(); ++y)
            for (int32_t x = 0; x < GetFrame().width(); ++x)
                if (at(x, y) != 0) points.insert({x, y});
        return points;
    }
    // The surface draws straight into this storage. Tests may refill it, but only with the same
    // number of pixels, since a vector that grows moves its data.
    std::vector<uint16_t> mBuffer;
};

// The surface reports errors by throwing string literals, which this turns into text for
// comparison. An empty result means nothing was thrown; an exception of another type passes
// through to the test framework.
std::string thrownBy(auto action)
{
    try {
        action();
    } catch (const char* text) {
        return text;
    }
    return "";
}

TEST(UISurface, CompositeValues)
{
    struct Case {
        SUIColor16 top;
        SUIColor16 bottom;
        SUIColor16 expected;
    };
    // The top's transparency gives the weight w of the bottom, and transparency is mixed like the
    // colours. In the half-way case, 32768 * 32767 / 65535 = 16383.75 is cut to 16383. The fully
    // transparent bottom is a case of its own: plain mixing would raise the transparency from 1000
    // to about 1984.
    const Case cases[] = {
        // Opaque top wins.
        {{0, 100, 200, 300}, {0, 1, 2, 3}, {0, 100, 200, 300}},
        // Fully transparent top leaves the bottom.
        {{65535, 100, 200, 300}, {7, 1, 2, 3}, {7, 1, 2, 3}},
        // A fully transparent bottom takes the top as it is.
        {{1000, 100, 200, 300}, {65535, 1, 2, 3}, {1000, 100, 200, 300}},
        // Half way: w = 32768 / 65535.
        {{32768, 0, 65535, 1000}, {0, 65535, 0, 3000}, {16383, 32768, 32767, 2000}},
        // Nearly opaque: the products cut toward zero.
        {{1, 65535, 65535, 65535}, {0, 0, 0, 0}, {0, 65534, 65534, 65534}},
    };
    for (const Case& c : cases) {
        const SUIColor16 got = Composite(c.top, c.bottom);
        EXPECT_EQ(got.transparency, c.expected.transparency);
        EXPECT_EQ(got.red, c.expected.red);
        EXPECT_EQ(got.green, c.expected.green);
        EXPECT_EQ(got.blue, c.expected.blue);
    }
}

TEST(UISurface, PixelConversions)
{
    // Five bits become sixteen by a shift of 11, so 31 gives 63488 and not 65535. The top bit
    // gives 32768, half transparent.
    EXPECT_EQ(colorFrom1555(0xFFFF), (SUIColor16{32768, 63488, 63488, 63488}));
    EXPECT_EQ(colorTo1555({65535, 0x0800, 0x1000, 0xF800}), 0x8000 | (1 << 10) | (2 << 5) | 31);
    // The top byte holds transparency, not opacity. Each byte becomes the high byte of its
    // channel, and on the way back the low byte is dropped: 0x12FF gives 0x12.
    EXPECT_EQ(colorFromARGB(0x80FF1001u), (SUIColor16{0x8000, 0xFF00, 0x1000, 0x0100}));
    EXPECT_EQ(colorToARGB({0x12FF, 0x34FF, 0x5600, 0x78AA}), 0x12345678u);
}

TEST(UISurface, BlendingOpaqueReplacesTransparentLeavesAndEdgesAreDropped)
{
    Surface16 surface(4, 3);
    surface.BlendPixel({1, 1}, kOpaqueWhite);
    EXPECT_EQ(surface.at(1, 1), 0x7FFF);
    surface.BlendPixel({2, 1}, kClear);
    EXPECT_EQ(surface.at(2, 1), 0);
    // Unlike the blend above, a put stores the colour as it is, with the transparency bit and the
    // red.
    surface.PutPixel({2, 1}, kClear);
    EXPECT_EQ(surface.at(2, 1), 0x8000 | (31 << 10));
    // Without a bounds check, x = 4 in row 0 would land on index 4, which is pixel (0, 1), and y =
    // 3 would fall past the end of the buffer. The count of two shows that neither these nor the
    // negative x left a mark.
    surface.PutPixel({4, 0}, kOpaqueWhite);  // x = width
    surface.PutPixel({0, 3}, kOpaqueWhite);  // y = height
    surface.PutPixel({-1, 0}, kOpaqueWhite);
    EXPECT_EQ(surface.plotted().size(), 2u);
    // Moved, the surface's coordinates shift with it.
    surface.MoveTo({10, 20});
    // After the move, (10, 20) names the buffer's first pixel.
    surface.PutPixel({10, 20}, kOpaqueWhite);
    EXPECT_EQ(surface.at(0, 0), 0x7FFF);
    // A clip rectangle keeps writes inside it, bounds included.
    Surface16 clipped(6, 6);
    clipped.SetClip({1, 1, 2, 2});
    clipped.FillRect({0, 0, 6, 6}, kOpaqueWhite, true);
    EXPECT_EQ(clipped.plotted(), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
}

TEST(UISurface, ArgbSurfaces)
{
    std::vector<uint32_t> pixels(4, 0xFF000000u);  // fully transparent black
    CUISurface surface;
    // The pitch is 8 bytes: two pixels of four bytes each.
    surface.SetPixels(pixels.data(), 2, 2, 8, false, CUIARGBPixel::kPixelType);
    surface.BlendPixel({1, 0}, {0, 0xFF00, 0x8000, 0x0100});
    EXPECT_EQ(pixels[1], 0x00FF8001u);
    EXPECT_EQ(surface.GetPixelsARGB(), pixels.data());
    // Pixels can be fetched only in the format they were set with.
    EXPECT_EQ(thrownBy([&] { surface.GetPixels1555(); }), "CUISurface::GetPixels - Invalid Type");
}

TEST(UISurface, LinesAreClippedToTheFrame)
{
    Surface16 surface(20, 10);
    // The end point is not drawn: the line stops at x = 9, and the part left of the frame is cut
    // off.
    surface.DrawLine({-10, 5}, {10, 5}, kOpaqueWhite, true, 1);
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x <= 9; ++x) expected.insert({x, 5});
    EXPECT_EQ(surface.plotted(), expected);

    Surface16 wide(20, 10);
    wide.DrawLine({2, 2}, {6, 2}, kOpaqueWhite, true, 2);
    EXPECT_EQ(wide.plotted().size(), 8u);  // rows 2 and 3, x = 2 to 5
    EXPECT_EQ(wide.at(5, 3), 0x7FFF);
    Surface16 thick(20, 10);
    // Four columns, x = 0 to 3, by three rows, y = 4 to 6, make the twelve pixels; row 7 is the
    // end and stays out.
    thick.DrawLine({2, 4}, {2, 7}, kOpaqueWhite, true, 4);  // vertical: x - 2 .. x + 1
    EXPECT_EQ(thick.plotted().size(), 12u);
    EXPECT_EQ(thick.at(0, 4), 0x7FFF);
    EXPECT_EQ(thick.at(3, 6), 0x7FFF);
    Surface16 none(20, 10);
    // Three lines that draw nothing: one of no thickness, one wholly left of the frame, and one
    // whose start is also its left-out end.
    none.DrawLine({2, 4}, {2, 7}, kOpaqueWhite, true, 0);
    none.DrawLine({-5, -5}, {-1, 30}, kOpaqueWhite, true, 1);
    none.DrawLine({3, 3}, {3, 3}, kOpaqueWhite, true, 1);
    EXPECT_TRUE(none.plotted().empty());
}

TEST(UISurface, RectanglesAndCircles)
{
    Surface16 surface(10, 10);
    surface.DrawRect({0, 0, 4, 4}, {32768, 65535, 65535, 65535}, false, 1);
    std::set<std::pair<int, int>> expected;
    // Each side leaves out its end point, so the loop gives 15 different points: four for each
    // side, with (0, 0) shared by the top and the left. No side reaches (4, 4).
    for (int i = 0; i <= 3; ++i) {
        expected.insert({i, 0});
        expected.insert({i, 4});
        expected.insert({0, i});
        expected.insert({4, i});
    }
    expected.erase({4, 4});
    expected.insert({4, 0});
    expected.insert({0, 4});
    EXPECT_EQ(surface.plotted(), expected);
    EXPECT_EQ(surface.at(4, 4), 0);
    // (0, 0) blended twice is brighter than (1, 0) blended once.
    EXPECT_GT(surface.at(0, 0) & 0x1F, surface.at(1, 0) & 0x1F);

    Surface16 narrow(10, 10);
    // The rectangle is 1 wide and 9 high, so the radius is 1 / 2 = 0 and nothing is drawn.
    narrow.DrawCircle({0, 0, 9, 1}, kOpaqueWhite, true, 1);
    EXPECT_TRUE(narrow.plotted().empty());
    // Radius by the width (2), though the rectangle is taller.
    Surface16 tall(10, 10);
    // Width 4 gives radius 2 and the centre is (2, 4): four points lie two away along the axes and
    // four lie one away on both.
    tall.DrawCircle({0, 0, 8, 4}, kOpaqueWhite, true, 1);
    EXPECT_EQ(tall.plotted(), (std::set<std::pair<int, int>>{{2, 2}, {4, 4}, {0, 4}, {2, 6}, {3, 3}, {1, 3},
                                                             {1, 5}, {3, 5}}));
    Surface16 disc(10, 10);
    // A half width w covers x = 2 - w to 1 + w, so row 1 with w = 1 fills x = 1 and 2.
    disc.FillCircle({0, 0, 4, 4}, kOpaqueWhite, true);
    // r = 2, rows 0..3 with d = -2..1: widths 0, 1, 2, 1.
    EXPECT_EQ(disc.plotted(), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
                                                             {1, 3}, {2, 3}}));
}

TEST(UISurface, LockedSurfacesRefuseNewPixels)
{
    Surface16 surface(2, 2);
    surface.Lock();
    uint16_t other[4] = {};
    EXPECT_EQ(thrownBy([&] { surface.SetPixels(other, 2, 2, 4, false); }), "CUISurface::SetPixels - Surface is locked!");
    EXPECT_EQ(thrownBy([&] { surface.DestroyPixels(); }), "CUISurface::DestroyPixels - surface is locked");
    EXPECT_EQ(thrownBy([&] { surface.Init(); }), "CUISurface::Init - surface is locked");
    EXPECT_TRUE(surface.HasPixels());
    // Once unlocked, the same call succeeds. With its pixels gone the surface has no valid format
    // either, so asking for them throws the type error.
    surface.Unlock();
    surface.DestroyPixels();
    EXPECT_FALSE(surface.HasPixels());
    EXPECT_EQ(thrownBy([&] { surface.GetPixels1555(); }), "CUISurface::GetPixels - Invalid Type");
}

TEST(UISurface, DrawSurfaceCopiesScalesAndKeys)
{
    Surface16 source(2, 2);
    source.mBuffer = {1, 2, 3, 4};
    Surface16 target(6, 6);
    target.DrawSurfaceAt(&source, {1, 1});
    EXPECT_EQ(target.at(1, 1), 1);
    EXPECT_EQ(target.at(2, 2), 4);
    // Twice the size: each source pixel covers two by two.
    Surface16 scaled(6, 6);
    scaled.DrawSurface(&source, {0, 0, 4, 4});
    const uint16_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(scaled.at(x, y), expected[y][x]) << x << "," << y;
    // Clipped at the left and top: the matching source pixels are skipped.
    Surface16 clipped(6, 6);
    // Only the source's last pixel, (1, 1) with value 4, falls inside the target, at (0, 0).
    clipped.DrawSurfaceAt(&source, {-1, -1});
    EXPECT_EQ(clipped.at(0, 0), 4);
    EXPECT_EQ(clipped.plotted().size(), 1u);
    // With a colour key, the key's pixels stay out.
    source.SetColorKey(true, colorFrom1555(2));
    Surface16 keyed(6, 6);
    // The background of 9 shows that a keyed pixel leaves the target untouched instead of writing
    // 0.
    keyed.mBuffer.assign(36, 9);
    keyed.DrawSurfaceAt(&source, {0, 0});
    EXPECT_EQ(keyed.at(0, 0), 1);
    EXPECT_EQ(keyed.at(1, 0), 9);
    EXPECT_EQ(keyed.at(1, 1), 4);
    // An ARGB source is converted.
    std::vector<uint32_t> argb = {0x00FF0000u};
    CUISurface red;
    red.SetPixels(argb.data(), 1, 1, 4, false, CUIARGBPixel::kPixelType);
    Surface16 converted(2, 2);
    converted.DrawSurfaceAt(&red, {1, 0});
    // Red 0xFF becomes 31 in bits 10 to 14, which is 0x7C00; the top bit stays clear because the
    // source is opaque.
    EXPECT_EQ(converted.at(1, 0), 0x7C00);
}

// An object placed by a wrapping coordinate system that records where it draws.
class WrapSystem : public CUICoordinateSystem {
public:
    // The world is 100 high and 360 wide. Neither the surface nor the object is looked at, so the
    // tests can pass null for the surface.
    bool GetBounds(CUISurface*, CUIGraphicObject*, SUIRect& bounds, SUIRect& wrap) override
    {
        bounds = mBounds;
        wrap = {0, 0, 100, 360};
        return true;
    }
    bool WrapsHorizontally() override { return true; }
    bool WrapsVertically() override { return vertical; }
    SUIRect mBounds;
    bool vertical = false;
};

// Packs each draw position into one number, left * 1000 + top. It gives its fixed answer for
// whatever point it is asked about, so a result of 0 means that the caller had already ruled the
// point out by the bounds.
class Marker : public CUIGraphicObject {
public:
    Marker(CUICoordinateSystem* system, int answer) : CUIGraphicObject(system), mAnswer(answer) {}
    void DrawAt(CUISurface*, const SUIRect& rect) override { drawn.push_back(rect.left * 1000 + rect.top); }
    int HitTestAt(CUISurface*, const SUIRect&, const SUIPoint&) override { return mAnswer; }
    std::vector<int> drawn;
    int mAnswer;
};

TEST(UIGraphicObject, WrappedDrawingAndHitTests)
{
    WrapSystem system;
    system.mBounds = {10, 350, 20, 370};  // crosses the right edge
    Marker marker(&system, 2);
    marker.Draw(nullptr);
    // The right edge, 370, lies past 360, so a second copy is drawn 360 further left, at 350 - 360
    // = -10.
    EXPECT_EQ(marker.drawn, (std::vector<int>{350 * 1000 + 10, -10 * 1000 + 10}));
    EXPECT_EQ(marker.HitTest(nullptr, {5, 15}), 2);  // only the wrapped copy holds it
    EXPECT_EQ(marker.HitTest(nullptr, {100, 15}), 0);
    marker.drawn.clear();
    system.vertical = true;
    // The bounds cross both edges, so there are copies at x = -5 and 355 and at y = -5 and 95,
    // four in all.
    system.mBounds = {-5, -5, 5, 5};
    marker.Draw(nullptr);
    EXPECT_EQ(marker.drawn.size(), 4u);
    marker.SetVisible(false);
    marker.drawn.clear();
    marker.Draw(nullptr);
    EXPECT_TRUE(marker.drawn.empty());
    EXPECT_EQ(marker.HitTest(nullptr, {0, 0}), 0);
}

TEST(UIGraphicObject, HitTestAllPrefersTheTopmostTwo)
{
    // The three markers share the same bounds, so only their answers and their order in the set
    // decide the hit. A 2 wins over a 1 that lies above it; among equal answers the one added last
    // wins.
    PUICoordinateSystem system;
    system.SetBounds({0, 0, 10, 10});
    CUIGOSet set(true);
    auto* lowTwo = new Marker(&system, 2);
    auto* one = new Marker(&system, 1);
    auto* highOne = new Marker(&system, 1);
    set.Add(lowTwo);
    set.Add(one);
    set.Add(highOne);
    CUIGraphicObject* hit = nullptr;
    EXPECT_EQ(set.HitTestAll(nullptr, {5, 5}, &hit), 2);
    EXPECT_EQ(hit, lowTwo);
    EXPECT_TRUE(set.Remove(lowTwo, true));
    EXPECT_EQ(set.HitTestAll(nullptr, {5, 5}, &hit), 1);
    EXPECT_EQ(hit, highOne);
    EXPECT_EQ(set.HitTestAllSimple(nullptr, {50, 5}), 0);
    EXPECT_EQ(set.Count(), 2);
    // Two markers remain, so index 2 is just past the end and gives null.
    EXPECT_EQ(set.GetAt(2), nullptr);
}

TEST(UIGraphicObject, AGUISurfaceDrawsItselfIntoItsTarget)
{
    PUICoordinateSystem system;
    // Top 1 and left 2 put the single pixel at x = 2, y = 1.
    system.SetBounds({1, 2, 2, 3});
    GUISurface icon(&system);
    uint16_t pixel = 0x7C00;
    icon.SetPixels(&pixel, 1, 1, 2, false);
    Surface16 target(4, 4);
    target.Add(&icon);
    target.DrawSelf();
    EXPECT_EQ(target.at(2, 1), 0x7C00);
    EXPECT_EQ(target.plotted().size(), 1u);
    EXPECT_EQ(target.HitTestSelf({2, 1}), 2);
    // The icon is a local object that outlives the target, so it is taken out of the target here
    // while both still exist.
    target.RemoveAll(false);
}

}  // namespace
