// Dialogs: shaped dialogs clip drawing and hit tests to the region of their
// background, keep it in a region file, stay rectangular with a bad one, and
// centre themselves again on a display change; Enter and Esc; the announces
// of opening and closing, placement over a parent, hot zones and timers.
#include "shell/app/dialog_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_test_support.h"
#include "platform/clock.h"
#include "platform/frame_memory.h"
#include "render/video/frame_buffer.h"
#include "shell/app/form_view.h"
#include "shell/app/vrk_app.h"
#include "support/temp_folder.h"

namespace {

// 4 x 2, 24 bits, bottom-up: the top row's left pixel is magenta.
std::string shapedBackground()
{
    // Bytes run blue, green, red. A row is 4 x 3 = 12 bytes, already a multiple of four, so it
    // needs no padding.
    const std::vector<uint8_t> rows = {
        0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0,      // bottom row: green
        255, 0, 255, 0, 200, 0, 0, 200, 0, 0, 200, 0,    // top row: magenta, then green
    };
    const std::vector<uint8_t> bytes = test_support::makeBmp(4, 2, 24, 0, {}, {}, rows);
    return std::string(bytes.begin(), bytes.end());
}

// Gives each test a desktop of 20 x 10 pixels, small enough to work out positions by hand, and a
// temporary current folder with the background in UI.
class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The frame buffer is global; its sizes are kept here and put back in TearDown, whatever a
        // test sets in between.
        mSaved = gFrameBuffer.xSize, mSavedY = gFrameBuffer.ySize;
        gFrameBuffer.xSize = 20, gFrameBuffer.ySize = 10;
        mFolder.write("UI/shape.bmp", shapedBackground());
    }
    void TearDown() override { gFrameBuffer.xSize = mSaved, gFrameBuffer.ySize = mSavedY; }

    test_support::TempFolder mFolder;
    // Declared after mFolder because it needs the folder's path, and so it is also destroyed
    // before the folder is.
    test_support::CurrentFolder mInside{mFolder.path()};
    int32_t mSaved = 0, mSavedY = 0;
};

TEST_F(DialogTest, BuildsItsRegionAndClipsToIt)
{
    CVRKTransDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    // Asks for the region to be built from the bitmap's pixels. This has to be set before
    // OnInitDialog, which does the building.
    dialog.SetBuildRegion(true);
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    // 4 x 2 = 8 pixels less the magenta one.
    EXPECT_EQ(dialog.GetRegion().GetArea(), 7);
    // Centred: (20 - 4) / 2, (10 - 2) / 2.
    EXPECT_EQ(dialog.GetLeft(), 8);
    EXPECT_EQ(dialog.GetTop(), 4);
    // Hit tests take desktop positions. With the dialog at (8, 4) this is bitmap pixel (0, 0), the
    // cut one; x = 12 further down is one past the right edge.
    EXPECT_FALSE(dialog.HitTest(8, 4));
    EXPECT_TRUE(dialog.HitTest(9, 4));
    EXPECT_TRUE(dialog.HitTest(8, 5));
    EXPECT_FALSE(dialog.HitTest(12, 5));

    platform::FrameMemory frame;
    ASSERT_TRUE(frame.create(20, 10, 32));
    frame.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
    dialog.Draw(frame);
    // Picks the second byte of a four-byte pixel, where the green mask 0x00FF00 lies. The
    // background's green is 200, and an undrawn pixel stays 0.
    auto green = [&](int x, int y) { return frame.pixels()[static_cast<size_t>(y) * frame.pitch() + 4 * x + 1]; };
    EXPECT_EQ(green(8, 4), 0) << "the cut pixel is not drawn";
    EXPECT_EQ(green(9, 4), 200);
    EXPECT_EQ(green(8, 5), 200);

    // The region file it wrote gives the same region to the next dialog.
    std::filesystem::rename("shape.RGN", "UI/shape.RGN");
    // This dialog is not told to build a region, so its shape can only come from the file. That
    // file was written to the current folder but is looked for beside the background, hence the
    // move into UI.
    CVRKTransDialog loaded(1);
    loaded.SetBackgroundName("shape.bmp");
    ASSERT_TRUE(loaded.OnInitDialog(nullptr));
    EXPECT_EQ(loaded.GetRegion().GetRects(), dialog.GetRegion().GetRects());
    EXPECT_FALSE(loaded.HitTest(8, 4));
}

