// Window timers: five slots a window, each due timer fired once a pump,
// stopped with its window; the forms' timers, fonts, help context and
// minimise command.
#include "shell/app/window_timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "shell/app/form_view.h"

namespace {

TEST(WindowTimers, FiveSlots)
{
    std::vector<uint32_t> fired;
    CWindowTimers timers([&](uint32_t id) { fired.push_back(id); });
    for (uint32_t id = 1; id <= 5; ++id) EXPECT_EQ(timers.SetTimer(id * 10, 50), id * 10);
    EXPECT_EQ(timers.SetTimer(60, 50), 0u) << "a sixth timer has no slot";
    EXPECT_EQ(timers.SetTimer(30, 80), 30u) << "a running id restarts in its slot";
    // 0 is both SetTimer's refusal and GetTimerId's answer for a free slot, so it cannot name a
    // timer.
    EXPECT_EQ(timers.SetTimer(0, 50), 0u);
    EXPECT_TRUE(timers.KillTimer(20));
    EXPECT_FALSE(timers.KillTimer(20));
    // Ids 10 to 50 took slots 0 to 4 in order, so killing 20 frees slot 1, and the next new id
    // goes there.
    EXPECT_EQ(timers.GetTimerId(1), 0u);
    EXPECT_EQ(timers.SetTimer(60, 50), 60u);
    EXPECT_EQ(timers.GetTimerId(1), 60u);
    timers.KillTimers();
    for (int slot = 0; slot < CWindowTimers::kSlots; ++slot) EXPECT_EQ(timers.GetTimerId(slot), 0u);
    // Far past the 50 and 80 ms periods, so a timer that survived KillTimers would fire now.
    CWindowTimers::DispatchDue(platform::timerMilliseconds() + 10000);
    EXPECT_TRUE(fired.empty());
}

TEST(WindowTimers, ADueTimerFiresOnceAPump)
{
    std::vector<uint32_t> fired;
    CWindowTimers timers([&](uint32_t id) { fired.push_back(id); });
    // The clock is read on both sides of SetTimer, so the due time lies between before + 100 and
    // after + 100 however slow the run is.
    const uint32_t before = platform::timerMilliseconds();
    timers.SetTimer(7, 100);
    const uint32_t after = platform::timerMilliseconds();
    CWindowTimers::DispatchDue(before + 99);
    EXPECT_TRUE(fired.empty()) << "not due before its period";
    // Long overdue, it still fires once, then waits a period again.
    CWindowTimers::DispatchDue(after + 5000);
    CWindowTimers::DispatchDue(after + 5000);
    EXPECT_EQ(fired, (std::vector<uint32_t>{7}));
    // The new period counts from the pump that fired, not from the missed due time: 5000 + 100.
    CWindowTimers::DispatchDue(after + 5100);
    EXPECT_EQ(fired, (std::vector<uint32_t>{7, 7}));
}

TEST(WindowTimers, AHandlerMayCloseWindows)
{
    std::vector<uint32_t> fired;
    std::unique_ptr<CWindowTimers> second;
    // Both timers are due in the same pump, and the first handler destroys the second window's
    // timers. DispatchDue must cope with that mid-pass and not fire 2.
    CWindowTimers first([&](uint32_t id) {
        fired.push_back(id);
        second.reset();
    });
    second = std::make_unique<CWindowTimers>([&](uint32_t id) { fired.push_back(id); });
    first.SetTimer(1, 10);
    second->SetTimer(2, 10);
    CWindowTimers::DispatchDue(platform::timerMilliseconds() + 1000);
    EXPECT_EQ(fired, (std::vector<uint32_t>{1}));
}

// Records timer ids and counts minimise requests in place of acting on them.
class TimedForm : public CVRKDefaultFormView {
public:
    void OnTimer(uint32_t id) override { timers.push_back(id); }
    void MinimizeMainWindow() override { ++minimized; }
    std::vector<uint32_t> timers;
    int minimized = 0;
};

TEST(FormView, TimersFontsHelpAndMinimise)
{
    TimedForm form;
    form.OnInitialUpdate();
    form.AddFont("Arial", 14, 0, 0, 0, 0, 0);
    form.AddFont("Arial", 20);
    EXPECT_EQ(form.GetFontCount(), 2);
    EXPECT_NE(form.GetFont(0), nullptr);
    // Two fonts were added, so index 2 is one past the end and gives null.
    EXPECT_EQ(form.GetFont(2), nullptr);

    form.SetTimer(3, 100);
    CWindowTimers::DispatchDue(platform::timerMilliseconds() + 1000);
    EXPECT_EQ(form.timers, (std::vector<uint32_t>{3}));
    // Leaving the form stops its timers.
    form.OnFormLeave();
    // Timer 3 was the first one set, so it had held slot 0.
    EXPECT_EQ(form.GetTimers().GetTimerId(0), 0u);

    // Minimise (2001) minimises; help (2000) shows nothing and stays.
    form.FindButton(2000)->Click();
    EXPECT_EQ(form.minimized, 0);
    form.FindButton(2001)->Click();
    EXPECT_EQ(form.minimized, 1);

    CUIMouseMove zone;
    zone.SetControlId(12);
    EXPECT_EQ(form.OnContextMenu(&zone), 12) << "a form asks for the zone's own topic";
    // With no control given, the form answers with the fixed topic 9999.
    EXPECT_EQ(form.OnContextMenu(nullptr), 9999);
}

}  // namespace
