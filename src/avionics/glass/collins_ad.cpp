/*
 * Draws a round altimeter with a vertical-speed arc inside it, and passes knob settings on to the
 * autopilot panel and the altimeter. AdvanceClock copies the panel's selected vertical speed and
 * the altimeter's setting into the display. Draw then works out dialRadius, from which the dial,
 * the pointer and the vertical-speed arc take their size. Marks and pointers are placed through At
 * in radians counter-clockwise from the right, while RotatePoints turns their shapes in degrees,
 * so each pointer needs both forms of its angle. VsToAngle, FormatAltitude and PointerTurn do the
 * arithmetic without touching the display's state.
 */
#include "avionics/glass/collins_ad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "sim/airplane/aircraft_systems.h"
#include "systems/instruments/pitot_static.h"

namespace {

// Screen angles in radians, counter-clockwise from the right: 90, 180, 270 and 360 degrees.
constexpr double kUp = 1.570796326795;
constexpr double kLeft = 3.14159265359;
constexpr double kDown = 4.7123889803850005;
constexpr double kFullTurn = 6.28318530718;
// The dial's thousands and the fiftieths between them.
constexpr double kDialDigitStep = 0.628318530718;
// 7.2 degrees, a fiftieth of the dial, so one tick is 20 ft.
constexpr double kDialTickStep = 0.1256637061436;
// The vertical-speed scale: every 100, 500 and 1000 ft/min below 2000,
// every 1000 ft/min above.
constexpr double kHundredsStart = 3.9269908169875;
// The first hundreds tick is 225 degrees, which VsToAngle gives for -1000 ft/min; each 4.5 degree
// step adds 100 ft/min.
constexpr double kHundredsStep = 0.07853981633975;
// 247.5 degrees, or -1500 ft/min, in steps of 22.5 degrees for 500 ft/min.
constexpr double kFiveHundredsStart = 4.31968989868625;
constexpr double kFiveHundredsStep = 0.39269908169875;
constexpr double kThousandsStep = 0.7853981633975;
// 67.5 degrees, which is 3000 ft/min on the compressed part of the scale. There the 22.5 degree
// step is worth 1000 ft/min instead of 500.
constexpr double kHighStart = 1.1780972450962501;

constexpr float kLowestSetting = 22.0f;
constexpr float kHighestSetting = 32.0f;
// Altitudes the digits can show without overflowing an integer.
constexpr double kAltitudeLimit = 1.0e8;

}  // namespace

CCollinsAD::CCollinsAD()
    : CGlassDisplay(STag('cadd'))
{
    SetBaroMode(MODE_BARO_INCHES);
    SetBaroSetting(29.92f);
}

// The scale has two slopes: 2000 ft/min fill the first quarter turn either side of 9 o'clock, the
// next 4000 fill the second. So 1000 gives 135 degrees of angle and a 45 degree turn, and 4000
// gives 45 and 135. The branches agree at +-2000, so the pointer doesn't jump there.
bool CCollinsAD::VsToAngle(float feetPerMinute, double* angle, double* rotationDeg)
{
    const double v = feetPerMinute;
    if (v >= -2000.0 && v <= 2000.0) {
        *angle = kLeft - (v / 2000.0) * kUp;
        *rotationDeg = (v / 2000.0) * 90.0;
    } else if (v > 2000.0 && v <= 6000.0) {
        *angle = kUp - ((v - 2000.0) / 4000.0) * kUp;
        *rotationDeg = ((v - 2000.0) / 4000.0 + 1.0) * 90.0;
    } else if (v >= -6000.0 && v < -2000.0) {
        *angle = kDown - ((v + 2000.0) / 4000.0) * kUp;
        *rotationDeg = ((v + 2000.0) / 4000.0) * 90.0 - 90.0;
    } else {
        // A value that is not a number fails every comparison and also ends here. The outputs are
        // left unwritten, so callers must test the result before using them.
        return false;
    }
    return true;
}

void CCollinsAD::Initialize()
{
    CGlassDisplay::Initialize();
    CheckOnce(microFont != nullptr, "microFont != NULL", ZAV_SOURCE_FILE, __LINE__);
    CDrawSurface::setFont(microFont);
}

