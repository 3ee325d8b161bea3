/*
 * Feeds hand-built mouse events to containers and buttons and checks who gets focus, which
 * handlers run, in what order and with which coordinates. It also checks the size, position and
 * child-list rules those events depend on. Probe components and a probe container append one line
 * per handler call to a shared log, and the event tests compare the whole log, so a lost, extra or
 * reordered call fails. A fixture fixes the screen at 640 by 480, from which the expected limits
 * follow, and empties the log before each test. Children belong to the tests, and containers are
 * handed plain pointers to them.
 */
#include "shell/ui/container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/video/frame_buffer.h"
#include "shell/ui/pbg_button.h"
#include "shell/ui/text_button.h"

namespace {

// Shared by all probes, so calls to different objects stay in one order. Tests with several phases
// clear it between them.
std::vector<std::string> gLog;

// Builds lines such as "a mouse k2 5,6": name, handler, kind number, then the coordinates as the
// handler saw them. Focus and mouse kinds are numbered separately, so k1 is a gained focus in a
// focus line but a click in a mouse line.
std::string describe(const char* who, const char* what, const SComponentEvent& event)
{
    return std::string(who) + " " + what + " k" + std::to_string(event.kind) + " " + std::to_string(event.x) + "," +
            std::to_string(event.y);
}

// A component that logs what reaches it.
class CProbe : public CComponent {
public:
    CProbe(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) : mName(name)
    {
        SetPosition(x, y);
        SetSize(w, h);
    }
    int OnFocusEvent(SComponentEvent& event) override
    {
        gLog.push_back(describe(mName, "focus", event));
        return 0;
    }
    int OnMouseEvent(SComponentEvent& event) override
    {
        gLog.push_back(describe(mName, "mouse", event));
        return 0;
    }
    // The pointer is kept, not the text, so the name must outlive the probe; the tests pass string
    // literals.
    const char* mName;
};

// A container that logs its own handlers.
class CProbeContainer : public CContainer {
public:
    int OnFocusEvent(SComponentEvent& event) override
    {
        // The cast gives null when the target is not a probe, a nested container for instance, and
        // the line then carries no " @name" suffix.
        const auto* probe = dynamic_cast<const CProbe*>(event.target);
        gLog.push_back(describe("box", "focus", event) + (probe ? std::string(" @") + probe->mName : ""));
        return 0;
    }
    int OnMouseEvent(SComponentEvent& event) override
    {
        gLog.push_back(describe("box", "mouse", event));
        return 0;
    }
};

// The frame buffer description is global and the containers take their screen limits from it, so
// it is saved before each test and put back after it.
class ToolkitTest : public testing::Test {
protected:
    void SetUp() override
    {
        mSaved = gFrameBuffer;
        gFrameBuffer.xSize = 640;
        gFrameBuffer.ySize = 480;
        gLog.clear();
    }
    void TearDown() override { gFrameBuffer = mSaved; }

    // The target starts as null, and the click count as 1. The default button value of 1 counts as
    // a held button; tests pass 0 for events without one.
    static SComponentEvent mouse(int32_t kind, int32_t x, int32_t y, int32_t buttons = 1)
    {
        SComponentEvent event;
        event.Set(nullptr, kind, 1000.0f, buttons, x, y, 1);
        return event;
    }

