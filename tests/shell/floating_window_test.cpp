/*
 * Drives a floating window through its mouse, focus, cursor, key and drawing paths and checks what
 * it answers. A recording subclass notes the events that reach the container part and then passes
 * them on, so the window behaves as usual while the tests see the order. A fake window manager
 * supplies the clock and collects cursor requests, and a small off-screen frame supplies both the
 * screen size and the pixels. Mouse calls take screen positions, while the recorded events hold
 * positions relative to the window's corner.
 */
#include "window_test_support.h"

#include "../render/twod_test_support.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/draw2d/draw2d.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using twod_test::TwoDFrame;
using window_test::CFakeWindowManager;

// One event the container part received.
struct SSeen {
    std::string what;  // "down", "up", "drag", "click", "move", "focus lost", "focus gained"
    // Is 1 for a single press or release, 2 for the click that completes a double click, and 0 for
    // moves and focus changes.
    int32_t count;
    int32_t x;
    int32_t y;
    // One button flag, not the whole mask; 0 when the mask holds no known button.
    int32_t button;
    // Lets a test compare a whole vector, so a missing, extra or misplaced event fails it.
    bool operator==(const SSeen&) const = default;
};

// An unexpected kind becomes "?", which matches no expected entry and so fails the comparison.
std::string kindName(int32_t kind)
{
    switch (kind) {
    case kMouseButtonDown: return "down";
    case kMouseButtonUp: return "up";
    case kMouseDrag: return "drag";
    case kMouseClick: return "click";
    case kMouseMove: return "move";
    default: return "?";
    }
}

class CRecordingWindow : public CFloatingWindow {
public:
    using CFloatingWindow::CFloatingWindow;
    int HandleMouseButton(SComponentEvent& event) override
    {
        // Noted before the base class runs, since it gets the event by reference and could change
        // it.
        seen.push_back({kindName(event.kind), event.count, event.x, event.y, event.buttons});
        return CFloatingWindow::HandleMouseButton(event);
    }
    int HandleMouseMove(SComponentEvent& event) override
    {
        seen.push_back({kindName(event.kind), event.count, event.x, event.y, event.buttons});
        return CFloatingWindow::HandleMouseMove(event);
    }
    int HandleFocusEvent(SComponentEvent& event) override
    {
        // Focus events are stored with zeros, so only their kind and their place in the order are
        // compared.
        seen.push_back({event.kind == kFocusLost ? "focus lost" : "focus gained", 0, 0, 0, 0});
        return CFloatingWindow::HandleFocusEvent(event);
    }
    // The position is kept as it arrives, in screen coordinates, unlike the window-relative ones
    // in seen. The base class is not called.
    void OnDoubleClick(int32_t zone, int32_t x, int32_t y) override { doubleClicks.push_back({zone, x, y}); }
    int OnKey(CKey*, int32_t)
    {
        ++keys;
        return 1;
    }

    std::vector<SSeen> seen;
    std::vector<std::vector<int32_t>> doubleClicks;
    int keys = 0;
};

// Each test starts with one window on a 160 x 120 screen. The positions in the tests are written
// from kX and kY, so the relative ones can be read straight off the offsets.
class FloatingWindowTest : public window_test::WindowTest {
protected:
    static constexpr int32_t kScreenW = 160;
    static constexpr int32_t kScreenH = 120;
    // The window under test: (20, 30), 80 x 50.
    static constexpr int32_t kX = 20;
    static constexpr int32_t kY = 30;
    static constexpr int32_t kW = 80;
    static constexpr int32_t kH = 50;

    void SetUp() override
    {
        WindowTest::SetUp();
        // The frame comes before the window because the window works against the current screen.
        mFrame = std::make_unique<TwoDFrame>(kScreenW, kScreenH, 8, 5);
        mWindow = std::make_unique<CRecordingWindow>(kX, kY, kW, kH, STag('test'));
    }
    void TearDown() override
    {
        // GoogleTest destroys the fixture's members only after TearDown, so the window and the
        // frame are released by hand, window first, while the base fixture is still set up.
        mWindow.reset();
        mFrame.reset();
        WindowTest::TearDown();
    }

