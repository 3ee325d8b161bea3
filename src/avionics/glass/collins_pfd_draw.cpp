// The primary flight display's picture, redrawn whole every cockpit frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "avionics/glass/collins_pfd.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "render/draw2d/bit_font.h"

namespace {

// Pitch beyond a right angle either way flies upside down.
constexpr double kInvertedPitch = 1.570796326795;
// Bank minus this is the direction "up" in the sphere.
constexpr double kBankUp = 1.5707964;
// DrawSpeedTape draws no tick or label above this speed in knots.
constexpr float kHighestTapeSpeed = 400.0f;

// Pixels of the tape per 10 knots, as a fraction of its height.
constexpr float kTapeStep = 0.126f;

// Turns every font's partial-glyph clipping on for a frame and back after.
class CPartialGlyphs {
public:
    // Null entries and fonts past the fourth are passed over, because saved holds four. Each
    // font's own clip value is kept, so the destructor puts back what was there and doesn't simply
    // clear the flag.
    explicit CPartialGlyphs(std::initializer_list<CBitFont*> fonts)
    {
        for (CBitFont* font : fonts) {
            if (!font || count >= 4) continue;
            saved[count] = {font, font->clip};
            font->clip = 1;
            ++count;
        }
    }
    ~CPartialGlyphs()
    {
        for (int i = 0; i < count; ++i) saved[i].font->clip = saved[i].clip;
    }
    // A copy would write the saved clip values back a second time, at the end of its own life.
    CPartialGlyphs(const CPartialGlyphs&) = delete;
    CPartialGlyphs& operator=(const CPartialGlyphs&) = delete;

private:
    struct SSaved {
        CBitFont* font = nullptr;
        int32_t clip = 0;
    };
    SSaved saved[4];
    int count = 0;
};

// A white dot: a circle of radius 1 and its centre.
void dot(const CDrawSurface& surface, int x, int y)
{
    surface.drawCircle(x, y, 1);
    surface.drawPixel(x, y);
}

// A point at an angle (counter-clockwise from the x axis, 90 straight up)
// and a distance from a centre.
SPoint32 polar(double cx, double cy, double degrees, double r)
{
    // The sine is subtracted because surface rows grow downwards, so 90 degrees lands at cy - r.
    const double a = degrees * kGlassRadiansPerDegree;
    return {glassPixel(cx + r * std::cos(a)), glassPixel(cy - r * std::sin(a))};
}

}  // namespace

float CCollinsPFD::SpeedToY(float knots) const
{
    // The step is the pixels per 10 knots. With a tape height of 200 it is 25.2, so at 100 knots
    // indicated the mark for 110 lies at 100 + 252 - 277.2 = 74.8, above mid-height. The result
    // isn't limited to the tape, and it depends on the tapeHeight that DrawSpeedTape last stored.
    const float step = kTapeStep * static_cast<float>(tapeHeight);
    return static_cast<float>(tapeHeight / 2) + step * GetIndicatedAirspeed() / 10.0f - step * knots / 10.0f;
}

// DrawSphere has to come before the deviations, the flight director and the texts, since they read
// the radius, centre, pitch unit and clip surface it stores. DrawSpeedTape sets tapeWidth and
// tapeHeight near the end, so the sphere and the speed bugs work with the tape size left by an
// earlier call.
void CCollinsPFD::Draw()
{
    CheckOnce(initializeFlag != 0, "initializeFlag", ZAV_SOURCE_FILE, __LINE__);
    if (lastActiveState == 0) return;
    // This guard lives until Draw returns, so the base's drawing and every helper below run with
    // partial glyphs on.
    const CPartialGlyphs partial{microFont, tinyFont, asciiFont, thinFont};
    CGlassDisplay::Draw();
    DrawSphere();
    if (lateralDeviationValid) DrawLateralDeviation();
    if (verticalDeviationValid) DrawVerticalDeviation();
    // Below a radius of 1 DrawSphere returns before it places sphereClip, which the cue is drawn
    // on.
    if (flightDirectorShown == 1 && sphereRadius >= 1.0f) DrawFlightDirector();
    // An airspeed no instrument can show (not a number, or past any
    // integer) leaves the tape and its bugs out.
    const float ias = GetIndicatedAirspeed();
    const bool speedKnown = std::isfinite(ias) && std::fabs(ias) < 1.0e6f;
    if (speedKnown) DrawSpeedBugs();
    if (owner && speedKnown) DrawSpeedTape();
    DrawTexts();
}