void CCollinsAD::AdvanceClock()
{
    CGlassDisplay::AdvanceClock();
    if (autopilotPanel) selectedVerticalSpeed = static_cast<float>(autopilotPanel->GetSelectedVerticalSpeed());
    if (altimeter) {
        // The display keeps inches whatever unit the altimeter shows.
        baroSetting = static_cast<float>(altimeter->ToInchesHg(altimeter->GetKollsman()));
        // The comparison yields 0 or 1, which are the values of MODE_BARO_INCHES and
        // MODE_BARO_MILLIBARS.
        baroMode = altimeter->GetKollsmanUnit() != 0;
    }
}

void CCollinsAD::SetSelectedAltitude(int feet)
{
    if (autopilotPanel) autopilotPanel->SetSelectedAltitude(feet);
}

int CCollinsAD::GetSelectedAltitude() const
{
    if (!autopilotPanel) return 0;
    // Adding a half before the cast drops the fraction rounds a positive selection: 12350 ft
    // becomes 124.0 and then 12400, while 12349 ft becomes 123.99 and then 12300.
    const double hundreds = autopilotPanel->GetSelectedAltitude() / 100.0 + 0.5;
    if (!std::isfinite(hundreds)) return 0;
    // The clamp comes before the cast because converting a double beyond the range of int is
    // undefined. The bound is in hundreds, so the product stays within kAltitudeLimit.
    return static_cast<int>(std::clamp(hundreds, -kAltitudeLimit / 100.0, kAltitudeLimit / 100.0)) * 100;
}

void CCollinsAD::SetVerticalSpeedTarget(float feetPerMinute)
{
    if (autopilotPanel) autopilotPanel->SetSelectedVerticalSpeed(feetPerMinute);
}

float CCollinsAD::GetVerticalSpeedTarget() const
{
    // Asks the panel directly, so a new target is seen before the next AdvanceClock. Without a
    // panel the last copied value is returned.
    return autopilotPanel ? static_cast<float>(autopilotPanel->GetSelectedVerticalSpeed()) : selectedVerticalSpeed;
}

void CCollinsAD::SetBaroMode(int enumMode)
{
    CheckOnce(enumMode < MODE_BARO_COUNT, "enumMode < MODE_BARO_COUNT", ZAV_SOURCE_FILE, __LINE__);
    baroMode = enumMode == MODE_BARO_MILLIBARS ? MODE_BARO_MILLIBARS : MODE_BARO_INCHES;
    // The altimeter must be told as well, since AdvanceClock overwrites baroMode with the
    // altimeter's unit.
    if (altimeter) altimeter->SetKollsmanUnit(baroMode);
}

void CCollinsAD::SetBaroSetting(float inches)
{
    // Not a number stays where it was.
    if (std::isnan(inches)) return;
    // An infinite value lands on the nearer limit. A NaN would pass through std::clamp unchanged,
    // which is why it is turned away first.
    baroSetting = std::clamp(inches, kLowestSetting, kHighestSetting);
    // The reverse of the conversion in AdvanceClock: the display holds inches, the altimeter
    // expects its own unit.
    if (altimeter) altimeter->SetKollsman(altimeter->ToDisplayUnit(baroSetting));
}

void CCollinsAD::FormatBaroSetting(char* text, size_t size) const
{
    const double inches = altimeter ? altimeter->ToInchesHg(altimeter->GetKollsman()) : baroSetting;
    std::snprintf(text, size, "%.2f", inches);
}

void CCollinsAD::Draw()
{
    if (!lastActiveState) return;
    CGlassDisplay::Draw();
    // Must be set before the drawing steps below, which read it. The smaller side decides, so the
    // dial stays round on an oblong display.
    dialRadius = static_cast<float>(std::min((width() - 15) / 2, (height() - 15) / 2));
    DrawAltimeterDial();
    DrawAltitudeDigits();
    DrawAltitudePointer();
    DrawSelectedAltitude();
    DrawBaroSetting();
    DrawVerticalSpeed();
}

// Screen rows grow downwards while the angles run counter-clockwise, hence the minus on the sine.
void CCollinsAD::At(double angle, double distance, int* x, int* y) const
{
    *x = glassPixel(width() / 2 + distance * std::cos(angle));
    *y = glassPixel(height() / 2 - distance * std::sin(angle));
}