    CFakeWindowManager mManager;
    std::unique_ptr<TwoDFrame> mFrame;
    std::unique_ptr<CRecordingWindow> mWindow;
};

TEST_F(FloatingWindowTest, ZonesFollowTheirOrder)
{
    // Zones are 0 outside, 1 client, 2 title band, 3 close box, 4 size grip, 5 right, 6 left and 7
    // bottom edge. The right and bottom lines belong to the window, so x = 100 is inside and 101
    // is not. Where areas overlap the order decides: (22, 32) lies on the left edge too, but the
    // title band wins.
    struct Case {
        const char* what;
        int32_t x, y;
        int zone;
    } cases[] = {
        {"right edge line itself", kX + kW, kY + 25, 5},
        {"past the right edge line", kX + kW + 1, kY + 25, 0},
        {"bottom edge line itself", kX + 40, kY + kH, 7},
        {"past the bottom edge line", kX + 40, kY + kH + 1, 0},
        {"left of the window", kX - 1, kY + 25, 0},
        {"title band near the left edge", kX + 2, kY + 2, 2},
        {"close box", kX + kW - kCloseSide - 4 + 2, kY + 3, 3},
        {"close box's far corner", kX + kW - 4, kY + 2 + kCloseHeight, 3},
        {"below the title band under the close box", kX + kW - 6, kY + kTitleHeight, 5},
        {"size grip", kX + kW - 3, kY + kH - 3, 4},
        {"left edge", kX + 5, kY + 25, 6},
        {"client", kX + 40, kY + 25, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(mWindow->HitTest(c.x, c.y), c.zone) << c.what;

    // Without resizing, the points which were left edge and grip a moment ago fall through to the
    // client zone.
    mWindow->SetResizable(false);
    EXPECT_EQ(mWindow->HitTest(kX + 5, kY + 25), 1) << "a fixed window has no edges";
    EXPECT_EQ(mWindow->HitTest(kX + kW - 3, kY + kH - 3), 1) << "nor a grip";
}

// The title band exists when its frame flag is set or the window is movable, so both are taken
// away first. The point (22, 32) then becomes left edge instead of title.
TEST_F(FloatingWindowTest, WithoutTitleBandTheTopIsClientOrEdge)
{
    mWindow->SetMovable(false);
    mWindow->SetFrameFlags(CFloatingWindow::kShowBorder);
    EXPECT_EQ(mWindow->HitTest(kX + 2, kY + 2), 6);
    EXPECT_EQ(mWindow->HitTest(kX + 40, kY + 2), 1);
    EXPECT_EQ(mWindow->HitTest(kX + kW - 6, kY + 3), 5) << "no close box without its flag";
    mWindow->SetMovable(true);
    EXPECT_EQ(mWindow->HitTest(kX + 40, kY + 2), 2) << "a movable window keeps its title band";
}

TEST_F(FloatingWindowTest, TwoPressesInTimeMakeADoubleClick)
{
    CEventHandler* handler = nullptr;
    EXPECT_EQ(mWindow->OnMouseDown(kX + 40, kY + 25, 1, handler), 1);
    EXPECT_EQ(handler, nullptr) << "the client area leaves the handler to the children";
    // A second press after 400 counts as a double click; 501, further down, is too long.
    mManager.time += 400;
    // Set to the window beforehand, so the null expected below shows that the call clears the
    // handler.
    handler = mWindow.get();
    EXPECT_EQ(mWindow->OnMouseDown(kX + 41, kY + 26, 1, handler), 0);
    EXPECT_EQ(handler, nullptr);
    // The second press arrives as a click with count 2 instead of another press, and the focus is
    // lost before it. It lands one pixel away, so the two positions need not be equal.
    EXPECT_EQ(mWindow->seen, (std::vector<SSeen>{{"down", 1, 40, 25, 1}, {"focus lost", 0, 0, 0, 0},
                                                 {"click", 2, 41, 26, 1}}));
    EXPECT_EQ(mWindow->doubleClicks, (std::vector<std::vector<int32_t>>{{1, kX + 41, kY + 26}}));
    // The completed double click forgets its zone, so the next press starts a new count.
    EXPECT_EQ(mWindow->GetLastPressZone(), 0);

    // Too slow: a press again, with the focus lost first.
    mWindow->seen.clear();
    handler = nullptr;
    EXPECT_EQ(mWindow->OnMouseDown(kX + 2, kY + 2, 2, handler), 2);
    EXPECT_EQ(handler, mWindow.get());
    mManager.time += 501;
    EXPECT_EQ(mWindow->OnMouseDown(kX + 3, kY + 2, 2, handler), 2);
    EXPECT_EQ(mWindow->seen, (std::vector<SSeen>{{"down", 1, 2, 2, 2}, {"focus lost", 0, 0, 0, 0},
                                                 {"down", 1, 3, 2, 2}}));
    // The slow press replaces the earlier one as the time from which the next double click is
    // measured.
    EXPECT_EQ(mWindow->GetLastPressTime(), mManager.time);
}

// The point (2, 2) lies outside the window at (20, 30). The caller gets 0 and the window as
// handler, but no event reaches the container part.
TEST_F(FloatingWindowTest, ZoneZeroAnswersZeroButTakesTheHandler)
{
    CEventHandler* handler = nullptr;
    EXPECT_EQ(mWindow->OnMouseDown(2, 2, 1, handler), 0);
    EXPECT_EQ(handler, mWindow.get());
    EXPECT_TRUE(mWindow->seen.empty());
}

TEST_F(FloatingWindowTest, DraggingOverTheCloseBoxShowsItPressed)
{
    const int32_t closeX = kX + kW - kCloseSide - 4;
    const int32_t closeY = kY + 2;
    mWindow->SetActive(1);
    CEventHandler* handler = nullptr;
    EXPECT_EQ(mWindow->OnMouseDown(closeX + 1, closeY + 1, 1, handler), 3);
    EXPECT_EQ(handler, mWindow.get());
    CPackedBitmapSet* frames = CFloatingWindow::CloseBoxBitmaps();
    const auto released = static_cast<uint8_t>(frames->getBitmap(0)->pixelAt(1, 1));
    const auto pressed = static_cast<uint8_t>(frames->getBitmap(1)->pixelAt(1, 1));
    // The two frames must differ at this pixel, or the drawing checks below would pass whichever
    // one was drawn.
    ASSERT_NE(released, pressed);
    // The pointer goes onto the box, off it and back on; the pressed look follows the pointer
    // while the button stays down.
    struct Step {
        int32_t x, y;
        uint8_t shown;
    } steps[] = {{closeX + 1, closeY + 1, pressed}, {kX + 40, kY + 25, released}, {closeX + 2, closeY, pressed}};
    for (const Step& step : steps) {
        EXPECT_EQ(mWindow->OnMouseDrag(step.x, step.y, 1), 1);
        mWindow->DrawWindow();
        EXPECT_TRUE(mFrame->is(closeX + 1, closeY + 1, step.shown)) << step.x << "," << step.y;
    }
    // Releasing over the box is what asks for the close, and it also clears the pressed flag.
    EXPECT_EQ(mWindow->OnMouseUp(closeX + 2, closeY, 1), CFloatingWindow::kCloseRequest);
    EXPECT_EQ(mWindow->GetFrameFlags() & CFloatingWindow::kClosePressed, 0u);
    EXPECT_EQ(mWindow->seen.back(), (SSeen{"up", 1, closeX + 2 - kX, closeY - kY, 1}));
}

TEST_F(FloatingWindowTest, ClampingAWindowWiderThanTheScreen)
{
    mWindow->SetRect(-5, 10, -5 + 300, 10 + 40);
    mWindow->ClampGeometry();
    // The width of 300 is cut to 160 - 1 = 159, and the left side at -5 moves to 0. The height and
    // the top already fit and stay.
    EXPECT_EQ(mWindow->width(), kScreenW - 1);
    EXPECT_EQ(mWindow->GetX(), 0);
    EXPECT_EQ(mWindow->GetY(), 10);

    // Off the bottom right: moved back so it ends before the last pixel.
    mWindow->SetRect(150, 100, 150 + 30, 100 + 30);
    mWindow->ClampGeometry();
    // 160 - 30 - 1 = 129 across, and 120 - 30 - 1 = 89 down.
    EXPECT_EQ(mWindow->GetX(), kScreenW - 30 - 1);
    EXPECT_EQ(mWindow->GetY(), kScreenH - 30 - 1);
}

TEST_F(FloatingWindowTest, BadSizeLimitsAreNamedByTheirExpression)
{
    // The limits the setters let through; a maximum set for a larger screen
    // no longer fits after a change to a smaller one.
    struct Case {
        // The first two rows also have a maximum below the minimum, yet the minimum against the
        // screen is the one named, so that check comes first.
        int32_t minW, minH, maxW, maxH, screenW, screenH;
        const char* expression;
    } cases[] = {
        {200, 10, 100, 100, kScreenW, kScreenH, "xMinSize <= PIXX"},
        {10, 130, 100, 100, kScreenW, kScreenH, "yMinSize <= PIXY"},
        {50, 10, 40, 100, kScreenW, kScreenH, "xMaxSize >= xMinSize"},
        {10, 50, 100, 40, kScreenW, kScreenH, "yMaxSize >= yMinSize"},
        {10, 10, 150, 100, 100, 120, "xMaxSize <= PIXX"},
        {10, 10, 100, 110, 160, 100, "yMaxSize <= PIXY"},
    };
    for (const Case& c : cases) {
        // Reset before the new frame is made, because assigning alone would build the new one
        // while the old one still exists. The limits are set on the full-size screen and only then
        // is it changed to the size of the case.
        mFrame.reset();
        mFrame = std::make_unique<TwoDFrame>(kScreenW, kScreenH, 8, 5);
        mWindow->SetMinSize(c.minW, c.minH);
        mWindow->SetMaxSize(c.maxW, c.maxH);
        mFrame.reset();
        mFrame = std::make_unique<TwoDFrame>(c.screenW, c.screenH, 8, 5);
        std::string failed;
        // A failed check arrives as a thrown string holding its expression. If nothing is thrown,
        // failed stays empty and the comparison reports it.
        try {
            mWindow->ClampGeometry();
        } catch (const std::string& expression) {
            failed = expression;
        }
        EXPECT_EQ(failed, c.expression);
    }
}

// The known buttons are 1, 2 and 4. A mask of 6 is 2 + 4 and gives 2, while 0x0C is 4 + 8 and
// gives 4 because 8 is not known; 8 alone fails the check.
TEST_F(FloatingWindowTest, ButtonFlagTakesTheLowestKnownButton)
{
    struct Case {
        int32_t mask, button;
    } cases[] = {{1, 1}, {2, 2}, {4, 4}, {6, 2}, {7, 1}, {0x0C, 4}};
    for (const Case& c : cases) EXPECT_EQ(CFloatingWindow::ButtonFlag(c.mask), c.button) << c.mask;
    EXPECT_THROW(CFloatingWindow::ButtonFlag(8), std::string);

    // Moves and masks without a known button never ask.
    CEventHandler* handler = nullptr;
    EXPECT_NO_THROW(mWindow->OnMouseMove(kX + 40, kY + 25));
    EXPECT_NO_THROW(mWindow->OnMouseDown(kX + 40, kY + 25, 8, handler));
    EXPECT_NO_THROW(mWindow->OnMouseUp(kX + 40, kY + 25, 0));
    EXPECT_EQ(mWindow->seen.back().button, 0);
}

TEST_F(FloatingWindowTest, TheActiveWindowAsksForTheCursorOfItsZone)
{
    // The cursors are compared by address, so a lookup by name must return the same object that
    // the window passes on.
    CMouseCursor* move = gCursorManager.GetCursor("mpmove.csr");
    CMouseCursor* sizeH = gCursorManager.GetCursor("mpsizeh.csr");
    CMouseCursor* sizeV = gCursorManager.GetCursor("mpsizev.csr");
    CMouseCursor* sizeHV = gCursorManager.GetCursor("mpsizehv.csr");
    EXPECT_EQ(mWindow->OnMouseMove(kX + 40, kY + 3), 0) << "inactive";
    EXPECT_TRUE(mManager.cursors.empty());
    // The pointer position is stored even when an inactive window asks for no cursor.
    EXPECT_EQ(gDesktop.GetLastPointerX(), kX + 40);

    mWindow->SetActive(1);
    // Over the close box the window still makes a request, with a null cursor. That differs from
    // the client area below, where it makes none and answers 0.
    struct Case {
        int32_t x, y;
        int answer;
        CMouseCursor* cursor;
    } cases[] = {
        {kX + 40, kY + 3, 1, move},
        {kX + kW - 6, kY + 3, 1, nullptr},
        {kX + kW - 2, kY + kH - 2, 1, sizeHV},
        {kX + kW - 2, kY + 25, 1, sizeH},
        {kX + 2, kY + 25, 1, sizeH},
        {kX + 40, kY + kH - 2, 1, sizeV},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison also proves that one move makes exactly one
        // request.
        mManager.cursors.clear();
        EXPECT_EQ(mWindow->OnMouseMove(c.x, c.y), c.answer) << c.x << "," << c.y;
        EXPECT_EQ(mManager.cursors, std::vector<CMouseCursor*>{c.cursor}) << c.x << "," << c.y;
    }
    mManager.cursors.clear();
    EXPECT_EQ(mWindow->OnMouseMove(kX + 40, kY + 25), 0);
    EXPECT_TRUE(mManager.cursors.empty());
    EXPECT_EQ(mWindow->seen.back(), (SSeen{"move", 0, 40, 25, 0}));
}

TEST_F(FloatingWindowTest, KeyBindingsActOnlyWhileActive)
{
    mWindow->GetControls()->AddSimpleBinding(gKeyManager.FindCellById(STag('mnuu')),
                                             bindingHandler<&CRecordingWindow::OnKey>, 0);
    // The key is pressed once, before the window is active. The same press counts in the frame
    // after activation and stops counting once the window is inactive again.
    press({72});
    frame();
    EXPECT_EQ(mWindow->keys, 0);
    mWindow->SetActive(1);
    // Activating the window makes it the focus owner, which is what lets its bindings act.
    EXPECT_EQ(gControlEventManager->GetFocusOwner(), mWindow.get());
    frame();
    EXPECT_EQ(mWindow->keys, 1);
    mWindow->SetActive(0);
    frame();
    EXPECT_EQ(mWindow->keys, 1);
}

// The list is compared in order, with each bitmap followed at once by its palette.
TEST_F(FloatingWindowTest, ArtFilesAreTheThreeFrameBitmaps)
{
    StringList files;
    CFloatingWindow::AddWindowArtFiles(files);
    std::vector<std::string> names;
    StringIter walk(files);
    while (!walk.isDone()) names.push_back(walk.next()->getText());
    // Each with the companions that exist: here their palettes.
    EXPECT_EQ(names, (std::vector<std::string>{"art\\closebox.pbg", "art\\closebox.ACT", "art\\sizebox.pbm",
                                               "art\\sizebox.ACT", "art\\titlebar.pbm", "art\\titlebar.ACT"}));
}

TEST_F(FloatingWindowTest, ActiveAndInactiveFrames)
{
    // A window of its own on a small screen: the whole frame is the golden.
    mWindow.reset();
    // The larger frame is released before the small one is made, after the window that used it.
    mFrame.reset();
    mFrame = std::make_unique<TwoDFrame>(48, 32, 8, 5);
    CFloatingWindow window(6, 4, 30, 20, STag('gold'));
    window.SetActive(1);
    window.DrawWindow();
    mFrame->expectGolden("window_active");

    // A new frame, so nothing drawn for the active window can remain in the inactive picture.
    mFrame.reset();
    mFrame = std::make_unique<TwoDFrame>(48, 32, 8, 5);
    window.SetActive(0);
    window.DrawWindow();
    mFrame->expectGolden("window_inactive");
    // Both rings in colour 0: outer at x, x + width, y and y + height - 1.
    for (auto [x, y] : {std::pair{6, 4}, {7, 5}, {36, 10}, {35, 10}, {20, 23}, {20, 22}})
        EXPECT_TRUE(mFrame->is(x, y, 0)) << x << "," << y;
    // Looks through all 48 x 32 pixels for the colour of the title bitmap's top left corner, which
    // serves as the mark of a drawn title bar.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_FALSE(mFrame->is(x, y, static_cast<uint8_t>(CFloatingWindow::TitleBitmap()->pixelAt(0, 0))))
                << "no title bar while inactive";
}

}  // namespace