// ---- the attitude sphere

void CCollinsPFD::DrawSphere()
{
    CDrawSurface::setFont(tinyFont);
    const int th = getTextHeight();
    const int w = width();
    const int h = height();
    // Three text rows are kept free above the sphere. A 200 x 220 surface with a text height of 10
    // gives (200 - 30) / 2 = 85.
    sphereRadius = static_cast<float>((std::min(w, h) - 3 * th) / 2);
    const float r = sphereRadius;
    // One pitch unit stands for 5 degrees, as the division in pitchOffset shows, so 45 degrees
    // reach from the centre to the rim. The ladder and the flight director use the same unit and
    // must change with it.
    pitchUnit = r / 9.0f;
    // The centre is the middle of the area right of the tape, moved right by the width of one "X".
    sphereCenterX = static_cast<float>((w - tapeWidth) / 2 + tapeWidth + getTextWidth("X"));
    sphereCenterY = static_cast<float>(glassPixel(3 * th + r));
    // Too small a surface has no sphere: the speed tape and read-outs still
    // draw.
    if (r < 1.0f) return;
    // The clip is as high as the sphere but narrower by the factor sin60. Drawing on it uses its
    // own coordinates, with the sphere's centre at half its width and height.
    sphereClip.setRect(glassPixel(sphereCenterX - sin60 * r), glassPixel(sphereCenterY - r), glassPixel(2.0f * sin60 * r),
                       glassPixel(2.0f * r), this);
    const int cw = sphereClip.width();
    const int ch = sphereClip.height();
    SetSkyBlue();
    sphereClip.drawCircle(cw / 2, ch / 2, glassPixel(r - 1.0));

    const double bank = GetBank() * kGlassRadiansPerDegree;
    const double pitch = GetPitch() * kGlassRadiansPerDegree;
    // Theta folds the pitch to its distance from the nearest level attitude, with a sign. A pitch
    // of 10 degrees gives -10 and 350 gives +10, while 170 also gives -10; the inverted flag tells
    // 170 from 10.
    double theta;
    if (pitch >= kGlassPi) theta = std::min(pitch - kGlassPi, 2.0 * kGlassPi - pitch) * kGlassDegreesPerRadian;
    else theta = -std::min(kGlassPi - pitch, pitch) * kGlassDegreesPerRadian;
    inverted = std::fabs(WrapRadiansPi(pitch)) > kInvertedPitch;
    // The wings lie along (cosBank, sinBank) and "up" along (cosBankUp, sinBankUp), with y growing
    // downwards. At zero bank these are (1, 0) and (0, -1).
    cosBank = static_cast<float>(std::cos(bank));
    sinBank = static_cast<float>(std::sin(bank));
    cosBankUp = static_cast<float>(std::cos(bank - kBankUp));
    sinBankUp = static_cast<float>(std::sin(bank - kBankUp));
    // A positive offset moves the horizon along "up". With a radius of 90 the unit is 10, so a
    // pitch of 10 degrees gives theta -10 and an offset of +20 pixels, and a pitch of 350 gives
    // -20.
    pitchOffset = static_cast<float>(-(theta / 5.0) * pitchUnit);

    const double x0 = cw / 2;
    const double y0 = ch / 2;
    // The horizon runs through the centre moved by pitchOffset, one radius to each side. Point 1
    // is the left wing's end and point 2 the right one's at zero bank; FillSphere relies on that
    // order to tell sky from ground.
    const int x1 = glassPixel(x0 - r * cosBank + pitchOffset * cosBankUp);
    const int y1 = glassPixel(y0 - r * sinBank + pitchOffset * sinBankUp);
    const int x2 = glassPixel(x0 + r * cosBank + pitchOffset * cosBankUp);
    const int y2 = glassPixel(y0 + r * sinBank + pitchOffset * sinBankUp);
    // The fill covers the whole disc, so the ladder, bank pointer and aircraft symbol must follow
    // it.
    FillSphere(sphereClip, x1, y1, x2, y2);
    DrawLadder();
    DrawBankScale();
    DrawAircraftSymbol();
}

