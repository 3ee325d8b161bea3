/*
 * Tests the main window's placement, its reaction to display changes and its message handling on a
 * synthetic display. The fixture sets the desktop and the border sizes, points the frame's hooks
 * at functions that record into gFrameSeen, and creates a video manager before the frame. Tests
 * then call the frame directly, send or post window messages, or switch video modes, and compare
 * the resulting rectangles and records. Flags in gFrameSeen also steer the hooks' answers, for
 * example whether closing is allowed.
 */
#include "shell/app/main_frame.h"

#include "foundation/errors/vrk_exception.h"
#include "platform/display_modes.h"
#include "render/video/video_manager.h"
#include "render/video/windows_frame_buffer.h"
#include "shell/startup/settings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::SRect;

struct SNotice {
    uint32_t a, b, c;
};

// Keeps the notices in order of arrival, so a test can check their number as well as their
// contents.
class CNoticeReceiver : public CReceiver {
public:
    void receive(uint32_t a, uint32_t b, uint32_t c) override { notices.push_back({a, b, c}); }
    std::vector<SNotice> notices;
};

// What the hooks saw.
struct SFrameSeen {
    std::vector<bool> activations;
    int mediaNotices = 0;
    bool mayClose = true;
    int closeRequests = 0;
    CVideoMode* uiMode = nullptr;
    bool simulationRunning = false;
    bool quitting = false;
    std::vector<std::pair<int32_t, int32_t>> viewSizes;
};
// Global because the hooks are lambdas without captures and have no other place to record to.
// SetUp replaces it with a fresh object.
SFrameSeen gFrameSeen;

// Frame metrics of a classic desktop: 4-pixel border, 20-pixel caption,
// 18-pixel menu bar; a desktop of 1024 x 768 at 32 bits.
class MainFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::openVideoSystem());
        // Remembered so that TearDown closes the video system only if it was opened, even when the
        // test is skipped on the next line.
        mOpen = true;
        if (!platform::isHeadlessVideo()) GTEST_SKIP() << "runs on the dummy video driver";
        platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1024, 768, 32});
        // Every rectangle in the tests is worked out from these three numbers: border, caption and
        // menu bar.
        platform::setWindowMetrics({4, 20, 18});
        gFrameSeen = SFrameSeen{};
        gMainFrameHooks = SMainFrameHooks{};
        gMainFrameHooks.activateApp = [](bool active) { gFrameSeen.activations.push_back(active); };
        gMainFrameHooks.mediaNotify = [] { ++gFrameSeen.mediaNotices; };
        gMainFrameHooks.mayClose = [] {
            ++gFrameSeen.closeRequests;
            return gFrameSeen.mayClose;
        };
        gMainFrameHooks.simulationRunning = [] { return gFrameSeen.simulationRunning; };
        gMainFrameHooks.quitting = [] { return gFrameSeen.quitting; };
        gMainFrameHooks.sizeFirstView = [](int32_t w, int32_t h) { gFrameSeen.viewSizes.push_back({w, h}); };
        // Kept before the new manager is made, so that TearDown can put the earlier one back.
        mPreviousManager = gVideoManager;
        mManager = std::make_unique<CWinVideoManager>();
        mManager->enumerateModes();
        mFrame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(mFrame->create("zavedit"));
    }
    void TearDown() override
    {
        // The frame goes before the video manager it was created after. The manager may be missing
        // if SetUp stopped early, hence the check.
        mFrame.reset();
        if (mManager) mManager->releaseAll();
        mManager.reset();
        gVideoManager = mPreviousManager;
        gMainFrameHooks = SMainFrameHooks{};
        freeFrameBufferMemory();
        platform::resetWindowMetrics();
        platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1024, 768, 32});
        if (mOpen) platform::closeVideoSystem();
    }

    // Empties the message queue first, because the screen saver setting is brought up to date
    // while messages are handled, then asks SDL for it.
    bool screenSaverAllowedAfterPump()
    {
        platform::SWindowMessage message;
        while (platform::peekMessage(message)) platform::dispatchMessage(message);
        return SDL_IsScreenSaverEnabled() == SDL_TRUE;
    }

    std::unique_ptr<CWinVideoManager> mManager;
    std::unique_ptr<CMainFrame> mFrame;
    bool mOpen = false;

private:
    CVideoManager* mPreviousManager = nullptr;
};

