// The glass displays' common surface: colours through brightness and warm-up,
// the shared blink clock, the fit into the clip window, the geometry helpers,
// the pixel symbols and the colour fade.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avionics/glass/color_fade.h"
#include "avionics/glass/glass_surface.h"
#include "foundation/time/frame_time.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "sim/situation.h"
#include "sim/vehicle_fakes.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"

namespace {

using test_support::MappedFrame;
using test_support::RestoredValue;

using vehicle_test::RecordingChecks;

// Checks CGlassSurface and CColorFade by driving them with known clocks and reading back pixels,
// coordinates and progress values. Tests built on GlassTest get their own situation and blink
// clock, because those are globals shared by the displays; the geometry, symbol and rose tests do
// without them. Pixel tests map a 32-bit frame, set up a surface, draw, and read gFrameBuffer
// through pixelAt. The frame must exist before drawing, and the surface needs its warm-up clock
// set before a colour is chosen, since a new display draws black. Tests of out-of-range input
// compare the condition texts that RecordingChecks collected.
std::vector<std::string>& reports() { return RecordingChecks::failed(); }

// A situation of the test's own whose clock the test moves, a frame of
// 1/20 s and a fresh blink clock.
class GlassTest : public ::testing::Test {
protected:
    // The saved values are members, so they are initialised before this body runs and capture the
    // globals before the assignments below replace them.
    GlassTest()
    {
        gSituation = situation_.get();
        // 3277 is 0.05 s in 65536ths of a second (3276.8 rounded up). A hundred such frames add up
        // to 5.0003 s, within the 0.01 tolerance of the blink test.
        gFrameTime = 3277;
        gSimulateFlag = 0;
        gGlassBlinkClock = SGlassBlinkClock{};
        situation_->SetSituationClock(0);
    }

    // The 50 ms step has to agree with the 1/20 s in gFrameTime, so that the situation clock and
    // the frame length describe the same passage of time.
    void nextFrame() { situation_->SetSituationClock(situation_->GetSituationClock() + 50); }
    void setClock(int32_t milliseconds) { situation_->SetSituationClock(milliseconds); }

    RestoredValue<CSituation*> savedSituation_{gSituation};
    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    RestoredValue<int32_t> savedSimulate_{gSimulateFlag};
    RestoredValue<SGlassBlinkClock> savedBlink_{gGlassBlinkClock};
    std::unique_ptr<CSituation> situation_ = std::make_unique<CSituation>();
};

// Reads the row as 32-bit pixels, so it is valid only in a frame mapped at 32 bits, and x and y
// must lie inside that frame.
uint32_t pixelAt(int x, int y) { return reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y])[x]; }

// The colour a setter leaves, as the pixel it draws at 32 bits.
struct ColourCase {
    const char* name;
    float brightness;
    float warmUpClock;
    // A pointer to member lets one loop run every setter; it must be const and take no arguments.
    void (CGlassSurface::*setter)() const;
    int red, green, blue;
};

TEST_F(GlassTest, ColoursFollowBrightnessAndWarmUp)
{
    // Warm-up reaches full at 15 s and scales together with brightness. At 5 s the factor is 1/3,
    // so red 255 gives 85 and green 192 gives 64. At 7.5 s white is 127.5, cut to 127. A clock of
    // 40 s counts as full and one below 0 as black.
    const ColourCase cases[] = {
        {"new display is black", 1.0f, 0.0f, &CGlassSurface::SetRed, 0, 0, 0},
        {"a third after a power change", 1.0f, 5.0f, &CGlassSurface::SetRed, 85, 0, 0},
        {"green is 192 at full", 1.0f, 5.0f, &CGlassSurface::SetGreen, 0, 64, 0},
        {"half brightness, warm", 0.5f, 15.0f, &CGlassSurface::SetSkyBlue, 15, 58, 96},
        {"warm-up past full", 1.0f, 40.0f, &CGlassSurface::SetBrown, 158, 102, 84},
        {"cyan full", 1.0f, 15.0f, &CGlassSurface::SetCyan, 0, 255, 255},
        {"magenta full", 1.0f, 15.0f, &CGlassSurface::SetMagenta, 255, 0, 255},
        {"yellow full", 1.0f, 15.0f, &CGlassSurface::SetYellow, 255, 255, 0},
        {"white half warm", 1.0f, 7.5f, &CGlassSurface::SetWhite, 127, 127, 127},
        {"clock below 0 is black", 1.0f, -5.0f, &CGlassSurface::SetWhite, 0, 0, 0},
    };
    // One frame serves all cases and each draws the same pixel, so the last case must overwrite
    // the grey or white left before it with black to pass.
    MappedFrame frame(4, 4, 32);
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGlassSurface surface;
        surface.setRect(0, 0, 4, 4);
        surface.SetBrightness(c.brightness);
        // Brightness and warm-up are both in place before the setter runs, so the colour it leaves
        // reflects the two factors of this case.
        surface.SetWarmUpClock(c.warmUpClock);
        (surface.*c.setter)();
        surface.drawPixel(1, 1);
        EXPECT_EQ(pixelAt(1, 1), packRgb(c.red, c.green, c.blue));
    }
}