    FrameBufferDesc mSaved;
};

TEST_F(ToolkitTest, EventRecords)
{
    SComponentEvent event;
    CProbe probe("p", 0, 0, 10, 10);
    event.Set(&probe, kMouseClick, 5.0f, 2, 3, 4, 1);
    EXPECT_TRUE(event.HasButton());
    EXPECT_TRUE(event.IsSingleClick());
    event.count = 2;
    EXPECT_FALSE(event.IsSingleClick());
    // Not every nonzero button value counts: 2 was accepted above, 8 is not.
    event.Set(&probe, kMouseClick, 5.0f, 8, 3, 4, 1);
    EXPECT_FALSE(event.HasButton());
    // The record still holds 3, 4, 1 and 8 from the last Set, so the zero sum below shows that
    // SetFocus wipes them.
    event.SetFocus(&probe, kFocusLost);
    EXPECT_EQ(event.target, &probe);
    EXPECT_EQ(event.kind, kFocusLost);
    EXPECT_EQ(event.x + event.y + event.count + event.buttons, 0);
    EXPECT_EQ(event.time, 0.0f);
}

TEST_F(ToolkitTest, SizeLimits)
{
    CContainer box;
    // A new container has a minimum of 10 by 10, so 5 is raised to 10.
    box.SetSize(5, 5);
    EXPECT_EQ(box.width(), 10);
    EXPECT_EQ(box.height(), 10);
    box.SetMinSize(1, 1);
    box.SetSize(1, 1);
    EXPECT_EQ(box.width(), 1);
    // The minimum itself never drops below 1, whether zero or a negative value is asked for.
    box.SetMinSize(0, -3);
    EXPECT_EQ(box.GetMinWidth(), 1);
    EXPECT_EQ(box.GetMinHeight(), 1);
    box.ResetMinSize();
    box.SetSize(1, 1);
    EXPECT_EQ(box.width(), 10);
    // The requested maximum height of 2000 is cut to 479, one less than the screen height. The
    // width limit of 200 is kept, but it is exclusive: asking for 300 gives 199.
    box.SetMaxSize(200, 2000);
    EXPECT_EQ(box.GetMaxHeight(), 479);
    box.SetSize(300, 300);
    EXPECT_EQ(box.width(), 199);
    box.ResetMaxSize();
    EXPECT_EQ(box.GetMaxWidth(), 640);
    // Back to following the screen: the same limit as a fresh container.
    box.SetSize(5000, 5000);
    EXPECT_EQ(box.width(), 639);
    EXPECT_EQ(box.height(), 479);
    // A fresh container can be at most one pixel smaller than the screen.
    CContainer fresh;
    fresh.SetSize(5000, 5000);
    EXPECT_EQ(fresh.width(), 639);
    EXPECT_EQ(fresh.height(), 479);
}

TEST_F(ToolkitTest, KeptOnScreen)
{
    CContainer box;
    box.SetSize(100, 50);
    // The right edge must stay inside the screen with one pixel to spare: 640 - 100 - 1 = 539. The
    // y of 10 already fits and is left alone.
    box.SetPosition(700, 10);
    EXPECT_EQ(box.GetX(), 539);
    EXPECT_EQ(box.GetY(), 10);
    box.SetPosition(-5, -7);
    EXPECT_EQ(box.GetX(), 0);
    EXPECT_EQ(box.GetY(), 0);
    box.SetPosition(500, 400);
    // Growing can move the container too. At 500,400 the new size would overrun the screen, so the
    // position is pulled back to 640 - 200 - 1 = 439 and 480 - 100 - 1 = 379.
    box.SetSize(200, 100);
    EXPECT_EQ(box.GetX(), 439);
    EXPECT_EQ(box.GetY(), 379);
    box.SetKeepOnScreen(false);
    box.SetPosition(700, -3);
    EXPECT_EQ(box.GetX(), 700);
    EXPECT_EQ(box.GetY(), -3);
}

TEST_F(ToolkitTest, ChildrenAndTheirSurfaces)
{
    CContainer box;
    box.SetSize(200, 100);
    box.SetPosition(50, 60);
    CProbe child("a", 10, 20, 30, 40);
    EXPECT_EQ(box.AddChild(&child), 1);
    // AddChild returns the resulting child count. A child already present, or null, leaves it at
    // 1.
    EXPECT_EQ(box.AddChild(&child), 1);
    EXPECT_EQ(box.AddChild(nullptr), 1);
    EXPECT_EQ(child.GetParent(), &box);
    // Origins are screen positions, the parent's position plus the child's own: 50 + 10 and 60 +
    // 20. Moving the parent carries the child along, giving 100 + 10 below.
    EXPECT_EQ(child.originX(), 60);
    EXPECT_EQ(child.originY(), 80);
    box.SetPosition(100, 60);
    EXPECT_EQ(child.originX(), 110);
    // A child reaching past its parent is clipped by it.
    child.SetSize(500, 10);
    // The clip edge is the last visible column, inclusive. The child alone would reach 110 + 499 =
    // 609, but the parent ends at 299.
    EXPECT_EQ(child.clipRight(), 100 + 199);

    // Owns the extra probes, since the container only receives raw pointers. The loop starts at 1
    // because the first child already fills one of the 40 places.
    std::vector<std::unique_ptr<CProbe>> more;
    for (int i = 1; i < CContainer::kMaxChildren; ++i) {
        more.push_back(std::make_unique<CProbe>("m", 0, 0, 5, 5));
        box.AddChild(more.back().get());
    }
    EXPECT_EQ(box.GetChildCount(), 40);
    CProbe extra("x", 0, 0, 5, 5);
    try {
        box.AddChild(&extra);
        FAIL() << "a 41st child was taken";
    } catch (const VRK_WinException& exception) {
        EXPECT_STREQ(exception.getMessage(), "Too many max children!");
        EXPECT_STREQ(exception.getUserMessageText(),
                "An unexpected error has occurred.  The requested action cannot be completed.");
    }
    EXPECT_EQ(box.GetChildCount(), 40);
    // The refused child must be left without a parent, as if it had never been offered.
    EXPECT_EQ(extra.GetParent(), nullptr);
    try {
        extra.SetParent(nullptr);
        FAIL() << "a null parent was taken";
    } catch (const VRK_WinException& exception) {
        EXPECT_STREQ(exception.getMessage(), "ERROR: CComponent::parent == NULL.");
    }
}

TEST_F(ToolkitTest, GeometryHelpers)
{
    CProbe probe("p", 0, 0, 1, 1);
    // The arguments are left, top, right and bottom, not a size: 40 - 10 = 30 wide and 70 - 20 =
    // 50 high. Right and bottom are exclusive, so 39,69 is inside while 40 or 70 is not.
    probe.SetRect(10, 20, 40, 70);
    int32_t x, y, w, h;
    probe.GetRect(x, y, w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 50);
    EXPECT_TRUE(probe.Contains(10, 20));
    EXPECT_TRUE(probe.Contains(39, 69));
    EXPECT_FALSE(probe.Contains(40, 69));
    EXPECT_FALSE(probe.Contains(39, 70));
    EXPECT_EQ(probe.ToLocalX(15), 5);
    EXPECT_EQ(probe.ToLocalY(25), 5);
}

// The point 40,40 lies in both children. A press searches from the first child added, FindChildAt
// from the last, so the two give different answers for the same point.
TEST_F(ToolkitTest, PressFocusesTheEarlierChildButFindChildAtTheLater)
{
    CProbeContainer box;
    box.SetSize(300, 200);
    CProbe a("a", 10, 10, 50, 50);
    CProbe b("b", 30, 30, 50, 50);
    box.AddChild(&a);
    box.AddChild(&b);
    EXPECT_EQ(box.FindChildAt(40, 40), &b);
    EXPECT_EQ(box.FindChildAt(15, 15), &a);
    EXPECT_EQ(box.FindChildAt(200, 150), nullptr);
    SComponentEvent down = mouse(kMouseButtonDown, 40, 40);
    box.HandleMouseButton(down);
    EXPECT_EQ(box.GetFocus(), &a);
    // Hidden or disabled children take no focus.
    a.SetEnabled(false);
    box.HandleMouseButton(down);
    EXPECT_EQ(box.GetFocus(), &b);
    // With one child disabled and the other hidden, the press hits nothing and the focus b held is
    // cleared.
    b.SetVisible(false);
    box.HandleMouseButton(down);
    EXPECT_EQ(box.GetFocus(), nullptr);
    // Finding looks at visibility only.
    EXPECT_EQ(box.FindChildAt(40, 40), &a);
}

TEST_F(ToolkitTest, MouseAndFocusEventsArriveInOrder)
{
    CProbeContainer box;
    box.SetSize(300, 200);
    CProbe a("a", 10, 10, 20, 20);
    CProbe b("b", 100, 10, 20, 20);
    box.AddChild(&a);
    box.AddChild(&b);

    // The focus change is reported before the press that caused it, and each event reaches the
    // child before the box. Both see coordinates relative to the child: 15 - 10 = 5 and 16 - 10 =
    // 6.
    SComponentEvent event = mouse(kMouseButtonDown, 15, 16);
    box.HandleMouseButton(event);
    event = mouse(kMouseDrag, 17, 18);
    box.HandleMouseButton(event);
    // A release inside the focused child produces two events, a click (k1) first and then the
    // button-up (k4).
    event = mouse(kMouseButtonUp, 19, 20);
    box.HandleMouseButton(event);
    EXPECT_EQ(gLog, (std::vector<std::string>{
                            "a focus k1 0,0",
                            "box focus k1 0,0 @a",
                            "a mouse k2 5,6",
                            "box mouse k2 5,6",
                            "a mouse k8 7,8",
                            "box mouse k8 7,8",
                            "a mouse k1 19,20", // the click keeps the container's coordinates
                            "box mouse k1 19,20",
                            "a mouse k4 9,10",
                            "box mouse k4 9,10",
                    }));

    // Pressing on b: a loses the focus first.
    gLog.clear();
    event = mouse(kMouseButtonDown, 105, 15);
    box.HandleMouseButton(event);
    // Released outside b: no click, but b still gets the button-up.
    event = mouse(kMouseButtonUp, 200, 150);
    box.HandleMouseButton(event);
    EXPECT_EQ(gLog, (std::vector<std::string>{
                            "a focus k2 0,0",
                            "box focus k2 0,0 @a",
                            "b focus k1 0,0",
                            "box focus k1 0,0 @b",
                            "b mouse k2 5,5",
                            "box mouse k2 5,5",
                            "b mouse k4 100,140",
                            "box mouse k4 100,140",
                    }));

    // Pressing on nothing drops the focus; events without a button and
    // other kinds are dropped.
    gLog.clear();
    // With no child under the pointer, the box alone gets the press, in its own coordinates.
    event = mouse(kMouseButtonDown, 250, 150);
    box.HandleMouseButton(event);
    event = mouse(kMouseButtonUp, 105, 15, 0);
    box.HandleMouseButton(event);
    event = mouse(kMouseReset, 105, 15);
    box.HandleMouseButton(event);
    EXPECT_EQ(gLog, (std::vector<std::string>{
                            "b focus k2 0,0",
                            "box focus k2 0,0 @b",
                            "box mouse k2 250,150",
                    }));
    EXPECT_EQ(box.GetFocus(), nullptr);
}

TEST_F(ToolkitTest, MovesGoToTheFirstChildUnderThePointer)
{
    CProbeContainer box;
    box.SetSize(300, 200);
    CProbe a("a", 10, 10, 50, 50);
    CProbe b("b", 30, 30, 50, 50);
    box.AddChild(&a);
    box.AddChild(&b);
    // Unlike button events, moves are delivered with no button held.
    SComponentEvent event = mouse(kMouseMove, 40, 45, 0);
    box.HandleMouseMove(event);
    a.SetEnabled(false);
    // The same event object is sent again. That b sees 40 - 30 = 10 and 45 - 30 = 15 shows that
    // the first call left the event in the box's coordinates.
    box.HandleMouseMove(event);
    event = mouse(kMouseMove, 250, 150, 0);
    box.HandleMouseMove(event);
    EXPECT_EQ(gLog, (std::vector<std::string>{
                            "a mouse k64 30,35",
                            "box mouse k64 30,35",
                            "b mouse k64 10,15",
                            "box mouse k64 10,15",
                            "box mouse k64 250,150",
                    }));
}

TEST_F(ToolkitTest, NestedContainersPassEventsDown)
{
    CProbeContainer outer;
    outer.SetSize(300, 200);
    CContainer inner;
    inner.SetSize(80, 80);
    inner.SetPosition(100, 100);
    CProbe leaf("leaf", 10, 10, 20, 20);
    outer.AddChild(&inner);
    inner.AddChild(&leaf);
    // Each level subtracts its child's position: 115,118 becomes 15,18 in the inner container and
    // 5,8 in the leaf. The outer box logs last and sees 15,18 again, so the inner level's shift is
    // undone by then.
    SComponentEvent event = mouse(kMouseButtonDown, 115, 118);
    outer.HandleMouseButton(event);
    EXPECT_EQ(outer.GetFocus(), &inner);
    EXPECT_EQ(inner.GetFocus(), &leaf);
    EXPECT_EQ(gLog, (std::vector<std::string>{
                            "box focus k1 0,0",  // the outer box focuses the inner one first
                            "leaf focus k1 0,0",
                            "leaf mouse k2 5,8",
                            "box mouse k2 15,18",
                    }));
}

TEST_F(ToolkitTest, InvisibleButtonReportsFocusAndClicks)
{
    CContainer box;
    box.SetSize(300, 200);
    CInvisibleButton button;
    int32_t focused = 0;
    // The button writes its focus state through this pointer, so the variable has to stay alive as
    // long as the button can gain or lose focus.
    button.SetFocusFlag(&focused);
    button.SetPosition(10, 10);
    button.SetSize(40, 20);
    box.AddChild(&button);
    SComponentEvent event = mouse(kMouseButtonDown, 20, 20);
    box.HandleMouseButton(event);
    EXPECT_EQ(focused, 1);
    EXPECT_TRUE(button.IsPressed());
    // The press alone marks the button as hovered; no move event came before it.
    EXPECT_TRUE(button.IsHovered());
    event = mouse(kMouseButtonUp, 20, 20);
    box.HandleMouseButton(event);
    EXPECT_TRUE(button.IsClicked());
    EXPECT_FALSE(button.IsPressed());
    // The click stays recorded after the release until it is cleared explicitly.
    button.ClearClicked();
    event = mouse(kMouseButtonDown, 200, 150);
    box.HandleMouseButton(event);
    EXPECT_EQ(focused, 0);
    SComponentEvent reset = mouse(kMouseReset, 0, 0);
    // Sent straight to the button, because the container's HandleMouseButton drops this kind.
    button.OnMouseEvent(reset);
    EXPECT_FALSE(button.IsClicked());
}

TEST_F(ToolkitTest, BitmapButtonStatesCycleOnClicks)
{
    CPBGButton button;
    button.SetStateCount(3);
    std::vector<int32_t> states;
    for (int i = 0; i < 4; ++i) {
        SComponentEvent click;
        click.Set(&button, kMouseClick, 0.0f, 1, 0, 0, 1);
        button.OnMouseEvent(click);
        states.push_back(button.GetState());
    }
    // Each click advances the state by one and wraps at the count of 3, so the fourth click is
    // back at 1.
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 0, 1}));
    SComponentEvent down = mouse(kMouseButtonDown, 0, 0);
    button.OnMouseEvent(down);
    EXPECT_TRUE(button.IsPressed());
    button.SetEnabled(false);
    SComponentEvent click;
    click.Set(&button, kMouseClick, 0.0f, 1, 0, 0, 1);
    // A click on a disabled button leaves it unpressed but does not advance the state, which stays
    // at 1.
    button.OnMouseEvent(click);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.GetState(), 1);
}

} // namespace