TEST_F(DialogTest, ABadRegionFileLeavesItRectangular)
{
    // Forty bytes that form no valid region. Opening must still succeed, with an empty region that
    // stands for no clipping: the magenta corner then counts as a hit.
    mFolder.write("UI/shape.RGN", std::string(40, '\x01'));
    CVRKTransDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    EXPECT_TRUE(dialog.GetRegion().IsEmpty());
    EXPECT_TRUE(dialog.HitTest(8, 4));
}

TEST_F(DialogTest, ADisplayChangeRecentres)
{
    // Passed to OnInitDialog as the source of display notices. It is declared before the dialog so
    // that it outlives it.
    CSender mainFrame;
    CVRKDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    ASSERT_TRUE(dialog.OnInitDialog(&mainFrame));
    dialog.CenterOnDesktop();
    EXPECT_EQ(dialog.GetLeft(), 8);
    gFrameBuffer.xSize = 40, gFrameBuffer.ySize = 30;
    // The new sizes are in place before the notice goes out, because the dialog reads them while
    // handling it: (40 - 4) / 2 = 18 and (30 - 2) / 2 = 14.
    mainFrame.send(kNoticeDisplay, kNoticeMainFrame, 0);
    EXPECT_EQ(dialog.GetLeft(), 18);
    EXPECT_EQ(dialog.GetTop(), 14);
    EXPECT_TRUE(dialog.IsVisible());
}

TEST_F(DialogTest, EnterEndsWithTheFocusedButtonAndCountsOpenDialogs)
{
    // Compared with a starting value, so the test does not depend on dialogs that exist elsewhere.
    const int before = CVRKDialog::GetLiveCount();
    {
        CVRKDialog dialog(250);
        dialog.SetBackgroundName("");
        ASSERT_TRUE(dialog.OnInitDialog(nullptr));
        EXPECT_EQ(CVRKDialog::GetLiveCount(), before + 1);
        // Counts open dialogs, unlike the live count, which follows the objects: it drops to 0 at
        // Enter while the live count waits for the end of the block.
        EXPECT_EQ(gActiveDialogCount, 1);
        dialog.SetFocus(dialog.FindButton(1120));
        EXPECT_TRUE(dialog.OnKey(kKeyEnter));
        EXPECT_EQ(dialog.GetResult(), 1120);
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_EQ(gActiveDialogCount, 0);
        // A closed dialog does not take keys, so the caller may pass them on.
        EXPECT_FALSE(dialog.OnKey(kKeyEscape));
    }
    EXPECT_EQ(CVRKDialog::GetLiveCount(), before);
    CVRKDialog plain(250);
    plain.OnInitDialog(nullptr);
    EXPECT_TRUE(plain.OnKey(kKeyEscape));
    // 2 is the value of IDCANCEL.
    EXPECT_EQ(plain.GetResult(), 2);
}

// Registers with gUISender when made, so it has to exist before the dialog whose notices it should
// hear.
class Announces : public CReceiver {
public:
    Announces() { gUISender.addReceiver(this); }
    void receive(uint32_t a, uint32_t b, uint32_t c) override { notices.push_back({a, b, c}); }
    struct SNotice {
        uint32_t what, group, dialog;
        bool operator==(const SNotice&) const = default;
    };
    std::vector<SNotice> notices;
};

// Notices carry 32-bit values, so a dialog is identified by the low half of its address. That is
// enough to compare but cannot be turned back into a pointer.
uint32_t low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

