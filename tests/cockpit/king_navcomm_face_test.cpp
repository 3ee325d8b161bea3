// The KX 155 nav/comm face ('k155'): over the real set its held digits and
// knobs, the channel button's click and hold, the nav transfer's two-second
// hold, double clicks, the press order by mode, the keyboard selection and
// the focus that ends by itself; over a set and navigation of the test's own
// the blink, the deviation needle, the bearing readouts and the timer as
// drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "avionics/radio/kx155_radio.h"
#include "cockpit/king/king_navcomm_gauge.h"
#include "radio_gauge_fixture.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/navigation_fixture.h"
#include "render/images/color_tables.h"
#include "sim/situation.h"

namespace {

using namespace radio_gauge_test;

// The face at (0, 20); 'caNN' is hit at the panel point (5 + 20 (NN - 1),
// 65), below the window.
std::string kx155Tags(const char* radi = "<radi>\nkx15\n1\n")
{
    // The face starts at y 20 and the areas lie at 42 to 50 within it, so the panel row 65 lands
    // at 45, inside them. Area 21 ends at x 412, still within the 430 of the face. A test passes
    // its own radi text to name another set, or an empty one to name none.
    std::string tags = std::string("<size>\n0\n20\n430\n60\n") + radi;
    for (int n = 1; n <= 21; ++n) {
        const std::string tag = (n < 10 ? "ca0" : "ca") + std::to_string(n);
        // The area's help text is its own tag, so the help a probe captures tells which area
        // answered: area 3 gives "ca03".
        tags += area(tag.c_str(), 2 + 20 * (n - 1), 42, 12 + 20 * (n - 1), 50, "<help>\n" + tag + "\n");
    }
    return tags;
}

// Area n covers 2 to 12 past 20 (n - 1), and 5 falls inside it. For area 3 that is 45 within 42 to
// 52, with a gap of 10 before area 4 begins.
int32_t kx155X(int n) { return 5 + 20 * (n - 1); }
constexpr int32_t kKX155Y = 65;
// The window's text row: the face's y 20 + top 5 + 2.
constexpr int32_t kKX155Row = 27;

// A set whose localizer record the test decides.
class CKX155TestSet : public CBKNavCommKX155Radio {
public:
    // The readouts ask the set for this, so a row can claim an ILS without putting a station into
    // the navigation data.
    bool HasStationILS() const override { return ils; }
    bool ils = false;
};

// A face over a set and navigation of the test's own when they are given.
class CKX155Probe : public CBKNavCommKX155Gauge {
public:
    // Keeps the first help line instead of drawing it, with null stored as an empty string. The
    // text stays until the next call, so a test must clear it before it checks that no help came.
    int DrawHelpText(const char* line1, const char*, const char*, const char*, int32_t) override
    {
        help = line1 ? line1 : "";
        return 1;
    }
    CBKNavCommKX155Radio* set = nullptr;
    bool fakeNavigation = false;
    // Handed to the face in place of its own computation while fakeNavigation is set, so a test
    // can change one field between two draws.
    SNavigation navigation;
    std::string help;

protected:
    // Without a set of its own the probe falls back to the real lookup, which lets the help test
    // run it over the aircraft's radio.
    CBKNavCommKX155Radio* LookUpSet() const override { return set ? set : CBKNavCommKX155Gauge::LookUpSet(); }
    SNavigation ComputeNavigation() const override
    {
        return fakeNavigation ? navigation : CBKNavCommKX155Gauge::ComputeNavigation();
    }
};

class KX155FaceTest : public RadioGaugeTest {
protected:
    // The base comes first because makeAircraft builds on what it prepares. The clock starts at a
    // fixed 1000 ms, and from there it moves only when a test advances it.
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        makeAircraft(radioSubsystem("kx15"), avionics_test::radioEntry("rdio", "kx15", 1));
        gSituation = situation.get();
        situation->SetSituationClock(1000);
    }
    // The base is taken down while the situation is still alive; the situation goes last.
    void TearDown() override
    {
        RadioGaugeTest::TearDown();
        situation.reset();
    }
    // Looks up unit 1 of the aircraft that SetUp built, the same number the default tags name.
    CBKNavCommKX155Radio* set() { return unit<CBKNavCommKX155Radio>(1); }

    // Returns 1 when an area took the press and 0 when none did. The handler the face may capture
    // is dropped, since the tests send the later polls and the release to the gauge directly.
    static int press(CGauge& gauge, int n, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        return gauge.OnMouseDown(kx155X(n), kKX155Y, buttons, capture);
    }
    // One held poll over the area. A result of 0 means the press has ended by itself, as a long
    // hold of the channel button does.
    static int poll(CGauge& gauge, int n, int32_t buttons) { return gauge.MouseHeld(kx155X(n), kKX155Y, buttons); }
    // Digits and knobs step at the first held poll, not at the press, so a click needs one poll to
    // have an effect. A press that ended itself in that poll gets no release. A failed ASSERT here
    // leaves this helper only, not the calling test.
    static void click(CGauge& gauge, int n, int32_t buttons)
    {
        ASSERT_EQ(press(gauge, n, buttons), 1) << n;
        if (poll(gauge, n, buttons)) gauge.MouseReleased(kx155X(n), kKX155Y, buttons);
    }
    // Moves the clock on from its present value. The tests use 5000 ms to keep a press from
    // pairing with the one before it as a double click.
    void advanceClock(int32_t ms) { situation->SetSituationClock(situation->GetSituationClock() + ms); }

    std::unique_ptr<CSituation> situation = std::make_unique<CSituation>();
    // Takes the old pointer while the fixture is constructed, before SetUp points the global at
    // this fixture's situation.
    test_support::RestoredValue<CSituation*> savedSituation_{gSituation};
};

