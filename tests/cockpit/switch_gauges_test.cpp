// The switch gauges pressed, held and released against a unit that answers
// and announces its value: the messages they send, the sounds they play and
// the frames they show.
#include "cockpit/switches/switch_gauges.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cockpit/knobs/knobs.h"
#include "cockpit/switches/buttons.h"
#include "cockpit/switches/electrical_switches.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "switch_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// A gauge at (10, 10), 20 by 20: the upper half is rows 10 to 20, the
// lower half rows 21 to 30.
const std::string kSwitchPlace = "<size>\n10\n10\n20\n20\n<conn>\nswc1\n";
// Two rows in from the top edge at 10, as the lower row is two rows in from the bottom edge at 30.
// Both stay clear of the middle boundary, which has its own test.
constexpr int32_t kSwitchUpper = 12;
constexpr int32_t kSwitchLower = 28;

class SwitchGaugeTest : public switch_test::SwitchTest {
protected:
    void SetUp() override
    {
        SwitchTest::SetUp();
        // Eight frames match the most positions a switch keeps when it is read, so each index from
        // 0 to 7 has a frame. With a smaller set drawnFrame gives -1 for the indices past it.
        writeSet("sw.pbg", 8, 20, 20);
    }
    // Builds the switch from a fixed place, art and two sounds, then the items of the case. A unit
    // 'swc1' has to be registered before the call if the test needs one, because the gauge takes
    // its first index from the unit's value as it is made.
    CSimpleSwitchGauge& simpleSwitch(const std::string& items)
    {
        return gauge<CSimpleSwitchGauge>(kSwitchPlace + "<bmap>\nsw.pbg\n<sfxu>\nup.wav\n<sfxd>\ndown.wav\n" + items);
    }
};

TEST_F(SwitchGaugeTest, APressOnAHalfStepsTheSwitchAndTheNoticeSoundsIt)
{
    // With or without the unit's own notice the switch moves once and
    // sounds once: the gauge passes itself a notice of what it set.
    for (bool unitNotifies : { true, false }) {
        // Names the pass in a failure message, since both passes run the same lines.
        SCOPED_TRACE(unitNotifies);
        switch_test::FakeUnit& swc1 = unit('swc1', 0);
        swc1.notify = unitNotifies;
        CSimpleSwitchGauge& sw = simpleSwitch("");
        EXPECT_EQ(drawnFrame(sw), 0);

        // A switch without a spring has nothing to do on release, so the press returns 0 and
        // leaves the mouse uncaptured. The spring-loaded cases below return 1 and capture it.
        EXPECT_EQ(press(sw, 15, kSwitchUpper), 0);
        EXPECT_EQ(captured, nullptr);
        // The exact list is what catches a double sound: with notify on, two notices reach the
        // gauge, and the second must find the index already moved and stay silent.
        EXPECT_EQ(trace.lines, (Lines{ "setd swc1 1", "sound up.wav" }));
        EXPECT_EQ(drawnFrame(sw), 1);
        trace.clear();
        // Without a <stat> item there are two positions, 0 and 1. The switch is already at 1, so
        // it neither sends nor wraps round to 0.
        press(sw, 15, kSwitchUpper);
        drawnFrame(sw);
        EXPECT_EQ(trace.lines, Lines{}) << "at the last position";
        press(sw, 15, kSwitchLower);
        EXPECT_EQ(trace.lines, (Lines{ "setd swc1 0", "sound down.wav" }));
        EXPECT_EQ(drawnFrame(sw), 0);
        // Drops the unit and empties the trace. The lines of this pass would otherwise stand in
        // front of those the next pass compares exactly.
        forgetAll();
    }
}

TEST_F(SwitchGaugeTest, TheBoundaryRowBelongsToTheUpperHalf)
{
    // The middle is 10 + 20 / 2 = 20. Row 20 steps up from 0 to 1 and row 21 steps back to 0, so
    // the two presses pin the boundary to a single row.
    unit('swc1', 0);
    CSimpleSwitchGauge& sw = simpleSwitch("");
    press(sw, 15, 20);
    EXPECT_EQ(sw.GetIndex(), 1);
    press(sw, 15, 21);
    EXPECT_EQ(sw.GetIndex(), 0);
}