TEST_F(GlassTest, BrightnessOutsideZeroToOneIsReportedThenClamped)
{
    // Collects the text of each failed check, which lets the test go on after an out-of-range
    // value and look at the clamped result.
    RecordingChecks checks;
    MappedFrame frame(4, 4, 32);
    CGlassSurface surface;
    surface.setRect(0, 0, 4, 4);
    // A fully warm display leaves brightness as the only factor in the colours below.
    surface.SetWarmUpClock(15.0f);

    surface.SetBrightness(1.2f);
    EXPECT_EQ(reports(), std::vector<std::string>{"zeroToOne <= 1.0"});
    surface.SetRed();
    surface.drawPixel(0, 0);
    surface.SetGreen();
    surface.drawPixel(1, 0);
    // Not the low byte of 306 (50) nor of 230.
    EXPECT_EQ(pixelAt(0, 0), packRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(1, 0), packRgb(0, 192, 0));

    // The list keeps growing until it is cleared, and the next comparison expects exactly one
    // entry.
    reports().clear();
    surface.SetBrightness(-0.5f);
    EXPECT_EQ(reports(), std::vector<std::string>{"zeroToOne >= 0.0"});
    EXPECT_EQ(surface.GetColorScale(), 0.0f);

    reports().clear();
    surface.SetBrightnessStep(2.0f);
    EXPECT_EQ(reports(), std::vector<std::string>{"zeroToOne <= 1.0"});
    surface.SetBrightness(0.0f);
    // From 0, a single step after the reported 2.0 lands on 1.0, the top of the range.
    surface.Brighten();
    EXPECT_EQ(surface.GetBrightness(), 1.0f);
}