// Paints the disc one span at a time: each row or column is cut to the circle's chord, then split
// where the horizon crosses it into sky, a white line and ground.
void CCollinsPFD::FillSphere(const CDrawSurface& clip, int x1, int y1, int x2, int y2) const
{
    const int cw = clip.width();
    const int ch = clip.height();
    const int x0 = cw / 2;
    const int y0 = ch / 2;
    const double r2 = static_cast<double>(sphereRadius) * sphereRadius;
    // Scanning by rows when the horizon is steeper than 45 degrees, and by columns otherwise,
    // makes it cross each span at one place and move at most about a pixel from span to span. It
    // also keeps the divisor below from being zero unless both end points coincide.
    const bool rows = std::abs(y2 - y1) > std::abs(x2 - x1);
    // The side before the horizon on each span: left on rows, upper on
    // columns.
    const bool skyFirst = !inverted && (rows ? y1 >= y2 : x1 <= x2);
    auto side = [this](bool sky) {
        if (sky) SetSkyBlue();
        else SetBrown();
    };
    const int last = rows ? ch - 2 : cw - 2;
    for (int i = 1; i <= last; ++i) {
        const int centre = rows ? y0 : x0;
        // Half the chord comes from Pythagoras: with a radius of 85 and a span 40 from the centre,
        // 7225 - 1600 = 5625 gives 75. A negative value means that the span misses the circle.
        const double left = r2 - static_cast<double>(i - centre) * (i - centre);
        if (left < 0.0) continue;
        const int c = glassPixel(std::sqrt(left));
        const int across = rows ? x0 : y0;
        // The horizon's crossing of this span, held inside the chord.
        const int64_t num = rows ? static_cast<int64_t>(i - y1) * (x2 - x1) : static_cast<int64_t>(i - x1) * (y2 - y1);
        // The product above is formed in 64 bits because the end points can lie far outside the
        // clip. A zero divisor leaves the crossing at the first end point.
        const int64_t den = rows ? y2 - y1 : x2 - x1;
        int64_t at = (rows ? x1 : y1) + (den != 0 ? num / den : 0);
        // A horizon that misses this chord is held at one of its ends, so the whole span gets a
        // single colour.
        at = std::clamp<int64_t>(at, across - c, across + c);
        const int hz = static_cast<int>(at);
        auto span = [&clip, rows, i](int from, int to) {
            // The part on one side is empty when the horizon sits at or next to the chord's end.
            if (from > to) return;
            if (rows) clip.drawHLine(from, i, to);
            else clip.drawVLine(i, from, to);
        };
        SetWhite();
        span(hz - 1, hz + 1);
        side(skyFirst);
        span(across - c, hz - 2);
        side(!skyFirst);
        span(hz + 2, across + c);
        // The black rim comes last. It covers the three white pixels exactly when the horizon was
        // held at the chord's end, so no false horizon line shows along the edge.
        SetBlack();
        span(across - c - 1, across - c + 1);
        span(across + c - 1, across + c + 1);
    }
}

// Draws the pitch rungs, which move with pitchOffset and turn with the bank, on a square around
// the sphere's centre.
void CCollinsPFD::DrawLadder() const
{
    // The square limits how much of the ladder shows. With a radius of 90 it reaches 56 pixels
    // from the centre, so at zero offset and bank the 25 degree rung at 50 is inside and the 30
    // degree rung at 60 is not.
    const int half = glassPixel(0.625f * sphereRadius);
    const CDrawSurface square(glassPixel(sphereCenterX) - half, glassPixel(sphereCenterY) - half, 2 * half, 2 * half,
                              this);
    const double x0 = half;
    const double y0 = half;
    const double u = pitchUnit;
    const double off = pitchOffset;
    // The point t along the wings and d up the sphere from the centre.
    auto at = [&](double t, double d) {
        return SPoint32{glassPixel(x0 + t * cosBank + d * cosBankUp), glassPixel(y0 + t * sinBank + d * sinBankUp)};
    };
    // Draws one rung at distance d along "up". A label of 0 means a plain rung; other labels stand
    // 12 pixels beyond both ends.
    auto rung = [&](double d, double halfLength, int label) {
        const SPoint32 a = at(-halfLength, d);
        const SPoint32 b = at(halfLength, d);
        square.drawLine(a.x, a.y, b.x, b.y);
        if (!label) return;
        CDrawSurface::setFont(microFont);
        for (double t : {-(halfLength + 12.0), halfLength + 12.0}) {
            const SPoint32 p = at(t, d);
            square.drawTextCenteredBothF(p.x, p.y, "%d", label);
        }
    };
    SetWhite();
    const double r = sphereRadius;
    // Even multiples of the unit are the labelled rungs at 10 to 90 degrees, and odd multiples the
    // half-length ones at 5 to 85, above and below the horizon alike. Labels carry no sign.
    for (int i = 1; i <= 9; ++i) {
        rung(2 * i * u + off, r / 6.0, 10 * i);
        rung(off - 2 * i * u, r / 6.0, 10 * i);
        rung((2 * i - 1) * u + off, r / 12.0, 0);
        rung(off - (2 * i - 1) * u, r / 12.0, 0);
    }
    // The font is state shared by all surfaces, and the labelled rungs switched it to microFont.
    CDrawSurface::setFont(tinyFont);
}

