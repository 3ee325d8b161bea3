// Approach light patterns in front of a runway end and the visual glide
// slope indicators beside it (VASI, three-colour, pulsating, PAPI), in the
// end's drawing frame: x from the left edge, z from the end, negative on the
// approach side, feet.
#include <cmath>
#include <cstdio>

#include "foundation/time/frame_time.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/airports/runway_lights.h"

// One pulse shared by the pulsating indicators of both ends and of other runways; the sequenced
// flashers keep their timer in the end data instead.
SIndicatorBlink gIndicatorBlink;
// Optional hook, skipped while null. DrawIndicatorBox calls it before its visibility tests, so it
// also hears of boxes whose body or light is not drawn.
IndicatorObserverFn gIndicatorObserver = nullptr;

namespace {

constexpr double kDegreesPerRad = 180.0 / 3.14159265358979323846;
constexpr double kBoxWidth = 38.0, kBoxHeight = 6.0, kBoxDepth = 2.0;
constexpr double kColumnStep = 58.0;  // box width + 20 ft

// Elevation angle of the eye over a row at z, degrees; an eye straight over
// the row gives 90.
double eyeAngleOver(double z)
{
    // The eye is read in the model frame current at the call, so this has to run before
    // DrawIndicatorBox moves the origin to the box. An eye below the row's plane gives a negative
    // angle.
    const SVector e = modelEyeFeet();
    return std::atan2(e.y, std::fabs(e.z - z)) * kDegreesPerRad;
}

// Takes no colour: callers set gCurrentLightColor first. One fog value serves both ends because
// the bar lies at a single z.
void bar(double x1, double x2, double z, int32_t fog)
{
    drawColoredLightBar(x1, z, x2, z, 2.0, 65535, fog, fog, gRunwayLightBatch);
}

// The box corner x of column k on one side.
double columnX(double width, bool right, int k)
{
    // k counts outwards from the runway edge. For a width of 150 ft the right side gives 200, 258,
    // 316 and the left side -50, -108, -166.
    return right ? width + 50.0 + kColumnStep * k : -50.0 - kColumnStep * k;
}

}  // namespace

void resetIndicatorBlink() { gIndicatorBlink = {}; }

// Touchdown-zone and threshold lights depend on lightsOn alone, not on the listed systems. The
// same list also holds the indicator codes, which fall to the default here and are picked up by
// DrawIndicators.
void CRunway::DrawApproachLights(CRunwayEndData& end)
{
    if (!lightsOn) return;
    DrawTouchdownZoneLights(end);
    DrawThresholdLights(end);
    // The count is stored data, so the array size bounds the loop as well.
    for (int i = 0; i < end.numApproachLightSystems && i < kMaxApproachLightSystems; ++i) {
        const int32_t code = end.approachLightSystems[i];
        switch (code) {
        case 10: DrawFullApproachLights(end); break;
        case 11: DrawRedBarApproachLights(end); break;
        case 12: case 13: case 14: case 15: DrawMediumApproachLights(end, code); break;
        case 42: DrawFlashingApproachLights(end); break;
        default: break;
        }
    }
}

// Does not test lightsOn, so the indicators are drawn even when the approach lights are switched
// off.
void CRunway::DrawIndicators(CRunwayEndData& end)
{
    for (int i = 0; i < end.numApproachLightSystems && i < kMaxApproachLightSystems; ++i) {
        switch (end.approachLightSystems[i]) {
        case 43: case 47: DrawVASI(end); break;
        case 46: DrawPulsatingIndicator(end); break;
        case 48: DrawThreeColorIndicator(end); break;
        case 50: DrawPAPI(end); break;
        default: break;
        }
    }
}

