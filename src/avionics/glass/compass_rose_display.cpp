/*
 * Paints the rose, pointers, ticks and aircraft symbol in a fixed order, so later layers cover
 * earlier ones, and sets the current colour before each layer because the helpers take whatever
 * colour is set. Most shapes start as integer pairs around the origin, are turned by RotatePoints,
 * moved into place by toPoints and passed to the surface's polygon calls. Bearings run clockwise
 * from the top while cos and sin need angles counterclockwise from the right, so each angle is
 * subtracted from a quarter turn, and sines are subtracted because screen y grows downward.
 */
#include "avionics/glass/compass_rose_display.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"

namespace {

// Straight up, as an angle for cos and sin. It differs from kTickUp by about 0.0008 radians, so
// swapping the two can move a rounded pixel.
constexpr double kRoseUp = 1.57;
constexpr double kQuarterTurnRadians = 1.570796326795;
constexpr double kTickUp = 1.5707963705062866;
constexpr double kEighthTurn = 0.7853981633975;

// Integer pairs turned into polygon points, each moved by (dx, dy).
void toPoints(const int* pairs, int count, int dx, int dy, SPoint32* points)
{
    // Reads 2 * count integers, and points must have room for count entries.
    for (int i = 0; i < count; ++i) points[i] = {pairs[2 * i] + dx, pairs[2 * i + 1] + dy};
}

}  // namespace

CHawkerCompassRoseDisplay::CHawkerCompassRoseDisplay(STag type)
    : CGlassDisplay(type)
{
}

void CHawkerCompassRoseDisplay::SetPointer1Shaft(int enumMode)
{
    CheckOnce(enumMode < MODE_POINTER_COUNT, "enumMode < MODE_POINTER_COUNT", ZAV_SOURCE_FILE, __LINE__);
    pointer1Shaft = enumMode;
}

void CHawkerCompassRoseDisplay::SetPointer2Shaft(int enumMode)
{
    CheckOnce(enumMode < MODE_POINTER_COUNT, "enumMode < MODE_POINTER_COUNT", ZAV_SOURCE_FILE, __LINE__);
    pointer2Shaft = enumMode;
}

float CHawkerCompassRoseDisplay::GetHalfSize() const
{
    return static_cast<float>(std::min(width() / 2, height() / 2));
}

void CHawkerCompassRoseDisplay::Draw()
{
    CGlassDisplay::Draw();
    if (showRose) {
        SetScaled(roseColor);
        // The rose is turned against the heading, which brings the current heading to the top.
        DrawCompassRose(glassPixel(centerX), glassPixel(centerY), glassPixel(radius), -GetMagneticHeading(),
                        labelsInside == 0, drawRoseCircle);
    }
    // Pointer 2 goes first, so pointer 1 lies on top where they cross.
    if (showPointer2) {
        SetScaled(pointer2Color);
        DrawPointer(pointer2Bearing, pointer2Head, pointer2Shaft);
    }
    if (showPointer1) {
        SetScaled(pointer1Color);
        DrawPointer(pointer1Bearing, pointer1Head, pointer1Shaft);
    }
    SetScaled(ticksColor);
    DrawHeadingTicks();
    SetScaled(symbolColor);
    DrawAircraftSymbol();
}

