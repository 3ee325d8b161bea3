/*
 * Exercises the windowed mouse device and the direct one by pushing SDL events at a real window on
 * the dummy video driver. In the windowed tests drainMessages() turns the queue into window
 * messages and passes them to forwardMouseButton(), which fills the device that gMouseInputDevice
 * points to; the direct device instead reads its input in Poll(). Tests then take the queued
 * button events or ask for the position. The device pointer, the full-screen flag and the mapped
 * frame are globals, so the fixture sets them up before a test and clears them after it.
 */
#include "shell/devices/mouse_device.h"

#include "platform/display_modes.h"
#include "platform/mouse_device.h"
#include "platform/video_window.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "render/video/full_screen_video.h"
#include "shell/windows/mouse_cursor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Events pushed through SDL's dummy driver into the real main window, the
// engine frame buffer mapped onto a small array.
class MouseDeviceTest : public testing::Test {
protected:
    // The frame has one byte per pixel, so pixel (x, y) lies at mFrame[y * kWidth + x]; the
    // drawing tests index it that way.
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

    void SetUp() override
    {
        // A failed ASSERT leaves SetUp() at once. GoogleTest then skips the test body but still
        // runs TearDown(), which must therefore cope with a half-finished set-up.
        ASSERT_TRUE(platform::openVideoSystem());
        ASSERT_TRUE(platform::isHeadlessVideo()) << "runs on SDL's dummy video driver";
        ASSERT_TRUE(mWindow.create("mouse"));
        // Empties what opening the window left in the queue, so that a test meets just the events
        // it pushes itself.
        drainMessages();
        platform::resetMouseDevice();
        mFrame.assign(kWidth * kHeight, 0);
        mapFrameBuffer(mFrame.data(), kWidth, kHeight, 8, 0);
        mMapped = true;
        // The viewport's bounds are inclusive: 0 to 63 across and 0 to 47 down.
        setViewport(0, 0, kWidth - 1, kHeight - 1);
        gDirectDrawInUse = false;
    }
    void TearDown() override
    {
        // Tests create the device with new and leave it to the fixture. It goes while the window
        // and the video system still exist; for a test that made no device this deletes null,
        // which does nothing.
        delete gMouseInputDevice;
        gMouseInputDevice = nullptr;
        // A set-up that stopped early mapped nothing.
        if (mMapped) unmapFrameBuffer();
        mMapped = false;
        platform::resetMouseDevice();
        mWindow.destroy();
        platform::closeVideoSystem();
        gDirectDrawInUse = false;
    }

    // Runs the window's messages as the application's pre-translation does.
    void drainMessages()
    {
        // Reading a message also takes it off the queue, so the loop ends once the queue is empty.
        // Focus changes are taken in on the way, which makeDirect() relies on.
        platform::SWindowMessage message;
        while (platform::peekMessage(message)) forwardMouseButton(message.message, message.lParam);
    }
    // The change is merely queued here. It takes effect when drainMessages() or the direct
    // device's Poll() next reads the queue.
    void pushFocus(bool focus)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = mWindow.windowID();
        event.window.event = focus ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
    }
    // The click count decides the message: 2 gives a double-click message, while 1 and 3 give a
    // plain press. The position is absolute, in window pixels.
    void pushButton(bool down, uint8_t button, int32_t x, int32_t y, uint8_t clicks = 1)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = mWindow.windowID();
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    // Fills in just the relative movement, which the direct device adds to its own position; the
    // absolute fields stay zero.
    void pushMotion(int32_t dx, int32_t dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = mWindow.windowID();
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        SDL_PushEvent(&event);
    }
    // One queued event: where it happened and the mask of buttons held after it, so a release of
    // the sole held button reads 0. The defaulted comparison lets whole vectors be compared.
    struct SEventSeen {
        int32_t x, y;
        uint32_t buttons;
        bool operator==(const SEventSeen&) const = default;
    };
    // Empties the device's queue, so a second call returns just what arrived since.
    // gMouseInputDevice must be set.
    std::vector<SEventSeen> takeEvents()
    {
        std::vector<SEventSeen> seen;
        SEventSeen e{};
        while (gMouseInputDevice->GetNextEvent(&e.x, &e.y, &e.buttons)) seen.push_back(e);
        return seen;
    }
    // The focus event has to be drained before Acquire(), because acquiring fails without focus.
    // The pointer then starts at the middle, (32, 24), the base of the positions the direct tests
    // expect. The fixture owns the returned device.
    CDXMouseInputDevice* makeDirect()
    {
        auto* device = new CDXMouseInputDevice;
        gMouseInputDevice = device;
        pushFocus(true);
        drainMessages();
        device->Acquire();
        device->SetPosition(kWidth / 2, kHeight / 2);
        return device;
    }

    platform::CVideoWindow mWindow;
    std::vector<uint8_t> mFrame;
    bool mMapped = false;
};