TEST_F(GlassTest, DimAndBrightenStopAtTheEnds)
{
    // No step is set here, so the default of 0.05 applies: 0.5 goes to 0.55 or 0.45, while 0.02 -
    // 0.05 and 0.98 + 0.05 would leave the range and stop at 0 and 1.
    struct Case {
        float from;
        bool brighten;
        float expected;
    } const cases[] = {
        {0.02f, false, 0.0f}, {0.98f, true, 1.0f}, {0.5f, true, 0.55f}, {0.5f, false, 0.45f},
        {0.0f, false, 0.0f},  {1.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        CGlassSurface surface;
        surface.SetBrightness(c.from);
        c.brighten ? surface.Brighten() : surface.Dim();
        EXPECT_FLOAT_EQ(surface.GetBrightness(), c.expected) << c.from << (c.brighten ? " brightened" : " dimmed");
    }
}

TEST_F(GlassTest, BlinkCycleLastsASecondHoweverManyDisplaysDraw)
{
    // The blink clock is shared, so three displays advancing it in one frame must count as one
    // advance. If each added its own frame, three displays would blink about three times as fast
    // and the count of five cycles would fail.
    for (int displays : {1, 3}) {
        SCOPED_TRACE(displays);
        // The second pass must start from the same state as the first, so the shared clock and the
        // situation clock go back to zero together.
        gGlassBlinkClock = SGlassBlinkClock{};
        setClock(0);
        std::vector<CGlassSurface> surfaces(static_cast<size_t>(displays));
        // Off for 0.3 s is 6 frames of 0.05 s per cycle, or 30 over five cycles. The bounds of 25
        // and 35 allow one frame either way in each cycle.
        int offFrames = 0;
        int cycles = 0;
        bool wasOn = false;
        // Five seconds of 1/20-s frames.
        for (int frame = 0; frame < 100; ++frame) {
            // The situation clock moves once, before any display advances, so all displays of this
            // frame see the same time.
            nextFrame();
            for (CGlassSurface& surface : surfaces) surface.AdvanceClock();
            const bool on = CGlassSurface::IsBlinkOn();
            if (!on) ++offFrames;
            // A cycle is counted where the light goes from on to off. Starting with wasOn false
            // keeps the off part at the very beginning from counting.
            if (wasOn && !on) ++cycles;
            wasOn = on;
        }
        EXPECT_EQ(cycles, 5);
        // Off for the first 0.3 s of each cycle.
        EXPECT_GE(offFrames, 25);
        EXPECT_LE(offFrames, 35);
        // The warm-up clock is each display's own and sees every frame.
        for (const CGlassSurface& surface : surfaces) EXPECT_NEAR(surface.GetWarmUpClock(), 5.0f, 0.01f);
    }
}

TEST_F(GlassTest, BlinkIsOffForTheFirstPartOfTheCycle)
{
    // The limit itself still belongs to the off part: 0.3 is off and 0.31 is on.
    const struct {
        float seconds;
        bool on;
    } cases[] = {{0.0f, false}, {0.15f, false}, {0.3f, false}, {0.31f, true}, {0.99f, true}};
    for (const auto& c : cases) {
        gGlassBlinkClock.seconds = c.seconds;
        EXPECT_EQ(CGlassSurface::IsBlinkOn(), c.on) << c.seconds;
    }
}

TEST_F(GlassTest, DrawFitsTheSurfaceIntoTheInclusiveClipWindow)
{
    MappedFrame frame(60, 60, 32);
    // Declared after the frame and therefore destroyed first, so the altered clip window is put
    // back before the mapped frame goes away.
    RestoredValue<FrameBufferDesc> savedBuffer(gFrameBuffer);
    gFrameBuffer.xMin = 5;
    gFrameBuffer.yMin = 5;
    gFrameBuffer.xMax = 39;
    gFrameBuffer.yMax = 39;
    CGlassSurface surface;
    // The surface reaches beyond the window on the right and bottom only. Left stays at its own 10
    // since the window begins at 5, while right and bottom are cut to 39, the last pixel still
    // inside.
    surface.setRect(10, 10, 50, 50);
    surface.Draw();
    EXPECT_EQ(surface.originX(), 10);
    EXPECT_EQ(surface.originY(), 10);
    EXPECT_EQ(surface.clipLeft(), 10);
    EXPECT_EQ(surface.clipRight(), 39);
    EXPECT_EQ(surface.clipBottom(), 39);
    // Not simulating: drawing keeps the clocks going.
    EXPECT_GT(surface.GetWarmUpClock(), 0.0f);
}

TEST(GlassGeometry, PolarToScreenPutsBearingZeroStraightUp)
{
    // Bearings run clockwise with y growing downwards, so 90 is to the right and 180 below. The
    // expected pixels pin the conversion to whole numbers: at 90 degrees the ideal x of 70 comes
    // out as 69.
    const struct {
        float bearing;
        int x, y;
    } cases[] = {{0.0f, 50, 30}, {90.0f, 69, 50}, {180.0f, 49, 69}, {270.0f, 30, 49}};
    for (const auto& c : cases) {
        int x = 0, y = 0;
        CGlassSurface::PolarToScreen(50, 50, 20.0f, c.bearing, &x, &y);
        EXPECT_EQ(x, c.x) << c.bearing;
        EXPECT_EQ(y, c.y) << c.bearing;
    }
}

TEST(GlassGeometry, RotatePointsTurnsPairsInPlace)
{
    const struct {
        float angle;
        int x, y;
    } cases[] = {{90.0f, 0, 10}, {45.0f, 7, 7}, {180.0f, -10, 0}, {-90.0f, 0, -10}};
    for (const auto& c : cases) {
        // The count passed is in x,y pairs, so four ints are two points. The second lies on the
        // origin, the centre of the turn, and must not move. At 45 degrees (10, 0) becomes 7.07 on
        // both axes and is cut to 7.
        int points[4] = {10, 0, 0, 0};
        CGlassSurface::RotatePoints(points, 2, c.angle);
        EXPECT_EQ(points[0], c.x) << c.angle;
        EXPECT_EQ(points[1], c.y) << c.angle;
        EXPECT_EQ(points[2], 0);
        EXPECT_EQ(points[3], 0);
    }
    int untouched[2] = {3, 4};
    // With a count of 0 the array must not be touched.
    CGlassSurface::RotatePoints(untouched, 0, 90.0f);
    EXPECT_EQ(untouched[0], 3);
    EXPECT_EQ(untouched[1], 4);
}

TEST(GlassGeometry, MakeThickLineGivesTheBandCorners)
{
    int corners[8] = {};
    CGlassSurface::MakeThickLine(0, 0, 10, 10, 5.0f, corners);
    // The corners run round the band, two at the start and then two at the end, so they form a
    // closed outline. The numbers fit an offset of (5 - 1) / 2 = 2 across the line, 1.41 per axis:
    // 0 ± 1.41 gives 1 and -1, 10 - 1.41 gives 8 and 10 + 1.41 gives 11.
    const int expected[8] = {1, -1, -1, 1, 8, 11, 11, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
    // A one-pixel band collapses onto the segment.
    CGlassSurface::MakeThickLine(2, 3, 20, 3, 1.0f, corners);
    const int thin[8] = {2, 3, 2, 3, 20, 3, 20, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], thin[i]) << i;
}

// What a symbol drawn at the centre of a small frame lights, row by row.
std::vector<std::string> picture(int size, const std::function<void(const CGlassSurface&, int)>& draw)
{
    MappedFrame frame(size, size, 32);
    CGlassSurface surface;
    surface.setRect(0, 0, size, size);
    // Without this the display would still be black, and no pixel would count as lit.
    surface.SetWarmUpClock(15.0f);
    surface.SetWhite();
    // For an odd size this is the true middle, 5 of 11 or 7 of 15, which the mirror checks depend
    // on.
    draw(surface, size / 2);
    std::vector<std::string> rows;
    for (int y = 0; y < size; ++y) {
        std::string row;
        // Any non-zero pixel counts as lit, whatever its colour.
        for (int x = 0; x < size; ++x) row += pixelAt(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(GlassSymbols, DotAndArrowLightTheirPatterns)
{
    EXPECT_EQ(picture(11, [](const CGlassSurface& s, int c) { CGlassSurface::DrawDot(c, c, s); }),
              (std::vector<std::string>{
                  "...........",
                  ".....#.....",
                  "....###....",
                  "....###....",
                  "..#######..",
                  ".#########.",
                  "..#######..",
                  "....###....",
                  "....###....",
                  ".....#.....",
                  "...........",
              }));
    // The base spans the centre ± 5 and so fills the whole width of 11; a smaller frame would cut
    // it off.
    EXPECT_EQ(picture(11, [](const CGlassSurface& s, int c) { s.DrawArrowSymbol(c, c); }),
              (std::vector<std::string>{
                  "...........",
                  ".....#.....",
                  "....#.#....",
                  "...##.##...",
                  "..#.#.#.#..",
                  "..#.#.#.#..",
                  ".#..#.#..#.",
                  ".#..#.#..#.",
                  "#...#.#...#",
                  "###########",
                  "...........",
              }));
}

TEST(GlassSymbols, SymbolsStayWithinTheirBoxesAndAreSymmetric)
{
    struct Case {
        const char* name;
        std::function<void(const CGlassSurface&, int)> draw;
        int halfWidth;       // columns lit at most this far from the centre
        // False means only that the symmetry is not checked, not that the symbol must lack it.
        bool mirrorsLeftRight;
        bool mirrorsUpDown;
    };
    const Case cases[] = {
        {"left triangle", [](const CGlassSurface& s, int c) { CGlassSurface::DrawLeftTriangle(c, c, s); }, 5, false,
         true},
        {"left tag", [](const CGlassSurface& s, int c) { CGlassSurface::DrawLeftTag(c, c, s); }, 4, false, true},
        {"trapezoid", [](const CGlassSurface& s, int c) { s.DrawTrapezoidSymbol(c, c); }, 6, true, false},
        {"box", [](const CGlassSurface& s, int c) { s.DrawBoxSymbol(c, c); }, 4, true, true},
        {"arrow", [](const CGlassSurface& s, int c) { s.DrawArrowSymbol(c, c); }, 5, true, false},
        {"dot", [](const CGlassSurface& s, int c) { CGlassSurface::DrawDot(c, c, s); }, 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is larger than the widest symbol, which takes columns 1 to 13, so a pixel
        // outside its box still shows up here instead of being clipped away.
        const std::vector<std::string> rows = picture(15, c.draw);
        int lit = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) {
                if (rows[y][x] != '#') continue;
                ++lit;
                EXPECT_LE(std::abs(x - 7), c.halfWidth) << x << "," << y;
                EXPECT_LE(std::abs(y - 7), 4) << x << "," << y;
                if (c.mirrorsLeftRight) {
                    EXPECT_EQ(rows[y][14 - x], '#') << x << "," << y;
                }
                if (c.mirrorsUpDown) {
                    EXPECT_EQ(rows[14 - y][x], '#') << x << "," << y;
                }
            }
        // An empty picture would pass the checks in the loop without testing anything.
        EXPECT_GT(lit, 10);
    }
}

// The lit pixels of the column through the rose's centre above it.
std::string topColumn(float rotation, int radius)
{
    MappedFrame frame(130, 130, 32);
    CGlassSurface surface;
    surface.setRect(0, 0, 130, 130);
    surface.SetWarmUpClock(15.0f);
    surface.SetWhite();
    surface.DrawCompassRose(65, 65, radius, rotation, 1, 0);
    std::string column;
    // Eight rows starting at the rim: for radius 60 these are y 5 to 12, read from the outside in.
    for (int y = 65 - radius; y < 65 - radius + 8; ++y) column += pixelAt(65, y) ? '#' : '.';
    return column;
}

TEST(GlassCompassRose, TicksAtTheTopFollowTheRotation)
{
    // Radius 60: ticks 5 px, minor ticks 2.5 px, from the rim inwards; the
    // labels sit outside.
    const struct {
        float rotation;
        int radius;
        // The rim row itself stays dark. A 5 px tick lights six pixels because both of its ends
        // are drawn, and a 2.5 px tick lights three.
        const char* column;
    } cases[] = {
        {0.0f, 60, ".######."},   // N's major tick
        {-90.0f, 60, ".######."}, // E's
        {5.0f, 60, ".###...."},   // a minor tick
        {-2.5f, 60, "........"},  // between ticks
        {0.0f, 11, ".#......"},   // ticks of 0 px are single points
    };
    for (const auto& c : cases)
        EXPECT_EQ(topColumn(c.rotation, c.radius), c.column) << c.rotation << " radius " << c.radius;
}

TEST_F(GlassTest, ColorFadeRunsOverItsDurationAndRestartsOnlyOnAChange)
{
    CColorFade fade;
    fade.SetColor(200, 100, 50);
    fade.SetDuration(2.0f);
    setClock(10000);
    fade.FadeIn();
    // One second into a fade of two gives 0.5, and each colour channel is scaled by it: 200, 100
    // and 50 become 100, 50 and 25.
    setClock(11000);
    EXPECT_FLOAT_EQ(fade.GetProgress(), 0.5f);
    EXPECT_EQ(fade.GetRed(), 100);
    EXPECT_EQ(fade.GetGreen(), 50);
    EXPECT_EQ(fade.GetBlue(), 25);
    // Asked again every frame: the fade goes on.
    fade.FadeIn();
    // Three seconds after the start is past the duration, and progress stops at 1.
    setClock(13000);
    EXPECT_FLOAT_EQ(fade.GetProgress(), 1.0f);
    fade.FadeOut();
    setClock(13500);
    EXPECT_FLOAT_EQ(fade.GetProgress(), 0.75f);
    fade.FadeOut();
    // The second FadeOut must leave the start at 13000: one second of two gives 0.5. Had it
    // restarted at 13500, progress would read 0.75.
    setClock(14000);
    EXPECT_FLOAT_EQ(fade.GetProgress(), 0.5f);
    // A reloaded situation whose clock went back: black while fading in.
    fade.FadeIn();
    setClock(100);
    EXPECT_EQ(fade.GetProgress(), 0.0f);
    EXPECT_EQ(fade.GetRed(), 0);
}

TEST_F(GlassTest, ColorFadeWithoutDurationOrStartReadsAsTheSpecialCases)
{
    // A zero duration reads as 0 however much time has gone by. A fade that was never started
    // behaves as a fade-in begun at clock 0: 5000 ms of 2 s is held at 1, and 1000 ms gives 0.5.
    const struct {
        const char* name;
        float duration;
        int32_t clock;
        float progress;
    } cases[] = {
        {"no duration", 0.0f, 5000, 0.0f},
        {"never started, situation ran longer", 2.0f, 5000, 1.0f},
        {"never started, halfway", 2.0f, 1000, 0.5f},
    };
    for (const auto& c : cases) {
        CColorFade fade;
        fade.SetColor(255, 255, 255);
        fade.SetDuration(c.duration);
        setClock(c.clock);
        EXPECT_FLOAT_EQ(fade.GetProgress(), c.progress) << c.name;
    }
    RecordingChecks checks;
    CColorFade fade;
    fade.SetDuration(-1.0f);
    EXPECT_EQ(reports(), std::vector<std::string>{"seconds >= 0"});
    // After the report the fade reads as one without a duration, although the clock still stands
    // at 1000 from the last case.
    EXPECT_EQ(fade.GetProgress(), 0.0f);
}

}  // namespace