TEST_F(SwitchGaugeTest, SpringBackOfTheEndPositions)
{
    // The start is the unit's value, which here equals the index because the positions hold 0, 1
    // and 2. In the cases with order 1, <mmnt> springs back from the last position and <mntO> from
    // the first. Order 2 swaps the halves, so the lower one steps up. The sound follows the way
    // the index moves and not the half pressed, which is why that case plays up.wav.
    struct Case {
        const char* name;
        std::string items;
        double start;
        int32_t y;
        Lines onPress, onRelease;
        int32_t indexAfter;
    } cases[] = {
        { "mmnt, order 1", "<stat>\n3\n0\n1\n2\n<mmnt>\n", 1, kSwitchUpper, { "setd swc1 2", "sound up.wav" },
            { "setd swc1 1", "sound down.wav" }, 1 },
        { "mntO, order 1", "<stat>\n3\n0\n1\n2\n<mntO>\n", 1, kSwitchLower, { "setd swc1 0", "sound down.wav" },
            { "setd swc1 1", "sound up.wav" }, 1 },
        // With order 2 the spring step is past the end: the release leaves
        // the position.
        { "mmnt, order 2", "<stat>\n3\n0\n1\n2\n<mmnt>\n<ordr>\n2\n", 1, kSwitchLower, { "setd swc1 2", "sound up.wav" }, {},
            2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit('swc1', c.start);
        CSimpleSwitchGauge& sw = simpleSwitch(c.items);
        // Returning 1 goes with capturing the mouse: the gauge needs the release to spring back.
        // This holds for order 2 as well, though its release then changes nothing.
        EXPECT_EQ(press(sw, 15, c.y), 1);
        EXPECT_EQ(captured, &sw);
        EXPECT_EQ(trace.lines, c.onPress);
        trace.clear();
        EXPECT_EQ(sw.OnMouseUp(15, c.y, 0), 0);
        // Drawing before the trace is compared shows that the drawing adds no message or sound of
        // its own.
        drawnFrame(sw);
        EXPECT_EQ(trace.lines, c.onRelease);
        EXPECT_EQ(sw.GetIndex(), c.indexAfter);
        forgetAll();
    }
}

TEST_F(SwitchGaugeTest, WithoutAReceiverTheSwitchMovesAndSoundsByItself)
{
    // No unit is registered, so the index starts at 0 and no "setd" line can appear.
    CSimpleSwitchGauge& sw = simpleSwitch("<stat>\n3\n0\n1\n2\n<mmnt>\n");
    press(sw, 15, kSwitchUpper);
    EXPECT_EQ(trace.lines, (Lines{ "sound up.wav" }));
    EXPECT_EQ(drawnFrame(sw), 1);
    // The first press stopped at 1, the middle of three positions. This one reaches 2, the end
    // that <mmnt> springs back from, so the release has a step to undo.
    press(sw, 15, kSwitchUpper);
    sw.OnMouseUp(15, kSwitchUpper, 0);
    EXPECT_EQ(sw.GetIndex(), 1) << "the spring-back moves the index without a sound";
    EXPECT_EQ(trace.lines, (Lines{ "sound up.wav", "sound up.wav" }));
}

TEST_F(SwitchGaugeTest, ReadingClampsCountsAndIndices)
{
    // A count above 8 is cut to 8, and one of 0 or below leaves the two default positions. An
    // index is kept between 0 and count - 1, so 9 of 3 becomes 2 and -4 becomes 0. The <ordr>
    // after a bad count shows that the reading is still in step with the text.
    struct Case {
        const char* items;
        int32_t count;
        int32_t index;
        int32_t order;
        int32_t drawn;
    } cases[] = {
        // Twelve values: eight are taken, the rest skipped, and the next
        // item is read as itself.
        { "<stat>\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n<ordr>\n2\n", 8, 0, 2, 0 },
        { "<stat>\n0\n<ordr>\n3\n", 2, 0, 3, 0 },
        { "<stat>\n-5\n<ordr>\n3\n", 2, 0, 3, 0 },
        { "<stat>\n3\n0\n1\n2\n<indx>\n9\n", 3, 2, 1, 2 },
        { "<stat>\n3\n0\n1\n2\n<indx>\n-4\n", 3, 0, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // Without a unit the index comes from <indx> alone, or stays 0 where the case has none.
        CSimpleSwitchGauge& sw = simpleSwitch(c.items);
        EXPECT_EQ(sw.GetPositionCount(), c.count);
        EXPECT_EQ(sw.GetIndex(), c.index);
        EXPECT_EQ(sw.GetOrder(), c.order);
        EXPECT_EQ(drawnFrame(sw), c.drawn);
    }
    // Values ten apart tell a value from its index. The last position kept is 7, and its 70 shows
    // that the first eight values were taken in order.
    CSimpleSwitchGauge& eight = simpleSwitch("<stat>\n12\n0\n10\n20\n30\n40\n50\n60\n70\n80\n90\n100\n110\n");
    EXPECT_EQ(eight.GetPositionValue(7), 70.0);
}

TEST_F(SwitchGaugeTest, AFrameOutsideTheSetDrawsNothing)
{
    // The set has frames 0 and 1, while the index may reach 2 because it is limited by the three
    // positions and not by the art. The drawing must cope with a frame the set lacks, and -1
    // stands for nothing drawn.
    writeSet("two.pbg", 2, 20, 20);
    CSimpleSwitchGauge& sw =
        gauge<CSimpleSwitchGauge>(kSwitchPlace + "<bmap>\ntwo.pbg\n<stat>\n3\n0\n1\n2\n<indx>\n2\n");
    EXPECT_EQ(drawnFrame(sw), -1);
}

TEST_F(SwitchGaugeTest, ObsoleteTagsStopTheReading)
{
    for (const char* tag : { "<nums>\n3\n", "<arry>\n" }) {
        // The float switch derives from the simple one, so both have to refuse the tags.
        for (bool floats : { false, true }) {
            SCOPED_TRACE(tag);
            // Owned here and not made through gauge<>, because the reading is expected to throw;
            // the pointer frees the gauge on that path too.
            std::unique_ptr<CSimpleSwitchGauge> sw(floats ? new CSimpleFloatSwitchGauge : new CSimpleSwitchGauge);
            try {
                cockpit_test::readObject(*sw, kSwitchPlace + tag);
                // Reached only if the reading accepted the tag; the catch below then never runs
                // and could not report it.
                ADD_FAILURE() << "read without an error";
            } catch (const VRK_BasicException& error) {
                EXPECT_STREQ(error.getUserMessageText(), "An internal error has occurred.");
                EXPECT_STREQ(error.getFile(), "core/gauges");
            }
        }
    }
}

TEST_F(SwitchGaugeTest, TheFloatSwitchComparesExactlyAndNeedsAReceiver)
{
    const std::string items = kSwitchPlace + "<bmap>\nsw.pbg\n<sfxu>\nup.wav\n<stat>\n3\n0.0\n0.1\n1.0\n";
    // With no unit registered the float switch stays at 0 and silent, unlike the simple switch,
    // which moves and sounds by itself.
    CSimpleFloatSwitchGauge& alone = gauge<CSimpleFloatSwitchGauge>(items);
    press(alone, 15, kSwitchUpper);
    EXPECT_EQ(alone.GetIndex(), 0) << "no receiver: it does not move";
    EXPECT_EQ(trace.lines, Lines{});
    forgetAll();

    // The positions match as floats, so the unit has to hold 0.1f widened to double, about
    // 0.1000000015. That equals the second position and gives index 1.
    switch_test::FakeUnit& flap = unit('swc1', static_cast<double>(0.1f), true);
    CSimpleFloatSwitchGauge& sw = gauge<CSimpleFloatSwitchGauge>(items);
    EXPECT_EQ(sw.GetIndex(), 1);
    press(sw, 15, kSwitchUpper);
    // The message carries the value of the new position, 1.0, and not its index, 2.
    EXPECT_EQ(trace.lines, (Lines{ "setd swc1 1", "sound up.wav" }));
    EXPECT_EQ(sw.GetIndex(), 2);
    // A real value that no float holds exactly keeps the index.
    flap.Announce(0.1);
    // The double 0.1 is not equal to 0.1f, so it matches no position. The widened 0.1f announced
    // next does match and moves the index to 1.
    EXPECT_EQ(sw.GetIndex(), 2);
    flap.Announce(static_cast<double>(0.1f));
    EXPECT_EQ(sw.GetIndex(), 1);
}

TEST_F(SwitchGaugeTest, TheTurnSwitchStepsByButtonAndFollowsKnownValues)
{
    switch_test::FakeUnit& rotary = unit('swc1', 20);
    // The unit's 20 is looked up among the values 10, 20 and 30, which gives index 1.
    CTurnSwitchGauge& turn = gauge<CTurnSwitchGauge>(
        kSwitchPlace + "<bmap>\nsw.pbg\n<sfxl>\nleft.wav\n<sfxr>\nright.wav\n<stat>\n3\n10\n20\n30\n");
    EXPECT_EQ(turn.GetIndex(), 1);
    // Button 2 steps up, button 1 steps down and 0 does nothing. The steps run in order on one
    // switch, so each starts where the last ended. Pressing again at either end sends nothing and
    // does not wrap.
    struct Step {
        int32_t buttons;
        Lines trace;
        int32_t index;
    } steps[] = {
        { 2, { "setd swc1 30", "sound right.wav" }, 2 },
        { 2, {}, 2 },
        { 1, { "setd swc1 20", "sound left.wav" }, 1 },
        { 1, { "setd swc1 10", "sound left.wav" }, 0 },
        { 1, {}, 0 },
        { 0, {}, 0 },
    };
    for (const Step& step : steps) {
        trace.clear();
        // The same point is pressed each time: here the button chooses the direction, not the half
        // of the gauge.
        EXPECT_EQ(press(turn, 15, 15, step.buttons), 0);
        EXPECT_EQ(captured, nullptr);
        EXPECT_EQ(trace.lines, step.trace);
        EXPECT_EQ(turn.GetIndex(), step.index);
        EXPECT_EQ(drawnFrame(turn), step.index);
    }
    // A value no position holds: the index stays, silently.
    trace.clear();
    rotary.Announce(25);
    EXPECT_EQ(turn.GetIndex(), 0);
    EXPECT_EQ(trace.lines, Lines{});
    // A notice may jump positions: from 0 to 2 the index moves at once and right.wav plays once,
    // not once a step.
    rotary.Announce(30);
    EXPECT_EQ(turn.GetIndex(), 2);
    EXPECT_EQ(trace.lines, (Lines{ "sound right.wav" }));
}

TEST_F(SwitchGaugeTest, TheDualSwitchDrivesTwoMessages)
{
    // The order matters further down, where units[0] has to be 'frst'. Index 0 means 'frst' is on,
    // 1 is the middle with both off, and 2 means 'scnd' is on.
    unit('frst', 0);
    unit('scnd', 0);
    const std::string items = "<size>\n10\n10\n20\n20\n<bmap>\nsw.pbg\n<sfxu>\nfirst.wav\n<sfxd>\nlast.wav\n"
                              "<usru>\n<bgno>\n<grou>\nfrst\n<endo>\n<usrd>\n<bgno>\n<grou>\nscnd\n<endo>\n";
    CDualSwitchGauge& dual = gauge<CDualSwitchGauge>(items);
    EXPECT_EQ(dual.GetIndex(), 1);
    EXPECT_EQ(press(dual, 15, kSwitchLower), 0);
    EXPECT_EQ(trace.lines, (Lines{ "setd scnd 1", "sound last.wav" }));
    EXPECT_EQ(drawnFrame(dual), 2);
    trace.clear();
    press(dual, 15, kSwitchUpper);
    // Leaving an end only switches its own unit off. It takes a second press to switch the other
    // on, so the two are not both set by one press.
    EXPECT_EQ(trace.lines, (Lines{ "setd scnd 0", "sound first.wav" }));
    EXPECT_EQ(dual.GetIndex(), 1);
    trace.clear();
    press(dual, 15, kSwitchUpper);
    EXPECT_EQ(trace.lines, (Lines{ "setd frst 1", "sound first.wav" }));
    EXPECT_EQ(dual.GetIndex(), 0);
    trace.clear();
    press(dual, 15, kSwitchLower);
    press(dual, 15, kSwitchLower);
    EXPECT_EQ(trace.lines, (Lines{ "setd frst 0", "sound last.wav", "setd scnd 1", "sound last.wav" }));
    // A change made elsewhere is sounded by its notice.
    trace.clear();
    // Only the sound comes from this notice. The index was already 2 after the two lower presses
    // and stays there.
    units[0]->Announce(1);
    EXPECT_EQ(trace.lines, (Lines{ "sound first.wav" }));
    EXPECT_EQ(dual.GetIndex(), 2);
}

TEST_F(SwitchGaugeTest, ASpringLoadedDualSwitchRepeatsWhileHeldAndReturnsToTheMiddle)
{
    unit('frst', 0);
    unit('scnd', 0);
    CDualSwitchGauge& dual = gauge<CDualSwitchGauge>(
        "<size>\n10\n10\n20\n20\n<bmap>\nsw.pbg\n<mmnt>\n"
        "<usru>\n<bgno>\n<grou>\nfrst\n<endo>\n<usrd>\n<bgno>\n<grou>\nscnd\n<endo>\n");
    EXPECT_EQ(dual.GetIndex(), 1) << "a spring-loaded switch whose default is 0 starts in the middle";
    EXPECT_EQ(press(dual, 15, kSwitchLower), 1);
    EXPECT_EQ(captured, &dual);
    // Drops what the press itself sent, so that the three lines below belong to the three polls.
    trace.clear();
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(dual.OnMouseDrag(15, kSwitchLower, 1), 1);
    EXPECT_EQ(trace.lines, (Lines{ "setd scnd 1", "setd scnd 1", "setd scnd 1" }));
    trace.clear();
    // The release sends 0 to both units, though only 'scnd' was held. No sound lines appear
    // because the text names no sounds.
    dual.OnMouseUp(15, kSwitchLower, 0);
    EXPECT_EQ(trace.lines, (Lines{ "setd scnd 0", "setd frst 0" }));
    EXPECT_EQ(dual.GetIndex(), 1);
}

TEST_F(SwitchGaugeTest, TheDualSwitchKeepsItsCountAndDefaultToItsTexts)
{
    // The count is kept between 1 and 8 and the default between 0 and count - 1: 40 and 20 become
    // 8 and 7, 0 and -3 become 1 and 0. A default of 0 holds as written unless <mmnt> is there,
    // which moves it to the middle. With neither item the switch has three positions and starts at
    // 1.
    struct Case {
        const char* items;
        int32_t count;
        int32_t index;
    } cases[] = {
        { "<nums>\n40\n<dflt>\n20\n", 8, 7 },
        { "<nums>\n0\n<dflt>\n-3\n", 1, 0 },
        { "<nums>\n5\n<dflt>\n4\n", 5, 4 },
        { "<nums>\n2\n<mmnt>\n", 2, 1 },
        { "<mmnt>\n<dflt>\n0\n", 3, 1 },
        { "<dflt>\n0\n", 3, 0 },
        { "", 3, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CDualSwitchGauge& dual = gauge<CDualSwitchGauge>(kSwitchPlace + "<bmap>\nsw.pbg\n" + c.items);
        EXPECT_EQ(dual.GetPositionCount(), c.count);
        EXPECT_EQ(dual.GetIndex(), c.index);
        EXPECT_EQ(drawnFrame(dual), c.index);
    }
}

TEST_F(SwitchGaugeTest, TheHelpNamesThePosition)
{
    // A position without a text gives an empty line. In the last case the ninth text is skipped;
    // if it upset the reading, <stat> would be lost and the index cut to 1, showing "B" and not
    // "H".
    struct Case {
        const char* items;
        const char* second; // the help's second line
    } cases[] = {
        { "<sstr>\n2\nOff\nOn\n<indx>\n1\n", "On" },
        { "<sstr>\n1\nOff\n<indx>\n1\n", "" },
        { "<sstr>\n9\nA\nB\nC\nD\nE\nF\nG\nH\nI\n<stat>\n8\n0\n1\n2\n3\n4\n5\n6\n7\n<indx>\n7\n", "H" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        auto& sw = gauge<switch_test::HelpRecorded<CSimpleSwitchGauge>>(kSwitchPlace + "<help>\nBeacon\n" + c.items);
        sw.ShowHelp(15, 15);
        EXPECT_EQ(sw.help, (Lines{ "Beacon", c.second, "", "" }));
    }
}

// The files a panel lists for a gauge: its art with the palette beside it,
// and the sounds of the classes that name theirs.
TEST_F(SwitchGaugeTest, EachGaugeListsItsArtAndTheSoundsItNames)
{
    writeSet("io.pbg", 2, 20, 20);
    // One text for several classes, so the lists show which tags each class reports. The simple
    // and dual switches leave out <sfxu> and <sfxd>, and in.wav turns up in no list.
    const std::string sounds = "<sfxu>\nup.wav\n<sfxd>\ndown.wav\n<sfxl>\nleft.wav\n<sfxr>\nright.wav\n<sfxi>\nin.wav\n";
    const Lines art = { "art\\sw.pbg", "art\\sw.ACT" };
    struct Case {
        const char* name;
        CGauge* gauge;
        Lines files;
    } cases[] = {
        { "swit", &gauge<CSimpleSwitchGauge>(kSwitchPlace + "<bmap>\nsw.pbg\n" + sounds),
            { "art\\sw.pbg", "art\\sw.ACT", "sound\\left.wav", "sound\\right.wav" } },
        { "tswi", &gauge<CTurnSwitchGauge>(kSwitchPlace + "<bmap>\nsw.pbg\n" + sounds), art },
        { "dswi", &gauge<CDualSwitchGauge>(kSwitchPlace + "<bmap>\nsw.pbg\n" + sounds),
            { "art\\sw.pbg", "art\\sw.ACT", "sound\\left.wav", "sound\\right.wav" } },
        { "push", &gauge<CPushButtonGauge>(kSwitchPlace + "<bmap>\nsw.pbg\n" + sounds), art },
        { "tknb", &gauge<CTurnKnobGauge>(kSwitchPlace + "<bmap>\nsw.pbg\n"), art },
        { "magn", &gauge<CBasicMagnetoSwitch>(kSwitchPlace + "<bmap>\nsw.pbg\n" + sounds),
            { "art\\sw.pbg", "art\\sw.ACT", "sound\\right.wav", "sound\\left.wav" } },
        { "sios", &gauge<CSimpleInOutStateSwitch>(kSwitchPlace + "<sbmp>\nio.pbg\n<onsf>\non.wav\n<oufx>\noff.wav\n"),
            { "art\\io.pbg", "art\\io.ACT", "sound\\on.wav", "sound\\off.wav" } },
    };
    // The lists are compared in order, so the magneto switch has to give right.wav before
    // left.wav, the reverse of the simple switch.
    for (const Case& c : cases) EXPECT_EQ(cockpit_test::artFileNames(*c.gauge), c.files) << c.name;
}

} // namespace