TEST_F(MouseDeviceTest, PressAndReleaseGiveButtonsOneThenZero)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    pushButton(true, SDL_BUTTON_LEFT, 10, 12);
    pushButton(false, SDL_BUTTON_LEFT, 11, 13);
    drainMessages();
    EXPECT_EQ(gMouseInputDevice->GetEventCount(), 2);
    EXPECT_EQ(takeEvents(), (std::vector<SEventSeen>{{10, 12, 1}, {11, 13, 0}}));
}

TEST_F(MouseDeviceTest, DoubleClickGivesPressThenRelease)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    struct {
        uint8_t button;
        uint32_t mask;
    } cases[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 4}};
    for (const auto& c : cases) {
        pushButton(true, c.button, 5, 6, 2);
        drainMessages();
        int32_t x = 0, y = 0;
        uint32_t buttons = 0;
        // One SDL event was pushed, yet two entries are queued: the double-click message stands
        // for a press and its release at once. Reading both empties the queue for the next button.
        ASSERT_EQ(gMouseInputDevice->GetEventCount(), 2);
        ASSERT_TRUE(gMouseInputDevice->GetNextEvent(&x, &y, &buttons));
        EXPECT_EQ(buttons, c.mask);
        ASSERT_TRUE(gMouseInputDevice->GetNextEvent(&x, &y, &buttons));
        EXPECT_EQ(buttons, 0u);
    }
    EXPECT_EQ(gMouseInputDevice->GetDoubleClickTime(), 500u);
}

TEST_F(MouseDeviceTest, SecondClickBecomesDoubleClickMessage)
{
    // The messages are read directly here, without a device. The right button's count of 2 becomes
    // a double click; the left button's 3 starts over as an ordinary press.
    pushButton(true, SDL_BUTTON_RIGHT, 1, 2, 2);
    pushButton(true, SDL_BUTTON_LEFT, 1, 2, 3);
    platform::SWindowMessage message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, platform::WM_RBUTTONDBLCLK);
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, platform::WM_LBUTTONDOWN);
}

TEST_F(MouseDeviceTest, CapturedReleaseKeepsNegativeCoordinates)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    forwardMouseButton(platform::WM_LBUTTONDOWN, platform::packPoint(3, 4));
    EXPECT_TRUE(platform::mouseCaptured());
    // The press took the capture, so a release can arrive from outside the window. Its point (-7,
    // -2) must come out of the packed value with its signs, and the release gives the capture
    // back.
    forwardMouseButton(platform::WM_LBUTTONUP, platform::packPoint(-7, -2));
    EXPECT_FALSE(platform::mouseCaptured());
    EXPECT_EQ(takeEvents(), (std::vector<SEventSeen>{{3, 4, 1}, {-7, -2, 0}}));
}

TEST_F(MouseDeviceTest, FullScreenNeverCaptures)
{
    // With this flag set a press leaves the capture alone, unlike the windowed press in the test
    // before.
    gDirectDrawInUse = true;
    forwardMouseButton(platform::WM_MBUTTONDOWN, platform::packPoint(3, 4));
    EXPECT_FALSE(platform::mouseCaptured());
}

TEST_F(MouseDeviceTest, MessagesWithoutKnownButtonPostNothing)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    for (uint32_t message : {uint32_t(platform::WM_MOUSEMOVE), uint32_t(platform::WM_MOUSEWHEEL), 0x020Bu, 0x020Cu, 0x020Du})
        forwardMouseButton(message, platform::packPoint(1, 1));
    EXPECT_EQ(gMouseInputDevice->GetEventCount(), 0);
    EXPECT_FALSE(platform::mouseCaptured());
    // And without a device nothing is posted at all.
    delete gMouseInputDevice;
    // forwardMouseButton() looks at this pointer, so it must be null and not left pointing at the
    // deleted device. The call below passes by returning.
    gMouseInputDevice = nullptr;
    forwardMouseButton(platform::WM_LBUTTONDOWN, platform::packPoint(1, 1));
}

TEST_F(MouseDeviceTest, ReleasingAButtonNotDownKeepsTheState)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    // The first argument is a button mask, the second 1 for down and 0 for up. With just 2 held,
    // releasing 1 and then 5 (bits 1 and 4) must leave 2; toggling instead of clearing would
    // already turn 2 into 3.
    gMouseInputDevice->SetButtonState(2, 1);
    gMouseInputDevice->SetButtonState(1, 0);
    gMouseInputDevice->SetButtonState(5, 0);
    EXPECT_EQ(gMouseInputDevice->buttons(), 2u);
}