// Rows stand 100 ft apart out to 2400 ft, and a row is drawn while the eye is still at or outside
// it. With the eye at z = -1250 the rows from -100 to -1200 appear and those further out are
// skipped.
void CRunway::DrawFullApproachLights(CRunwayEndData& end)
{
    lightIntensity = 65535;
    const double ez = modelEyeFeet().z;
    // From the runway side nothing is drawn and the flasher sequence stands still, since the timer
    // is advanced further down.
    if (ez >= 0) return;
    const double c = width / 2.0;
    gCurrentLightColor = kLightWhite;
    for (int z = -100; z >= -2400; z -= 100)
        if (ez <= z) bar(c - 4, c + 4, z, endFog);
    gCurrentLightColor = kLightRed;
    for (int z = -100; z >= -900; z -= 100)
        if (ez <= z) {
            bar(c - 36, c - 40, z, endFog);
            bar(c + 36, c + 40, z, endFog);
        }
    gCurrentLightColor = kLightWhite;
    if (ez <= -500) {
        bar(c - 36, c - 28, -500, endFog);
        bar(c + 36, c + 28, -500, endFog);
    }
    if (ez <= -1000) {
        bar(c - 36, c - 20, -1000, endFog);
        bar(c + 36, c + 20, -1000, endFog);
    }
    // Timer and index belong to the end, so the two ends of a runway run independent sequences.
    end.sequenceTimer += gFrameTime;
    if (end.sequenceTimer >= 2184) {
        // The index counts down, so the flash runs from z = -2450 (index 14) in to -1050 (index
        // 0). A long frame moves it by at most four places: a timer of 11000 holds five steps,
        // moves four and keeps 80; index 2 then becomes -2 and wraps to 13.
        end.sequenceIndex -= std::min(end.sequenceTimer / 2184, 4);
        end.sequenceTimer %= 2184;
        while (end.sequenceIndex < 0) end.sequenceIndex += 15;
    }
    const double z = -1050.0 - 100.0 * end.sequenceIndex;
    gCurrentLightColor = kLightWhite;
    if (ez <= z) DrawFlasher(c, z);
}

// Same row visibility rule and flash positions as DrawFullApproachLights, but the two inner rows
// are red and the moving light is a plain light point rather than a flasher.
void CRunway::DrawRedBarApproachLights(CRunwayEndData& end)
{
    lightIntensity = 65535;
    const double ez = modelEyeFeet().z;
    if (ez >= 0) return;
    const double c = width / 2.0;
    gCurrentLightColor = kLightRed;
    if (ez <= -100) {
        bar(c - 36, c - 42, -100, endFog);
        bar(c + 36, c + 42, -100, endFog);
    }
    if (ez <= -200) {
        bar(c - 36, c - 38, -200, endFog);
        bar(c + 36, c + 38, -200, endFog);
        bar(c - 4, c + 4, -200, endFog);
    }
    gCurrentLightColor = kLightWhite;
    for (int z = -300; z >= -2400; z -= 100)
        if (ez <= z) bar(c - 4, c + 4, z, endFog);
    if (ez <= -1000) {
        bar(c - 34, c - 50, -1000, endFog);
        bar(c + 34, c + 50, -1000, endFog);
    }
    end.sequenceTimer += gFrameTime;
    if (end.sequenceTimer >= 2184) {
        // One place per call however long the frame was; the modulus below drops the surplus
        // steps.
        end.sequenceIndex = end.sequenceIndex <= 0 ? 14 : end.sequenceIndex - 1;
        end.sequenceTimer %= 2184;
    }
    const double z = -1050.0 - 100.0 * end.sequenceIndex;
    gCurrentLightColor = kLightWhite;
    if (ez <= z) DrawLightPoint(c, z, endFog);
}

void CRunway::DrawMediumApproachLights(CRunwayEndData& end, int32_t code)
{
    lightIntensity = 65535;
    const double ez = modelEyeFeet().z;
    if (ez >= 0) return;
    const double c = width / 2.0;
    gCurrentLightColor = kLightWhite;
    auto line = [&](double x1, double x2, double z) {
        // Same rule as in the other patterns: a row the eye has already passed is left out.
        if (ez > z) return;
        CLightLine l(this, static_cast<float>(x1), static_cast<float>(z), static_cast<float>(x2),
                     static_cast<float>(z), 2.0f);
        l.color = kLightWhite;
        l.fogStart = l.fogEnd = endFog;
        l.Draw();
    };
    for (int z = -200; z >= -1400; z -= 200) line(c - 4, c + 4, z);
    line(c - 36, c - 44, -1000);
    line(c + 36, c + 44, -1000);
    const bool three = code == 12 || code == 14;
    const int32_t n = three ? 3 : 5;
    const double base = three ? -1100.0 : -1500.0;
    // Taken before the index is updated, so a step becomes visible on the following call.
    const double z = base - 200.0 * end.sequenceIndex;
    // The step is a fraction of 32768 ticks: 10922 for codes 12 and 14, 6553 for 13 and 15.
    const int32_t step = 32768 / n;
    end.sequenceTimer += gFrameTime;
    if (end.sequenceTimer >= step) {
        end.sequenceIndex = end.sequenceIndex <= 0 ? n : end.sequenceIndex - 1;
        end.sequenceTimer %= step;
    }
    if (ez <= z) DrawFlasher(c, z);
}

