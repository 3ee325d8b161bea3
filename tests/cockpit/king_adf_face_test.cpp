// The KR 87 ADF face ('kr87') over the real ADF receiver: the tuning knob's
// fast repeat, held digits that keep stepping off their area, buttons that
// act on any release, standby digits only in frequency mode, the first
// digit the focus selects and the focus that ends by itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/auto_direction_finder.h"
#include "cockpit/king/king_adf_gauge.h"
#include "radio_gauge_fixture.h"

namespace {

using namespace radio_gauge_test;

// 'caNN' is hit at the panel point (15 + 20 (NN - 1), 25).
std::string kr87Tags()
{
    std::string tags = "<size>\n10\n20\n360\n40\n<radi>\nadfr\n1\n";
    for (int n = 1; n <= 17; ++n) {
        const std::string tag = (n < 10 ? "ca0" : "ca") + std::to_string(n);
        tags += area(tag.c_str(), 2 + 20 * (n - 1), 2, 12 + 20 * (n - 1), 10);
    }
    return tags;
}

int32_t kr87X(int n) { return 15 + 20 * (n - 1); }
constexpr int32_t kKR87Y = 25;

class KR87FaceTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        makeAircraft(radioSubsystem("adfr"), avionics_test::radioEntry("rdio", "adfr", 1));
        gFrameTime = 1024;
    }
    CAutoDirectionFinder* adf() { return unit<CAutoDirectionFinder>(1); }

    static int press(CGauge& gauge, int n, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        return gauge.OnMouseDown(kr87X(n), kKR87Y, buttons, capture);
    }
    // The polls (from 1) at which the active frequency changed.
    std::vector<int> heldSteps(CGauge& gauge, int32_t x, int32_t buttons, int polls)
    {
        std::vector<int> steps;
        double last = adf()->GetFrequency(0);
        for (int poll = 1; poll <= polls; ++poll) {
            gauge.MouseHeld(x, kKR87Y, buttons);
            if (adf()->GetFrequency(0) != last) steps.push_back(poll);
            last = adf()->GetFrequency(0);
        }
        return steps;
    }
};

TEST_F(KR87FaceTest, HeldControlsRepeatAtTheirOwnPaceWhereverThePointerGoes)
{
    auto gauge = face<CBKADFKR87Gauge>(kr87Tags());
    ASSERT_EQ(gauge->GetADF(), adf());
    const struct {
        const char* name;
        int area;
        int32_t heldX;  // where the pointer is while held
        std::vector<int> steps;
    } cases[] = {
        {"tuning knob: every 4096 units", 17, kr87X(17), {1, 6, 11, 16, 21}},
        {"digit 2: every 20480 units", 2, kr87X(2), {1, 22}},
        {"digit 2 with the pointer moved off", 2, 400, {1, 22}},
    };
    for (const auto& c : cases) {
        adf()->SetFrequency(350.0);
        ASSERT_EQ(press(*gauge, c.area, kRight), 1) << c.name;
        EXPECT_EQ(heldSteps(*gauge, c.heldX, kRight, 22), c.steps) << c.name;
        EXPECT_GT(adf()->GetFrequency(0), 350.0) << c.name;
        gauge->MouseReleased(c.heldX, kKR87Y, kRight);
        EXPECT_EQ(gauge->GetRepeatCounter(), 0);
    }
}

TEST_F(KR87FaceTest, ButtonsActOnAnyReleaseAndStandbyDigitsOnlyInFrequencyMode)
{
    auto gauge = face<CBKADFKR87Gauge>(kr87Tags());
    const bool before = adf()->IsFrequencyMode();
    // Standby digit 1 (area 5) answers only in frequency mode.
    EXPECT_EQ(press(*gauge, 5, kLeft), before ? 1 : 0);
    gauge->MouseReleased(kr87X(5), kKR87Y, kLeft);
    // FRQ (area 13) released far off still acts.
    ASSERT_EQ(press(*gauge, 13, kLeft), 1);
    gauge->MouseReleased(400, 60, kLeft);
    EXPECT_NE(adf()->IsFrequencyMode(), before);
    EXPECT_EQ(press(*gauge, 5, kLeft), before ? 0 : 1);
    gauge->MouseReleased(kr87X(5), kKR87Y, kLeft);
    // Areas 9, 10 and (without a press of its own) nothing else.
    EXPECT_EQ(press(*gauge, 9, kLeft), 0);
}