void CCollinsPFD::DrawBankScale() const
{
    const double r = sphereRadius;
    const double cx = sphereCenterX;
    const double cy = sphereCenterY;
    // The sky pointer, in the sphere.
    const double x0 = sphereClip.width() / 2;
    const double y0 = sphereClip.height() / 2;
    // The pointer's tip lies just inside the rim and its base 9 pixels nearer the centre, 4 pixels
    // to each side along the wings. It turns with the bank, while the ticks and triangles below
    // stay fixed to the display.
    const double base = r - 10.0;
    const SPoint32 sky[3] = {
        {glassPixel(x0 + (r - 1.0) * cosBankUp), glassPixel(y0 + (r - 1.0) * sinBankUp)},
        {glassPixel(x0 + base * cosBankUp - 4.0 * cosBank), glassPixel(y0 + base * sinBankUp - 4.0 * sinBank)},
        {glassPixel(x0 + base * cosBankUp + 4.0 * cosBank), glassPixel(y0 + base * sinBankUp + 4.0 * sinBank)},
    };
    SetYellow();
    sphereClip.fillPoly(3, sky);

    SetWhite();
    // An angle of 90 is zero bank, so the pairs mark 10, 20, 30 and 60 degrees to each side, with
    // longer ticks at 30 and 60.
    const struct {
        double angle;
        double length;
    } ticks[] = {{80, 4}, {100, 4}, {70, 4}, {110, 4}, {60, 6}, {120, 6}, {30, 6}, {150, 6}};
    for (const auto& t : ticks) {
        const SPoint32 a = polar(cx, cy, t.angle, r);
        const SPoint32 b = polar(cx, cy, t.angle, r + t.length);
        drawLine(a.x, a.y, b.x, b.y);
    }
    // Sizes the outlined triangles at 0 and 45 degrees of bank. With a radius of 90 the height is
    // 10 and the base 17, which halves to 8 pixels on each side.
    const int h = glassPixel(r / 9.0);
    const int b = glassPixel(std::tan(60.0 * kGlassRadiansPerDegree) * h);
    for (double angle : {90.0, 45.0, 135.0}) {
        // The triangle is built with its tip at the origin, so it must be rotated first and moved
        // to the rim afterwards.
        int triangle[6] = {0, 0, -b / 2, -h, b / 2, -h};
        RotatePoints(triangle, 3, static_cast<float>(90.0 - angle));
        const SPoint32 tip = polar(cx, cy, angle, r + 1.0);
        SPoint32 points[3];
        for (int i = 0; i < 3; ++i) points[i] = {triangle[2 * i] + tip.x, triangle[2 * i + 1] + tip.y};
        drawPoly(3, points);
    }
}

// The symbol takes only the sphere's centre and size, not pitch or bank, so it stays still while
// the sphere moves behind it.
void CCollinsPFD::DrawAircraftSymbol() const
{
    const double r = sphereRadius;
    const double cx = sphereCenterX;
    const double cy = sphereCenterY;
    const SPoint32 body[4] = {
        {glassPixel(cx), glassPixel(cy)},
        {glassPixel(cx - r / 2.0), glassPixel(cy + r / 4.0)},
        {glassPixel(cx), glassPixel(cy + r / 8.0)},
        {glassPixel(cx + r / 2.0), glassPixel(cy + r / 4.0)},
    };
    SetBlack();
    fillPoly(4, body);
    SetYellow();
    drawPoly(4, body);
    const int length = std::max(5, glassPixel(r / 5.0));
    const int top = glassPixel(cy) - 3;
    // The two wing bars start one pixel inside the sphere's cut sides, which is why they use sin60
    // as the clip does.
    const int leftWing = glassPixel(cx - sin60 * r + 1.0);
    const int rightWing = glassPixel(cx + sin60 * r - length - 1.0);
    for (int x : {leftWing, rightWing}) drawRect(x, top, x + length - 1, top + 2);
}

// ---- the deviations and the flight-director cue