// A new frame has its client area at the origin. The top is -42 from 4 + 20 + 18, and the other
// sides lie 4 pixels outside 640 x 480. Destroying the frame clears both the global pointer and
// the video mode hook.
TEST_F(MainFrameTest, ClientAreaIsTheEditorScreenWithTheFrameOutside)
{
    EXPECT_EQ(gMainFrame, mFrame.get());
    EXPECT_EQ(mFrame->style(), 0x81CA0000u);
    // Client 640 x 480; border, caption and menu bar outside it.
    EXPECT_EQ(mFrame->windowRect(), (SRect{-4, -42, 644, 484}));
    EXPECT_EQ(mFrame->clientRect(), (SRect{0, 0, 640, 480}));
    mFrame.reset();
    EXPECT_EQ(gMainFrame, nullptr);
    EXPECT_EQ(gVideoModeHooks.fitMainFrame, nullptr);
}

TEST_F(MainFrameTest, AWindowSmallerThanTheDesktopIsCentred)
{
    mFrame->show(true);  // showing fits the frame
    // 648 x 526 on 1024 x 768.
    EXPECT_EQ(mFrame->windowRect(), (SRect{188, 121, 836, 647}));
    EXPECT_FALSE(mFrame->coversScreen());
    EXPECT_TRUE(gFrameSeen.viewSizes.empty());  // moved, not sized
}

TEST_F(MainFrameTest, TheUIModeSizesTheWindow)
{
    // Static, so that a lambda without captures can return its address.
    static CVideoMode uiMode(800, 600, 16, 2);
    gMainFrameHooks.currentUIMode = [] { return &uiMode; };
    mFrame->fitToScreen();
    EXPECT_EQ(mFrame->clientRect(), (SRect{0, 0, 800, 600}));
    // The window is 808 x 646, so its halves, 404 and 323, are taken from the middle of the
    // desktop.
    EXPECT_EQ(mFrame->windowRect().left, 512 - 404);
    EXPECT_EQ(mFrame->windowRect().top, 384 - 323);
    // The view follows the client area.
    ASSERT_FALSE(gFrameSeen.viewSizes.empty());
    EXPECT_EQ(gFrameSeen.viewSizes.back(), (std::pair<int32_t, int32_t>{800, 600}));

    // At least as wide and as high as the desktop: starts at the widened
    // left border, and the caption above the display.
    static CVideoMode large(1024, 768, 16, 2);
    gMainFrameHooks.currentUIMode = [] { return &large; };
    mFrame->fitToScreen();
    // The top is -24, border plus caption, so the menu bar remains on the display. The height
    // stays 768 + 46 = 814, which puts the bottom at 790.
    EXPECT_EQ(mFrame->windowRect(), (SRect{-4, -24, 1028, 790}));

    // The cast gives the lambda the pointer type as its result; a bare nullptr would have a type
    // of its own.
    gMainFrameHooks.currentUIMode = [] { return static_cast<CVideoMode*>(nullptr); };
    try {
        mFrame->fitToScreen();
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "UIMode != NULL");
        EXPECT_STREQ(e.getUserMessageText(), gMsgInternalError);
        // Searched for within the text, since the recorded file name may include a path.
        EXPECT_NE(std::string(e.getFile()).find("main_frame.cpp"), std::string::npos);
    }
}

// Switching modes has to refit the frame by itself; the test does not call fitToScreen.
TEST_F(MainFrameTest, AFullScreenModeCoversTheDisplay)
{
    mFrame->show(true);
    ASSERT_EQ(mManager->setMode(mManager->findMode(640, 480, 16, 2)), 1);
    // The mode's display change fitted the frame over the whole display.
    EXPECT_TRUE(mManager->isFullScreen());
    EXPECT_TRUE(mFrame->coversScreen());
    // Border and caption lie above and beside the display, and the bottom edge ends exactly at
    // 480. The window is thus 648 x 504.
    EXPECT_EQ(mFrame->windowRect(), (SRect{-4, -24, 644, 480}));
    ASSERT_EQ(mManager->setMode(mManager->desktopMode()), 1);
    EXPECT_FALSE(mFrame->coversScreen());
    // Without a UI controller to size it the frame keeps its size, centred.
    EXPECT_EQ(mFrame->windowRect(), (SRect{188, 132, 836, 636}));
}

