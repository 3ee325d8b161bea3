// The pump functions reach the application; the frame-buffer view and the
// child frame take their places from the screen and the client area.
#include "shell/app/pump_functions.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/video/frame_buffer.h"
#include "render/video/full_screen_video.h"
#include "shell/startup/engine_globals.h"
#include "shell/controls/key_queue.h"
#include "shell/controls/key_state.h"
#include "shell/app/vrk_app.h"
#include "shell/app/vrk_wnd.h"
#include "shell/app/window_timers.h"

namespace {

// Passing means that each call returns without touching a missing application. The assertion
// guards the premise: an application left over from another test would make the calls do real
// work.
TEST(PumpFunctions, DoNothingWithoutAnApplication)
{
    ASSERT_EQ(gApp, nullptr);
    pumpMessages();
    pumpFrameMessages();
    showFrame();
    showFrameAndPumpMessages();
    flushReleasedKeys();
    goBack();
}

TEST(PumpFunctions, ReachTheApplication)
{
    // The pump functions take no application argument, so one has to exist before they can do
    // anything.
    CVRKApp app;
    gQuit = 0;  // forms are not shown while quitting
    gKeyReleaseQueue.Allocate();
    // Key 30 is held and its release is queued; the flush must take it from the queue and clear
    // its state.
    gKeyState[30] = 1;
    gKeyReleaseQueue.Put(30);
    flushReleasedKeys();
    EXPECT_EQ(gKeyState[30], 0);

    app.ShowForm(1);
    app.ShowForm(2);
    // Going back drops the current form 2 from the history and leaves form 1.
    goBack();
    EXPECT_EQ(app.formHistory(), (std::vector<int32_t>{1}));

    // A pump step fires the window timers that are due.
    std::vector<uint32_t> fired;
    CWindowTimers timers([&](uint32_t id) { fired.push_back(id); });
    // The loop below ends once the callback has run, so the list holds timer 4 exactly once.
    timers.SetTimer(4, 10);
    while (fired.empty()) pumpMessages();
    EXPECT_EQ(fired, (std::vector<uint32_t>{4}));
    gKeyReleaseQueue.Release();
}

TEST(FrameBufferView, LiesTwoPixelsOutsideTheScreenAndRests)
{
    const int32_t savedX = gFrameBuffer.xSize, savedY = gFrameBuffer.ySize;
    gFrameBuffer.xSize = 640, gFrameBuffer.ySize = 480;
    // Two pixels are added on each side: 0 - 2 = -2, 640 + 2 = 642 and 480 + 2 = 482.
    EXPECT_EQ(frameBufferViewRect(), (platform::SRect{-2, -2, 642, 482}));
    gFrameBuffer.xSize = savedX, gFrameBuffer.ySize = savedY;

    // The view draws when the game is neither in full screen nor quitting; either one alone stops
    // it.
    const struct {
        bool fullScreen;
        int quit;
        bool draws;
    } cases[] = {{false, 0, true}, {true, 0, false}, {false, 1, false}};
    for (const auto& c : cases) {
        gDirectDrawInUse = c.fullScreen;
        gQuit = c.quit;
        EXPECT_EQ(frameBufferViewDraws(), c.draws);
    }
    gDirectDrawInUse = false;
    gQuit = 0;
}

class SizedApp : public CVRKApp {
public:
    void GetClientSize(int32_t& width, int32_t& height) override { width = 800, height = 600; }
};

TEST(VRKWnd, FillsTheApplicationsClientArea)
{
    CVRKWnd window;
    platform::SCreateParams params;
    ASSERT_TRUE(window.PreCreateWindow(params));
    EXPECT_EQ(params.cx, 0) << "no application, no client area";
    // Starting at -1 shows that the call writes 0 itself when there is no application.
    int32_t width = -1, height = -1;
    window.OnGetMinMaxInfo(width, height);
    EXPECT_EQ(width, 0);

    // Made only now, because the checks above need a window without an application.
    SizedApp app;
    platform::setWindowMetrics({4, 20, 0});
    ASSERT_TRUE(window.PreCreateWindow(params));
    // The metrics are global and matter while PreCreateWindow runs, so they are reset before any
    // check can fail.
    platform::resetWindowMetrics();
    EXPECT_EQ(params.style, kStyleChild | kStyleVisible);
    EXPECT_EQ(params.cx, 800);
    EXPECT_EQ(params.cy, 600);
    // The 4-pixel frame border lies outside the client area but for 2 pixels.
    EXPECT_EQ(params.x, -2);
    EXPECT_EQ(params.y, -2);
    window.OnGetMinMaxInfo(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(window.OnEraseBkgnd());
}

}  // namespace