TEST_F(KX155FaceTest, FindsOnlyAPoweredOrUnpoweredKX155OfItsNumber)
{
    const struct {
        const char* radi;
        bool found;
    } cases[] = {
        {"<radi>\nkx15\n1\n", true},
        {"<radi>\nkx15\n2\n", false},
        {"<radi>\nnavi\n1\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags(c.radi));
        EXPECT_EQ(gauge->GetSet() != nullptr, c.found) << c.radi;
        // A face without a set refuses the press, so the transfer button doubles as a check that a
        // missing set is handled.
        EXPECT_EQ(press(*gauge, 13, kLeft), c.found ? 1 : 0) << c.radi;
    }
}

TEST_F(KX155FaceTest, HeldDigitsAndKnobsStepByModeAndButton)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    ASSERT_EQ(gauge->GetSet(), set());
    struct Case {
        const char* name;
        int area;
        int32_t buttons;
        int32_t channelMode;   // 2: programming the channel's frequency
        int32_t navMode;
        int32_t courseSelect;
        // The values expected after one click. Every frequency is listed, so a step that reaches
        // the wrong field fails as well as one that does not happen.
        double commActive, commStandby, memory, navActive, navStandby;
        int32_t obs, channel;
    };
    // From comm 120.00 / 121.00, channel 1's memory 122.00, nav 110.00 /
    // 111.00, course 90.
    const Case cases[] = {
        {"comm active MHz right", 1, kRight, 0, 0, 0, 121.0, 121.0, 122.0, 110.0, 111.0, 90, 0},
        {"comm active MHz in channel mode", 1, kRight, 1, 0, 0, 120.0, 121.0, 122.0, 110.0, 111.0, 90, 0},
        {"comm active kHz in channel mode: channel", 2, kRight, 1, 0, 0, 120.0, 121.0, 122.0, 110.0, 111.0, 90, 1},
        {"comm standby kHz left", 4, kLeft, 0, 0, 0, 120.0, 121.975, 122.0, 110.0, 111.0, 90, 0},
        {"comm standby MHz programming: memory", 3, kRight, 2, 0, 0, 120.0, 121.0, 123.0, 110.0, 111.0, 90, 0},
        {"comm knob left: standby MHz up", 9, kLeft, 0, 0, 0, 120.0, 122.0, 122.0, 110.0, 111.0, 90, 0},
        {"comm knob right programming: memory kHz", 9, kRight, 2, 0, 0, 120.0, 121.0, 122.025, 110.0, 111.0, 90, 0},
        {"nav standby MHz left", 7, kLeft, 0, 0, 0, 120.0, 121.0, 122.0, 110.0, 110.0, 90, 0},
        {"nav knob left in mode 0: standby MHz up", 10, kLeft, 0, 0, 0, 120.0, 121.0, 122.0, 110.0, 112.0, 90, 0},
        {"nav knob right in mode 2: active kHz up", 10, kRight, 0, 2, 0, 120.0, 121.0, 122.0, 110.05, 111.0, 90, 0},
        {"nav knob right with course select", 10, kRight, 0, 1, 1, 120.0, 121.0, 122.0, 110.0, 111.0, 91, 0},
        {"course tens left", 18, kLeft, 0, 1, 0, 120.0, 121.0, 122.0, 110.0, 111.0, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBKNavCommKX155Radio& kx = *set();
        // The same set serves all rows, so whatever a click can change is put back first. Indices
        // 0 and 1 with channel -1 are read back below as comm active and standby, index 2 with
        // channel 0 as the memory of the first channel.
        kx.SetChannelMode(0);
        kx.SetMemoryFrequency(120.0, 0, -1);
        kx.SetMemoryFrequency(121.0, 1, -1);
        kx.SetMemoryFrequency(122.0, 2, 0);
        kx.SetNavFrequency(110.0, 0);
        kx.SetNavFrequency(111.0, 1);
        kx.SetObs(90);
        while (kx.GetSelectedChannel() != 0) kx.ChannelDown();
        while (kx.GetNavMode() != c.navMode) kx.NextNavMode();
        // This call only toggles, so the present state is compared first. A plain call would flip
        // what the previous row left behind.
        if (kx.GetSecondSpacing() != c.courseSelect) kx.ToggleSecondSpacing();
        // Set after the frequencies and the channel, so that they are loaded in mode 0.
        kx.SetChannelMode(c.channelMode);
        // Programming the frequency: the transfer moves on from the number.
        if (c.channelMode == 2) kx.CommTransfer();
        advanceClock(5000);
        click(*gauge, c.area, c.buttons);
        EXPECT_NEAR(kx.GetCommFrequency(0), c.commActive, 1e-9);
        EXPECT_NEAR(kx.GetCommFrequency(1), c.commStandby, 1e-9);
        EXPECT_NEAR(kx.GetMemoryFrequency(2, 0), c.memory, 1e-9);
        EXPECT_NEAR(kx.GetNavFrequency(0), c.navActive, 1e-9);
        EXPECT_NEAR(kx.GetNavFrequency(1), c.navStandby, 1e-9);
        EXPECT_EQ(kx.GetObs(), c.obs);
        EXPECT_EQ(kx.GetSelectedChannel(), c.channel);
    }
}

TEST_F(KX155FaceTest, AHeldDigitStepsAtOnceAndThenEveryFifthOfASecondAndAThird)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    set()->SetNavFrequency(110.0, 0);
    // The press by itself leaves the frequency alone: three polls that step take 110 to 113, and a
    // step at the press would have made it 114.
    ASSERT_EQ(press(*gauge, 5, kRight), 1);
    std::vector<int> steps;
    // Read after the press, so a change noted at poll 1 belongs to that poll.
    double last = set()->GetNavFrequency(0);
    for (int p = 1; p <= 13; ++p) {
        EXPECT_EQ(poll(*gauge, 5, kRight), 1);
        if (set()->GetNavFrequency(0) != last) steps.push_back(p);
        last = set()->GetNavFrequency(0);
    }
    // Polls off the area neither step nor count.
    for (int p = 0; p < 10; ++p) EXPECT_EQ(gauge->MouseHeld(400, 10, kRight), 1);
    // The last step was at poll 13 and the next is due at 19. Had the ten polls off the area
    // counted, that step would have come due and this poll would be the 24th; as they do not, it
    // is the 14th and the frequency stays at 113.0.
    EXPECT_EQ(poll(*gauge, 5, kRight), 1);
    gauge->MouseReleased(0, 0, kRight);
    EXPECT_EQ(steps, (std::vector<int>{1, 7, 13}));
    EXPECT_NEAR(set()->GetNavFrequency(0), 113.0, 1e-9);
}