// The lights blink together instead of running in sequence: sequenceIndex serves as an on/off
// flag, and they are lit while it is 1. There is no test of the eye position, so they also show
// from the runway side.
void CRunway::DrawFlashingApproachLights(CRunwayEndData& end)
{
    lightIntensity = 65535;
    end.sequenceTimer += gFrameTime;
    if (end.sequenceTimer > 65535) {
        // Keeps the remainder past 65536, so the blink period does not drift with the frame
        // length.
        end.sequenceTimer &= 0xFFFF;
        end.sequenceIndex = end.sequenceIndex == 1 ? 0 : 1;
    }
    if (end.sequenceIndex != 1) return;
    const double c = width / 2.0;
    gCurrentLightColor = kLightWhite;
    for (const double z : {-200.0, -500.0, -800.0, -1100.0, -1400.0}) DrawLightPoint(c, z, endFog);
    // The last two lights mark the left and right corners of the runway end.
    DrawLightPoint(0, 0, endFog);
    DrawLightPoint(width, 0, endFog);
}

// Red while the eye is below the glide path angle plus the offset, white from that angle upwards.
// With a 3 degree path and the eye at 3.2 degrees, a row with offset 0 is white and one with
// offset 0.5 is red, the on-path picture.
void CRunway::DrawVASIBox(CRunwayEndData& end, double x, double z, double angleOffset)
{
    const double theta = eyeAngleOver(z);
    DrawIndicatorBox(x, z, end.glidePathAngle + angleOffset > theta ? kLightRed : kLightWhite);
}

namespace {

// Sides of a one-sided indicator: right for 'R', left otherwise, and 'B'
// left then right.
template <typename Fn>
void forSides(int32_t side, Fn fn)
{
    // A side value other than 'R' or 'B', including an unset 0, is treated as left.
    if (side == 'R') {
        fn(true);
        return;
    }
    fn(false);
    if (side == 'B') fn(true);
}

}  // namespace

void CRunway::DrawVASI(CRunwayEndData& end)
{
    switch (end.indicatorBoxCount) {
    case 4: DrawVASI4(end); break;
    case 6: DrawVASI6(end); break;
    case 12: DrawVASI12(end); break;
    case 16: DrawVASI16(end); break;
    // An unlisted count, including 0, gets the two-box form.
    default: DrawVASI2(end); break;
    }
}

// One column with a near and a far row, 115 ft either side of the intercept. The far row turns
// white half a degree later, and the angle is measured from each row separately.
void CRunway::DrawVASI2(CRunwayEndData& end)
{
    const double I = end.glidePathIntercept;
    forSides(end.indicatorSide, [&](bool right) {
        DrawVASIBox(end, columnX(width, right, 0), I - 115, 0.0);
        DrawVASIBox(end, columnX(width, right, 0), I + 115, 0.5);
    });
}

void CRunway::DrawVASI4(CRunwayEndData& end)
{
    const double I = end.glidePathIntercept;
    forSides(end.indicatorSide, [&](bool right) {
        for (int k = 0; k < 2; ++k) {
            DrawVASIBox(end, columnX(width, right, k), I - 115, 0.0);
            DrawVASIBox(end, columnX(width, right, k), I + 115, 0.5);
        }
    });
}

// The third row, with offset 1.0, adds a higher path: for a 3 degree end the rows turn white at
// 3.0, 3.5 and 4.0 degrees.
void CRunway::DrawVASI6(CRunwayEndData& end)
{
    const double I = end.glidePathIntercept;
    forSides(end.indicatorSide, [&](bool right) {
        for (int k = 0; k < 3; ++k) {
            DrawVASIBox(end, columnX(width, right, k), I - 115, 0.0);
            DrawVASIBox(end, columnX(width, right, k), I + 115, 0.5);
            DrawVASIBox(end, columnX(width, right, k), I + 345, 1.0);
        }
    });
}

// Stands on both sides whatever indicatorSide says: two sides of three columns and two rows make
// the 12 boxes.
void CRunway::DrawVASI12(CRunwayEndData& end)
{
    const double I = end.glidePathIntercept;
    for (const bool right : {false, true})
        for (int k = 0; k < 3; ++k) {
            DrawVASIBox(end, columnX(width, right, k), I - 115, 0.0);
            DrawVASIBox(end, columnX(width, right, k), I + 115, 0.5);
        }
}

// Also ignores indicatorSide. Each side has rows of three, three and two boxes, 16 in total.
void CRunway::DrawVASI16(CRunwayEndData& end)
{
    const double I = end.glidePathIntercept;
    for (const bool right : {false, true}) {
        for (int k = 0; k < 3; ++k) DrawVASIBox(end, columnX(width, right, k), I - 115, 0.0);
        for (int k = 0; k < 3; ++k) DrawVASIBox(end, columnX(width, right, k), I + 155, 0.5);
        for (int k = 0; k < 2; ++k) DrawVASIBox(end, columnX(width, right, k), I + 345, 1.0);
    }
}

