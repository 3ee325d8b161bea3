// The situation's floating windows and mouse: the cascade, dragging and
// sizing, the close requests, the cursor's hiding, the main window's
// geometry and the objects the mouse holds when they leave.
#include "situation_ui_fixture.h"

#include "scenery/objects/model_object.h"

namespace {

using namespace situation_ui_test;

// A window whose release answers as told and which reports its deletion.
class AnsweringWindow : public CFloatingWindow {
public:
    // The flag is taken by reference and set by the destructor, so the caller's bool must outlive
    // the window. The fixed place and size cover x 100 to 219 and y 100 to 189, so a press at
    // (150, 150) falls inside.
    AnsweringWindow(int answer, bool& deleted)
        : CFloatingWindow(100, 100, 120, 90, STag('test'))
        , mAnswer(answer)
        , mDeleted(deleted)
    {
    }
    ~AnsweringWindow() override { mDeleted = true; }
    // Turns each zone inside the window into the close box and leaves the outside alone, so a
    // press anywhere within it counts as one on the close box.
    int HitTest(int32_t x, int32_t y) override
    {
        return CFloatingWindow::HitTest(x, y) == kZoneOutside ? kZoneOutside : kZoneCloseBox;
    }
    // Names itself as the handler of the press, so that the release comes back to OnMouseUp and
    // its prepared answer is what the situation acts on.
    int OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*& handler) override
    {
        handler = this;
        return 1;
    }
    int OnMouseUp(int32_t, int32_t, int32_t) override { return mAnswer; }
    void OnClose() override { ++closeNotices; }
    int closeNotices = 0;

private:
    int mAnswer;
    // A reference rather than a copy: once the window is deleted, the caller's own flag is the one
    // thing left to ask.
    bool& mDeleted;
};

using SituationWindowsTest = SituationUiTest;