TEST_F(KX155FaceTest, TheChannelButtonShowsProgramsOrLeavesTheChannel)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    const struct {
        const char* name;
        int32_t modeBefore;
        int polls;       // held this many polls, then released
        // A poll that returns 0 has ended the press itself. From mode 0 that takes 17 polls; from
        // modes 1 and 2 the first poll does it.
        int endsAtPoll;  // the poll that ended the press, 0 for none
        int32_t modeAfter;
        uint32_t programming;
    } cases[] = {
        {"a click of 16 polls shows the channel", 0, 16, 0, 1, 1},
        {"held 17 polls: programming", 0, 20, 17, 2, 1},
        {"from channel mode: back at once", 1, 5, 1, 0, 1},
        {"from programming: back at once", 2, 5, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set()->SetChannelMode(0);
        set()->CommTransfer();  // leaves the programming bits at 1 below
        set()->SetChannelMode(c.modeBefore);
        // The transfer moves the editing on from the number, so this row leaves programming from
        // its second stage.
        if (c.modeBefore == 2) set()->CommTransfer();  // now editing the frequency
        advanceClock(5000);
        ASSERT_EQ(press(*gauge, 11, kLeft), 1);
        int ended = 0;
        // Stops at the poll that ends the press, so the row held for 20 polls makes only 17.
        for (int p = 1; p <= c.polls && !ended; ++p) {
            if (poll(*gauge, 11, kLeft) == 0) ended = p;
        }
        // Sent even when a poll already ended the press. After 17 polls the release must leave
        // mode 2 alone, while after 16 it is the release that turns mode 0 into 1.
        gauge->MouseReleased(kx155X(11), kKX155Y, kLeft);
        EXPECT_EQ(ended, c.endsAtPoll);
        EXPECT_EQ(set()->GetChannelMode(), c.modeAfter);
        // The bits are compared only for the row that ends in programming; the 1 in the other rows
        // is not read.
        if (c.modeAfter == 2) {
            EXPECT_EQ(set()->GetSubModeBits(), c.programming);
        }
    }
}

TEST_F(KX155FaceTest, TheNavTransferHeldTwoSecondsOfTheClockHoldsTheNavField)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    const struct {
        int32_t heldMs;
        bool holds;
    } cases[] = {{1999, false}, {2000, true}, {2500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldMs);
        set()->SetNavFrequency(110.0, 0);
        set()->SetNavFrequency(111.0, 1);
        // While the hold is on, the transfer drops it and does not swap the frequencies: the 2500
        // ms row passes here with the hold of the row before, and still expects 110.0 as active.
        if (set()->GetKXBits() & CBKNavCommKX155Radio::kNavTransferHeld) set()->NavTransfer();
        advanceClock(5000);
        ASSERT_EQ(press(*gauge, 14, kLeft), 1);
        // A poll with no time passed keeps the press going, so the hold is not yet complete.
        EXPECT_EQ(poll(*gauge, 14, kLeft), 1);
        advanceClock(c.heldMs);
        // Time is moved in one jump with a single poll after it, which shows that the hold is
        // measured by the clock and not by counting polls as the channel button does. At 1999 ms
        // the press goes on, at 2000 it ends.
        const int going = poll(*gauge, 14, kLeft);
        EXPECT_EQ(going, c.holds ? 0 : 1);
        // After a completed hold this release must do nothing more, or the active frequency would
        // become 111.0.
        gauge->MouseReleased(kx155X(14), kKX155Y, kLeft);
        EXPECT_EQ((set()->GetKXBits() & CBKNavCommKX155Radio::kNavTransferHeld) != 0, c.holds);
        // Without the hold the release transferred.
        EXPECT_NEAR(set()->GetNavFrequency(0), c.holds ? 110.0 : 111.0, 1e-9);
    }
}

TEST_F(KX155FaceTest, ButtonsActOnAnyRelease)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    set()->SetMemoryFrequency(120.0, 0, -1);
    set()->SetMemoryFrequency(121.0, 1, -1);
    ASSERT_EQ(press(*gauge, 13, kLeft), 1);
    // The point (400, 5) lies above the face, which begins at y 20, yet the transfer still
    // happens.
    gauge->MouseReleased(400, 5, kLeft);
    EXPECT_NEAR(set()->GetCommFrequency(0), 121.0, 1e-9);
    advanceClock(5000);
    ASSERT_EQ(press(*gauge, 12, kLeft), 1);
    gauge->MouseReleased(400, 5, kLeft);
    EXPECT_EQ(set()->GetNavMode(), 1);
}

TEST_F(KX155FaceTest, ADoubleClickTogglesTheKnobsAndSwitchesOptions)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    const struct {
        int area;
        // A pointer to the getter, so one loop can compare four different options before and after
        // the clicks.
        int32_t (CBKNavCommKX155Radio::*option)() const;
    } cases[] = {
        {9, &CBKNavCommKX155Radio::GetSpacing25},
        {10, &CBKNavCommKX155Radio::GetSecondSpacing},
        {15, &CBKNavCommKX155Radio::GetSwitchB},
        {16, &CBKNavCommKX155Radio::GetSwitchA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        advanceClock(5000);
        const int32_t before = (set()->*c.option)();
        ASSERT_EQ(press(*gauge, c.area, kLeft), 1);
        gauge->MouseReleased(kx155X(c.area), kKX155Y, kLeft);
        // A single click leaves the option alone. The 5000 ms before it separate it from the
        // clicks of the previous row.
        EXPECT_EQ((set()->*c.option)(), before);
        // Without a mouse device a double click falls within the same
        // millisecond.
        ASSERT_EQ(press(*gauge, c.area, kLeft), 1);
        gauge->MouseReleased(kx155X(c.area), kKX155Y, kLeft);
        EXPECT_NE((set()->*c.option)(), before);
        // One millisecond is already enough to make the next press a single click, so the option
        // keeps the value the double click gave it.
        advanceClock(1);
        ASSERT_EQ(press(*gauge, c.area, kLeft), 1);
        gauge->MouseReleased(kx155X(c.area), kKX155Y, kLeft);
        EXPECT_NE((set()->*c.option)(), before);
    }
}