namespace {

// Forgetting the focused child leaves no focus behind: a release or a drag
// after it reaches no former child, which its owner may have deleted
// meanwhile. The other children keep their order.
TEST_F(ToolkitTest, RemoveChildForgetsTheFocusToo)
{
    CProbeContainer box;
    box.SetSize(300, 200);
    CProbe a("a", 10, 10, 20, 20);
    CProbe b("b", 100, 10, 20, 20);
    CProbe c("c", 200, 10, 20, 20);
    box.AddChild(&a);
    box.AddChild(&b);
    box.AddChild(&c);
    SComponentEvent down = mouse(kMouseButtonDown, 15, 16);
    box.HandleMouseButton(down);
    ASSERT_EQ(box.GetFocus(), &a);
    box.RemoveChild(&a);
    EXPECT_EQ(box.GetChildCount(), 2);
    EXPECT_EQ(box.GetFocus(), nullptr);
    EXPECT_EQ(box.GetChild(0), &b);
    EXPECT_EQ(box.GetChild(1), &c);
    // An index past the last child gives null rather than an error.
    EXPECT_EQ(box.GetChild(2), nullptr);
    EXPECT_EQ(box.FindChildAt(15, 16), nullptr);
    gLog.clear();
    for (const int32_t kind : {kMouseDrag, kMouseButtonUp}) {
        SComponentEvent event = mouse(kind, 15, 16);
        box.HandleMouseButton(event);
    }
    // Searching backwards from position 0 matches only at the start of the line, so this rejects
    // lines written by a itself and still allows the box's own.
    for (const std::string& line : gLog) EXPECT_EQ(line.rfind("a ", 0), std::string::npos) << line;
    // No child any more, and null: nothing changes.
    box.RemoveChild(&a);
    box.RemoveChild(nullptr);
    EXPECT_EQ(box.GetChildCount(), 2);
    // A child that is not focused leaves the focus alone.
    SComponentEvent onC = mouse(kMouseButtonDown, 205, 16);
    box.HandleMouseButton(onC);
    ASSERT_EQ(box.GetFocus(), &c);
    box.RemoveChild(&b);
    EXPECT_EQ(box.GetFocus(), &c);
    EXPECT_EQ(box.GetChild(0), &c);
    // The children are the caller's still, and may be added again.
    EXPECT_EQ(box.AddChild(&a), 2);
    EXPECT_EQ(box.GetChild(1), &a);
}

} // namespace