// A program that draws its own menu bar above the frame reports the pointer
// in the frame's pixels, so a console editor's cross lands under the pointer.
TEST_F(MouseDeviceTest, WindowPointerIsReportedInTheFramesPixels)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    // The frame position is the window position less the frame's origin: with the origin at row
    // 18, window row 30 becomes 12 and row 18 becomes 0. The horizontal origin stays 0, so x
    // passes unchanged.
    struct Case {
        int32_t originY;
        int32_t windowX, windowY;
        int32_t frameX, frameY;
    } cases[] = {{0, 20, 30, 20, 30}, {18, 20, 30, 20, 12}, {18, 5, 18, 5, 0}};
    for (const Case& c : cases) {
        mWindow.setFrameOrigin(0, c.originY);
        platform::setCursorPos(c.windowX, c.windowY);
        drainMessages();
        int32_t x = -1, y = -1;
        uint32_t buttons = 0;
        gMouseInputDevice->GetState(&x, &y, &buttons);
        EXPECT_EQ(x, c.frameX) << c.originY;
        EXPECT_EQ(y, c.frameY) << c.originY;
    }
}

TEST_F(MouseDeviceTest, DirectPointerClampsAtTheScreenSize)
{
    CDXMouseInputDevice* device = makeDirect();
    ASSERT_TRUE(device->acquired());
    // From (32, 24) this would lead to (1032, -976); the position is held at (64, 0).
    pushMotion(1000, -1000);
    device->Poll();
    int32_t x = 0, y = 0;
    uint32_t buttons = 0;
    device->GetState(&x, &y, &buttons);
    EXPECT_EQ(x, kWidth);  // one past the last column
    EXPECT_EQ(y, 0);
    // Movement goes on from the clamped position, not from the overshoot: 64 - 3 = 61 and 0 + 5 =
    // 5.
    pushMotion(-3, 5);
    device->Poll();
    device->GetPosition(&x, &y);
    EXPECT_EQ(x, kWidth - 3);
    EXPECT_EQ(y, 5);
}

TEST_F(MouseDeviceTest, DirectButtonsQueueAtThePointer)
{
    CDXMouseInputDevice* device = makeDirect();
    // The motion comes first, so both button events are queued at (32 + 2, 24 + 3) = (34, 27). The
    // (0, 0) in the SDL button events plays no part.
    pushMotion(2, 3);
    pushButton(true, SDL_BUTTON_LEFT, 0, 0);
    pushButton(false, SDL_BUTTON_LEFT, 0, 0);
    pushButton(true, SDL_BUTTON_X1, 0, 0);  // further buttons are ignored
    device->Poll();
    EXPECT_EQ(takeEvents(), (std::vector<SEventSeen>{{34, 27, 1}, {34, 27, 0}}));
}

TEST_F(MouseDeviceTest, FullBufferKeepsMotionAndButtons)
{
    CDXMouseInputDevice* device = makeDirect();
    pushButton(true, SDL_BUTTON_RIGHT, 0, 0);
    // With the press and the release, 32 events wait for a single Poll(). Their order must hold:
    // the press is recorded at x = 32, before the motion, and the release at 32 + 30 = 62.
    for (int i = 0; i < 30; ++i) pushMotion(1, 0);
    pushButton(false, SDL_BUTTON_RIGHT, 0, 0);
    device->Poll();
    int32_t x = 0, y = 0;
    device->GetPosition(&x, &y);
    EXPECT_EQ(x, kWidth / 2 + 30);
    EXPECT_EQ(y, kHeight / 2);
    EXPECT_EQ(takeEvents(), (std::vector<SEventSeen>{{32, 24, 2}, {62, 24, 0}}));
}

TEST_F(MouseDeviceTest, LostInputReacquiresOnTheSameFrame)
{
    CDXMouseInputDevice* device = makeDirect();
    // Both changes stay in the queue until Poll(), so the device learns of the loss when the focus
    // is already back.
    pushFocus(false);
    pushFocus(true);
    device->Poll();  // reports the loss, re-acquires at once
    EXPECT_TRUE(device->acquired());
    pushMotion(4, 0);
    device->Poll();
    int32_t x = 0, y = 0;
    device->GetPosition(&x, &y);
    EXPECT_EQ(x, kWidth / 2 + 4);
}

TEST_F(MouseDeviceTest, WithoutFocusAcquiringFails)
{
    CDXMouseInputDevice* device = makeDirect();
    pushFocus(false);
    // This loss is not followed by a gain, so the device stays unacquired, and an explicit
    // Acquire() fails as well.
    device->Poll();
    EXPECT_FALSE(device->acquired());
    device->Acquire();
    EXPECT_FALSE(device->acquired());
    // Starting from 1 shows that GetState() writes zeros while unacquired, although the pointer
    // had been set to (32, 24).
    int32_t x = 1, y = 1;
    uint32_t buttons = 1;
    device->GetState(&x, &y, &buttons);
    EXPECT_EQ(x + y + static_cast<int32_t>(buttons), 0);
    pushFocus(true);
    drainMessages();
    device->Acquire();
    EXPECT_TRUE(device->acquired());
}

