/*
 * Turns brightness and time since power-up into the colours a glass display draws with, and
 * supplies the shared geometry for roses, polar points, bands and small symbols. Draw fits the
 * surface into the clip window, and AdvanceClock feeds both the surface's own warm-up clock and
 * the one blink clock that all surfaces share. GetColorScale reads the warm-up clock, and the
 * palette setters pass through it, so a colour set early in the fade has to be set again each
 * frame to brighten. Coordinates are truncated by glassPixel, not rounded.
 */
#include "avionics/glass/glass_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/time/frame_time.h"
#include "platform/assertion.h"
#include "render/video/frame_buffer.h"
#include "scenery/navigation/navaid.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"

SGlassBlinkClock gGlassBlinkClock;
// One cycle lasts 0.3 + 0.7 = 1 s. The hidden part comes first: IsBlinkOn is false up to and
// including 0.3 s, then true until AdvanceClock restarts the count.
float gGlassBlinkOffTime = 0.3f;
float gGlassBlinkOnTime = 0.7f;

namespace {

// The rose's zero is a little short of a right angle; the pictures are drawn
// with it.
constexpr double kRoseZero = 1.57;
constexpr double kTenDegrees = 0.17453292519944444;
constexpr double kFiveDegrees = 0.08726646259972222;
constexpr double kRightAngle = 1.570796326795;

// A value reported when outside [0, 1], then held inside it.
float checkedZeroToOne(float zeroToOne)
{
    VRK_CHECK(zeroToOne >= 0.0);
    VRK_CHECK(zeroToOne <= 1.0);
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up as
    // 0 and not as the brightness.
    if (!(zeroToOne >= 0.0f)) return 0.0f;
    return std::min(zeroToOne, 1.0f);
}

}  // namespace

// The 0 without a situation equals the blink clock's starting stamp, so AdvanceClock sees no new
// frame and blinking stands still.
int32_t glassSituationClock() { return gSituation ? gSituation->GetSituationClock() : 0; }

// The font pointers are taken once, here. The global fonts have to be set before a surface is
// constructed, as a later change to them does not reach it.
CGlassSurface::CGlassSurface()
    : microFont(gGlassMicroFont), tinyFont(gGlassTinyFont), asciiFont(gGlassSmallFont), thinFont(gGlassTallThinFont)
{
}

void CGlassSurface::Initialize() { initializeFlag = 1; }

void CGlassSurface::Draw()
{
    if (!gSituation || !gSituation->IsSimulating()) AdvanceClock();
    const int32_t left = gFrameBuffer.xMin;
    const int32_t top = gFrameBuffer.yMin;
    // The window's bounds are inclusive.
    const CDrawSurface window(left, top, gFrameBuffer.xMax - left + 1, gFrameBuffer.yMax - top + 1);
    // The rectangle is passed relative to the window, so the window's corner comes off the origin:
    // an origin at 110 in a window starting at 100 becomes 10.
    setRect(originX() - left, originY() - top, width(), height(), &window);
}

void CGlassSurface::AdvanceClock()
{
    // Frame time counts 65536ths of a second: 32768 adds 0.5 s.
    const float dt = static_cast<float>(gFrameTime) / 65536.0f;
    warmUpClock += dt;
    const int32_t stamp = glassSituationClock();
    // The warm-up above is this surface's own and grows on each call, but the blink clock may grow
    // only once per stamp. If three displays handle the same frame, the first adds dt and the
    // other two return here.
    if (stamp == gGlassBlinkClock.lastFrameStamp) return;
    gGlassBlinkClock.lastFrameStamp = stamp;
    gGlassBlinkClock.seconds += dt;
    if (gGlassBlinkClock.seconds > gGlassBlinkOffTime + gGlassBlinkOnTime) gGlassBlinkClock.seconds = 0.0f;
}

void CGlassSurface::SetBrightness(float zeroToOne) { brightness = checkedZeroToOne(zeroToOne); }
void CGlassSurface::SetBrightnessStep(float zeroToOne) { brightnessStep = checkedZeroToOne(zeroToOne); }
void CGlassSurface::Brighten() { brightness = std::min(brightness + brightnessStep, 1.0f); }
void CGlassSurface::Dim() { brightness = std::max(brightness - brightnessStep, 0.0f); }

float CGlassSurface::GetColorScale() const
{
    // The ramp runs over the constant kFullWarmUp: brightness 0.8 after 7.5 s gives 0.8 * 0.5 =
    // 0.4, and from 15 s on the brightness alone counts.
    const float scale = brightness * std::min(warmUpClock / kFullWarmUp, 1.0f);
    // A negative warm-up time restarts the clock below 0: black, not a
    // negative colour.
    return std::clamp(scale, 0.0f, 1.0f);
}