TEST_F(KX155FaceTest, ThePressOrderFollowsTheCommAndNavModes)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    struct Case {
        const char* name;
        int32_t navMode;
        bool commHeld, navHeld;
        // One area stands for each group: 3 for the comm standby, 7 for the nav standby, 17 for
        // the course and 20 for the timer. The timer takes presses only while it is being set.
        std::vector<int> taken;  // of 3, 7, 17, 20
    };
    const Case cases[] = {
        {"nav mode 0", 0, false, false, {3, 7}},
        {"comm standby hidden", 0, true, false, {7}},
        {"nav mode 1", 1, false, false, {3, 17}},
        {"nav mode 2", 2, false, false, {3}},
        {"timer", 4, false, false, {3}},
        {"timer being set", 4, false, true, {3, 20}},
        {"nav mode 1 held", 1, false, true, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBKNavCommKX155Radio& kx = *set();
        // A comm hold left by the row before would hide the standby digits here too.
        if (kx.GetKXBits() & CBKNavCommKX155Radio::kCommTransferHeld) kx.CommTransfer();
        while (kx.GetNavMode() != c.navMode) kx.NextNavMode();
        // The holds come after the mode is reached, because what a nav hold does depends on the
        // mode: in mode 4 it opens the timer for setting, in mode 1 it shuts the course digits.
        if (c.commHeld) kx.HoldCommTransfer();
        if (c.navHeld) kx.HoldNavTransfer();
        std::vector<int> taken;
        for (int n : {3, 7, 17, 20}) {
            if (press(*gauge, n, kLeft) == 1) taken.push_back(n);
            // Ends the press without a held poll, so no digit steps and the next area is tried
            // from a fresh press.
            gauge->MouseReleased(0, 0, 0);
            advanceClock(5000);
        }
        EXPECT_EQ(taken, c.taken);
        // Dropped while the mode that took it is still selected. The next row then walks through
        // the modes without a hold; from mode 4 the last row wraps round to mode 1.
        if (kx.GetKXBits() & CBKNavCommKX155Radio::kNavTransferHeld) kx.NavTransfer();
    }
}

TEST_F(KX155FaceTest, TheSelectKeysWalkTheirSideAndTheArrowKeysStepIt)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    // Collects the fields with highlight 2, the mark of the keyboard selection. Comparing the
    // whole list also proves that no second field is selected.
    auto selected = [&] {
        std::vector<int> fields;
        for (int f = 0; f < CBKNavCommKX155Gauge::kFieldCount; ++f)
            if (gauge->GetHighlight(f) == 2) fields.push_back(f);
        return fields;
    };
    gauge->TakeFocus();
    EXPECT_EQ(selected(), (std::vector<int>{CBKNavCommKX155Gauge::kNavActiveMhz}));
    gauge->OnSelectCommand(STag('acom'));
    EXPECT_EQ(selected(), (std::vector<int>{CBKNavCommKX155Gauge::kCommActiveMhz}));
    std::vector<int> walk;
    for (int i = 0; i < 4; ++i) {
        gauge->SelectNextCommGroup();
        // Uses at() so that an empty selection throws and fails the test instead of reading past
        // the vector.
        walk.push_back(selected().at(0));
    }
    // The walk starts at field 0, active MHz, and goes to active kHz, standby MHz, standby kHz and
    // back to the start.
    EXPECT_EQ(walk, (std::vector<int>{1, 2, 3, 0}));
    gauge->SelectNextCommGroup();
    gauge->SelectNextCommGroup();
    gauge->SelectNextCommGroup();  // comm standby kHz
    set()->SetMemoryFrequency(121.0, 1, -1);
    gauge->IncreaseSelected();
    EXPECT_NEAR(set()->GetCommFrequency(1), 121.025, 1e-9);
    // The nav side's walk drops the comm selection.
    gauge->OnSelectCommand(STag('anav'));
    EXPECT_EQ(selected(), (std::vector<int>{CBKNavCommKX155Gauge::kNavActiveMhz}));
    gauge->SelectNextNavGroup();
    // Two moves from the active MHz, by way of the active kHz.
    gauge->SelectNextNavGroup();  // nav standby MHz
    set()->SetNavFrequency(111.0, 1);
    gauge->DecreaseSelected();
    EXPECT_NEAR(set()->GetNavFrequency(1), 110.0, 1e-9);
    // Off, the keys neither move nor step.
    set()->SetCircuitState(0);
    // Were the keys still working, the selection would move to the standby kHz and the value would
    // change. The field is checked while the set is off, the frequency once it is on again.
    gauge->SelectNextNavGroup();
    gauge->DecreaseSelected();
    EXPECT_EQ(selected(), (std::vector<int>{CBKNavCommKX155Gauge::kNavStandbyMhz}));
    set()->SetCircuitState(1);
    // Still the 110.0 of the step made with power; a step down that got through would have left
    // the MHz at 109.
    EXPECT_NEAR(set()->GetNavFrequency(1), 110.0, 1e-9);
}