void CHawkerCompassRoseDisplay::DrawPointer(float bearingRad, int head, int shaft) const
{
    // The bearing is in radians but the heading in degrees, hence the conversion. With a bearing
    // of 90 degrees and a heading of 90, relative is 0 and the pointer stands upright.
    const double relative = bearingRad - GetMagneticHeading() * kGlassRadiansPerDegree;
    const double a = kRoseUp - relative;
    // Square to the pointer: for an upright pointer this is the left side, so a positive deviation
    // moves the bar left.
    const double p = a + kQuarterTurnRadians;
    const double r = GetRadius() - 10.0;
    const double w = GetHalfSize() / 36.0;
    const double cx = centerX;
    const double cy = centerY;
    auto along = [cx, cy](double angle, double distance, int* x, int* y) {
        *x = glassPixel(cx + distance * std::cos(angle));
        *y = glassPixel(cy - distance * std::sin(angle));
    };
    // A band of the width between the points at two distances, each along
    // its own angle.
    auto band = [&](double angle1, double d1, double angle2, double d2, double width, int* corners) {
        // The end points are rounded to whole pixels before the line is thickened; corners
        // receives four x, y pairs.
        int x1, y1, x2, y2;
        along(angle1, d1, &x1, &y1);
        along(angle2, d2, &x2, &y2);
        MakeThickLine(x1, y1, x2, y2, static_cast<float>(width), corners);
    };
    auto fillCorners = [this](const int* corners, int dx = 0, int dy = 0) {
        SPoint32 points[4];
        toPoints(corners, 4, dx, dy, points);
        fillPoly(4, points);
    };
    int corners[8];

    switch (shaft) {
    case MODE_POINTER_NEEDLE:
        // With a circle head the needle stops at r - 10, leaving room for the circle, which is
        // centred at r - 5 with size 5.
        band(a, head == HEAD_CIRCLE ? r - 10.0 : r, a + kGlassPi, r, w, corners);
        fillCorners(corners);
        break;
    case MODE_POINTER_DEVIATION: {
        // The arrow is split in three so that its middle can slide. With r = 100 the front runs
        // from 80 to 50, the tail from 100 to 50 on the far side, and the bar fills the 50 to
        // either side of the centre.
        const double h = r / 2.0;
        const double f = r - r / 5.0;
        band(a, f, a, h, w, corners);
        fillCorners(corners);
        band(a + kGlassPi, r, a + kGlassPi, h, w, corners);
        fillCorners(corners);
        const double full = GetFullScaleDeflection();
        // Limits the bar to full scale. With a radius of 100 full is 60, so a deviation of 0.5
        // gives 30 pixels and 2.0 gives 60. The radius must not be negative, as std::clamp needs
        // its low bound not above its high one.
        const double s = std::clamp(full * deviation, -full, full);
        band(a, h, a + kGlassPi, h, w, corners);
        const int dx = glassPixel(s * std::cos(p));
        const int dy = glassPixel(-s * std::sin(p));
        if (deviationAlert) {
            // Only the bar blinks; the arrow keeps the pointer's colour.
            if (IsBlinkOn()) {
                SetYellow();
                fillCorners(corners, dx, dy);
                SetScaled(pointer1Color);
            }
        } else {
            fillCorners(corners, dx, dy);
        }
        const int d = glassPixel(GetHalfSize() / 18.0f);
        const double q = full / 2.0;
        const float turn = static_cast<float>(WrapRadians2Pi(p) * kGlassDegreesPerRadian - 360.0);
        // Marks at half and full scale on both sides; a negative distance lands on the opposite
        // side. A bar at full deviation therefore sits on an outer mark.
        for (double distance : {q, 2.0 * q, -q, -2.0 * q}) {
            int diamond[8] = {0, d, -d, 0, 0, -d, d, 0};
            RotatePoints(diamond, 4, turn);
            int x, y;
            along(p, distance, &x, &y);
            SPoint32 points[4];
            toPoints(diamond, 4, x, y, points);
            fillPoly(4, points);
        }
        break;
    }
    case MODE_POINTER_HOLLOW: {
        band(a, r, a + kGlassPi, r, w + 2.0, corners);
        SPoint32 points[4];
        toPoints(corners, 4, 0, 0, points);
        drawPoly(4, points);
        break;
    }
    default:
        // MODE_POINTER_NONE, and modes outside the table: no body.
        break;
    }

    // Heads are laid out pointing up, so they turn by the clockwise relative bearing and not by
    // the angle a.
    const float turn = static_cast<float>(relative * kGlassDegreesPerRadian);
    switch (head) {
    case HEAD_ARROW:
    case HEAD_ARROW_OUTLINE: {
        const int n = glassPixel(GetHalfSize() / 4.0f);
        // The tip is the origin, so the shape turns about its tip. A half size of 100 gives n = 25
        // and a base from (-8, 25) to (8, 25).
        int arrow[6] = {0, 0, -n / 3, n, n / 3, n};
        RotatePoints(arrow, 3, turn);
        int x, y;
        along(a, r + 1.0, &x, &y);
        SPoint32 points[3];
        toPoints(arrow, 3, x, y, points);
        if (head == HEAD_ARROW) fillPoly(3, points);
        else drawPoly(3, points);
        break;
    }
    case HEAD_CIRCLE: {
        int x, y;
        along(a, r - 5.0, &x, &y);
        drawCircle(x, y, 5);
        break;
    }
    case HEAD_CROSS_BAR: {
        // A bar 16 pixels across the pointer and 2 along it, centred on the origin so that it
        // turns in place.
        int bar[8] = {-8, -1, 8, -1, 8, 1, -8, 1};
        RotatePoints(bar, 4, turn);
        int x, y;
        along(a, r - 8.0, &x, &y);
        SPoint32 points[4];
        toPoints(bar, 4, x, y, points);
        fillPoly(4, points);
        break;
    }
    default:
        break;
    }
}