TEST_F(DialogTest, AnnouncesItsWindowOnceAndItsDestruction)
{
    Announces heard;
    auto dialog = std::make_unique<CVRKDialog>(250);
    // Taken while the dialog exists; it is still needed for comparison after the reset.
    const uint32_t id = low32(dialog.get());
    ASSERT_TRUE(dialog->OnInitDialog(nullptr));
    // A second OnInitDialog succeeds too but must not announce the window again.
    ASSERT_TRUE(dialog->OnInitDialog(nullptr));
    ASSERT_EQ(heard.notices.size(), 1u);
    EXPECT_EQ(heard.notices[0], (Announces::SNotice{'dlog', ' UI ', id}));
    dialog->EndDialog(1);
    dialog.reset();  // already closed: not told twice
    ASSERT_EQ(heard.notices.size(), 2u);
    EXPECT_EQ(heard.notices[1], (Announces::SNotice{'!dlg', ' UI ', id}));

    // A dialog destroyed while open says so; one that does not announce is quiet.
    heard.notices.clear();
    {
        CVRKDialog open(250);
        open.OnInitDialog(nullptr);
    }
    // One notice for opening and one from the destructor.
    EXPECT_EQ(heard.notices.size(), 2u);
    heard.notices.clear();
    CVRKDialog quiet(250);
    quiet.SetAnnounce(false);
    quiet.OnInitDialog(nullptr);
    quiet.EndDialog(2);
    EXPECT_TRUE(heard.notices.empty());
}

TEST_F(DialogTest, CentredOnAShownParentAndKeptOnTheDesktop)
{
    CVRKDialog parent(1);
    parent.SetBackgroundName("");
    parent.OnInitDialog(nullptr);
    // The dialog is 4 x 2. First case: left 2 + (10 - 4) / 2 = 5, top 1 + (6 - 2) / 2 = 3. Second:
    // -9 and -7 are raised to 0. Third: left 14 + 2 = 16 just fits, top 8 + 1 = 9 is lowered to 10
    // - 2 = 8. The last gives the desktop centre, 8 and 4.
    const struct {
        int32_t parentLeft, parentTop, parentWidth, parentHeight;
        bool parentShown;
        int32_t left, top;
    } cases[] = {
        {2, 1, 10, 6, true, 5, 3},     // centred on the parent
        {-10, -8, 6, 4, true, 0, 0},   // the parent hangs off the desktop: pulled back on
        {14, 8, 8, 4, true, 16, 8},    // and off the other side
        {2, 1, 10, 6, false, 8, 4},    // a hidden parent: centred on the desktop
    };
    for (const auto& c : cases) {
        parent.SetPlace(c.parentLeft, c.parentTop, c.parentWidth, c.parentHeight);
        // Ending the parent hides it for good, since one parent serves all the cases; a case with
        // a hidden parent therefore has to come last.
        if (!c.parentShown) parent.EndDialog(2);
        CVRKTransDialog dialog(1);
        dialog.SetBackgroundName("shape.bmp");
        // The parent must be known before OnInitDialog, which is where the dialog is placed.
        dialog.SetParentDialog(&parent);
        ASSERT_TRUE(dialog.OnInitDialog(nullptr));
        EXPECT_EQ(dialog.GetWidth(), 4);
        EXPECT_EQ(dialog.GetHeight(), 2);
        EXPECT_EQ(dialog.GetLeft(), c.left) << c.parentLeft;
        EXPECT_EQ(dialog.GetTop(), c.top) << c.parentLeft;
    }
}

// A dialog with one hot zone over its top-left corner.
class ZonedDialog : public CVRKDialog {
public:
    ZonedDialog() : CVRKDialog(250)
    {
        auto zone = std::make_unique<CUIMouseMove>();
        zone->SetControlId(60);
        zone->SetWindowText("#0,0,10,10");
        // Reads the rectangle from the window text, so the text has to be set first.
        zone->SetupFromText();
        // The callback captures the dialog. That holds because the zone is owned by the dialog's
        // own mZones.
        zone->SetParent([this](int32_t id) { OnCommand(id); });
        mZones.push_back(std::move(zone));
    }
    void OnTimer(uint32_t id) override { timers.push_back(id); }
    std::vector<uint32_t> timers;
};