TEST_F(KX155FaceTest, HoveringFlashesTheDigitsTheModesLetBeSet)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    using G = CBKNavCommKX155Gauge;
    struct Case {
        const char* name;
        int32_t channelMode;
        bool editingFrequency;
        int32_t navMode;
        int area;
        // The field whose highlight becomes 1, the mark of a hover flash, as opposed to the 2 of
        // the keyboard selection.
        int flashed;  // the field, -1 for none
    };
    const Case cases[] = {
        {"comm active kHz", 0, false, 0, 2, G::kCommActiveKhz},
        {"channel number being programmed", 2, false, 0, 2, G::kCommActiveKhz},
        {"channel frequency being programmed", 2, true, 0, 2, -1},
        {"comm standby while the number is programmed", 2, false, 0, 3, -1},
        {"comm standby while the frequency is programmed", 2, true, 0, 4, G::kCommStandbyKhz},
        {"nav standby in nav mode 0", 0, false, 0, 8, G::kNavStandbyKhz},
        {"nav standby in nav mode 1", 0, false, 1, 8, -1},
        {"course tens in nav mode 1", 0, false, 1, 18, G::kCourseTens},
        {"course tens in nav mode 0", 0, false, 0, 18, -1},
        {"timer seconds", 0, false, 4, 21, G::kTimerSeconds},
        {"comm knob: a cursor only", 0, false, 0, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBKNavCommKX155Radio& kx = *set();
        // Setting mode 2 again has to start at the channel number. The fourth row relies on it,
        // since the third leaves the frequency being edited and the fourth expects the number.
        kx.SetChannelMode(c.channelMode);
        if (c.editingFrequency) kx.CommTransfer();
        while (kx.GetNavMode() != c.navMode) kx.NextNavMode();
        // Clears whatever highlight is left, and the next line makes sure of it, so a 1 found
        // below comes from this row's hover.
        gauge->ReleaseFocus();
        for (int f = 0; f < G::kFieldCount; ++f) ASSERT_EQ(gauge->GetHighlight(f), 0);
        gauge->MouseOver(kx155X(c.area), kKX155Y);
        for (int f = 0; f < G::kFieldCount; ++f) EXPECT_EQ(gauge->GetHighlight(f), f == c.flashed ? 1 : 0) << f;
        // A drawn frame ends the flash.
        GlyphFrame frame(460, 80);
        gauge->DrawNeedles();
        for (int f = 0; f < G::kFieldCount; ++f) EXPECT_EQ(gauge->GetHighlight(f), 0) << f;
    }
}