void CHawkerCompassRoseDisplay::DrawHeadingTicks() const
{
    const double r = radius;
    const int length = glassPixel(r / 10.0);
    const int cx = glassPixel(centerX);
    const int cy = glassPixel(centerY);
    const int b = glassPixel(GetHalfSize() / 10.0f);
    // Width of the triangle's base. A half size of 100 gives b = 10 and g = 17, so the base
    // corners are 8 to either side, 10 above the tip.
    const int g = glassPixel(std::tan(60.0 * kGlassRadiansPerDegree) * b);
    for (int k = 0; k < 8; ++k) {
        const double angle = kTickUp - k * kEighthTurn;
        // The right, bottom and left positions get a plain line; the top and the diagonals get a
        // triangle.
        if (k == 2 || k == 4 || k == 6) {
            drawLine(glassPixel(cx + r * std::cos(angle)), glassPixel(cy - r * std::sin(angle)),
                     glassPixel(cx + (r + length) * std::cos(angle)), glassPixel(cy - (r + length) * std::sin(angle)));
            continue;
        }
        int triangle[6] = {0, 0, -(g / 2), -b, g / 2, -b};
        // The turn must keep step with angle, 45 degrees clockwise per k, or the tips would no
        // longer point at the centre.
        RotatePoints(triangle, 3, 45.0f * static_cast<float>(k));
        const int x = glassPixel(cx + (r + 1.0) * std::cos(angle));
        const int y = glassPixel(cy - (r + 1.0) * std::sin(angle));
        SPoint32 points[3];
        toPoints(triangle, 3, x, y, points);
        drawPoly(3, points);
    }
}

void CHawkerCompassRoseDisplay::DrawAircraftSymbol() const
{
    const float half = GetHalfSize();
    const int b = glassPixel(half / 8.0f);
    const int e = glassPixel(half / 12.0f);
    const int g = glassPixel(half / 16.0f);
    const int cx = glassPixel(centerX);
    // With a half size of 96, b is 12, e is 8 and g is 6: the stem reaches 12 up and down, the
    // wing lies 3 above the centre and the tail 9 below it.
    drawVLine(cx, glassPixel(centerY - b), glassPixel(centerY + b));
    drawHLine(glassPixel(centerX - e), glassPixel(centerY - b / 4), glassPixel(centerX + e));
    drawHLine(glassPixel(centerX - g), glassPixel(centerY + 0.75 * b), glassPixel(centerX + g));
}

// Draw does not call this; a deriving display sets the colour and calls it.
void CHawkerCompassRoseDisplay::DrawHeadingBug(float offsetDeg) const
{
    const int s = glassPixel(radius / 7.0f);
    // One path walks round the 2s by s box, then goes back along its top and down the middle, so a
    // single polygon also gives the dividing line.
    int box[20] = {-s, 0, 0, 0, s, 0, s, s, 0, s, -s, s, -s, 0, 0, 0, 0, s, -s, s};
    RotatePoints(box, 10, offsetDeg);
    const double a = kRoseUp - offsetDeg * kGlassRadiansPerDegree;
    // The box's top edge is its origin, so it is placed one box height out. With a radius of 140,
    // s is 20 and the box spans 160 down to 140, resting on the rose.
    const double distance = static_cast<double>(radius) + s;
    const int x = glassPixel(width() / 2 + std::cos(a) * distance);
    const int y = glassPixel(height() / 2 - std::sin(a) * distance);
    SPoint32 points[10];
    toPoints(box, 10, x, y, points);
    drawPoly(10, points);
}
