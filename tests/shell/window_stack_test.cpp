// The main frame's child windows: the splash form drawn with its buttons,
// dialogs over it (a shaped one only where its region is), and the main
// window's mouse messages reaching the window under the pointer, buttons
// clicked on release, modal dialogs holding the mouse and the keys.
#include "shell/app/window_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_test_support.h"
#include "platform/frame_memory.h"
#include "platform/video_window.h"
#include "render/video/frame_buffer.h"
#include "shell/app/dialog_view.h"
#include "shell/app/form_view.h"
#include "shell/startup/sample_data.h"
#include "support/temp_folder.h"

namespace {

// Keeps the values of sound events in order. The tag is tested before the cast because it tells
// what the pointer refers to; the number is copied out at once.
struct SoundRecorder : CAttachListener {
    int OnAttachedEvent(uint32_t tag, void* value) override
    {
        if (tag == kSoundTag) sounds.push_back(*static_cast<int*>(value));
        return 1;
    }
    std::vector<int> sounds;
};

std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A grey ramp: entry i is (i, i, i).
std::vector<uint8_t> greyPalette()
{
    // 768 bytes are 256 entries of three. With this ramp an image's palette index equals its grey
    // level on the screen, so the tests can compare pixels with grey(index).
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i / 3);
    return palette;
}

intptr_t at(int32_t x, int32_t y) { return platform::packPoint(x, y); }

class WindowStackTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The frame size is global state, saved here and restored in TearDown so that other tests
        // do not see 640 x 480.
        mSavedX = gFrameBuffer.xSize, mSavedY = gFrameBuffer.ySize;
        gFrameBuffer.xSize = 640, gFrameBuffer.ySize = 480;
        const std::vector<uint8_t> palette = greyPalette();
        mFolder.write("UI/splash.bmp", asString(sampleSplash(palette)));
        mFolder.write("UI/SplMin.bmp", asString(sampleButtonImage(palette, 20, 20)));
        mFolder.write("UI/SplHelp.bmp", asString(sampleButtonImage(palette, 20, 20)));
        mFolder.write("UI/SplCont.bmp", asString(sampleButtonImage(palette, 100, 30)));
        // 4 x 2, 24 bits, bottom-up: the top row's left pixel is magenta.
        const std::vector<uint8_t> rows = {
            0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0,
            255, 0, 255, 0, 200, 0, 0, 200, 0, 0, 200, 0,
        };
        // Four pixels of 3 bytes fill 12 bytes, a multiple of 4, so the rows need no padding.
        // Bytes run blue, green, red: 0, 200, 0 shows as 0x00C800.
        mFolder.write("UI/shape.bmp", asString(test_support::makeBmp(4, 2, 24, 0, {}, {}, rows)));
        ASSERT_TRUE(mScreen.create(640, 480, 32));
        mScreen.setMasks(0xFF0000, 0x00FF00, 0x0000FF);
        mForm.SetDisplaySender(&mNoFrame);
        // The images have to be on disk by now; the button lookup below depends on the form having
        // been set up.
        mForm.OnInitialUpdate();
        setFrameView(&mForm);
        mContinue = mForm.FindButton(1120);
        ASSERT_NE(mContinue, nullptr);
        // Command ids from the button are collected here instead of reaching a real parent.
        mContinue->SetParent([this](int32_t id) { commands.push_back(id); });
        mContinue->Attach(&mSounds);
    }
    void TearDown() override
    {
        // The global pointer must be cleared before mForm is destroyed along with the fixture.
        setFrameView(nullptr);
        gFrameBuffer.xSize = mSavedX, gFrameBuffer.ySize = mSavedY;
    }

    uint32_t pixel(int32_t x, int32_t y) const
    {
        // Rows are pitch bytes apart. The masks set in SetUp put blue in the lowest byte, so the
        // three bytes are reassembled as 0xRRGGBB.
        const uint8_t* p = mScreen.pixels() + static_cast<size_t>(y) * mScreen.pitch() + 4 * static_cast<size_t>(x);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    static uint32_t grey(uint32_t level) { return level << 16 | level << 8 | level; }
    void compose()
    {
        // The engine frame is never created here, so the pixels tested come from the windows.
        platform::FrameMemory engine;
        composeWindows(mScreen, engine);
    }
    void click(int32_t x, int32_t y)
    {
        routeMouseMessage(platform::WM_LBUTTONDOWN, at(x, y));
        routeMouseMessage(platform::WM_LBUTTONUP, at(x, y));
    }

    test_support::TempFolder mFolder;
    test_support::CurrentFolder mInside{mFolder.path()};
    int32_t mSavedX = 0, mSavedY = 0;
    platform::FrameMemory mScreen;
    CSender mNoFrame;
    CVRKDefaultFormView mForm;
    CUISimpleButton* mContinue = nullptr;
    SoundRecorder mSounds;
    std::vector<int32_t> commands;
};