TEST_F(KX155FaceTest, HelpComesFromTheAreasTheModesShow)
{
    auto gauge = face<CKX155Probe>(kx155Tags());
    struct Case {
        const char* name;
        int32_t navMode;
        bool commHeld, navHeld;
        int area;
        // Help follows what is displayed, not what can be pressed: the timer minutes give help in
        // mode 4 without the hold that a press needs. The auxiliary switch answers with both
        // fields held.
        bool helps;
    };
    const Case cases[] = {
        {"comm standby", 0, false, false, 3, true},
        {"comm standby hidden", 0, true, false, 3, false},
        {"nav standby in mode 0", 0, false, false, 8, true},
        {"nav standby in mode 1", 1, false, false, 8, false},
        {"course ones in mode 1", 1, false, false, 19, true},
        {"course ones in mode 1 held", 1, false, true, 19, false},
        {"timer minutes", 4, false, false, 20, true},
        {"timer minutes in mode 2", 2, false, false, 20, false},
        {"an auxiliary switch", 2, true, true, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBKNavCommKX155Radio& kx = *set();
        // Both holds are dropped before the mode is changed, so each row starts from the plain
        // display.
        if (kx.GetKXBits() & CBKNavCommKX155Radio::kCommTransferHeld) kx.CommTransfer();
        if (kx.GetKXBits() & CBKNavCommKX155Radio::kNavTransferHeld) kx.NavTransfer();
        while (kx.GetNavMode() != c.navMode) kx.NextNavMode();
        if (c.commHeld) kx.HoldCommTransfer();
        if (c.navHeld) kx.HoldNavTransfer();
        // When no area answers, the probe's help function is not called and the previous row's
        // text would still stand here.
        gauge->help.clear();
        gauge->ShowHelp(kx155X(c.area), kKX155Y);
        const std::string tag = (c.area < 10 ? "ca0" : "ca") + std::to_string(c.area);
        // Area 8 in nav mode 0 must give "ca08"; in mode 1 the same point gives an empty string.
        EXPECT_EQ(gauge->help, c.helps ? tag : "");
    }
}

TEST_F(KX155FaceTest, TheBearingsComeFromTheVehicleForTheTunedStation)
{
    // A VOR without variation 10 nm north of the aircraft.
    CNavDataManager navigation;
    // Declared after the manager and so destroyed before it, which puts the old global back before
    // the local manager goes away.
    test_support::RestoredValue<CNavDataManager*> savedNavigation{gNavDataManager};
    gNavDataManager = &navigation;
    auto* station = new CNavaid;
    station->SetKey(VRKStr("KXYZ"));
    station->SetType(1);
    // The set is tuned to this same 113.3 below; that match is how it finds the station.
    station->SetFrequency(113.3);
    station->SetPosition(SPosition(nav_test::kLatitude, nav_test::kLongitude, 0.0));
    station->SetRange(100.0f);
    navigation.GetNavaids().add(station);
    // Ten nautical miles of 6076 feet are 60,760 feet. The minus puts the aircraft that far south
    // of the station's latitude on the same longitude, so the station lies due north.
    craft->vehicle->SetPosition(SPosition(nav_test::northOf(-10.0 * 6076.0), nav_test::kLongitude, 1000.0));
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    set()->SetNavFrequency(113.3, 0);
    ASSERT_NE(set()->GetStation(), nullptr);
    GlyphFrame frame(460, 80);
    test_support::RestoredValue<CBitFont*> savedTiny{gTinyFont};
    // Without the tiny font no labels are drawn, and the text right of column 168 is the readout
    // alone.
    gTinyFont = nullptr;
    // The vehicle's own indications for the station and the course.
    double distance = 0.0, to = 0.0, from = 0.0, glide = 0.0, deviation = 0.0;
    int32_t toFrom = 0, glideFlag = 0, flag = 0;
    // The expected digits are taken from the vehicle and not written out. A bearing a hair west of
    // north reads 359 and one a hair east 000, and both are right here.
    craft->vehicle->ComputeNavIndications(set()->GetStation(), nullptr, nullptr, set()->GetObs(), distance, to, from,
        toFrom, glide, glideFlag, deviation, flag);
    // A flag above 0 means no usable signal, and the readout would then show dashes.
    ASSERT_LE(flag, 0);
    // North, give or take the rounding of the geodesy.
    ASSERT_LT(std::fabs(std::remainder(to, 2.0 * 3.1415926535898)), 0.01);
    const struct {
        int mode;
        double radians;
    } cases[] = {{2, to}, {3, from}};
    for (const auto& c : cases) {
        while (set()->GetNavMode() != c.mode) set()->NextNavMode();
        frame.clear();
        gauge->DrawNeedles();
        std::string text;
        for (const SGlyph& g : frame.glyphsAt(kKX155Row))
            if (g.x >= 168) text += g.character;
        char expected[16];
        // The cast drops the fraction as the face does, and %03d pads with zeros, so 0.4 degrees
        // gives "000".
        std::snprintf(expected, sizeof expected, "%03d", static_cast<int>(c.radians * 180.0 / 3.1415926535898));
        EXPECT_EQ(text, expected) << c.mode;
    }
}

TEST_F(KX155FaceTest, TheFocusEndsAtTheEightiethFrame)
{
    auto gauge = face<CBKNavCommKX155Gauge>(kx155Tags());
    GlyphFrame frame(460, 80);
    gauge->TakeFocus();
    // Makes 79 frames, the last at which the selection still stands; the draw after the check is
    // the eightieth.
    for (int f = 1; f < 80; ++f) gauge->DrawNeedles();
    EXPECT_EQ(gauge->GetHighlight(CBKNavCommKX155Gauge::kNavActiveMhz), 2);
    gauge->DrawNeedles();
    EXPECT_EQ(gauge->GetHighlight(CBKNavCommKX155Gauge::kNavActiveMhz), 0);
    EXPECT_EQ(gauge->GetFocusCountdown(), 0);
}

// ---------------------------------------------------------------- drawn

class KX155DrawnTest : public KX155FaceTest {
protected:
    void SetUp() override
    {
        KX155FaceTest::SetUp();
        // This set belongs to no aircraft, so the fixture has to switch it on itself.
        own.SetCircuitState(1);
        gauge = face<CKX155Probe>(kx155Tags());
        gauge->set = &own;
        gauge->fakeNavigation = true;
        // The face was built before it was given this set and navigation, so it is updated once
        // both are in place.
        gauge->Update();
        // The amber of the lines is palette index 77, drawn as 0x123456.
        const int amber = 26 * 1024 + 11 * 32;
        // The index packs five bits for each colour: red 26, green 11 and blue 0, which is 215, 90
        // and 0 divided by 8. The old entries are kept because both tables are global and TearDown
        // must put them back.
        savedMap_ = gColorMap[amber];
        savedPixel_ = gPixel32[77];
        gColorMap[amber] = 77;
        gPixel32[77] = kLine;
    }
    void TearDown() override
    {
        gColorMap[26 * 1024 + 11 * 32] = savedMap_;
        gPixel32[77] = savedPixel_;
        // The face is destroyed before the base takes down the aircraft and the situation it was
        // made with.
        gauge.reset();
        KX155FaceTest::TearDown();
    }
    void draw()
    {
        frame.clear();
        gauge->DrawNeedles();
    }
    // The characters of the glyphs at the row between the columns.
    std::string textBetween(int32_t row, int32_t from, int32_t to) const
    {
        // A glyph counts by its left column, and both limits are included.
        std::string text;
        for (const SGlyph& g : frame.glyphsAt(row))
            if (g.x >= from && g.x <= to) text += g.character;
        return text;
    }
    // Line pixels take the colour of their left neighbour, so that the
    // glyphs they cross read whole again.
    void eraseLines()
    {
        // Goes from left to right, so in a line several pixels wide each pixel takes a colour
        // already repaired. Column 0 is left out because it has no left neighbour.
        for (int32_t y = 0; y < 80; ++y) {
            for (int32_t x = 1; x < 460; ++x) {
                if (frame.rgb(x, y) != kLine) continue;
                const uint32_t left = frame.rgb(x - 1, y);
                std::memcpy(gFrameBuffer.rows[y] + 4 * x, &left, 4);
            }
        }
    }
    // The lit runs of a row: their first column and width.
    std::vector<std::pair<int32_t, int32_t>> runsAt(int32_t row) const
    {
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (int32_t x = 0; x < 460; ++x) {
            if (frame.rgb(x, row) == 0) continue;
            int32_t end = x;
            while (end < 460 && frame.rgb(end, row) != 0) ++end;
            runs.emplace_back(x, end - x);
            // The column at end is dark or past the edge, so the loop's own increment may skip it.
            // A gap of one dark column is enough to part two runs.
            x = end;
        }
        return runs;
    }
    int32_t firstLit(int32_t row) const
    {
        for (int32_t x = 0; x < 460; ++x)
            if (frame.rgb(x, row) != 0) return x;
        return -1;
    }
    // The columns of the row drawn in the line colour.
    std::vector<int32_t> lineColumns(int32_t row) const
    {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < 460; ++x)
            if (frame.rgb(x, row) == kLine) columns.push_back(x);
        return columns;
    }

    // A colour the glyphs do not use, so line pixels can be told from text even where they cross.
    static constexpr uint32_t kLine = 0x123456;
    GlyphFrame frame{460, 80};
    // Declared before the gauge, so the set outlives the face that points to it.
    CKX155TestSet own;
    std::unique_ptr<CKX155Probe> gauge;

private:
    uint8_t savedMap_ = 0;
    uint32_t savedPixel_ = 0;
};