TEST_F(KR87FaceTest, TheFocusSelectsTheFirstDigitShownAndEndsAtTheEightiethFrame)
{
    auto gauge = face<CBKADFKR87Gauge>(kr87Tags());
    adf()->SetFrequency(350.0);
    gauge->TakeFocus();
    EXPECT_EQ(gauge->GetHighlight(0), 0);
    EXPECT_EQ(gauge->GetHighlight(1), 2);
    gauge->ReleaseFocus();
    adf()->SetFrequency(1350.0);
    gauge->TakeFocus();
    EXPECT_EQ(gauge->GetHighlight(0), 2);

    gFrameTime = 4096;
    for (int frame = 1; frame < 80; ++frame) gauge->DrawNeedles();
    EXPECT_EQ(gauge->GetHighlight(0), 2);
    gauge->DrawNeedles();
    EXPECT_EQ(gauge->GetHighlight(0), 0);
}

} // namespace

namespace {

TEST_F(KR87FaceTest, TheLeftWindowShowsTheFrequencyWithItsFlashedDigitForOneFrame)
{
    GlyphFrame frame(400, 80);
    auto gauge = face<CBKADFKR87Gauge>(kr87Tags());
    adf()->SetFrequency(350.0);
    // The face is at (10, 20): the left window's text starts at (40, 27);
    // the right window starts at x 105.
    auto leftWindow = [&] {
        std::vector<SGlyph> glyphs;
        for (const SGlyph& g : frame.glyphsAt(27))
            if (g.x < 105) glyphs.push_back(g);
        return glyphs;
    };
    gauge->MouseOver(kr87X(3), kKR87Y);
    gauge->DrawNeedles();
    const std::vector<SGlyph> flashed = leftWindow();
    ASSERT_EQ(flashed.size(), 3u);
    EXPECT_EQ(flashed[0].character, '3');
    EXPECT_EQ(flashed[1].character, '5');
    EXPECT_EQ(flashed[1].rgb, rgbOf(230, 110, 0));
    EXPECT_EQ(flashed[0].rgb, rgbOf(215, 90, 0));
    frame.clear();
    gauge->DrawNeedles();
    for (const SGlyph& g : leftWindow()) EXPECT_EQ(g.rgb, rgbOf(215, 90, 0)) << g;
}

} // namespace

namespace {

TEST_F(KR87FaceTest, TheStandbyDigitsFlashOnlyInFrequencyModeAndTheTimerIsPlain)
{
    auto gauge = face<CBKADFKR87Gauge>(kr87Tags());
    adf()->SetFrequency(350.0);
    for (const bool frequencyMode : {true, false}) {
        SCOPED_TRACE(frequencyMode);
        // FRQ shows the standby frequency, FLT/ET the timer again.
        if (adf()->IsFrequencyMode() != frequencyMode) frequencyMode ? adf()->PressFRQ() : adf()->PressFLTET();
        ASSERT_EQ(adf()->IsFrequencyMode(), frequencyMode);
        GlyphFrame frame(400, 80);
        // Over standby digit 2 (area 6).
        gauge->MouseOver(kr87X(6), kKR87Y);
        EXPECT_EQ(gauge->GetHighlight(5), frequencyMode ? 1 : 0);
        gauge->DrawNeedles();
        // The right window from x 105 on row 27.
        std::vector<SGlyph> right;
        for (const SGlyph& g : frame.glyphsAt(27))
            if (g.x >= 105) right.push_back(g);
        ASSERT_FALSE(right.empty());
        size_t bright = 0;
        for (const SGlyph& g : right) bright += g.rgb == rgbOf(230, 110, 0);
        EXPECT_EQ(bright, frequencyMode ? 1u : 0u);
        EXPECT_EQ(gauge->GetHighlight(5), 0);
    }
}

} // namespace