void CGlassSurface::SetScaledColor(int red, int green, int blue) const
{
    const float scale = GetColorScale();
    CDrawSurface::setColor(glassPixel(red * scale), glassPixel(green * scale), glassPixel(blue * scale));
}

void CGlassSurface::DrawCompassRose(int cx, int cy, int radius, float rotationDeg, int labelsOutside,
                                    int withCircle) const
{
    if (withCircle) drawCircle(cx, cy, radius);
    // Integer division: a radius of 100 gives ticks 8 pixels long, and a radius below 12 gives
    // length 0, which leaves single points.
    const double tick = static_cast<double>(radius / 12);
    const double outer = radius - 1.0;
    const double inner = outer - tick;
    // Angles here grow counter-clockwise from the right, while bearings grow clockwise from the
    // top. Subtracting the rotation and each step from the zero angle converts one into the other,
    // so a positive rotation turns the rose clockwise.
    const double a0 = kRoseZero - rotationDeg * kGlassRadiansPerDegree;
    auto at = [cx, cy](double angle, double distance, int* x, int* y) {
        *x = glassPixel(cx + distance * std::cos(angle));
        *y = glassPixel(cy - distance * std::sin(angle));
    };
    for (int i = 0; i < 36; ++i) {
        const double a = a0 - i * kTenDegrees;
        int x0, y0, x1, y1;
        at(a, outer, &x0, &y0);
        at(a, inner, &x1, &y1);
        drawLine(x0, y0, x1, y1);
        if (i % 3 != 0) continue;
        if (useLabelFont) CDrawSurface::setFont(microFont);
        const int textHeight = getTextHeight();
        // The distance is to the label's centre. With radius 100, tick 8 and text 12 pixels high,
        // an outside label sits at 109 and an inside one at 80, clear of the ticks.
        const double labelDistance =
            labelsOutside ? radius + glassPixel(0.75 * textHeight) : radius - glassPixel(textHeight + tick);
        int lx, ly;
        at(a, labelDistance, &lx, &ly);
        char label[8];
        switch (i) {
        case 0: std::snprintf(label, sizeof label, "N"); break;
        case 9: std::snprintf(label, sizeof label, "E"); break;
        case 18: std::snprintf(label, sizeof label, "S"); break;
        case 27: std::snprintf(label, sizeof label, "W"); break;
        default: std::snprintf(label, sizeof label, "%d", i); break;
        }
        drawTextCenteredBoth(label, lx, ly);
    }
    const double inner2 = outer - tick / 2.0;
    for (int i = 0; i < 36; ++i) {
        // Half a step off the major ticks and half as long, so the two loops together mark every
        // five degrees.
        const double a = a0 + kFiveDegrees - i * kTenDegrees;
        int x0, y0, x1, y1;
        at(a, outer, &x0, &y0);
        at(a, inner2, &x1, &y1);
        drawLine(x0, y0, x1, y1);
    }
}

void CGlassSurface::PolarToScreen(int cx, int cy, float radius, float bearingDeg, int* x, int* y)
{
    // With centre (100, 100) and radius 100, bearing 0 lands on (100, 0). Bearing 90 lands on
    // (199, 100), because kRoseZero falls just short of a right angle and the result is truncated.
    const double a = kRoseZero - bearingDeg * kGlassRadiansPerDegree;
    *x = glassPixel(cx + radius * std::cos(a));
    *y = glassPixel(cy - radius * std::sin(a));
}

void CGlassSurface::RotatePoints(int* points, int count, float angleDeg)
{
    const double a = angleDeg * kGlassRadiansPerDegree;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (int i = 0; i < count; ++i) {
        // Both coordinates are read before either is written, since the result replaces the pair.
        // With y growing downwards a positive angle turns clockwise: (0, -15) by 90 degrees
        // becomes (15, 0).
        const double x = points[2 * i];
        const double y = points[2 * i + 1];
        points[2 * i] = glassPixel(c * x - s * y);
        points[2 * i + 1] = glassPixel(c * y + s * x);
    }
}

void CGlassSurface::MakeThickLine(int x1, int y1, int x2, int y2, float width, int* corners)
{
    // The segment's direction plus a right angle gives the normal along which the corners are
    // pushed out. Half of width - 1 is used because the centre line takes a pixel itself: width 5
    // reaches 2 pixels to either side.
    const double a = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x1 - x2)) + kRightAngle;
    const double h = (width - 1.0) / 2.0;
    const double dx = std::cos(a) * h;
    const double dy = -std::sin(a) * h;
    // The corners run around the band, two at the first end and two at the second in reverse, so
    // the polygon's sides do not cross.
    corners[0] = glassPixel(x1 + dx);
    corners[1] = glassPixel(y1 - dy);
    corners[2] = glassPixel(x1 - dx);
    corners[3] = glassPixel(y1 + dy);
    corners[4] = glassPixel(x2 - dx);
    corners[5] = glassPixel(y2 + dy);
    corners[6] = glassPixel(x2 + dx);
    corners[7] = glassPixel(y2 - dy);
}