TEST_F(SituationWindowsTest, CascadePlacesEachNewWindowAndFallsBackOnTinyScreens)
{
    struct Case {
        int32_t width, height;
        int32_t firstX, firstY, secondX, secondY;
    };
    const Case cases[] = {
        {640, 480, 16, 16, 32, 32},
        // The smallest screen with room for the cascade, and one pixel less.
        {217, 167, 16, 16, 16, 16},
        {216, 167, 0, 0, 0, 0},
        {217, 166, 0, 0, 0, 0},
        {200, 150, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        MapScreen(c.width, c.height);
        // Both windows are built at (300, 300), a place that no case expects, so the coordinates
        // checked below can only have been set by AddWindow.
        auto* first = new CFloatingWindow(300, 300, 50, 40, STag('casc'));
        auto* second = new CFloatingWindow(300, 300, 50, 40, STag('casc'));
        // The second argument asks for the cascade; with false, as in the tests below, a window
        // stays where it was built. The third makes it the active window.
        gSituation->AddWindow(first, true, true);
        gSituation->AddWindow(second, true, true);
        EXPECT_EQ(first->GetX(), c.firstX);
        EXPECT_EQ(first->GetY(), c.firstY);
        EXPECT_EQ(second->GetX(), c.secondX);
        EXPECT_EQ(second->GetY(), c.secondY);
        // The new window is the active one; the others are not.
        EXPECT_TRUE(second->IsActive());
        EXPECT_FALSE(first->IsActive());
        EXPECT_EQ(gSituation->GetActiveWindow(), second);
        gSituation->CloseWindowsByTag(STag('casc'));
        EXPECT_EQ(gSituation->CountWindowsByTag(STag('casc')), 0);
    }
}

TEST_F(SituationWindowsTest, ListOrderFollowsTopAndBottomAndActiveFallsBackToTheMainWindow)
{
    auto* a = new CFloatingWindow(10, 10, 50, 40, STag('aaaa'));
    auto* b = new CFloatingWindow(10, 10, 50, 40, STag('bbbb'));
    // Added without being made active, the two leave the main window as the active one although
    // they are newer.
    gSituation->AddWindow(a, false, false);
    gSituation->AddWindow(b, false, false);
    EXPECT_EQ(gSituation->GetActiveWindow(), static_cast<CFloatingWindow*>(gSituation->GetMainWindow()));
    gSituation->BringWindowToTop(a);
    // The list runs from the bottom to the top: its back is the topmost window and its front the
    // lowest.
    EXPECT_EQ(gSituation->GetWindows().back(), a);
    gSituation->SendWindowToBottom(a);
    EXPECT_EQ(gSituation->GetWindows().front(), a);
    gSituation->SetActiveWindow(b);
    EXPECT_EQ(gSituation->FindWindowByTag(STag('bbbb')), b);
    EXPECT_TRUE(gSituation->HasWindow(b));
    // RemoveWindow takes b out but does not delete it, so b can still be asked. The activity
    // passes to a, even though a was sent to the bottom before.
    gSituation->RemoveWindow(b, true);
    EXPECT_FALSE(b->IsActive());
    EXPECT_TRUE(a->IsActive());
    // Once removed, b belongs to the test. Deleting it earlier would leave the situation's list
    // with a dangling pointer; a stays in the list and is left to Reset.
    delete b;
    // Reset closes every window.
    gSituation->Reset(true);
    EXPECT_TRUE(gSituation->GetWindows().empty());
}

TEST_F(SituationWindowsTest, SizeGripNeverReachesBeyondTheLastColumnAndRow)
{
    UseWindowMouse();
    auto* window = new CFloatingWindow(400, 300, 100, 80, STag('size'));
    gSituation->AddWindow(window, false, true);
    // The last column and row inside the window: 400 + 100 - 1 = 499 and 300 + 80 - 1 = 379. One
    // pixel further would be outside it.
    const int32_t gripX = 400 + 100 - 1;
    const int32_t gripY = 300 + 80 - 1;
    ASSERT_EQ(window->HitTest(gripX, gripY), CFloatingWindow::kZoneSizeGrip);
    // One frame with the button up comes first, so that the next one is seen as a new press on the
    // grip and not as a button already held.
    MouseFrame(gripX, gripY, 0);
    MouseFrame(gripX, gripY, 1);
    EXPECT_EQ(gSituation->GetDragWindow(), window);
    struct Step {
        int32_t x, y;
    };
    // The steps go inside the screen, beyond it, onto its last pixel and far beyond it again. The
    // bound is checked after each one, as a single frame past the limit would already matter.
    for (const Step step : {Step{520, 360}, Step{900, 700}, Step{639, 479}, Step{2000, 2000}}) {
        MouseFrame(step.x, step.y, 1);
        EXPECT_LE(window->GetX() + window->width(), kWidth - 1);
        EXPECT_LE(window->GetY() + window->height(), kHeight - 1);
    }
    // The loop's checks would also pass if the window never grew. The last step lies beyond both
    // edges, so here the far edges must sit exactly on the limit.
    EXPECT_EQ(window->GetX() + window->width(), kWidth - 1);
    EXPECT_EQ(window->GetY() + window->height(), kHeight - 1);
    MouseFrame(639, 479, 0);
    EXPECT_EQ(gSituation->GetDragWindow(), nullptr);
    EXPECT_FALSE(gSituation->IsPressHandled());
}

TEST_F(SituationWindowsTest, TitleDragMovesAMovableWindowOnly)
{
    UseWindowMouse();
    for (bool movable : {true, false}) {
        SCOPED_TRACE(movable ? "movable" : "fixed");
        auto* window = new CFloatingWindow(100, 100, 100, 80, STag('move'));
        window->SetMovable(movable);
        gSituation->AddWindow(window, false, true);
        // Makes sure that the press lands in the title; elsewhere the drag would not start and the
        // fixed case would pass for the wrong reason.
        ASSERT_EQ(window->HitTest(130, 102), CFloatingWindow::kZoneTitle);
        MouseFrame(130, 102, 0);
        MouseFrame(130, 102, 1);
        MouseFrame(170, 152, 1);
        MouseFrame(170, 152, 0);
        // The pointer goes from (130, 102) to (170, 152), 40 right and 50 down, so the movable
        // window goes from (100, 100) to (140, 150).
        EXPECT_EQ(window->GetX(), movable ? 140 : 100);
        EXPECT_EQ(window->GetY(), movable ? 150 : 100);
        // The next round puts its window on the same spot, so this one has to be gone before the
        // mouse presses there again.
        gSituation->CloseWindow(window, false);
    }
}

TEST_F(SituationWindowsTest, CloseAnswerDeletesAndRemoveAnswerOnlyTakesOut)
{
    UseWindowMouse();
    struct Case {
        int answer;
        bool deleted;
    };
    for (const Case c : {Case{CFloatingWindow::kCloseRequest, true}, Case{CFloatingWindow::kRemoveRequest, false}}) {
        SCOPED_TRACE(c.answer);
        bool deleted = false;
        auto* window = new AnsweringWindow(c.answer, deleted);
        gSituation->AddWindow(window, false, true);
        MouseFrame(150, 150, 0);
        MouseFrame(150, 150, 1);
        MouseFrame(150, 150, 0);
        // After a close request the window pointer is dangling. Only the flag may be read until it
        // has shown that the window is still alive.
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(gSituation->CountWindowsByTag(STag('test')), 0);
        EXPECT_EQ(gSituation->GetDragWindow(), nullptr);
        if (!deleted) {
            // Taken out but not deleted, the window has been told once through OnClose and now
            // belongs to the test, which has to delete it.
            EXPECT_EQ(window->closeNotices, 1);
            delete window;
        }
    }
}

TEST_F(SituationWindowsTest, CursorHidesAfterFiveStillSecondsOnlyWithDirectInputAndNoHold)
{
    struct Case {
        const char* name;
        bool direct;
        bool hold;
        bool hiddenAfterFive;
    };
    const Case cases[] = {
        {"direct input", true, false, true},
        {"direct input, hold", true, true, false},
        {"window mouse", false, false, false},
    };
    // Times count 65536 units to the second, so each frame here lasts one second and the full
    // countdown of 0x50000 is five frames.
    gFrameTime = 0x10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device of the round before must go before the next kind is set up; clearing the
        // pointer keeps it from naming a deleted device.
        delete gMouseInputDevice;
        gMouseInputDevice = nullptr;
        if (c.direct)
            UseDirectMouse();
        else
            UseWindowMouse();
        gSituation->SetCursorHold(c.hold);
        MouseFrame(50, 60, 0);
        EXPECT_EQ(gSituation->GetCursorHideCountdown(), 0x50000);
        // Four still frames take 0x40000 off the countdown where it runs, leaving 0x10000. The
        // cursor must still show, so hiding a frame early would be caught.
        for (int second = 1; second <= 4; ++second) MouseFrame(50, 60, 0);
        EXPECT_GT(gSituation->GetCursorHideCountdown(), 0);
        EXPECT_TRUE(gMouseInputDevice->IsCursorVisible());
        MouseFrame(50, 60, 0);
        // Only zero or not zero is compared, because with a hold or the window mouse the countdown
        // merely has to stay above zero.
        EXPECT_EQ(gSituation->GetCursorHideCountdown() == 0, c.hiddenAfterFive);
        EXPECT_EQ(gMouseInputDevice->IsCursorVisible(), !c.hiddenAfterFive);
        // Moving shows it again.
        MouseFrame(51, 60, 0);
        EXPECT_EQ(gSituation->GetCursorHideCountdown(), 0x50000);
        EXPECT_TRUE(gMouseInputDevice->IsCursorVisible());
    }
}