// The ends may come in either order: the altimeter dial draws outwards from its radius, the
// vertical-speed scale inwards.
void CCollinsAD::Spoke(double angle, double from, double to) const
{
    int x0, y0, x1, y1;
    At(angle, from, &x0, &y0);
    At(angle, to, &x1, &y1);
    drawLine(x0, y0, x1, y1);
}

void CCollinsAD::DrawAltimeterDial() const
{
    SetWhite();
    CDrawSurface::setFont(tinyFont);
    const double r = dialRadius;
    const double t = r / 10.0;
    const double m = t * 0.5333333333333333;
    for (int i = 0; i < 10; ++i) {
        // Digits run clockwise from the top, so the angle falls as i grows.
        const double a = kUp - i * kDialDigitStep;
        Spoke(a, r, r + t);
        char digit[4];
        std::snprintf(digit, sizeof digit, "%d", i);
        int x, y;
        At(a, r - 6.0, &x, &y);
        drawTextCenteredBoth(digit, x, y);
    }
    for (int j = 0; j < 50; ++j) {
        // Every fifth fiftieth falls on a digit's longer spoke, already drawn above.
        if (j % 5 == 0) continue;
        Spoke(kUp - j * kDialTickStep, r, r + m);
    }
}

namespace {

// The altitude as the digits and the pointer can show it.
double shownAltitude(double feet)
{
    // Together with the clamp below, this keeps the altitude within the range of int for the casts
    // in FormatAltitude.
    if (!std::isfinite(feet)) return 0.0;
    return std::clamp(feet, -kAltitudeLimit, kAltitudeLimit);
}

}  // namespace

void CCollinsAD::FormatAltitude(double feet, char* thousands, char* rest, size_t size)
{
    const double altitude = shownAltitude(feet);
    // The cast cuts towards zero, so both parts carry the sign of the altitude: 12345 ft gives
    // "12" and "345", -1250 ft gives "-1" and "-250".
    const int high = static_cast<int>(altitude / 1000.0);
    std::snprintf(thousands, size, "%02d", high);
    std::snprintf(rest, size, "%03d", static_cast<int>(altitude - 1000.0 * high));
}

double CCollinsAD::PointerTurn(double feet)
{
    // Below zero it turns back from the top.
    double altitude = std::fmod(shownAltitude(feet), 1000.0);
    // std::fmod keeps the sign of its first argument: -1250 ft leaves -250, which becomes 750 and
    // so 0.75 of a turn.
    if (altitude < 0.0) altitude += 1000.0;
    return altitude / 1000.0;
}

void CCollinsAD::DrawAltitudeDigits() const
{
    SetCyan();
    char thousands[32], rest[32];
    // One size serves both buffers, so they must stay equally long.
    FormatAltitude(GetIndicatedAltitude(), thousands, rest, sizeof thousands);
    const int cx = width() / 2;
    const int cy = height() / 2;
    CDrawSurface::setFont(asciiFont);
    // The "X" is measured again after each font change, because the thousands and the rest are
    // drawn in different fonts.
    drawTextRight(getTextWidth("X") + cx - 2, cy - getTextHeight() / 2, thousands);
    CDrawSurface::setFont(tinyFont);
    drawTextLeft(getTextWidth("X") + cx + 4, cy - getTextHeight() / 2, rest);
}

void CCollinsAD::DrawAltitudePointer() const
{
    SetGreen();
    const double f = PointerTurn(GetIndicatedAltitude());
    const double a = kUp - f * kFullTurn;
    const int n = glassPixel(dialRadius / 3.0f);
    // An arrowhead pointing up, with its notch at the origin, as it stands at 0 ft.
    int arrow[8] = {0, -n, n / 2, n / 2, 0, 0, -(n / 2), n / 2};
    RotatePoints(arrow, 4, static_cast<float>(f * 360.0));
    int x, y;
    // The notch sits half of n inside the dial's radius, so the tip reaches half of n beyond it.
    At(a, dialRadius - 0.5 * n, &x, &y);
    SPoint32 points[4];
    for (int i = 0; i < 4; ++i) points[i] = {x + arrow[2 * i], y + arrow[2 * i + 1]};
    drawPoly(4, points);
}

void CCollinsAD::DrawSelectedAltitude() const
{
    SetCyan();
    CDrawSurface::setFont(tinyFont);
    char text[32];
    std::snprintf(text, sizeof text, "%03d", GetSelectedAltitude());
    drawTextLeft(width() - getTextWidth(text), height() - getTextHeight(), text);
}