// A 2 x 2 picture: index 0 at the top left (transparent), 5 elsewhere.
std::unique_ptr<CPackedBitmap> smallPicture()
{
    const uint8_t pixels[4] = {0, 5, 5, 5};
    auto picture = std::make_unique<CPackedBitmap>();
    picture->load(pixels, 2, 2, 0, 0);
    return picture;
}

TEST_F(MouseDeviceTest, WindowCursorIsSystemCursorAndDrawsNothing)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    CMouseCursor cursor;
    cursor.SetImage(smallPicture());
    cursor.hotX = 1;
    cursor.hotY = 1;
    gMouseInputDevice->SetCursor(&cursor);
    EXPECT_EQ(cursor.mode, CMouseCursor::kModeSystem);
    EXPECT_TRUE(platform::shownCursor().arrow);  // no resource: the arrow
    gMouseInputDevice->SetPosition(10, 10);
    gMouseInputDevice->DrawCursor();
    // The system shows this cursor, so DrawCursor() must leave each byte of the frame at 0.
    EXPECT_EQ(mFrame, std::vector<uint8_t>(kWidth * kHeight, 0));

    cursor.resourceName = "hand";
    // The name was changed after SetCursor(), so the cursor has to be applied again before the
    // picture replaces the arrow.
    gMouseInputDevice->ReapplyCursor();
    const platform::SCursorChoice& shown = platform::shownCursor();
    ASSERT_FALSE(shown.arrow);
    EXPECT_EQ(shown.width, 2);
    EXPECT_EQ(shown.hotX, 1);
    ASSERT_EQ(shown.pixels.size(), 4u);
    EXPECT_EQ(shown.pixels[0], 0u);  // index 0 transparent
    // The top byte is the alpha: 0xFF makes index 5 opaque, while index 0 became a wholly zero
    // pixel.
    EXPECT_EQ(shown.pixels[1] >> 24, 0xFFu);
}

TEST_F(MouseDeviceTest, FullScreenCursorIsDrawnAtItsHotSpot)
{
    gDirectDrawInUse = true;
    CDXMouseInputDevice* device = makeDirect();
    CMouseCursor cursor;
    cursor.SetImage(smallPicture());
    cursor.hotX = 1;
    cursor.hotY = 1;
    // The cursor will land near (4, 6), outside this viewport, so its pixels appear only if
    // DrawCursor() widens the viewport for the time it draws.
    setViewport(20, 20, 30, 30);  // the cursor draws over the whole screen
    device->SetCursor(&cursor);
    EXPECT_EQ(cursor.mode, CMouseCursor::kModeEngine);
    device->ShowCursor();
    device->SetPosition(5, 7);
    device->DrawCursor();
    // The position (5, 7) less the hot spot (1, 1) puts the picture's top left at (4, 6). That
    // pixel is transparent and keeps the background; its right and lower neighbours receive 5.
    EXPECT_EQ(mFrame[6 * kWidth + 4], 0);
    EXPECT_EQ(mFrame[6 * kWidth + 5], 5);
    EXPECT_EQ(mFrame[7 * kWidth + 4], 5);
    EXPECT_EQ(gFrameBuffer.xMin, 20);  // the viewport comes back
    EXPECT_EQ(gFrameBuffer.yMax, 30);

    device->SetCursor(nullptr);
    // Wipes the cursor drawn above, so that the next comparison shows what drawing without a
    // cursor adds: nothing.
    std::fill(mFrame.begin(), mFrame.end(), 0);
    device->DrawCursor();
    EXPECT_EQ(mFrame, std::vector<uint8_t>(kWidth * kHeight, 0));
}

TEST_F(MouseDeviceTest, ShowAndHideFollowTheDisplayCount)
{
    gMouseInputDevice = new CWinMouseInputDevice;
    EXPECT_TRUE(gMouseInputDevice->IsCursorVisible());
    // Hiding is counted, so two calls stack up. The device's single ShowCursor() must still bring
    // the cursor back.
    platform::showCursor(false);
    platform::showCursor(false);
    gMouseInputDevice->ShowCursor();
    EXPECT_TRUE(platform::cursorShown());
    gMouseInputDevice->HideCursor();
    EXPECT_FALSE(platform::cursorShown());
    EXPECT_FALSE(gMouseInputDevice->IsCursorVisible());
    // Leaves the cursor shown, since the display count belongs to the platform and not to this
    // device.
    gMouseInputDevice->ShowCursor();
}

}  // namespace