TEST_F(SituationWindowsTest, PointerOverTheViewIsTheCrossAndOverAWindowTheArrow)
{
    UseWindowMouse();
    MouseFrame(300, 300, 0);
    EXPECT_EQ(gCurrentCursor, gSituation->GetCrossCursor());
    auto* window = new CFloatingWindow(100, 100, 100, 80, STag('over'));
    gSituation->AddWindow(window, false, true);
    MouseFrame(150, 150, 0);
    EXPECT_EQ(gCurrentCursor, gSituation->GetArrowCursor());
    gSituation->ToggleRangeFinder();
    // The point (300, 300) is outside the window, so this is the view's cursor again, which the
    // range finder has changed from the cross.
    MouseFrame(300, 300, 0);
    EXPECT_EQ(gCurrentCursor, gSituation->GetRangeCursor());
}

TEST_F(SituationWindowsTest, MainWindowKeepsItsSavedGeometryOnTheScreen)
{
    struct Case {
        int32_t x, y, width, height;
        int32_t wantX, wantY, wantWidth, wantHeight;
        bool partial;
    };
    const Case cases[] = {
        // Nothing saved: the whole screen.
        {-1, -1, -1, -1, 0, 0, 639, 479, false},
        {40, 30, 300, 200, 40, 30, 300, 200, true},
        // The corner stays 100 pixels inside, the far edges on the screen.
        {600, 450, 300, 300, 540, 380, 100, 100, true},
        {0, 0, 700, 500, 0, 0, 640, 480, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // CMainWindow takes its geometry from these four globals when it is built, so they are set
        // before the window is declared. Saved values of 600, 450 and 300 x 300 become 540, 380
        // and 100 x 100, as 640 - 100 = 540 and 480 - 100 = 380.
        mainWinXPos = c.x;
        mainWinYPos = c.y;
        mainWinXSize = c.width;
        mainWinYSize = c.height;
        CMainWindow window;
        EXPECT_EQ(window.GetX(), c.wantX);
        EXPECT_EQ(window.GetY(), c.wantY);
        EXPECT_EQ(window.width(), c.wantWidth);
        EXPECT_EQ(window.height(), c.wantHeight);
        EXPECT_EQ(window.IsPartial() != 0, c.partial);
        // A double click in the view covers the screen again.
        window.OnDoubleClick(CFloatingWindow::kZoneClient, 5, 5);
        EXPECT_EQ(window.IsPartial(), 0);
    }
}

TEST_F(SituationWindowsTest, MovingTheMainWindowStoresItsGeometryAndAsksForAClearedScreen)
{
    CMainWindow* main = gSituation->GetMainWindow();
    ASSERT_NE(main, nullptr);
    main->SetSize(300, 200);
    main->SetPosition(20, 10);
    EXPECT_EQ(mainWinXPos, 20);
    EXPECT_EQ(mainWinYPos, 10);
    EXPECT_EQ(mainWinXSize, 300);
    EXPECT_EQ(mainWinYSize, 200);
    // Cleared first, so that the 8 found below can only come from the refresh. The lower clip edge
    // is 10 + 200 = 210, the row at y + height.
    gScreenRefreshCount = 0;
    gSituation->RefreshMainWindow(true);
    EXPECT_EQ(gScreenRefreshCount, 8);
    EXPECT_EQ(gFrameBuffer.xMin, 20);
    EXPECT_EQ(gFrameBuffer.yMax, 210);
}

TEST_F(SituationWindowsTest, DragFrameIsDrawnOnlyWhileTheMainWindowIsDragged)
{
    UseWindowMouse();
    CMainWindow* main = gSituation->GetMainWindow();
    main->SetSize(300, 200);
    main->SetPosition(20, 10);
    gSituation->RefreshMainWindow(true);
    main->DrawWindow();
    // Not being dragged, the window draws no frame: its corner pixel keeps the cleared value,
    // which gives the later 255 something to differ from.
    EXPECT_EQ(Pixel(20, 10), 0);
    // The grip of the frame-less main window still sizes it.
    ASSERT_EQ(main->HitTest(319, 209), CFloatingWindow::kZoneSizeGrip);
    MouseFrame(319, 209, 0);
    MouseFrame(319, 209, 1);
    ASSERT_EQ(gSituation->GetDragWindow(), main);
    // The drag has begun, so the same call now draws the frame. It is one pixel thick: the corner
    // (20, 10) is set and (21, 11), just inside, is not.
    main->DrawWindow();
    EXPECT_EQ(Pixel(20, 10), 255);
    EXPECT_EQ(Pixel(21, 11), 0);
    // The window's rectangle ends at x + width, y + height.
    EXPECT_EQ(Pixel(320, 100), 255);
    EXPECT_EQ(Pixel(100, 210), 255);
    // The size grip (index 60) sits in the bottom-right corner.
    EXPECT_EQ(Pixel(317, 207), 60);
    // The release ends the drag, so that the main window is not left as the drag window when the
    // test is over.
    MouseFrame(319, 209, 0);
}

TEST_F(SituationWindowsTest, ObjectsTheMouseHoldsAreForgottenWhenTheyLeave)
{
    auto* object = new CModelObject;
    gSituation->AddWorldObject(object);
    // The situation keeps a bare pointer to the clicked object. Removing the object has to clear
    // it together with the click time, or a later click would be compared with an object that has
    // left.
    gSituation->SetLastClickedObject(object);
    gSituation->RemoveWorldObject(object, true);
    EXPECT_EQ(gSituation->GetLastClickedObject(), nullptr);
    EXPECT_EQ(gSituation->GetLastClickTime(), 0u);
}

} // namespace
