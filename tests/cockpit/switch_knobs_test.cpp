// The knobs and the slider: the turn knob's repeat and frames, the push-pull
// knob's travel, bands and links, the mixture, primer and flaps knobs, and
// the slider's handle.
#include "cockpit/knobs/knobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "gauge_fixtures.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/airplane_fakes.h"
#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;
using switch_test::HelpRecorded;

class SwitchKnobTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        // Six frames serve the turn knob and two the banded push-pull knob. The expected frames in
        // the tests depend on these counts.
        writeSet("k6.pbg", 6, 20, 20);
        writeSet("k2.pbg", 2, 20, 20);
    }
};

const std::string kTurnKnob = "<size>\n10\n10\n20\n20\n<conn>\nknb1\n<bmap>\nk6.pbg\n";

TEST_F(SwitchKnobTest, AHeldTurnKnobStepsEveryEighthOfASecondUpToOne)
{
    // Registered before the knob is made, as the steps start from the value the unit answers.
    switch_test::FakeUnit& knob = unit('knb1', 0.0, true);
    HelpRecorded<CTurnKnobGauge>& turn = gauge<HelpRecorded<CTurnKnobGauge>>(kTurnKnob);
    EXPECT_EQ(press(turn, 15, 15, 2), 1);
    EXPECT_EQ(captured, &turn);
    // 2185 units a poll (30 a second): the hold first exceeds 8192 at the
    // fourth poll, 4 × 2185 = 8740.
    std::vector<int> stepsAt;
    // 48 polls give 12 steps, two more than the ten it takes to go from 0 to 1 by 0.1. The extra
    // steps run into the limit, so the value can be compared with exactly 1.0.
    for (int poll = 1; poll <= 48; ++poll) {
        // A poll counts as a step when it adds a line to the trace. At the top the knob still
        // sends its 1, so steps 11 and 12 are counted too.
        const size_t before = trace.lines.size();
        EXPECT_EQ(turn.OnMouseDrag(15, 15, 2), 1);
        if (trace.lines.size() > before) stepsAt.push_back(poll);
    }
    // The even spacing shows that the hold restarts from zero after a step. If the 548 units left
    // over were carried on, three steps would leave 1644, and 1644 + 3 × 2185 = 8199 would already
    // pass 8192 at poll 15.
    EXPECT_EQ(stepsAt, (std::vector<int>{ 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48 }));
    EXPECT_EQ(trace.lines.front(), "setd knb1 0.1");
    EXPECT_EQ(trace.lines.back(), "setd knb1 1");
    EXPECT_EQ(knob.value, 1.0) << "held past the top it stays at 1";
    EXPECT_EQ(turn.OnMouseUp(15, 15, 0), 0);

    // A press shorter than an eighth of a second changes nothing; the left
    // button steps down.
    trace.clear();
    // Three polls make 6555 units, short of 8192. The press sends nothing by itself; only the
    // fourth poll of the next press does, going from 1 to 0.9.
    press(turn, 15, 15, 1);
    for (int poll = 0; poll < 3; ++poll) turn.OnMouseDrag(15, 15, 1);
    turn.OnMouseUp(15, 15, 0);
    EXPECT_EQ(trace.lines, Lines{});
    press(turn, 15, 15, 1);
    for (int poll = 0; poll < 4; ++poll) turn.OnMouseDrag(15, 15, 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd knb1 0.9" }));
}

TEST_F(SwitchKnobTest, TheTurnKnobShowsTheBandOfItsValue)
{
    // The value is what the unit answers. The help shows it unlimited, as 150% or -30%, while the
    // frame is kept between 0 and 5. 0.17 lies just above one sixth and already shows frame 1.
    // Infinity counts as not a number, so it gives frame 0 and not the top one.
    struct Case {
        double value;
        int32_t frame;
        const char* help;
    } cases[] = {
        { 0.0, 0, "0%" },
        { 0.05, 0, "5%" },
        { 0.2, 1, "20%" },
        { 0.17, 1, "17%" },
        { 1.0, 5, "100%" },
        // Out of range or not a number: kept to the frames.
        { 1.5, 5, "150%" },
        { -0.3, 0, "-30%" },
        { std::numeric_limits<double>::quiet_NaN(), 0, "0%" },
        { std::numeric_limits<double>::infinity(), 0, "0%" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        unit('knb1', c.value, true);
        HelpRecorded<CTurnKnobGauge>& turn = gauge<HelpRecorded<CTurnKnobGauge>>(kTurnKnob + "<help>\nCowl\n");
        EXPECT_EQ(drawnFrame(turn), c.frame);
        turn.ShowHelp(15, 15);
        EXPECT_EQ(turn.help, (Lines{ "Cowl", c.help, "", "" }));
        // Removes the unit, so that the next knob gets its value from the unit of its own case.
        forgetAll();
    }
}

TEST_F(SwitchKnobTest, ATurnKnobAnsweredNotANumberStepsFromZero)
{
    // Adding 0.1 to a NaN gives a NaN again, so the knob would never leave it. It has to take 0 as
    // its start, and four polls then send 0.1.
    unit('knb1', std::numeric_limits<double>::quiet_NaN(), true);
    CTurnKnobGauge& turn = gauge<CTurnKnobGauge>(kTurnKnob);
    press(turn, 15, 15, 2);
    for (int poll = 0; poll < 4; ++poll) turn.OnMouseDrag(15, 15, 2);
    EXPECT_EQ(trace.lines, (Lines{ "setd knb1 0.1" }));
}

// A text step past the double's range reads as its largest value, a number
// (no longer an infinity the knob would refuse).
TEST_F(SwitchKnobTest, StepsThatAreNotNumbersAreRefused)
{
    // A double ends near 1.8e308, so both texts are out of range and become the largest value with
    // the sign they had.
    CTurnKnobGauge& turn = gauge<CTurnKnobGauge>(kTurnKnob + "<incr>\n1e999\n<decr>\n-1e999\n");
    EXPECT_EQ(turn.GetIncrement(), std::numeric_limits<double>::max());
    EXPECT_EQ(turn.GetDecrement(), -std::numeric_limits<double>::max());
    // <rght> and <left> fill the same two steps as <incr> and <decr>. The decrement keeps its
    // minus sign, so it is added and not subtracted.
    CTurnKnobGauge& given = gauge<CTurnKnobGauge>(kTurnKnob + "<rght>\n0.25\n<left>\n-0.5\n");
    EXPECT_EQ(given.GetIncrement(), 0.25);
    EXPECT_EQ(given.GetDecrement(), -0.5);
}

// A push-pull knob at y 200 whose travel runs from 10 to 110 below it.
const std::string kKnob = "<size>\n10\n200\n20\n120\n<conn>\nknb1\n<ytop>\n10\n<ybtm>\n110\n";

TEST_F(SwitchKnobTest, ThePushPullKnobTakesItsValueFromTheTravel)
{
    unit('knb1', 0.0, true);
    CPushPullKnobGauge& knob = gauge<CPushPullKnobGauge>(kKnob);
    // <ytop> and <ybtm> count from the gauge's own top: 200 + 10 = 210 and 200 + 110 = 310.
    EXPECT_EQ(knob.GetTravelTop(), 210);
    EXPECT_EQ(knob.GetTravelBottom(), 310);
    // The value is the distance up from the bottom over the length of the travel: at row 285 it is
    // (310 - 285) / 100 = 0.25. Rows beyond either end give 1 or 0.
    struct Case {
        int32_t y;
        const char* sent;
    } cases[] = {
        { 150, "setd knb1 1" }, { 210, "setd knb1 1" }, { 260, "setd knb1 0.5" }, { 285, "setd knb1 0.25" },
        { 310, "setd knb1 0" }, { 330, "setd knb1 0" },
    };
    for (const Case& c : cases) {
        trace.clear();
        // One knob takes the presses in turn, and it sends even when the value has not changed, as
        // rows 150 and 210 show.
        EXPECT_EQ(press(knob, 15, c.y), 1);
        EXPECT_EQ(captured, &knob);
        EXPECT_EQ(trace.lines, Lines{ c.sent }) << c.y;
    }
    // Dragged, the value follows the pointer.
    trace.clear();
    // A drag sends at once, without the turn knob's wait: (310 - 235) / 100 = 0.75.
    knob.OnMouseDrag(15, 235, 1);
    EXPECT_EQ(trace.lines, Lines{ "setd knb1 0.75" });
}

TEST_F(SwitchKnobTest, AnEmptyTravelSendsTheEndsNeverNotANumber)
{
    unit('knb1', 0.0, true);
    // Both ends lie at row 250, so the usual division would have a length of zero, and 0 / 0 at
    // row 250 itself. Rows up to 250 send 1 and those below it send 0.
    CPushPullKnobGauge& knob =
        gauge<CPushPullKnobGauge>("<size>\n10\n200\n20\n120\n<conn>\nknb1\n<ytop>\n50\n<ybtm>\n50\n");
    for (int32_t y : { 240, 250, 251, 300 }) press(knob, 15, y);
    EXPECT_EQ(trace.lines, (Lines{ "setd knb1 1", "setd knb1 1", "setd knb1 0", "setd knb1 0" }));
}

TEST_F(SwitchKnobTest, BandsGiveTheValueAndTheFrame)
{
    switch_test::FakeUnit& lever = unit('knb1', 1.0, true);
    // A band is read as its first and last place in the travel, its value and its help text. The
    // places count down from the top, the opposite way to the plain value.
    HelpRecorded<CPushPullKnobGauge>& knob = gauge<HelpRecorded<CPushPullKnobGauge>>(
        "<size>\n10\n10\n20\n40\n<conn>\nknb1\n<bmap>\nk2.pbg\n<ytop>\n0\n<ybtm>\n100\n"
        "<valu>\n2\n0\n49\n1.0\nOpen %.f\n50\n99\n0.0\nShut\n<help>\nCowl flaps\n");
    ASSERT_EQ(knob.GetBands().size(), 2u);
    EXPECT_EQ(drawnFrame(knob), 0);
    // Row 40 is 30 of 100 down from the top at 10, inside 0 to 49, and sends 1. Row 80 is 70 down,
    // inside 50 to 99, and sends 0.
    press(knob, 15, 40);
    press(knob, 15, 80);
    EXPECT_EQ(trace.lines, (Lines{ "setd knb1 1", "setd knb1 0" }));
    EXPECT_EQ(lever.value, 0.0);
    EXPECT_EQ(drawnFrame(knob), 1);
    knob.ShowHelp(15, 15);
    EXPECT_EQ(knob.help, (Lines{ "Cowl flaps", "Shut", "", "" }));
    lever.Announce(1.0);
    knob.ShowHelp(15, 15);
    // The text gets the value times 100, so 1.0 fills "Open %.f" with 100. "Shut" takes no number
    // and is shown as it stands.
    EXPECT_EQ(knob.help, (Lines{ "Cowl flaps", "Open 100", "", "" }));
    // A value no band holds shows one past the bands, kept to the frames,
    // and an empty help line.
    lever.Announce(0.5);
    // The bands are 0 and 1, so one past them is 2. The set has two frames, and the frame is kept
    // to the last, 1.
    EXPECT_EQ(drawnFrame(knob), 1);
    knob.ShowHelp(15, 15);
    EXPECT_EQ(knob.help, (Lines{ "Cowl flaps", "", "", "" }));
}

TEST_F(SwitchKnobTest, ABandFormatThatDoesNotTakeANumberIsNotUsed)
{
    unit('knb1', 1.0, true);
    // The band's text is used as a format for one number. With this one %s would read that number
    // as a pointer and %n would write through one, so the text is refused before use, the help
    // line stays empty and a report is made.
    HelpRecorded<CPushPullKnobGauge>& knob = gauge<HelpRecorded<CPushPullKnobGauge>>(
        kKnob + "<valu>\n1\n0\n99\n1.0\n%s%n\n<help>\nCowl\n");
    knob.ShowHelp(15, 215);
    EXPECT_EQ(knob.help, (Lines{ "Cowl", "", "", "" }));
    EXPECT_FALSE(reports_.empty());
}

TEST_F(SwitchKnobTest, DamagedBandCountsReadWithoutACrash)
{
    for (const char* count : { "-1", "0", "100000", "2147483647" }) {
        SCOPED_TRACE(count);
        // Declared outside the try block, so the bands can still be counted after the reading has
        // thrown.
        CPushPullKnobGauge knob;
        try {
            cockpit_test::readObject(knob, kKnob + "<valu>\n" + count + "\n0\n49\n1.0\nA\n<ytop>\n5\n");
        } catch (const VRK_BasicException&) {
            // A count past what the item holds may run the reading past the
            // end of the object: an error, not a crash.
        } catch (const std::bad_alloc&) {
            // Running out of memory means that the count was used to reserve space before it was
            // limited.
            ADD_FAILURE() << "the count sized an allocation";
        }
        EXPECT_LE(knob.GetBands().size(), static_cast<size_t>(CPushPullKnobGauge::kMaxBands));
    }
    CPushPullKnobGauge none;
    // A count of -1 takes no bands and no lines. The second <ytop> then replaces the 10 given
    // earlier, and 200 + 5 = 205 proves it was read as an item.
    cockpit_test::readObject(none, kKnob + "<valu>\n-1\n<ytop>\n5\n");
    EXPECT_TRUE(none.GetBands().empty());
    EXPECT_EQ(none.GetTravelTop(), 205) << "the item after the count is read";
}

TEST_F(SwitchKnobTest, TheLeftButtonAlsoSetsTheLinkedLevers)
{
    unit('knb1', 0.0, true);
    unit('lnkA', 0.0, true);
    unit('lnkB', 0.0, true);
    // <lnk2> is left out on purpose: a gap must not end the list, and the count is that of the
    // links present. The knob's own unit is set first, then the links in order.
    CPushPullKnobGauge& knob = gauge<CPushPullKnobGauge>(
        kKnob + "<lnk1>\n<bgno>\n<grou>\nlnkA\n<endo>\n<lnk3>\n<bgno>\n<grou>\nlnkB\n<endo>\n");
    EXPECT_EQ(knob.GetLever().GetLinkCount(), 2);
    press(knob, 15, 260, 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd knb1 0.5", "setd lnkA 0.5", "setd lnkB 0.5" }));
    trace.clear();
    // The right button moves only the knob's own lever, to 1 at the top of the travel.
    press(knob, 15, 210, 2);
    EXPECT_EQ(trace.lines, (Lines{ "setd knb1 1" }));
}

TEST_F(SwitchKnobTest, NoticesMatchOnlyHardwareAndEngine)
{
    switch_test::FakeUnit& other = unit('knb1', 0.0, true);
    CPushPullKnobGauge& knob = gauge<CPushPullKnobGauge>(kKnob + "<usr1>\n7\n<usr2>\n2\n");
    // The knob accepts a notice only if both numbers fit, 7 from <usr1> and 2 from <usr2>. The
    // cases share one knob, so after a mismatch the 0.4 of the first case must still be there.
    struct Case {
        int32_t hardware, engine;
        double value;
        float shown;
    } cases[] = {
        { 7, 2, 0.4, 0.4f },
        { 7, 1, 0.9, 0.4f },
        { 3, 2, 0.9, 0.4f },
        { 7, 2, 0.6, 0.6f },
    };
    for (const Case& c : cases) {
        other.hardware = c.hardware;
        other.engine = c.engine;
        other.Announce(c.value);
        EXPECT_EQ(knob.GetCurrentValue(), c.shown);
    }
}

TEST_F(SwitchKnobTest, TheMixtureKnobGivesWayToAutomaticMixture)
{
    // autoMixture is a global setting; this puts its value back when the test ends, even if a
    // check fails.
    test_support::RestoredValue<int32_t> setting{ autoMixture };
    unit('knb1', 0.7, true);
    HelpRecorded<CMixtureKnobGauge>& mixture =
        gauge<HelpRecorded<CMixtureKnobGauge>>(kKnob + "<help>\nMixture\n");
    autoMixture = 15;
    mixture.ShowHelp(15, 215);
    EXPECT_EQ(mixture.help, (Lines{ "Mixture", "70% (Auto-Mixture)", "", "" }));
    // With automatic mixture on, the press returns 0, captures nothing and sends nothing. The knob
    // is not made again for the second half, so the setting is looked at on each press and each
    // help.
    EXPECT_EQ(press(mixture, 15, 260), 0);
    EXPECT_EQ(captured, nullptr);
    EXPECT_EQ(trace.lines, Lines{});
    autoMixture = 0;
    mixture.ShowHelp(15, 215);
    EXPECT_EQ(mixture.help, (Lines{ "Mixture", "70%", "", "" }));
    EXPECT_EQ(press(mixture, 15, 260), 1);
    EXPECT_EQ(trace.lines, Lines{ "setd knb1 0.5" });
}

TEST_F(SwitchKnobTest, ThePrimerGivesOneStrokeAPress)
{
    // The primer sends to 'prim' with its own fixed hardware and engine numbers, although the text
    // connects the knob to 'knb1'.
    switch_test::FakeUnit& primer = unit('prim', 0);
    primer.hardware = CPrimerKnobGauge::kPrimerHardware;
    primer.engine = CPrimerKnobGauge::kPrimerEngine;
    primer.notify = false;
    CPrimerKnobGauge& knob = gauge<CPrimerKnobGauge>(kKnob);
    // Row 260 is the middle of the travel, where a push-pull knob would send 0.5. The primer sends
    // 1 and does not capture the mouse, so a held button adds no strokes.
    EXPECT_EQ(press(knob, 15, 260, 1), 0);
    EXPECT_EQ(captured, nullptr);
    EXPECT_EQ(knob.MouseHeld(15, 260, 1), 0);
    EXPECT_EQ(trace.lines, Lines{ "setd prim 1" });
    press(knob, 15, 260, 2);
    EXPECT_EQ(trace.lines, Lines{ "setd prim 1" }) << "only the left button primes";
}

TEST_F(SwitchKnobTest, TheFlapsKnobShowsTheAngleOnlyForAnAirplane)
{
    HelpRecorded<CFlapsSwitchGauge>& flaps = gauge<HelpRecorded<CFlapsSwitchGauge>>(kKnob + "<help>\nFlaps\n");
    flaps.ShowHelp(15, 215);
    EXPECT_EQ(flaps.help, (Lines{ "Flaps", "", "", "" }));

    CAirplane airplane;
    airplane_test::FakeFlap flap;
    // The angle is cut and not rounded: 27.9 shows as 27.
    flap.angle = 27.9;
    airplane.Associate(&flap);
    flaps.SetOwner(&airplane, &panel);
    flaps.ShowHelp(15, 215);
    EXPECT_EQ(flaps.help, (Lines{ "Flaps", "27\xAF", "", "" }));
    // The airplane and the flap are locals that end with this test, while the fixture still holds
    // the gauge. Giving it the old owner back keeps it from pointing at an object that is gone.
    flaps.SetOwner(&vehicle, &panel);
}

TEST_F(SwitchKnobTest, TheSliderHandleMovesWithTheValue)
{
    cockpit_test::writePBM(temp_.path(), "handle.pbm", std::vector<uint8_t>(16, 12), 4, 4);
    // The handle stands at value × range × direction, 0.5 × 80 = 40 or -40. Its top is the gauge's
    // top plus the offset and that position: 10 + 5 + 40 = 55 and 10 + 45 - 40 = 15. The left edge
    // is 10 + 3 = 13, and a 4 by 4 handle ends three pixels further on.
    struct Case {
        const char* direction;
        int32_t yOffset;
        int32_t position;
        int32_t drawnTop;
    } cases[] = {
        { "1", 5, 40, 55 },
        { "-1", 45, -40, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        unit('sld1', 0.5, true);
        CVerticalSliderGauge& slider = gauge<CVerticalSliderGauge>(
            "<size>\n10\n10\n20\n40\n<conn>\nsld1\n<bmap>\nhandle.pbm\n<xoff>\n3\n<yoff>\n" + std::to_string(c.yOffset)
            + "\n<rang>\n80\n<drct>\n" + c.direction + "\n");
        EXPECT_EQ(slider.GetHandlePosition(), c.position);
        cockpit_test::IndexFrame frame(64, 64);
        slider.Draw(slider.GetLayer());
        EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ 13, c.drawnTop, 16, c.drawnTop + 3 }));
        forgetAll();
    }
}

TEST_F(SwitchKnobTest, TheSliderTakesItsValueFromTheGaugeHeight)
{
    cockpit_test::writePBM(temp_.path(), "handle.pbm", std::vector<uint8_t>(16, 12), 4, 4);
    unit('sld1', 0.0, true);
    CVerticalSliderGauge& slider =
        gauge<CVerticalSliderGauge>("<size>\n10\n10\n20\n40\n<conn>\nsld1\n<bmap>\nhandle.pbm\n<rang>\n80\n");
    // The value comes from the gauge's rows 10 to 50, not from <rang>: row 20 gives (50 - 20) / 40
    // = 0.75, and rows outside give 1 or 0.
    for (int32_t y : { 5, 10, 20, 50, 60 }) press(slider, 15, y);
    EXPECT_EQ(trace.lines, (Lines{ "setd sld1 1", "setd sld1 1", "setd sld1 0.75", "setd sld1 0", "setd sld1 0" }));
    EXPECT_EQ(slider.GetHandlePosition(), 0);
    forgetAll();

    unit('sld1', 0.0, true);
    // A height of 0 puts both ends at row 10. The rule is that of the empty travel: row 10 sends 1
    // and row 11 sends 0, with no division by zero.
    CVerticalSliderGauge& flat =
        gauge<CVerticalSliderGauge>("<size>\n10\n10\n20\n0\n<conn>\nsld1\n<bmap>\nhandle.pbm\n<rang>\n80\n");
    for (int32_t y : { 10, 11 }) press(flat, 15, y);
    EXPECT_EQ(trace.lines, (Lines{ "setd sld1 1", "setd sld1 0" }));
    forgetAll();

    // Without a handle the slider takes no press.
    unit('sld1', 0.0, true);
    CVerticalSliderGauge& bare = gauge<CVerticalSliderGauge>("<size>\n10\n10\n20\n40\n<conn>\nsld1\n");
    EXPECT_EQ(press(bare, 15, 20), 0);
    EXPECT_EQ(trace.lines, Lines{});
}

} // namespace