void CRunway::DrawThreeColorIndicator(CRunwayEndData& end)
{
    const double I = end.glidePathIntercept;
    const double d = eyeAngleOver(I) - end.glidePathAngle;
    // Both limits count as green, so a 3 degree path shows green from 2.75 to 3.25 degrees, red
    // below and yellow above.
    const int32_t color = std::fabs(d) <= 0.25 ? kLightGreen : d < -0.25 ? kLightRed : kLightYellow;
    forSides(end.indicatorSide, [&](bool right) { DrawIndicatorBox(columnX(width, right, 0), I, color); });
}

void CRunway::DrawPulsatingIndicator(CRunwayEndData& end)
{
    gIndicatorBlink.timer += gFrameTime;
    if (gIndicatorBlink.timer > 32768) {
        // Subtracting instead of clearing carries the surplus into the next pulse; the flag flips
        // at most once per call.
        gIndicatorBlink.timer -= 32768;
        gIndicatorBlink.flag = !gIndicatorBlink.flag;
    }
    const double I = end.glidePathIntercept;
    const double d = eyeAngleOver(I) - end.glidePathAngle;
    int32_t color;
    // Steady white just above the path, steady red just below it, and pulsing once the eye is 0.25
    // degrees or more away. kLightNone still draws the box body, without its light.
    if (d >= 0 && d < 0.25)
        color = kLightWhite;
    else if (d >= 0.25)
        color = gIndicatorBlink.flag ? kLightNone : kLightWhite;
    else if (d > -0.25)
        color = kLightRed;
    else
        color = gIndicatorBlink.flag ? kLightRed : kLightNone;
    forSides(end.indicatorSide, [&](bool right) { DrawIndicatorBox(columnX(width, right, 0), I, color); });
}

// Layouts exist for two and four boxes. Counts 3, 6, 12 and 16 are logged and drawn with two;
// other counts become two without a log entry.
void CRunway::DrawPAPI(CRunwayEndData& end)
{
    const int32_t count = end.indicatorBoxCount;
    int32_t b = (count == 3 || count == 4 || count == 6 || count == 12 || count == 16) ? count : 2;
    if (b != 2 && b != 4) {
        // A database value: draw the two-box form rather than fail each frame.
        const int which = &end == &GetReciprocalEnd() ? 1 : 0;
        // The flag is kept per end, so the message appears once and not on each frame.
        if (!papiLogged[which]) {
            papiLogged[which] = true;
            char text[160];
            std::snprintf(text, sizeof text, "Illegal PAPI type: runway %s end %s has %d boxes; drawn with 2",
                          runwayKey.getText(), end.identifier.getText(), static_cast<int>(count));
            runwayLog(text);
        }
        b = 2;
    }
    static constexpr double kTwo[2] = {0.25, 0.25};
    static constexpr double kFour[4] = {0.5, 0.1667, 0.1667, 0.5};
    const double* offsets = b == 2 ? kTwo : kFour;
    const double I = end.glidePathIntercept;
    const double m = eyeAngleOver(I) - end.glidePathAngle;
    auto row = [&](bool right) {
        for (int k = 0; k < b; ++k) {
            // k runs outwards from the runway. Inner boxes turn white above the path and outer
            // ones red below it, so on the path the inner half is red and the outer half white.
            // With four boxes, an eye 0.3 degrees high leaves only the innermost red; 0.3 degrees
            // low leaves only the outermost white.
            const bool inner = k < b / 2;
            const int32_t color = inner ? (m > offsets[k] ? kLightWhite : kLightRed)
                                        : (m < -offsets[k] ? kLightRed : kLightWhite);
            DrawIndicatorBox(columnX(width, right, k), I, color);
        }
    };
    // Right is the default here, whereas forSides defaults to left.
    row(end.indicatorSide != 'L');
    if (end.indicatorSide == 'B') row(false);
}