void CCollinsPFD::DrawLateralDeviation() const
{
    const int h = height();
    // Dots are a quarter of the radius apart, with full scale on the second one.
    const float s = 2.0f * sphereRadius / 8.0f;
    const float cx = sphereCenterX;
    SetWhite();
    for (float k : {-2.0f, -1.0f, 1.0f, 2.0f}) dot(*this, glassPixel(cx + k * s), h - 3);
    drawRect(glassPixel(cx) - 1, h - 5, glassPixel(cx) + 1, h - 1);
    // A positive deviation moves the symbol left. With a radius of 80 the spacing is 20, so a
    // deviation of 0.5 gives -20, the first dot on the left.
    const int dx = glassPixel(-2.0f * s * lateralDeviation);
    // Full scale lies on the outer dot and is not shown.
    if (!(dx > -2.0f * s && dx < 2.0f * s)) return;
    SetGreen();
    const int x = glassPixel(cx) + dx;
    switch (lateralDeviationSymbol) {
    case LD_TRAPEZOID: DrawTrapezoidSymbol(x, h - 10); break;
    case LD_BOX: DrawBoxSymbol(x, h - 10); break;
    case LD_ARROW: DrawArrowSymbol(x, h - 10); break;
    // LD_NONE ends here and leaves just the scale.
    default: break;
    }
}

void CCollinsPFD::DrawVerticalDeviation() const
{
    const int w = width();
    const float s = sphereRadius / 5.0f;
    const float cy = sphereCenterY;
    SetWhite();
    for (float k : {-2.0f, -1.0f, 1.0f, 2.0f}) dot(*this, w - 10, glassPixel(cy + k * s));
    drawHLine(w - 14, glassPixel(cy), w - 9);
    SetGreen();
    // A positive deviation moves the triangle down, and 1 puts it on the outer dot. Unlike the
    // lateral scale, full scale is still drawn.
    DrawLeftTriangle(w - 5, glassPixel(cy) + glassPixel(2.0f * s * verticalDeviation), *this);
}

void CCollinsPFD::DrawFlightDirector() const
{
    const int a = glassPixel(0.6666666666666666 * sphereRadius);
    const int b = glassPixel(sphereRadius / 8.0f);
    // Two arms meet at the origin and slope down to both sides. Rotating before the shift makes
    // the cue turn about that meeting point.
    int cue[14] = {0, 0, -a, b, -a, 2 * b, 0, 0, a, 2 * b, a, b, 0, 0};
    RotatePoints(cue, 7, flightDirectorRoll);
    const int dx = sphereClip.width() / 2;
    // The pitch uses the ladder's scale, 5 degrees per unit, and shifts the cue straight down for
    // positive values whatever the bank. With a radius of 90, 10 degrees are 20 pixels.
    const int dy = sphereClip.height() / 2 + glassPixel(flightDirectorPitch / 5.0f * pitchUnit);
    SPoint32 points[7];
    for (int i = 0; i < 7; ++i) points[i] = {cue[2 * i] + dx, cue[2 * i + 1] + dy};
    SetRed();
    sphereClip.fillPoly(7, points);
}

// ---- the speed bugs and the tape