TEST_F(KX155DrawnTest, TheFrequenciesEndFivePixelsLeftOfTheirAnchorsAndTheSeparatorFollows)
{
    own.SetMemoryFrequency(118.0, 0, -1);
    own.SetMemoryFrequency(136.975, 1, -1);
    own.SetNavFrequency(108.1, 0);
    own.SetNavFrequency(117.95, 1);
    gauge->MouseOver(kx155X(2), kKX155Y);  // comm active kHz flashes
    draw();
    // Anchors at 56, 112, 168 and 223: ends at 51, 107, 163 and 218.
    const std::vector<SGlyph> glyphs = frame.glyphsAt(kKX155Row);
    std::string text;
    for (const SGlyph& g : glyphs) text += g.character;
    EXPECT_EQ(text, "118.00136.97108.10117.95");
    ASSERT_EQ(glyphs.size(), 24u);
    // In the test font a digit is its value plus one wide and the point 11. The closing 5 of
    // 117.95 is 6 wide, so for it to end at 218 it has to start at 213.
    const auto end = [](const SGlyph& g) { return g.x + (g.character == '.' ? 11 : g.character - '0' + 1) - 1; };
    EXPECT_EQ(end(glyphs[5]), 51);
    EXPECT_EQ(end(glyphs[11]), 107);
    EXPECT_EQ(end(glyphs[17]), 163);
    EXPECT_EQ(end(glyphs[23]), 218);
    // The flashed hundredths are bright for one frame, the rest amber.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(glyphs[i].rgb, i >= 4 ? rgbOf(230, 110, 0) : kNormal) << i;
    // The separator at 117 from 26 to 52.
    EXPECT_EQ(lineColumns(26), (std::vector<int32_t>{117}));
    // With the rows just above and below checked as empty, the line is shown to cover exactly rows
    // 26 to 52.
    EXPECT_EQ(lineColumns(52), (std::vector<int32_t>{117}));
    EXPECT_TRUE(lineColumns(25).empty());
    EXPECT_TRUE(lineColumns(53).empty());
    draw();
    EXPECT_EQ(frame.glyphsAt(kKX155Row)[4].rgb, kNormal);
}

// The standby kHz digits stepped up by the face's own knob, 25 kHz a click:
// each channel drawn as the radios read it, its last digit dropped, never
// rounded up into the next channel's name (118.025 is held a hair high).
TEST_F(KX155DrawnTest, TheKnobsTwentyFiveKilohertzStepsDrawTheChannelsDigits)
{
    own.SetMemoryFrequency(118.0, 0, -1);
    own.SetMemoryFrequency(118.0, 1, -1);
    own.SetNavFrequency(108.1, 0);
    own.SetNavFrequency(117.95, 1);
    const struct {
        double standby;
        const char* drawn;
    } steps[] = {{118.025, "118.02"}, {118.05, "118.05"}, {118.075, "118.07"}, {118.1, "118.10"}};
    // The rows build on each other: the standby is set to 118.0 once, and each click goes on from
    // the channel the previous row reached.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.drawn);
        advanceClock(5000);
        click(*gauge, 4, kRight);
        ASSERT_NEAR(own.GetCommFrequency(1), step.standby, 1e-9);
        draw();
        // Active ends at 51, standby at 107.
        EXPECT_EQ(textBetween(kKX155Row, 0, 51), "118.00");
        // Rounding to two places would give 118.03 and 118.08 for the first and third channel,
        // where 118.02 and 118.07 are expected.
        EXPECT_EQ(textBetween(kKX155Row, 52, 107), step.drawn);
    }
}

