/*
 * Exercises the shell's labels, buttons, check box and control strip, mostly by drawing them into
 * a small in-memory frame and reading pixels back. The fixture writes solid one-index images into
 * the "art" directory of a temporary folder, so a single pixel tells which image a control chose.
 * Assertions that fail inside the controls arrive as thrown strings, which the tests for bad
 * arguments expect. The drawing tests create their frame first, because the controls are not
 * handed a target.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "../render/twod_test_support.h"
#include "platform/assertion.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/ui/control_strip.h"
#include "shell/ui/label.h"
#include "shell/ui/pbg_button.h"
#include "shell/ui/pbm_label.h"
#include "shell/ui/text_button.h"

namespace {

using twod_test::TwoDFrame;

// A solid packed bitmap of one palette index.
CPackedBitmap solid(int32_t width, int32_t height, uint8_t index)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), index);
    CPackedBitmap bitmap;
    bitmap.load(pixels.data(), width, height, 0, 0);
    return bitmap;
}

class WidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The writers below open "art/..." relative to the current folder, which mCurrent has
        // already moved into mFolder, so this directory must exist before they run.
        std::filesystem::create_directories(mFolder.path() / "art");
        // The previous handler is kept so that TearDown can put it back; otherwise later tests in
        // the same process would get throwing assertions.
        mOldHandler = platform::setAssertionHandler(
                [](const char* expression, const char*, int) { throw std::string(expression); });
    }
    void TearDown() override
    {
        platform::setAssertionHandler(mOldHandler);
    }

    // A PBG file of solid images of the indices, each width x height.
    void writePBG(const char* name, int32_t width, int32_t height, const std::vector<uint8_t>& indices)
    {
        // A failed ASSERT_NE returns from this helper alone; the calling test carries on without
        // the file.
        FILE* file = std::fopen((std::string("art/") + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The header carries the image count, so it goes first and must match the number of images
        // written after it.
        writePBGHeader(static_cast<int32_t>(indices.size()), file);
        for (uint8_t index : indices) solid(width, height, index).write(file);
        std::fclose(file);
    }
    void writePBM(const char* name, int32_t width, int32_t height, uint8_t index)
    {
        FILE* file = std::fopen((std::string("art/") + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        solid(width, height, index).write(file);
        std::fclose(file);
    }

    // The pixel a bitmap of the set leaves at (0, 0) when drawn alone.
    static uint32_t pixelOfImage(const TwoDFrame& frame, CPackedBitmapSet& set, int32_t index)
    {
        // A corner of the frame the widgets do not draw in.
        CDrawSurface scratch(200, 100, 50, 50);
        // (0, 0) of the scratch surface is (200, 100) of the frame. Reading the colour back from a
        // real drawing spares the tests from knowing how an index maps to a screen colour.
        scratch.drawBitmap(0, 0, *set.getBitmap(index));
        return frame.raw(200, 100);
    }

    // Sends the press and the release to the container rather than to a child, so the container's
    // own search for the child under the point is tested too.
    static void click(CContainer& box, int32_t x, int32_t y)
    {
        SComponentEvent event;
        event.Set(nullptr, kMouseButtonDown, 0.0f, 1, x, y, 1);
        box.HandleMouseButton(event);
        event.Set(nullptr, kMouseButtonUp, 0.0f, 1, x, y, 1);
        box.HandleMouseButton(event);
    }

    // mFolder must stay declared before mCurrent, which is initialised from its path and is
    // destroyed before it.
    test_support::TempFolder mFolder;
    test_support::CurrentFolder mCurrent{mFolder.path()};
    platform::AssertionHandler mOldHandler = nullptr;
};

TEST_F(WidgetTest, LabelHasAShadowOnePixelRightAndBelow)
{
    TwoDFrame frame(320, 200, 8, 5);
    CLabel label;
    label.SetRect(10, 10, 110, 40);
    label.SetText("Hi");
    label.SetTextColor(200);
    CDrawSurface::setFont(nullptr);
    label.Draw();
    int textPixels = 0;
    int rightmost = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (!frame.is(x, y, 200)) continue;
            ++textPixels;
            rightmost = std::max(rightmost, x);
            // The shadow is index 0, but a neighbouring text pixel may lie over it, so 200 is
            // accepted there too.
            EXPECT_TRUE(frame.is(x + 1, y + 1, 0) || frame.is(x + 1, y + 1, 200)) << x << "," << y;
        }
    }
    EXPECT_GT(textPixels, 0);
    // Right-aligned to end at width - 8.
    EXPECT_LE(rightmost, 10 + 100 - 8);
    // The label is 100 wide from x = 10, so the last text column must be 101 or 102.
    EXPECT_GE(rightmost, 10 + 100 - 8 - 1);
    // Long texts are cut at 255 characters.
    label.SetText(std::string(400, 'x').c_str());
    EXPECT_EQ(std::string(label.GetText()).size(), 255u);
}

TEST_F(WidgetTest, TextButtonBevelAndFace)
{
    TwoDFrame frame(320, 200, 32, 0);
    CTextButton button;
    button.SetRect(20, 20, 80, 44);
    button.SetCaption("OK");
    button.Draw();
    // The diagonal from the corner crosses one bevel ring per pixel: 0x404040, index 0, 0x808080,
    // index 255, and then the 0xC0C0C0 face at the fifth pixel.
    EXPECT_EQ(frame.raw(20, 20), 0x404040u);
    EXPECT_EQ(frame.raw(21, 21), frame.pixelOf(0));
    EXPECT_EQ(frame.raw(22, 22), 0x808080u);
    EXPECT_EQ(frame.raw(23, 23), frame.pixelOf(255));
    EXPECT_EQ(frame.raw(24, 24), 0xC0C0C0u);
    // Hidden buttons draw nothing.
    frame.set(20, 20, 7);
    button.SetVisible(false);
    button.Draw();
    EXPECT_TRUE(frame.is(20, 20, 7));
}

TEST_F(WidgetTest, BitmapButtonDrawsTheImageOfItsStateAndPress)
{
    TwoDFrame frame(320, 200, 32, 0);
    // Image 0 is the released face, 1 the pressed and 2 the disabled one. The second file has no
    // third image, so a disabled button in state 1 must fall back to image 0.
    writePBG("two.pbg", 8, 6, {10, 11, 12});
    writePBG("one.pbg", 8, 6, {20, 21});
    CPBGButton button;
    button.SetStateCount(2);
    button.LoadState("two.pbg", 0);
    button.LoadState("one.pbg", 1);
    EXPECT_EQ(button.width(), 8);
    EXPECT_EQ(button.height(), 6);
    button.SetPosition(5, 5);
    struct Case {
        int32_t state;
        bool pressed;
        bool enabled;
        int32_t image;
    };
    const Case cases[] = {
        {0, false, true, 0}, {0, true, true, 1}, {0, false, false, 2}, {1, false, false, 0}, {1, true, true, 1},
    };
    for (const Case& c : cases) {
        button.SetState(c.state);
        // Enabled while the event is delivered, so a disabled case before this one cannot affect
        // the press; the case's own flag is set afterwards.
        button.SetEnabled(true);
        SComponentEvent event;
        event.Set(&button, c.pressed ? kMouseButtonDown : kMouseButtonUp, 0.0f, 1, 0, 0, 1);
        button.OnMouseEvent(event);
        button.SetEnabled(c.enabled);
        button.Draw();
        EXPECT_EQ(frame.raw(5, 5), pixelOfImage(frame, button.GetBitmap(c.state), c.image)) << c.state << c.pressed;
    }
    // With two states the valid numbers are 0 and 1, so loading state 2 asserts, as do a negative
    // state and a null file name.
    EXPECT_THROW(button.LoadState("two.pbg", 2), std::string);
    EXPECT_THROW(button.SetState(-1), std::string);
    EXPECT_THROW(button.LoadState(nullptr, 0), std::string);
}

TEST_F(WidgetTest, CheckBoxTogglesAndShowsItsImages)
{
    TwoDFrame frame(320, 200, 32, 0);
    writePBG("box.pbg", 7, 7, {30, 31, 32, 33});
    CPBGCheckBox box;
    box.Load("box.pbg");
    EXPECT_EQ(box.width(), 7);
    SComponentEvent click;
    click.Set(&box, kMouseClick, 0.0f, 1, 0, 0, 1);
    box.OnMouseEvent(click);
    EXPECT_TRUE(box.IsChecked());
    box.Draw();
    EXPECT_EQ(frame.raw(0, 0), pixelOfImage(frame, box.GetBitmap(), 1));
    box.SetEnabled(false);
    // The same click again: a disabled box must ignore it and stay checked, which then selects
    // image 3 instead of 1.
    box.OnMouseEvent(click);
    EXPECT_TRUE(box.IsChecked());
    box.Draw();
    EXPECT_EQ(frame.raw(0, 0), pixelOfImage(frame, box.GetBitmap(), 3));

    writePBG("single.pbg", 7, 7, {30});
    CPBGCheckBox single;
    single.Load("single.pbg");
    // Load accepts a file with too few images; the assertion comes when the box is drawn.
    EXPECT_THROW(single.Draw(), std::string);
}

TEST_F(WidgetTest, ControlStripLaysOutAndCollapses)
{
    TwoDFrame frame(640, 480, 8, 0);
    writePBM("back.pbm", 30, 16, 40);
    writePBG("b1.pbg", 20, 16, {41, 42, 43});
    writePBG("b2.pbg", 20, 16, {44, 45, 46});
    writePBG("open.pbg", 12, 16, {47, 48});
    writePBG("shut.pbg", 12, 16, {49, 50});
    writePBG("tall.pbg", 20, 17, {51});

    CControlStrip strip;
    EXPECT_EQ(strip.width(), 20);
    EXPECT_EQ(strip.height(), 20);
    CPBGButton one;
    CPBGButton two;
    one.LoadState("b1.pbg", 0);
    two.LoadState("b2.pbg", 0);
    EXPECT_THROW(strip.AddButton(&one), std::string); // no button height yet
    strip.SetButtonHeight(16);
    strip.LoadBackground("back.pbm");
    strip.AddButton(&one);
    strip.AddButton(&two);
    strip.SetToggleBitmaps("shut.pbg", "open.pbg");
    // Parts sit side by side: background 30, two buttons of 20 and a toggle of 12, giving x = 30,
    // 50 and 70 and a width of 82.
    EXPECT_EQ(one.GetX(), 30);
    EXPECT_EQ(two.GetX(), 50);
    EXPECT_EQ(strip.GetToggle().GetX(), 70);
    EXPECT_EQ(strip.width(), 82);
    EXPECT_EQ(strip.height(), 16);
    EXPECT_EQ(strip.GetFullWidth(), 82);

    CPBGButton tall;
    tall.LoadState("tall.pbg", 0);
    // This button is 17 high where the strip's button height is 16. AddChild throws for it as
    // well, and the width of 82 checked later shows that it left no trace.
    EXPECT_THROW(strip.AddButton(&tall), std::string);
    EXPECT_THROW(strip.AddChild(&tall), std::string);

    // x = 75 falls on the toggle, which covers 70 to 81. Collapsing hides both buttons and moves
    // the toggle to 30, right behind the background.
    click(strip, 75, 5);
    EXPECT_FALSE(strip.IsExpanded());
    EXPECT_EQ(strip.GetToggle().GetState(), 1);
    EXPECT_EQ(strip.width(), 30 + 12);
    EXPECT_FALSE(one.IsVisible());
    EXPECT_FALSE(two.IsVisible());
    EXPECT_TRUE(strip.GetToggle().IsVisible());
    EXPECT_EQ(strip.GetToggle().GetX(), 30);

    click(strip, 35, 5);
    EXPECT_TRUE(strip.IsExpanded());
    EXPECT_EQ(strip.GetToggle().GetState(), 0);
    EXPECT_EQ(strip.width(), 82);
    EXPECT_TRUE(one.IsVisible());
    EXPECT_EQ(strip.GetToggle().GetX(), 70);

    // A click on another button advances only its own state.
    click(strip, 35, 5);
    // The same point that hit the toggle while collapsed now lies on the first button, which
    // covers 30 to 49, so the strip stays open.
    EXPECT_TRUE(strip.IsExpanded());
}

TEST_F(WidgetTest, BitmapLabelTakesItsBitmapsSize)
{
    writePBM("sign.pbm", 13, 9, 60);
    CPBMLabel label;
    label.Load("sign.pbm");
    EXPECT_EQ(label.width(), 13);
    EXPECT_EQ(label.height(), 9);
    // Reloading takes no file name, and the bitmap must come back with the same width.
    label.ReloadBitmaps();
    EXPECT_EQ(label.GetBitmap().width(), 13);
}

} // namespace