void CCollinsPFD::DrawSpeedBugs()
{
    // The strip has the tape's rows but the display's full width, so SpeedToY applies unchanged
    // and bugs can stand to the right of the tape.
    const CDrawSurface strip(0, tapeTop, width(), tapeHeight, this);
    CDrawSurface::setFont(tinyFont);
    static const char* const kLabels[VSPEED_COUNT] = {"V1", "VR", "V2", "VF"};
    const int x = tapeWidth;
    for (int i = 0; i < VSPEED_COUNT; ++i) {
        if (!vSpeedEnabled[i]) continue;
        // While a V-speed is selected the other bugs are hidden, and the selected one shows in the
        // blink's on phase only.
        if (selectedVSpeed >= 0 && !(selectedVSpeed == i && IsBlinkOn())) continue;
        if (selectedVSpeed < 0) SetCyan();
        else SetYellow();
        const int y = glassPixel(SpeedToY(vSpeedValue[i]));
        // V1 and V2 open to the left of the tape's edge, VR and VF to the right, so bugs of the
        // two groups stay readable at equal speeds.
        if (i == VSPEED_V1 || i == VSPEED_V2) {
            strip.drawLine(x - 1, y, x - 6, y - 5);
            strip.drawLine(x - 6, y - 5, x - 11, y - 5);
            strip.drawLine(x - 1, y, x - 6, y + 5);
            strip.drawLine(x - 6, y + 5, x - 11, y + 5);
            strip.drawTextLeftVCentered(kLabels[i], x - 5 - getTextWidth(kLabels[i]), y);
        } else {
            strip.drawLine(x, y, x + 5, y - 5);
            strip.drawLine(x + 5, y - 5, x + 10, y - 5);
            strip.drawLine(x, y, x + 5, y + 5);
            strip.drawLine(x + 5, y + 5, x + 10, y + 5);
            strip.drawTextLeftVCentered(kLabels[i], x + 5, y);
        }
    }
    if (targetSpeedShown) {
        // Yellow marks the target speed as the value being set: the timer is running and no
        // V-speed is selected.
        if (selectionTimer > 0.0f && selectedVSpeed < 0) SetYellow();
        else SetSkyBlue();
        const int bx = tapeWidth + 1;
        const int by = glassPixel(SpeedToY(targetSpeed));
        const SPoint32 bug[3] = {{bx, by}, {bx + 5, by - 6}, {bx + 5, by + 6}};
        strip.drawPoly(3, bug);
    }
    // The text above the tape lasts as long as the selection timer.
    if (selectionTimer <= 0.0f) return;
    CDrawSurface::setFont(asciiFont);
    const int asciiHeight = getTextHeight();
    CDrawSurface::setFont(tinyFont);
    const CDrawSurface readout(0, tapeTop - asciiHeight - 2, tapeWidth, getTextHeight(), this);
    static const char* const kSelections[VSPEED_COUNT] = {"V1=", "VR=", "V2=", "VF="};
    // Checked at both ends because the index goes into vSpeedValue and kSelections. Without a
    // selected V-speed the target speed is shown as "AP=".
    const bool bug = selectedVSpeed >= 0 && selectedVSpeed < VSPEED_COUNT;
    const float value = bug ? vSpeedValue[selectedVSpeed] : targetSpeed;
    SetYellow();
    readout.drawTextRightF(tapeWidth - 1, 0, "%s%03d", bug ? kSelections[selectedVSpeed] : "AP=", glassPixel(value));
}

void CCollinsPFD::DrawSpeedTape()
{
    CDrawSurface::setFont(asciiFont);
    // These sizes must be set before SpeedToY is called below, and they persist for the next
    // frame's sphere and bugs.
    tapeWidth = getTextWidth("XXXXX");
    tapeHeight = height() - 30;
    tape.setRect(0, tapeTop, tapeWidth, tapeHeight, this);
    const int th = getTextHeight();
    const float ias = GetIndicatedAirspeed();
    SetWhite();
    tape.drawVLine(tapeWidth - 1, 0, tapeHeight - 1);
    // Half the tape covers about 40 knots (0.5 / 0.126 * 10), so 60 above the airspeed reaches
    // past its top. Ticks stand every 5 knots, longer ones every 10 and numbers every 20.
    for (int knots = 0; knots <= ias + 60.0f && knots <= kHighestTapeSpeed; knots += 5) {
        const int y = glassPixel(SpeedToY(static_cast<float>(knots)));
        if (knots % 10 == 0) tape.drawHLine(tapeWidth - 5, y, tapeWidth + 4);
        else tape.drawHLine(tapeWidth - 2, y, tapeWidth + 4);
        if (knots % 20 != 0) continue;
        char label[16];
        std::snprintf(label, sizeof label, "%d", knots);
        tape.drawTextLeft(label, tapeWidth - getTextWidth(label) - 9, y - th / 2);
    }
    // Drawn last so that the black box covers the ticks and numbers behind it.
    DrawReadoutBox(tape);
}