void CRunway::DrawIndicatorBox(double x, double z, int32_t color)
{
    selectRunwayTexture("vasibox.raw");
    // Feet become 1/256 ft. From here to popMatrix the box is the origin, so the eye position read
    // below is relative to it.
    pushMatrix(0, 0, 0, static_cast<int32_t>(x * 256), 0, static_cast<int32_t>(z * 256));
    if (gIndicatorObserver) gIndicatorObserver(x, z, color);
    // The body is drawn only when a span of four box widths (152 ft) projects to at least 31; the
    // light below does not depend on this.
    if (projectedSizeAtPoint(static_cast<int32_t>(4 * kBoxWidth * 256), 0, 0, 0) >= 31) drawIndicatorSolid(FogAlong(z));
    const SVector e = modelEyeFeet();
    // Within 1000 ft the angle stays 0, so a close eye sees full intensity however far to the side
    // it is.
    double a = 0.0;
    if (std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z) > 1000.0)
        a = std::atan2(std::fabs(e.x), std::fabs(e.z)) * kDegreesPerRad;
    if (a <= 30.0 && e.z < 0 && color != kLightNone) {
        // Full up to 15 degrees off the axis, then a linear fall to nothing at 30: 22.5 degrees
        // gives 32767.
        const int32_t intensity = a <= 15.0 ? 65535 : static_cast<int32_t>((30.0 - a) / 15.0 * 65535.0);
        gCurrentLightColor = color;
        DrawIndicatorLight(intensity);
    }
    popMatrix();
}

// Expects the box's matrix to be pushed and gCurrentLightColor to be set, as DrawIndicatorBox
// does. The early returns come before the translucency is changed, so they leave nothing to
// restore.
void CRunway::DrawIndicatorLight(int32_t intensity)
{
    // The product of two 16-bit scale values can exceed 32 bits signed, hence the 64-bit step.
    const int32_t fade = static_cast<int32_t>(int64_t {65535 - endFog} * intensity / 65536);
    if (fade < 1024) return;
    const int32_t depth = transformToView({0, 0, 0}).z;  // 1/256 ft
    const double D = depth / 256.0;
    if (D >= 18480.0) return;
    const int32_t focal = currentProjection().halfHeight;
    // Either value being 0 would cause a division by zero below.
    if (focal == 0 || gZoom == 0) return;
    const double focalOverZoom = static_cast<double>(focal) / gZoom;
    int32_t h, r;
    if (D < 10560.0) {
        h = static_cast<int32_t>(-2.0 * depth / focalOverZoom);
        r = 2;
    } else {
        h = static_cast<int32_t>(-depth / focalOverZoom);
        r = 1;
    }
    // Sets a floor of 256 for the square size; r, which controls the spacing of the squares below,
    // then comes from the projected size of 512.
    if (2 * h < 512) {
        h = 256;
        r = projectedSizeAtPoint(512, 0, 0, 0);
    }
    const int32_t color = gCurrentLightColor;
    const int table = lightColorTable(color);
    if (table < 0) return;
    const bool solid = D >= 2640.0;
    const char* texture = lightTextureName(color);
    // From 2640 ft on, red and white switch to solid textures; other colours keep their own.
    if (solid && table == CRunwayLightBatch::kRed) texture = "solidred.raw";
    if (solid && table == CRunwayLightBatch::kWhite) texture = "solidwht.raw";
    if (table == CRunwayLightBatch::kBlue) return;  // indicators have no blue light
    selectRunwayTexture(texture);
    setTranslucency(fade);
    SLightStepper stepper;
    // The light is a row of points across the box at half its 6 ft height, in box coordinates.
    stepper.Init({7.0, 3.0, 0.0}, {8199.0 / 256.0, 3.0, 0.0}, 8.0);
    SVector frame, sum;
    SIntVector view;
    double fraction;
    int summed = 0;
    bool haveLast = false;
    int32_t lastX = 0, lastY = 0;
    while (stepper.Next(frame, view, fraction)) {
        // Points at or behind the eye cannot be projected.
        if (view.z < 1) continue;
        EngineVertex v {};
        v.x = view.x;
        v.y = view.y;
        v.z = view.z;
        projectPoint(v);
        if (vertexClipped(v)) continue;
        SVector at = frame;
        // Thins the row so that squares do not pile up on screen: points closer than 2 * r pixels
        // to the last accepted one are gathered, and the next accepted point draws one square at
        // their mean. With r = 2 and points 1.5 pixels apart, the first is drawn in place, the
        // next two are held, and the fourth draws at the mean of those three.
        if (r != 1) {
            sum += frame;
            ++summed;
            if (haveLast) {
                // Screen coordinates are 16.16 fixed point.
                const double dx = (v.sx - lastX) / 65536.0, dy = (v.sy - lastY) / 65536.0;
                if (std::sqrt(dx * dx + dy * dy) < 2.0 * r) continue;
            }
            at = sum / summed;
            sum = {};
            summed = 0;
        }
        haveLast = true;
        lastX = v.sx;
        lastY = v.sy;
        drawIndicatorSquare(at, h);
    }
    // Back to opaque, so that the fade does not carry over to what is drawn next.
    setTranslucency(65535);
}