TEST_F(KX155DrawnTest, TheProgrammedChannelNumberBlinksEveryThirdFrame)
{
    own.SetChannelMode(2);
    std::vector<int> phases, shown;
    for (int f = 1; f <= 9; ++f) {
        draw();
        phases.push_back(gauge->GetBlinkPhase());
        // Channel 1 reads "01", ending at 51.
        shown.push_back(textBetween(kKX155Row, 0, 55) == "01" ? 1 : 0);
    }
    // The phase turns at frames 3, 6 and 9, so it begins with two frames of 0 and then holds for
    // three at a time. The number shows while the phase is 1.
    EXPECT_EQ(phases, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(shown, phases);
    // Channel mode shows the number all the time.
    own.SetChannelMode(1);
    for (int f = 0; f < 3; ++f) {
        draw();
        EXPECT_EQ(textBetween(kKX155Row, 0, 55), "01");
    }
}

TEST_F(KX155DrawnTest, TheDeviationNeedleSpansTheBarOrTheFlagShows)
{
    own.NextNavMode();  // course deviation
    // The bar "------^------" is 12 dashes of 12, a caret of 40 and 12
    // spaces: 196 wide, half 98, centred on (223 + 127) / 2 = 175.
    const struct {
        // The needle stands at 175 - 98 x deviation: 0.5 gives 126, and -0.25 moves it 24.5 to the
        // right, cut to 24, so 199. Flags of 0 and below let it show; a flag of 1 replaces it with
        // "FLAG", whatever the deviation.
        double deviation;
        int32_t flag;
        int32_t needle;  // -1: none
    } cases[] = {
        {1.0, -1, 175 - 98},
        {-1.0, -1, 175 + 98},
        {0.0, 0, 175},
        {0.5, -1, 175 - 49},
        {-0.25, -1, 175 + 24},
        {1.0, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviation);
        gauge->navigation.deviation = c.deviation;
        gauge->navigation.flag = c.flag;
        draw();
        // From the bar's row 43 down to 51; the separator is at 117.
        const std::vector<int32_t> none{117};
        std::vector<int32_t> needle = none;
        if (c.needle >= 0) needle.push_back(c.needle);
        // lineColumns reads from left to right, and a needle at 77 comes before the separator at
        // 117.
        std::sort(needle.begin(), needle.end());
        EXPECT_EQ(lineColumns(43), needle);
        EXPECT_EQ(lineColumns(51), needle);
        EXPECT_EQ(lineColumns(42), none);
        EXPECT_EQ(lineColumns(52), none);
        if (c.needle >= 0) {
            EXPECT_EQ(firstLit(43), 175 - 98);
        }
        // Comes after the line checks, since it paints over the very pixels they read.
        eraseLines();
        if (c.needle >= 0) {
            // Only here is the bar read as text. The caret is 40 wide, no width of a digit or a
            // dash, and so reads as '?'.
            if (c.deviation == 0.0) {
                EXPECT_EQ(textBetween(43, 0, 460), "------?------");
            }
            // With a needle the flag's row must stay empty.
            EXPECT_EQ(textBetween(40, 0, 460), "");
        } else {
            // "FLAG" ends at 163 on row 40, "------" at 213 on row 43.
            EXPECT_EQ(textBetween(40, 0, 170), "FLAG");
            // Read on the dashes' last row, under the flag's shadow.
            const std::vector<std::pair<int32_t, int32_t>> dashes = {
                {137, 12}, {150, 12}, {163, 12}, {176, 12}, {189, 12}, {202, 12}};
            EXPECT_EQ(runsAt(45), dashes);
            // The letters are 18, 24, 13 and 19 wide with three gaps of one column, 77 in all, so
            // the word begins at column 87.
            EXPECT_EQ(firstLit(40) + 18 + 24 + 13 + 19 + 3 - 1, 163);
        }
    }
}

TEST_F(KX155DrawnTest, ToOrFromStandsLeftOfTheBar)
{
    own.NextNavMode();
    gauge->navigation.flag = -1;
    // The bar starts at 77: the label ends at 74, in the label font.
    const struct {
        // Only 1 and 0 give a label. "TO" is 60 wide and begins at 15, "FR" is 49 wide and begins
        // at 26, and both end at 74.
        int32_t toFrom;
        const char* label;
        int32_t left;
    } cases[] = {{1, "TO", 74 - 60 + 1}, {0, "FR", 74 - 49 + 1}, {-1, "", -1}, {2, "", -1}};
    for (const auto& c : cases) {
        gauge->navigation.toFrom = c.toFrom;
        draw();
        std::string label;
        int32_t left = -1;
        for (const SGlyph& g : frame.glyphsAt(43)) {
            // The bar's dashes cross the same row, and the glyph height tells the label font from
            // theirs.
            if (g.height != kTinyHeight) continue;
            if (label.empty()) left = g.x;
            label += g.character;
        }
        EXPECT_EQ(label, c.label) << c.toFrom;
        EXPECT_EQ(left, c.left) << c.toFrom;
    }
}

TEST_F(KX155DrawnTest, TheNeedleEndsAtTheClipWindow)
{
    own.NextNavMode();
    gauge->navigation.deviation = 0.0;
    gauge->navigation.flag = -1;
    // Needle and separator would run on to rows 51 and 52; with the clip at 47 both must stop
    // there.
    gFrameBuffer.yMax = 47;
    draw();
    EXPECT_EQ(lineColumns(47), (std::vector<int32_t>{117, 175}));
    EXPECT_TRUE(lineColumns(48).empty());
    // Back to the last row of the frame, which is 80 high.
    gFrameBuffer.yMax = 79;
}

TEST_F(KX155DrawnTest, TheBearingReadoutsShowDegreesOrDashes)
{
    // Without labels the readout is read alone.
    test_support::RestoredValue<CBitFont*> savedTiny{gTinyFont};
    gTinyFont = nullptr;
    const struct {
        const char* name;
        int mode;
        // Radians, shown as whole degrees with the fraction dropped: 1.0 is 57.3 and reads "057",
        // 4.0 is 229.2 and reads "229". The long value lies a hair under 359 degrees and must read
        // "358", not be rounded up.
        double to, from;
        int32_t flag;
        bool ils;
        const char* text;
    } cases[] = {
        {"bearing to", 2, 1.0, 4.0, -1, false, "057"},
        {"radial from", 3, 1.0, 4.0, -1, false, "229"},
        {"radial from of a whole degree less a little", 3, 0.0, 6.2657320146596431, -1, false, "358"},
        {"no usable signal", 2, 1.0, 4.0, 1, false, "----"},
        {"ILS tuned", 2, 1.0, 4.0, -1, true, "----"},
        {"ILS tuned, radial", 3, 1.0, 4.0, -1, true, "----"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (own.GetNavMode() != c.mode) own.NextNavMode();
        gauge->navigation.bearingTo = c.to;
        gauge->navigation.bearingFrom = c.from;
        gauge->navigation.flag = c.flag;
        own.ils = c.ils;
        draw();
        EXPECT_EQ(textBetween(kKX155Row, 168, 460), c.text);
    }
}

TEST_F(KX155DrawnTest, TheTimerShowsHoursAndMinutesUpToNinetyNineHours)
{
    while (own.GetNavMode() != CBKNavCommKX155Radio::kTimerMode) own.NextNavMode();
    // Hours above 99 are held at 99 while the minutes stay, so 123:45 reads 99:45. With the hour
    // at zero the display changes to minutes and seconds: 0:12:34 reads 12:34, but 1:02:03 reads
    // 01:02.
    const struct {
        int32_t hour, min, sec;
        const char* text;  // the colon is 40 wide: '?'
    } cases[] = {
        {123, 45, 10, "99?45"},
        {99, 0, 59, "99?00"},
        {1, 2, 3, "01?02"},
        {0, 12, 34, "12?34"},
        {0, 0, 0, "00?00"},
    };
    for (const auto& c : cases) {
        CVRKTime timer;
        timer.hour = c.hour;
        timer.min = c.min;
        timer.sec = c.sec;
        own.SetNavTimer(timer);
        // Both halves flash bright: the nav active frequency beside them
        // stays amber.
        gauge->MouseOver(kx155X(20), kKX155Y);
        // Hovering over a second area before the draw leaves the first one's flash standing, so
        // both halves are bright in the same frame.
        gauge->MouseOver(kx155X(21), kKX155Y);
        draw();
        std::string text;
        // Takes the bright digits, and the colon whatever its colour, which keeps the amber nav
        // frequency out of the text.
        for (const SGlyph& g : frame.glyphsAt(kKX155Row))
            if (g.x >= 150 && (g.rgb == rgbOf(230, 110, 0) || g.character == '?')) text += g.character;
        EXPECT_EQ(text, c.text) << c.hour;
        // "ET" on row 34, ending at 218.
        EXPECT_EQ(textBetween(34, 168, 460), "ET");
    }
    // While the timer is being set "ET" blinks with the set.
    own.HoldNavTransfer();
    // This is the set's own blink phase, not the face's frame count. At phase 0 the label is
    // hidden, so the draw below must leave it out.
    ASSERT_EQ(own.GetBlinkPhase(), 0);
    draw();
    EXPECT_EQ(textBetween(34, 168, 460), "");
}

TEST_F(KX155DrawnTest, AnUnpoweredSetShowsNothing)
{
    own.SetCircuitState(0);
    draw();
    // Counts the whole frame, so the separator line has to be gone as well as the digits.
    EXPECT_EQ(frame.litCount(), 0);
}

} // namespace