bool CGlassSurface::IsBlinkOn() { return gGlassBlinkClock.seconds > gGlassBlinkOffTime; }

float CGlassSurface::GetNavaidVariation(const CNavaid* navaid) { return navaid ? navaid->GetMagneticVariation() : 0.0f; }

namespace {

// Pixels in pairs mirrored about the symbol's centre line.
void mirroredX(const CDrawSurface& s, int x, int y, int dx, int dy)
{
    s.drawPixel(x + dx, y + dy);
    s.drawPixel(x - dx, y + dy);
}

void mirroredY(const CDrawSurface& s, int x, int y, int dx, int dy)
{
    s.drawPixel(x + dx, y + dy);
    s.drawPixel(x + dx, y - dy);
}

}  // namespace

void CGlassSurface::DrawLeftTriangle(int x, int y, const CDrawSurface& s)
{
    s.drawVLine(x + 3, y - 4, y + 4);
    mirroredY(s, x, y, 2, 4);
    mirroredY(s, x, y, 1, 3);
    mirroredY(s, x, y, 0, 3);
    mirroredY(s, x, y, -1, 2);
    mirroredY(s, x, y, -2, 2);
    mirroredY(s, x, y, -3, 1);
    mirroredY(s, x, y, -4, 1);
    s.drawPixel(x - 5, y);
}

void CGlassSurface::DrawDot(int x, int y, const CDrawSurface& s)
{
    s.drawVLine(x + 3, y - 1, y + 1);
    s.drawVLine(x + 2, y - 1, y + 1);
    s.drawVLine(x + 1, y - 3, y + 3);
    s.drawVLine(x, y - 3, y + 3);
    s.drawVLine(x - 1, y - 3, y + 3);
    s.drawVLine(x - 2, y - 1, y + 1);
    s.drawVLine(x - 3, y - 1, y + 1);
    mirroredX(s, x, y, 4, 0);
    mirroredY(s, x, y, 0, 4);
}

void CGlassSurface::DrawLeftTag(int x, int y, const CDrawSurface& s)
{
    s.drawVLine(x + 3, y - 4, y + 4);
    s.drawHLine(x - 2, y - 4, x + 3);
    s.drawHLine(x - 2, y + 4, x + 3);
    mirroredY(s, x, y, -2, 3);
    mirroredY(s, x, y, -2, 2);
    mirroredY(s, x, y, -3, 1);
    s.drawPixel(x - 4, y);
}

void CGlassSurface::DrawTrapezoidSymbol(int x, int y) const
{
    // The two uprights leave the column at x undrawn, which keeps a one-pixel slit down the
    // middle; the box and arrow symbols do the same.
    drawVLine(x - 1, y - 2, y + 3);
    drawVLine(x + 1, y - 2, y + 3);
    drawHLine(x - 4, y - 3, x + 4);
    drawHLine(x - 6, y + 3, x + 6);
    mirroredX(*this, x, y, 6, 2);
    mirroredX(*this, x, y, 6, 1);
    mirroredX(*this, x, y, 5, 0);
    mirroredX(*this, x, y, 4, -1);
}

void CGlassSurface::DrawBoxSymbol(int x, int y) const
{
    drawVLine(x - 1, y - 4, y + 4);
    drawVLine(x + 1, y - 4, y + 4);
    drawVLine(x - 4, y - 2, y + 2);
    drawVLine(x + 4, y - 2, y + 2);
    drawHLine(x - 3, y - 4, x + 3);
    drawHLine(x - 3, y + 4, x + 3);
    mirroredX(*this, x, y, 3, 3);
    mirroredX(*this, x, y, 3, -3);
}

void CGlassSurface::DrawArrowSymbol(int x, int y) const
{
    drawVLine(x - 1, y - 3, y + 4);
    drawVLine(x + 1, y - 3, y + 4);
    drawHLine(x - 5, y + 4, x + 5);
    mirroredX(*this, x, y, 5, 3);
    mirroredX(*this, x, y, 4, 2);
    mirroredX(*this, x, y, 4, 1);
    mirroredX(*this, x, y, 3, 0);
    mirroredX(*this, x, y, 3, -1);
    mirroredX(*this, x, y, 2, -2);
    drawPixel(x, y - 4);
}