TEST_F(WindowStackTest, TheSplashFormIsDrawnWithItsButtonFaces)
{
    EXPECT_EQ(mContinue->GetRect(), (SButtonRect{270, 400, 370, 430}));
    compose();
    // The splash's bands: entry 10 + y / 8.
    EXPECT_EQ(pixel(5, 100), grey(10 + 100 / 8));
    // The division is whole: y = 100 gives entry 22 and y = 479 gives 69.
    EXPECT_EQ(pixel(600, 479), grey(10 + 479 / 8));
    // The continue button's normal face and its frame; the minimise button.
    EXPECT_EQ(pixel(300, 410), grey(40));
    // Levels identify the parts of a sample button: 40 is the normal face, 80 the pressed one, 120
    // the focused one and 250 the frame.
    EXPECT_EQ(pixel(270, 400), grey(250));
    EXPECT_EQ(pixel(580, 15), grey(40));
    // Pressed, the face of the second row shows.
    routeMouseMessage(platform::WM_LBUTTONDOWN, at(300, 410));
    compose();
    EXPECT_EQ(pixel(300, 410), grey(80));
    routeMouseMessage(platform::WM_LBUTTONUP, at(300, 410));
    compose();
    EXPECT_EQ(pixel(300, 410), grey(120)) << "focused after the click";
}

TEST_F(WindowStackTest, AnEightBitScreenTakesTheFormsPalette)
{
    platform::FrameMemory engine, screen;
    ASSERT_TRUE(engine.create(640, 480, 8));
    ASSERT_TRUE(screen.create(640, 480, 8));
    ASSERT_EQ(gViewPalette, mForm.GetBackground().GetPalette());
    // The screen's colours must be taken before composing, as the checks below look the drawn
    // indices up in its colour table.
    takeScreenFormat(screen, engine);
    composeWindows(screen, engine);
    auto shown = [&](int32_t x, int32_t y) { return screen.colorTable()[screen.pixels()[y * screen.pitch() + x]]; };
    EXPECT_EQ(shown(5, 100), grey(10 + 100 / 8));
    EXPECT_EQ(shown(300, 410), grey(40));
    // Without a form palette the frame's own colours stay.
    gViewPalette = nullptr;
    takeScreenFormat(screen, engine);
    // Entry 22 is the one behind (5, 100). It would still be grey 22 if the form's palette had
    // stayed; the engine's own table was never filled, so it is 0.
    EXPECT_EQ(screen.colorTable()[22], 0u);
}