// Draws the box at mid-height: fixed tens on the left, a taller window of rolling units on the
// right and a pointer towards the tape's edge.
void CCollinsPFD::DrawReadoutBox(const CDrawSurface& surface)
{
    CDrawSurface::setFont(thinFont);
    constexpr int gw = kGlyphWidth;
    constexpr int gh = kGlyphHeight;
    constexpr int h = gh / 2;
    constexpr int a = h + 4;
    const int m = tapeHeight / 2;
    // With m = 100 and a = 11 the four rows come to 91, 99, 107 and 120. The pointer's tip at y5
    // thus sits about level with the current speed.
    const int y4 = glassPixel(m - 2 * a + 1.25 * a);
    const int y5 = glassPixel(y4 + 0.75 * a);
    const int y6 = glassPixel(y5 + 0.75 * a);
    const int y7 = glassPixel(y6 + 1.25 * a);
    const SPoint32 box[12] = {
        {0, m - a},           {2 * gw, m - a},      {2 * gw, m - 2 * a},  {3 * gw + 2, m - 2 * a},
        {3 * gw + 2, y4},     {3 * gw + 9, y5},     {3 * gw + 2, y6},     {3 * gw + 2, y7},
        {2 * gw, y7},         {2 * gw, y7 - a},     {0, y7 - a},          {0, m - a},
    };
    SetBlack();
    surface.fillPoly(12, box);

    SetGreen();
    const float ias = GetIndicatedAirspeed();
    const std::string tens = TensDigits(ias);
    // A single digit goes into the right-hand place, next to the units.
    if (tens.size() == 2) {
        DrawGlyph(1, m - a + 3, tens[0], surface);
        DrawGlyph(1 + gw, m - a + 3, tens[1], surface);
    } else if (tens.size() == 1) {
        DrawGlyph(1 + gw, m - a + 3, tens[0], surface);
    }

    // The fraction is meaningful only for a finite airspeed, which Draw checks before it calls
    // DrawSpeedTape.
    const double decimal = ias - std::floor(ias);
    CheckOnce(decimal >= 0.0, "decimal >= 0.0", ZAV_SOURCE_FILE, __LINE__);
    CheckOnce(decimal <= 1.0, "decimal <= 1.0", ZAV_SOURCE_FILE, __LINE__);
    // The units get a surface of their own, so digits rolling in and out are cut at the box's top
    // and bottom. With m = 100 it is 42 rows high, three glyphs.
    const CDrawSurface window(2 * gw, m - 2 * a, gw + 2, y7 - (m - 2 * a), &surface);
    SRollingDigit digits[5];
    const int count = RollingDigits(ias, digits);
    for (int i = 0; i < count; ++i) DrawGlyph(1, digits[i].row, static_cast<char>('0' + digits[i].digit), window);
    // The outline is repeated on top because the glyphs may touch it.
    surface.drawPoly(12, box);
}

std::string CCollinsPFD::TensDigits(float knots)
{
    const float tens = knots / 10.0f;
    // Written as a negation so that a value that is not a number also gives the empty text.
    if (!(tens >= 1.0f)) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%d", glassPixel(tens));
    // The fraction is dropped, so 57 knots gives 5.7 and "5". At most two characters are returned,
    // matching the two places in the box.
    return std::string(text, tens >= 10.0f ? 2 : 1);
}

int CCollinsPFD::RollingDigits(float knots, SRollingDigit digits[5])
{
    constexpr int h = kGlyphHeight / 2;
    constexpr int a = h + 4;
    const double whole = std::floor(knots);
    const int units = glassPixel(whole) % 10;
    // The current digit starts at row 15 and moves down 14 rows per knot. At 123.4 knots the base
    // is 15 + 5.6, cut to 20, and the digits 5, 4, 3, 2, 1 get rows -8, 6, 20, 34 and 48.
    const int base = glassPixel(kGlyphHeight * (knots - whole) + (2 * a - h));
    int count = 0;
    for (int k = -2; k <= 2; ++k) {
        // Numbers below zero are left out: at 1 knot the last step would be -1, so four digits are
        // returned. WrapDigit turns the 10 above a 9 into 0.
        if (whole - k < 0.0) continue;
        digits[count++] = {WrapDigit(units - k), base + k * kGlyphHeight};
    }
    return count;
}

// ---- the texts and the fast/slow scale