// A display change outside the program has two effects: the video manager records the new desktop
// mode, and the frame's receivers get one notice.
TEST_F(MainFrameTest, DisplayChangesRecordTheDesktopAndTellTheReceivers)
{
    CNoticeReceiver receiver;
    mFrame->addReceiver(&receiver);
    ASSERT_EQ(mManager->desktopMode()->width(), 1024);
    platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1280, 1024, 32});
    // The message carries the colour depth first, then the width in the low and the height in the
    // high 16 bits.
    mFrame->sendMessage(platform::WM_DISPLAYCHANGE, 32, (1024 << 16) | 1280);
    ASSERT_EQ(receiver.notices.size(), 1u);
    EXPECT_EQ(receiver.notices[0].a, static_cast<uint32_t>('disp'));
    EXPECT_EQ(receiver.notices[0].b, static_cast<uint32_t>('mfrm'));
    // Notices hold 32-bit values, so on a 64-bit system the frame's address is cut to its low
    // half.
    EXPECT_EQ(receiver.notices[0].c, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mFrame.get())));
    // The recorded mode's values tell; its address may be the old one's again.
    EXPECT_EQ(mManager->desktopMode()->width(), 1280);
    EXPECT_EQ(mManager->desktopMode()->height(), 1024);
    EXPECT_EQ(mManager->desktopMode()->bitsPerPixel(), 32);

    gFrameSeen.quitting = true;
    platform::setSyntheticDisplay(platform::defaultSyntheticModes(), {1600, 1200, 32});
    mFrame->sendMessage(platform::WM_DISPLAYCHANGE, 32, (1200 << 16) | 1600);
    // The count is still 1, so the receivers are not told either.
    EXPECT_EQ(receiver.notices.size(), 1u);
    EXPECT_EQ(mManager->desktopMode()->width(), 1280) << "nothing is recorded while quitting";
}

// Returning 0 swallows the system request. The same screen saver request returns 1 while no
// simulation runs, so the refusal depends on the hook's answer at that moment.
TEST_F(MainFrameTest, NoKeyMenuOrScreenSaverWhileTheSimulationRuns)
{
    mFrame->show(true);
    EXPECT_EQ(mFrame->sendMessage(platform::WM_SYSCOMMAND, platform::SC_SCREENSAVE), 1);
    EXPECT_TRUE(screenSaverAllowedAfterPump());
    gFrameSeen.simulationRunning = true;
    for (uintptr_t request : {platform::SC_KEYMENU, platform::SC_SCREENSAVE, platform::SC_MONITORPOWER}) {
        EXPECT_EQ(mFrame->sendMessage(platform::WM_SYSCOMMAND, request), 0) << request;
    }
    EXPECT_FALSE(screenSaverAllowedAfterPump());
    gFrameSeen.simulationRunning = false;
    EXPECT_TRUE(screenSaverAllowedAfterPump());
}

// The close request is tried both ways, through the queue and sent directly. A refusal leaves the
// window in place; consent destroys the window, though the frame object lives on until TearDown.
TEST_F(MainFrameTest, TheUIControllerDecidesOnClosing)
{
    gFrameSeen.mayClose = false;
    platform::postMessage(platform::WM_CLOSE);
    platform::SWindowMessage message;
    ASSERT_TRUE(platform::peekMessage(message));
    platform::dispatchMessage(message);
    EXPECT_EQ(gFrameSeen.closeRequests, 1);
    EXPECT_TRUE(mFrame->exists());
    gFrameSeen.mayClose = true;
    mFrame->sendMessage(platform::WM_CLOSE);
    EXPECT_EQ(gFrameSeen.closeRequests, 2);
    EXPECT_FALSE(mFrame->exists());
}

TEST_F(MainFrameTest, TheRestOfTheMessageMap)
{
    EXPECT_EQ(mFrame->sendMessage(platform::WM_ERASEBKGND), 1);
    EXPECT_EQ(mFrame->sendMessage(platform::WM_HELP), 0);
    mFrame->sendMessage(platform::WM_ACTIVATEAPP, 1);
    mFrame->sendMessage(platform::WM_ACTIVATEAPP, 0);
    EXPECT_EQ(gFrameSeen.activations, (std::vector<bool>{true, false}));
    mFrame->sendMessage(platform::MM_MCINOTIFY, platform::MCI_NOTIFY_SUCCESSFUL);
    mFrame->sendMessage(platform::MM_MCINOTIFY, 4);  // aborted
    // Of the two media messages, just the successful one is passed on.
    EXPECT_EQ(gFrameSeen.mediaNotices, 1);

    // Earlier sizes are dropped, so the one entry found below comes from RecalcLayout.
    gFrameSeen.viewSizes.clear();
    mFrame->RecalcLayout();
    ASSERT_EQ(gFrameSeen.viewSizes.size(), 1u);
    EXPECT_EQ(gFrameSeen.viewSizes[0], (std::pair<int32_t, int32_t>{640, 480}));
    gMainFrameHooks.sizeFirstView = nullptr;  // no document: nothing to lay out
    mFrame->RecalcLayout();
}

}  // namespace
