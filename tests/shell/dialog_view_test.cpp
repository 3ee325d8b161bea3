// Dialogs: shaped dialogs clip drawing and hit tests to the region of their
// background, keep it in a region file, stay rectangular with a bad one, and
// centre themselves again on a display change; Enter and Esc.
#include "shell/dialog_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_test_support.h"
#include "platform/frame_memory.h"
#include "render/frame_buffer.h"
#include "shell/form_view.h"
#include "support/temp_folder.h"

namespace {

// 4 x 2, 24 bits, bottom-up: the top row's left pixel is magenta.
std::string shapedBackground()
{
    const std::vector<uint8_t> rows = {
        0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0,      // bottom row: green
        255, 0, 255, 0, 200, 0, 0, 200, 0, 0, 200, 0,    // top row: magenta, then green
    };
    const std::vector<uint8_t> bytes = test_support::makeBmp(4, 2, 24, 0, {}, {}, rows);
    return std::string(bytes.begin(), bytes.end());
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        mSaved = gFrameBuffer.xSize, mSavedY = gFrameBuffer.ySize;
        gFrameBuffer.xSize = 20, gFrameBuffer.ySize = 10;
        mFolder.write("UI/shape.bmp", shapedBackground());
    }
    void TearDown() override { gFrameBuffer.xSize = mSaved, gFrameBuffer.ySize = mSavedY; }

    test_support::TempFolder mFolder;
    test_support::CurrentFolder mInside{mFolder.path()};
    int32_t mSaved = 0, mSavedY = 0;
};

TEST_F(DialogTest, BuildsItsRegionAndClipsToIt)
{
    CVRKTransDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    dialog.SetBuildRegion(true);
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    EXPECT_EQ(dialog.GetRegion().GetArea(), 7);
    // Centred: (20 - 4) / 2, (10 - 2) / 2.
    EXPECT_EQ(dialog.GetLeft(), 8);
    EXPECT_EQ(dialog.GetTop(), 4);
    EXPECT_FALSE(dialog.HitTest(8, 4));
    EXPECT_TRUE(dialog.HitTest(9, 4));
    EXPECT_TRUE(dialog.HitTest(8, 5));
    EXPECT_FALSE(dialog.HitTest(12, 5));

    platform::FrameMemory frame;
    ASSERT_TRUE(frame.create(20, 10, 32));
    frame.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
    dialog.Draw(frame);
    auto green = [&](int x, int y) { return frame.pixels()[static_cast<size_t>(y) * frame.pitch() + 4 * x + 1]; };
    EXPECT_EQ(green(8, 4), 0) << "the cut pixel is not drawn";
    EXPECT_EQ(green(9, 4), 200);
    EXPECT_EQ(green(8, 5), 200);

    // The region file it wrote gives the same region to the next dialog.
    std::filesystem::rename("shape.RGN", "UI/shape.RGN");
    CVRKTransDialog loaded(1);
    loaded.SetBackgroundName("shape.bmp");
    ASSERT_TRUE(loaded.OnInitDialog(nullptr));
    EXPECT_EQ(loaded.GetRegion().GetRects(), dialog.GetRegion().GetRects());
    EXPECT_FALSE(loaded.HitTest(8, 4));
}

TEST_F(DialogTest, ABadRegionFileLeavesItRectangular)
{
    mFolder.write("UI/shape.RGN", std::string(40, '\x01'));
    CVRKTransDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    EXPECT_TRUE(dialog.GetRegion().IsEmpty());
    EXPECT_TRUE(dialog.HitTest(8, 4));
}

TEST_F(DialogTest, ADisplayChangeRecentres)
{
    CSender mainFrame;
    CVRKDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    ASSERT_TRUE(dialog.OnInitDialog(&mainFrame));
    dialog.CenterOnDesktop();
    EXPECT_EQ(dialog.GetLeft(), 8);
    gFrameBuffer.xSize = 40, gFrameBuffer.ySize = 30;
    mainFrame.send(kNoticeDisplay, kNoticeMainFrame, 0);
    EXPECT_EQ(dialog.GetLeft(), 18);
    EXPECT_EQ(dialog.GetTop(), 14);
    EXPECT_TRUE(dialog.IsVisible());
}

TEST_F(DialogTest, EnterEndsWithTheFocusedButtonAndCountsOpenDialogs)
{
    const int before = CVRKDialog::GetLiveCount();
    {
        CVRKDialog dialog(250);
        dialog.SetBackgroundName("");
        ASSERT_TRUE(dialog.OnInitDialog(nullptr));
        EXPECT_EQ(CVRKDialog::GetLiveCount(), before + 1);
        EXPECT_EQ(gActiveDialogCount, 1);
        dialog.SetFocus(dialog.FindButton(1120));
        EXPECT_TRUE(dialog.OnKey(kKeyEnter));
        EXPECT_EQ(dialog.GetResult(), 1120);
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_EQ(gActiveDialogCount, 0);
        EXPECT_FALSE(dialog.OnKey(kKeyEscape));
    }
    EXPECT_EQ(CVRKDialog::GetLiveCount(), before);
    CVRKDialog plain(250);
    plain.OnInitDialog(nullptr);
    EXPECT_TRUE(plain.OnKey(kKeyEscape));
    EXPECT_EQ(plain.GetResult(), 2);
}

}  // namespace