void CCollinsPFD::DrawTexts()
{
    const int w = width();
    const int h = height();
    const int cx = glassPixel(sphereCenterX);
    CDrawSurface::setFont(tinyFont);
    const int th = getTextHeight();
    // A mode of 0 means none. Armed modes stand in white at the outer ends of the top row, active
    // ones in green on either side of the sphere's centre.
    if (lateralArmed) {
        SetWhite();
        drawTextLeft(GetLateralModeName(lateralArmed), tapeWidth + 10, 0);
    }
    if (verticalArmed) {
        SetWhite();
        drawTextRight(GetVerticalModeName(verticalArmed), w - 1, 0);
    }
    if (lateralActive) {
        SetGreen();
        drawTextRight(GetLateralModeName(lateralActive), cx - 2, 0);
    }
    if (verticalActive) {
        SetGreen();
        drawTextLeft(GetVerticalModeName(verticalActive), cx + 2, 0);
    }
    SetGreen();
    if (autopilotEngaged) {
        switch (autopilotSide) {
        case MODE_AP_LEFT: drawTextLeft(" AP/L", tapeWidth + 10, glassPixel(1.5 * th)); break;
        case MODE_AP_RIGHT: drawTextLeft(" AP/R", tapeWidth + 10, glassPixel(1.5 * th)); break;
        default: CheckOnce(false, "0", ZAV_SOURCE_FILE, __LINE__); break;
        }
    }
    if (yawDamper) drawTextLeft(" YD", tapeWidth + 10, 3 * th);
    const float heightAboveGround = GetHeightAboveGround();
    // The bottom left corner is shared: Mach above 0.4 comes first, otherwise the speed trend, and
    // that only within 1 of the ground.
    if (GetMach() > 0.4f) {
        drawTextLeftF(0, h - th, "Mach %5.02f", GetMach());
    } else if (heightAboveGround <= 1.0f) {
        // Negative trends show as 0. The cap and the finite test below keep the conversion to int
        // in range.
        const double trend = std::max(0.0, std::floor(static_cast<double>(GetSpeedTrend())));
        drawTextLeftF(0, h - th, "ACC %2d", std::isfinite(trend) ? static_cast<int>(std::min(trend, 99999.0)) : 0);
    }
    CDrawSurface::setFont(microFont);
    const int mh = getTextHeight();
    if (heightAboveGround < 2500.0f) {
        // The lower limit keeps the conversion to int in range; the test above already bounds the
        // value from the other side.
        const float shown = std::max(heightAboveGround, -99999.0f);
        drawTextRightF(w - 1, h - 2 * mh - 1, "%4d", glassPixel(shown));
    }
    SetCyan();
    drawTextRightF(w - 1, h - mh, "DH %4d", decisionHeight);

    CDrawSurface::setFont(tinyFont);
    // These texts are placed on sphereClip, which DrawSphere sets only from a radius of 1 up.
    if (sphereRadius >= 1.0f) {
        const int cw = sphereClip.width();
        const int ch = sphereClip.height();
        if (decisionHeightAlert) {
            SetYellow();
            sphereClip.drawTextRight("DH", 12, ch / 2 - 25);
        }
        if (beaconLit) {
            if (beaconKind == 0) SetCyan();
            else SetYellow();
            sphereClip.drawTextRight(beaconKind == 0 ? "OM" : beaconKind == 2 ? "IM" : "MM", cw - 4, ch / 2 - 20);
        }
        if (altitudeAlert) {
            SetYellow();
            sphereClip.drawTextRight("ALT", cw - 4, ch / 2 - 12);
        }
        if (fastSlowShown) DrawFastSlow();
    }
}

void CCollinsPFD::DrawFastSlow() const
{
    const float cx = sphereCenterX;
    const float cy = sphereCenterY;
    const int x = glassPixel(cx - sphereRadius);
    // The scale reaches 0.4 of the radius each way, with the dots at half of that and the letters
    // at its ends.
    const float k = 0.4f * sphereRadius;
    const int xm = x + 2;
    const int y0 = glassPixel(cy);
    SetWhite();
    drawRect(x, y0 - 1, x + 5, y0 + 1);
    dot(*this, xm, glassPixel(cy + k / 2.0f));
    dot(*this, xm, glassPixel(cy - k / 2.0f));
    CDrawSurface::setFont(tinyFont);
    drawTextCenteredBoth("S", xm, glassPixel(cy + k));
    drawTextCenteredBoth("F", xm, glassPixel(cy - k));
    SetGreen();
    // Positive values move the marker up towards "F". With a radius of 80, k is 32 and a value of
    // 0.5 lies 16 pixels up, on the upper dot. Values past 1 either way stay at the letters.
    const int y = glassPixel(cy - k * std::clamp(fastSlowValue, -1.0f, 1.0f));
    // The pixels from here on form an open diamond, 7 wide and 7 high, around (xm, y).
    drawPixel(xm + 3, y);
    drawVLine(xm + 2, y - 1, y + 1);
    drawVLine(xm - 2, y - 1, y + 1);
    for (int d : {1, 2}) {
        drawPixel(xm + 1, y + d);
        drawPixel(xm + 1, y - d);
        drawPixel(xm - 1, y + d);
        drawPixel(xm - 1, y - d);
    }
    for (int d : {2, 3}) {
        drawPixel(xm, y + d);
        drawPixel(xm, y - d);
    }
    drawPixel(xm - 3, y);
}
