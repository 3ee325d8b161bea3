// The radio text window: its label and clip edge, the lines scrolling 4
// pixels a draw, the next message starting once the last one has moved in,
// the window closing itself after its last line, a cut line, and the stack
// of windows.
#include <gtest/gtest.h>

#include <string>

#include "atc/radio_window.h"
#include "atc_windows_fixture.h"
#include "avionics/radio/radio_transmission.h"

namespace {

// The default frequency equals that of openWindow, so a call made without one is accepted by the
// window.
CRadioTransmission shownCall(const std::string& text, float frequency = 118.3f)
{
    CRadioTransmission t;
    t.frequency = frequency;
    t.sender = 1;
    t.text = text;
    return t;
}

class RadioTextWindow : public atc_test::ATCWindowTest {
protected:
    CRadioWindow* openWindow()
    {
        auto* window = new CRadioWindow(118.3f);
        situation.AddWindow(window, true, false);
        // The pointer is only borrowed from here on: the situation may remove the window during a
        // draw, so ask HasWindow before using it after one.
        return window;
    }
    // The pixels of the glyph colour in a row, from x0 to x1 (exclusive).
    static int litPixels(int32_t y, int32_t x0, int32_t x1)
    {
        int count = 0;
        for (int32_t x = x0; x < x1; ++x) count += pixel(x, y) == 255 ? 1 : 0;
        return count;
    }
};

TEST_F(RadioTextWindow, TheLabelStandsLeftOfTheClipEdge)
{
    CRadioWindow* window = openWindow();
    EXPECT_STREQ(window->GetLabel(), "118.30");
    // Each of the six characters takes two pixels, less the gap after the last: 6 * 2 - 1 = 11.
    EXPECT_EQ(window->GetLabelWidth(), 11);
    EXPECT_EQ(window->GetY(), 0);
    window->AddTransmission(shownCall("CLEARED TO LAND"));
    // Draw 1 starts the line; the label shows from draw 2 on, at (5, 1).
    situation.DrawFloatingWindows();
    situation.DrawFloatingWindows();
    // The label covers x 5 to 15. Each glyph lights one column and leaves the next dark, so the
    // even offsets are lit.
    for (int32_t x = 5; x <= 15; ++x) EXPECT_EQ(pixel(x, 1) == 255, (x - 5) % 2 == 0) << x;
    EXPECT_NE(pixel(4, 1), 255);
    // A line passing the label is cut at 23: 11 + 2 + 10.
    for (int draw = 3; draw <= 161; ++draw) situation.DrawFloatingWindows();
    // The line starts at 640 on draw 1 and moves 4 a draw: 640 - 4 * 160 = 0. Its 15 characters
    // then span x 0 to 28, across both the label and the clip edge.
    ASSERT_EQ(window->GetLine(0)->x, 0);
    EXPECT_EQ(litPixels(1, 16, 23), 0);
    EXPECT_GT(litPixels(1, 23, 35), 0);
}

TEST_F(RadioTextWindow, LinesScrollInTurnAndTheWindowGoesAfterTheLast)
{
    struct Case {
        int messages;
        int lastDraw;
    };
    // One line drops at draw 170, where x would be 640 - 4 * 169 = -36. The second message starts
    // at draw 15, so its line drops 169 draws later, at 184.
    for (const Case& c : {Case {1, 170}, Case {2, 184}}) {
        SCOPED_TRACE(c.messages);
        CRadioWindow* window = openWindow();
        for (int m = 0; m < c.messages; ++m) window->AddTransmission(shownCall("CLEARED TO LAND"));
        int secondStart = 0;
        for (int draw = 1; draw <= c.lastDraw; ++draw) {
            ASSERT_TRUE(situation.HasWindow(window)) << draw;
            // Read before the draw, since the draw may drop the line or remove the whole window.
            const int firstX = window->GetLineCount() > 0 ? window->GetLine(0)->x : 0;
            situation.DrawFloatingWindows();
            // The first line's last x, at which it drops.
            if (draw == 170) {
                EXPECT_EQ(firstX - 4, -36);
            }
            // Leaves the loop before the checks below, which would otherwise use a window that is
            // gone.
            if (!situation.HasWindow(window)) {
                EXPECT_EQ(draw, c.lastDraw);
                break;
            }
            if (draw < 170) {
                EXPECT_EQ(window->GetLine(0)->x, 640 - 4 * (draw - 1)) << draw;
            }
            if (secondStart == 0 && window->GetLineCount() == 2) {
                secondStart = draw;
                // At 584 the 29-pixel line ends at 613, which leaves 27 pixels free at the right
                // edge; one draw earlier there were 23 and the second line had not started.
                EXPECT_EQ(window->GetLine(0)->x, 584);
                EXPECT_EQ(window->GetLine(1)->x, 640);
            }
        }
        EXPECT_FALSE(situation.HasWindow(window));
        if (c.messages == 2) {
            EXPECT_EQ(secondStart, 15);
        }
    }
}

TEST_F(RadioTextWindow, AMessageOfAnotherFrequencyOrBeyondAFullQueueIsDropped)
{
    CRadioWindow* window = openWindow();
    window->AddTransmission(shownCall("TOWER", 121.9f));
    EXPECT_TRUE(window->GetQueue().IsEmpty());
    for (int i = 0; i < 9; ++i) window->AddTransmission(shownCall("CALL " + std::to_string(i)));
    // No draw happens between the calls, so nothing leaves the queue: it keeps seven of the nine,
    // and the other two are dropped.
    EXPECT_EQ(window->GetQueue().GetCount(), 7);
}

TEST_F(RadioTextWindow, AStoppedVoiceCutsTheNewestLineToWhatHasComeIn)
{
    const std::string forty(40, 'A');
    struct Case {
        int32_t x;
        size_t letters;
        int32_t width;
    };
    // At x 620, 20 pixels have come in, which is 10 letters of two pixels and a width of 10 * 2 -
    // 1 = 19. At 560 all 80 pixels are in, so the line keeps its 40 letters.
    for (const Case& c : {Case {620, 10, 19}, Case {560, 40, 79}}) {
        SCOPED_TRACE(c.x);
        CRadioWindow* window = openWindow();
        window->AddTransmission(shownCall(forty));
        while (window->GetLineCount() == 0 || window->GetLine(0)->x > c.x) situation.DrawFloatingWindows();
        // The position must be hit exactly, so a case's x has to be 640 less a multiple of 4.
        ASSERT_EQ(window->GetLine(0)->x, c.x);
        window->CutNewestLine();
        EXPECT_EQ(window->GetLine(0)->message.size(), c.letters);
        EXPECT_EQ(window->GetLine(0)->width, c.width);
        // Closed here so that the next case opens its window with no other beside it.
        situation.CloseWindow(window, true);
    }
}

TEST_F(RadioTextWindow, RadioWindowsStackFifteenPixelsApart)
{
    CRadioWindow* first = openWindow();
    CRadioWindow* second = openWindow();
    EXPECT_EQ(first->GetY(), 0);
    EXPECT_EQ(second->GetY(), 15);
    situation.CloseWindow(first, true);
    // Closing the upper window moves the remaining one up into its place.
    EXPECT_EQ(second->GetY(), 0);
}

TEST_F(RadioTextWindow, TheRadiosHooksReachTheWindow)
{
    CFloatingWindow* made = gRadioATCHooks.createWindow(121.9f);
    ASSERT_NE(made, nullptr);
    situation.AddWindow(made, true, false);
    EXPECT_TRUE(gWindowClassHooks.isRadioWindow(made));
    EXPECT_EQ(gRadioATCHooks.windowFrequency(made), 121.9f);
    // The call carries the window's own frequency; with the default 118.3 it would be dropped and
    // the queue would stay empty.
    gRadioATCHooks.showTransmission(made, shownCall("GROUND", 121.9f));
    EXPECT_EQ(static_cast<CRadioWindow*>(made)->GetQueue().GetCount(), 1);
}

} // namespace