TEST_F(DialogTest, HotZonesDoNotEndTheDialogButButtonsDo)
{
    ZonedDialog dialog;
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    CUIMouseMove* zone = dialog.FindZone(60);
    ASSERT_NE(zone, nullptr);
    // The point lies in the zone, which sends command 60 to the dialog. A command from a zone
    // leaves the dialog open, while a button's command ends it with the button's id.
    dialog.OnMouseMove(3, 4);
    EXPECT_TRUE(zone->IsInside());
    EXPECT_TRUE(dialog.IsOpen());
    dialog.OnMouseMove(30, 4);  // over no zone: nobody hears it
    EXPECT_TRUE(zone->IsInside());
    // Zones share the one answer 9999, whereas a button answers with its own id.
    EXPECT_EQ(dialog.OnContextMenu(zone), 9999);
    EXPECT_EQ(dialog.OnContextMenu(dialog.FindButton(2001)), 2001);
    dialog.FindButton(2001)->Click();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetResult(), 2001);
}

TEST_F(DialogTest, FontsAndTimersGoWithTheDialog)
{
    ZonedDialog dialog;
    dialog.AddFont("Arial", 12, 0, 0, 0, 0, 0);
    dialog.AddFont("Courier", 9);
    EXPECT_EQ(dialog.GetFontCount(), 2);
    EXPECT_NE(dialog.GetFont(1), nullptr);
    // Two fonts make 0 and 1 the valid indices; either side of them gives null.
    EXPECT_EQ(dialog.GetFont(2), nullptr);
    EXPECT_EQ(dialog.GetFont(-1), nullptr);

    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    EXPECT_EQ(dialog.SetTimer(5, 100), 5u);
    EXPECT_EQ(dialog.SetTimer(6, 100), 6u);
    // DispatchDue is given the time to go by, so a moment 1000 ms ahead makes both 100 ms timers
    // due without waiting. Each fires once, although several periods have passed.
    CWindowTimers::DispatchDue(platform::timerMilliseconds() + 1000);
    EXPECT_EQ(dialog.timers, (std::vector<uint32_t>{5, 6}));
    dialog.KillDialogTimers();
    // A timer slot that is free reads as 0.
    EXPECT_EQ(dialog.GetTimers().GetTimerId(0), 0u);
    EXPECT_EQ(dialog.GetTimers().GetTimerId(1), 0u);
    // Closing the window stops its timers too.
    dialog.SetTimer(7, 100);
    dialog.EndDialog(2);
    CWindowTimers::DispatchDue(platform::timerMilliseconds() + 1000);
    // Timer 7 was due as well, but it ended with the window, so the list is unchanged.
    EXPECT_EQ(dialog.timers, (std::vector<uint32_t>{5, 6}));
}

// A dialog with a cancel button (IDCANCEL).
class CancelDialog : public CVRKDialog {
public:
    CancelDialog() : CVRKDialog(250)
    {
        auto cancel = std::make_unique<CUISimpleButton>();
        cancel->SetControlId(kIdCancel);
        mButtons.push_back(std::move(cancel));
    }
};

TEST_F(DialogTest, EscWithADisabledCancelButtonDoesNothing)
{
    CancelDialog dialog;
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    dialog.FindButton(kIdCancel)->Enable(false);
    // The key is still reported as handled, so it does not travel on to anything behind the
    // dialog.
    EXPECT_TRUE(dialog.OnKey(kKeyEscape));
    EXPECT_TRUE(dialog.IsOpen());
    dialog.FindButton(kIdCancel)->Enable(true);
    EXPECT_TRUE(dialog.OnKey(kKeyEscape));
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetResult(), kIdCancel);
}

}  // namespace