void CCollinsAD::DrawBaroSetting() const
{
    SetCyan();
    CDrawSurface::setFont(tinyFont);
    char text[32];
    FormatBaroSetting(text, sizeof text);
    drawTextLeft(0, height() - getTextHeight(), text);
}

void CCollinsAD::DrawVerticalSpeed() const
{
    // All sizes follow from the dial: the arc has 0.6 of its radius, and the three mark lengths
    // are a twelfth, half of that and a quarter of that.
    const double big = dialRadius;
    const double t = big / 12.0;
    const double h = t / 2.0;
    const double q4 = h / 2.0;
    const double r = 0.6 * big;
    SetGreen();
    CDrawSurface::setFont(microFont);
    auto label = [this, r, t](double angle, int value) {
        char text[4];
        std::snprintf(text, sizeof text, "%d", value);
        int x, y;
        At(angle, r - (t + 6.0), &x, &y);
        drawTextCenteredBoth(text, x, y);
    };
    // Twenty ticks run from -1000 to +900 ft/min; the thousands marks below supply +1000.
    for (int i = 0; i < 20; ++i) Spoke(kHundredsStart - i * kHundredsStep, r, r - q4);
    for (int i = 0; i < 7; ++i) Spoke(kFiveHundredsStart - i * kFiveHundredsStep, r, r - h);
    for (int i = 0; i < 5; ++i) {
        const double a = kDown - i * kThousandsStep;
        Spoke(a, r, r - t);
        // The marks stand for -2000 to +2000 ft/min and are labelled in thousands without a sign:
        // 2, 1, none at zero, 1, 2.
        if (i != 2) label(a, std::abs(i - 2));
    }
    const float verticalSpeed = GetVerticalSpeed();
    // The fast part of the scale only while it is needed.
    if (verticalSpeed > 1200.0f || verticalSpeed < -1200.0f) {
        for (int i = 0; i < 7; ++i) {
            const double a = kHighStart - i * kFiveHundredsStep;
            Spoke(a, r, r - t);
            // Marks 1 and 5 are +4000 and -4000 ft/min. Mark 3 lies at the right, where +6000 and
            // -6000 meet.
            if (i == 1 || i == 5) label(a, 4);
        }
    }

    const float s = GetSelectedVerticalSpeed() / 1000.0f;
    char text[32];
    // Both comparisons fail for NaN, so it gets the yellow "99.9" too.
    if (s > -99.0f && s < 99.0f) {
        SetCyan();
        std::snprintf(text, sizeof text, "%03.01f", std::fabs(s));
    } else {
        SetYellow();
        std::snprintf(text, sizeof text, "99.9");
    }
    // Starting one text width in leaves room at the left for the minus sign, which is drawn
    // separately because the figure has none.
    drawTextLeft(getTextWidth(text), 0, text);
    if (s < 0.0f) {
        SetCyan();
        drawTextLeft(0, 0, "-");
    }

    SetMagenta();
    const int q = glassPixel(big / 4.0);
    double angle, rotation;
    if (VsToAngle(verticalSpeed, &angle, &rotation)) {
        // The middle of the triangle's base. With a dial radius of 100, r is 60, q is 25 and e is
        // 34, so the apex q further out reaches 59, just inside the scale.
        const int e = glassPixel(r - q - 1.0);
        int tipX, tipY;
        At(angle, e, &tipX, &tipY);
        // Unturned, the apex points left, matching the 9 o'clock place of 0 ft/min.
        int triangle[6] = {0, q / 2, 0, -(q / 2), -q, 0};
        RotatePoints(triangle, 3, static_cast<float>(rotation));
        SPoint32 points[3];
        for (int i = 0; i < 3; ++i) points[i] = {tipX + triangle[2 * i], tipY + triangle[2 * i + 1]};
        drawPoly(3, points);
        int x, y;
        At(angle, 0.75 * e, &x, &y);
        drawLine(tipX, tipY, x, y);
    }
    // The dot uses the value copied in AdvanceClock and ignores the rotation. It is left out
    // beyond +-6000 ft/min.
    if (VsToAngle(selectedVerticalSpeed, &angle, &rotation)) {
        int x, y;
        At(angle, glassPixel(r - q - 1.0) + 12, &x, &y);
        drawCircle(x, y, 1);
        drawPixel(x, y);
    }
}