TEST_F(WindowStackTest, AButtonClicksOnReleaseOverItAndSoundsPressAndRelease)
{
    struct Case {
        const char* name;
        int32_t releaseX, releaseY;
        std::vector<int32_t> commands;
        std::vector<int> sounds;
    };
    // Sound 1 goes with the press and 0 with the button coming up. Releasing beside the button
    // gives the same two sounds, with no second 0 although both the move and the release land
    // outside, but no command.
    const Case cases[] = {
        {"released on it", 300, 410, {1120}, {1, 0}},
        {"released beside it", 100, 100, {}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        mSounds.sounds.clear();
        routeMouseMessage(platform::WM_LBUTTONDOWN, at(300, 410));
        // The press alone gives the focus, before any release.
        EXPECT_EQ(mForm.GetFocus(), mContinue);
        routeMouseMessage(platform::WM_MOUSEMOVE, at(c.releaseX, c.releaseY));
        routeMouseMessage(platform::WM_LBUTTONUP, at(c.releaseX, c.releaseY));
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(mSounds.sounds, c.sounds);
    }
    // Focused to normal says nothing.
    mSounds.sounds.clear();
    mForm.SetFocus(nullptr);
    compose();
    EXPECT_TRUE(mSounds.sounds.empty());
    // A disabled button takes no press.
    mContinue->Enable(false);
    click(300, 410);
    // The last case left the list empty, so this checks the disabled click by itself.
    EXPECT_EQ(commands, std::vector<int32_t>{});
}

TEST_F(WindowStackTest, AShapedDialogDrawsAndTakesTheMouseOnlyWithinItsRegion)
{
    CVRKTransDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    // Has to be set before OnInitDialog, after which the region is expected to be there.
    dialog.SetBuildRegion(true);
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    ASSERT_FALSE(dialog.GetRegion().IsEmpty());
    // Over the continue button.
    dialog.SetPlace(300, 410, 4, 2);
    // OnInitDialog has put the dialog in the window list without a call to openDialogWindow.
    ASSERT_EQ(dialogWindows(), std::vector<CVRKDialog*>{&dialog});
    compose();
    EXPECT_EQ(pixel(300, 410), grey(40)) << "the cut corner shows the button beneath";
    EXPECT_EQ(pixel(301, 410), 0x00C800u);
    EXPECT_EQ(pixel(300, 411), 0x00C800u);
    // The dialog is 4 wide from x = 300, so 304 is the first column to its right and shows the
    // button again.
    EXPECT_EQ(pixel(304, 410), grey(40));

    click(301, 410);
    EXPECT_TRUE(commands.empty()) << "the dialog took the click";
    // Inside the dialog's rectangle but on the cut corner, so the click falls through to the
    // form's continue button and leaves it focused.
    click(300, 410);
    EXPECT_EQ(commands, std::vector<int32_t>{1120});

    dialog.EndDialog(1);
    EXPECT_TRUE(dialogWindows().empty());
    compose();
    EXPECT_EQ(pixel(301, 410), grey(120)) << "the focused button, no longer covered";
}

TEST_F(WindowStackTest, AModalDialogHoldsTheMouseAndTheKeys)
{
    CVRKDialog dialog(250);
    dialog.SetBackgroundName("splash.bmp");
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    dialog.SetPlace(100, 0, 400, 440);
    // OnInitDialog alone leaves a dialog modeless, as the second one below shows; this call makes
    // it modal.
    openDialogWindow(&dialog, true);
    // Outside the dialog nothing is reached.
    click(580, 15);
    // (580, 15) is on the form's minimise button, which would have taken the focus had the press
    // got through.
    EXPECT_EQ(mForm.GetFocus(), nullptr);
    EXPECT_TRUE(routeDialogKey('A'));
    // Its continue button lies at (270, 400) of its client area.
    ASSERT_NE(dialog.FindButton(1120), nullptr);
    // Less the dialog's origin (100, 0) this is (271, 401), just inside the button.
    routeMouseMessage(platform::WM_LBUTTONDOWN, at(371, 401));
    routeMouseMessage(platform::WM_LBUTTONUP, at(371, 401));
    EXPECT_FALSE(dialog.IsOpen());
    // The dialog ends with the button's id as its result, and the form's own button with the same
    // id sends no command.
    EXPECT_EQ(dialog.GetResult(), 1120);
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(routeDialogKey(kKeyEnter));
    // A modeless dialog leaves the keys to the main window.
    CVRKDialog modeless(250);
    modeless.SetBackgroundName("splash.bmp");
    ASSERT_TRUE(modeless.OnInitDialog(nullptr));
    // Kept to 10 x 10 so that the later click at (300, 410) misses it and reaches the form.
    modeless.SetPlace(0, 0, 10, 10);
    EXPECT_FALSE(routeDialogKey(kKeyEscape));
    EXPECT_TRUE(modeless.IsOpen());
    click(300, 410);
    EXPECT_EQ(commands, std::vector<int32_t>{1120});
}

TEST_F(WindowStackTest, APressKeepsItsWindowUntilTheRelease)
{
    CVRKTransDialog dialog(1);
    dialog.SetBackgroundName("shape.bmp");
    ASSERT_TRUE(dialog.OnInitDialog(nullptr));
    // The dialog covers x 360 to 363 and y 420 to 421, within the continue button's 270 to 369 and
    // 400 to 429. The release point thus belongs to both windows, and the earlier press decides
    // between them.
    dialog.SetPlace(360, 420, 4, 2);
    // Pressed on the form's button, released over the dialog: the form has
    // the release, on its button, so it clicks.
    routeMouseMessage(platform::WM_LBUTTONDOWN, at(300, 410));
    routeMouseMessage(platform::WM_LBUTTONUP, at(361, 421));
    EXPECT_EQ(commands, std::vector<int32_t>{1120});
}

}  // namespace
