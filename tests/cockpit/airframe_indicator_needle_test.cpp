// The dials with set knobs and the brake pressure dial: the N1 knob's steps
// and frames, the angle-of-attack knob's slow steps of a real fast/slow
// meter, and the supply picture's frames, place and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/airframe/airframe_indicator_needles.h"
#include "cockpit_art_fixture.h"
#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "support/restored_value.h"
#include "switch_fixtures.h"
#include "systems/container_fixture.h"
#include "systems/monitors/flight_displays.h"
#include "systems/network/hardware_type.h"

namespace {

using Lines = std::vector<std::string>;

// An N1 target that keeps its value within 0 .. 100 percent.
class N1Target : public CEventHandler {
public:
    explicit N1Target(switch_test::Trace& trace) : mTrace(trace) { }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // A null message or another group counts as not handled. The zero return lets a test tell
        // an ignored message from one that was taken.
        if (!message || group != 'n1__') return 0;
        if (id == 'getd') {
            mTrace.lines.push_back("getd");
            message->SetReal(value, this);
            return 1;
        }
        if (id != 'setd') return 0;
        // The trace gets the number as it was sent, before the clamp below. A step to 101 would be
        // logged as 101 while the value stays at 100.
        mTrace.lines.push_back("setd " + switch_test::datumText(*message));
        // Out-of-range steps are accepted but cut to the limit, so a sender learns what was really
        // kept by asking again with getd.
        value = std::clamp(messageNumber(*message), 0.0, 100.0);
        return 1;
    }
    double value = 0.0;

private:
    // Refers to the fixture's trace, which make() clears, so a target and the test body look at
    // the same list.
    switch_test::Trace& mTrace;
};

class NeedleKnobTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        // One poll lasts 4096 of the 65536 units in a second, a sixteenth of a second, so an
        // eighth is two polls. The poll numbers in the tables below depend on this value.
        gFrameTime = 4096;
        // Three frames let the tests see the knob wrap in both directions. Frame k is painted with
        // colour index 10 + k, which is how a drawn pixel tells its frame.
        writeSet("knob.pbg", 3, 10, 10);
        writeSet("supp.pbg", 9, 4, 4);
    }
    // Builds a gauge ready for use: parse the items, attach the owner, then Update so that the
    // requests find their receivers. Units must therefore be in the vehicle before this call if
    // the gauge is to find them. A null owner means the fixture's fake vehicle.
    template <class T> std::unique_ptr<T> make(const std::string& items, CEventHandler* owner = nullptr)
    {
        auto gauge = std::make_unique<T>();
        cockpit_test::readObject(*gauge, items);
        gauge->SetOwner(owner ? owner : &vehicle, &panel);
        gauge->Update();
        // Drops the messages caused by the setup, so a test sees just what its own presses and
        // holds send.
        trace.clear();
        return gauge;
    }
    // Returns whether the gauge took the press and keeps the handler it named for mouse capture.
    // The local starts at null, so a refused press cannot show the capture of an earlier one.
    int press(CGauge& gauge, int32_t x, int32_t y, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        const int taken = gauge.OnMouseDown(x, y, buttons, capture);
        captured = capture;
        return taken;
    }

    switch_test::Trace trace;
    switch_test::FakeVehicle vehicle;
    cockpit_test::FakePanel panel;
    CEventHandler* captured = nullptr;

private:
    // Reads gFrameTime while the fixture is constructed, which is before SetUp overwrites it, so
    // it holds the value from before the test.
    test_support::RestoredValue<int32_t> mFrameTime{ gFrameTime };
};

// The dial at (10, 10) with its knob at 30 .. 39 both ways (screen 40 .. 49).
const std::string kKnobDial = "<size>\n10\n10\n40\n40\n<help>\nEngine\n"
                              "<knob>\n<bgno>\n<rect>\n30\n30\n39\n39\n<bmap>\nknob.pbg\n<help>\nSet\n<endo>\n";

// ---------------------------------------------------------------- N1

TEST_F(NeedleKnobTest, HeldTheN1KnobStepsAtOnceThenEveryEighthOfASecond)
{
    N1Target target(trace);
    target.value = 80.0;
    vehicle.units = { &target };
    auto n1 = make<CN1NeedleGauge>(kKnobDial + "<conn>\nn1__\n");
    ASSERT_EQ(press(*n1, 45, 45, 2), 1);
    EXPECT_EQ(captured, n1.get());
    // The first step comes on poll 1 and the next ones on polls 4, 7 and 10. Two polls after a
    // step add up to exactly 8192, an eighth of a second, and the step follows on the third. The
    // knob has three frames, so the third step, to 83, brings it back to frame 0.
    struct Case {
        int poll;
        double value;
        int32_t frame;
    } cases[] = { { 1, 81, 1 }, { 2, 81, 1 }, { 3, 81, 1 }, { 4, 82, 2 }, { 7, 83, 0 }, { 9, 83, 0 }, { 10, 84, 1 } };
    // Counts the polls made so far across all cases. The table lists totals in rising order, and
    // each case adds just the missing polls to the same hold.
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poll);
        for (; done < c.poll; ++done) EXPECT_EQ(n1->MouseHeld(45, 45, 2), 1);
        EXPECT_EQ(target.value, c.value);
        EXPECT_EQ(n1->GetKnob().GetFrame(), c.frame);
    }
    // After the release a hold steps nothing; a new press steps at once.
    EXPECT_EQ(n1->MouseReleased(45, 45, 0), 0);
    n1->MouseHeld(45, 45, 2);
    EXPECT_EQ(target.value, 84.0);
    // Button 1 turns the knob down, and the new press makes the very next poll a step: 84 becomes
    // 83.
    press(*n1, 45, 45, 1);
    n1->MouseHeld(45, 45, 1);
    EXPECT_EQ(target.value, 83.0);
}

TEST_F(NeedleKnobTest, TheN1KnobTurnsOnlyWhenTheReceiverTookTheStep)
{
    N1Target target(trace);
    vehicle.units = { &target };
    // Down from frame 0 wraps to frame 2, and up goes to frame 1. At 0 and at 100 the target keeps
    // its value, so the frame stays at 0 although a button is held. With both buttons down, 3, the
    // step goes down.
    struct Case {
        double start;
        int32_t buttons;
        double value;
        int32_t frame;
    } cases[] = { { 50, 1, 49, 2 }, { 0, 1, 0, 0 }, { 99, 2, 100, 1 }, { 100, 2, 100, 0 }, { 50, 3, 49, 2 },
        { 50, 0, 50, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.buttons);
        target.value = c.start;
        // A new gauge for each case starts the knob at frame 0 again, which the expected frames
        // assume.
        auto n1 = make<CN1NeedleGauge>(kKnobDial + "<conn>\nn1__\n");
        press(*n1, 45, 45, c.buttons);
        n1->MouseHeld(45, 45, c.buttons);
        EXPECT_EQ(target.value, c.value);
        if (c.buttons) {
            EXPECT_EQ(n1->GetValue(), c.value);
        }
        EXPECT_EQ(n1->GetKnob().GetFrame(), c.frame);
    }
}

TEST_F(NeedleKnobTest, TheN1StepIsASetFollowedByAGet)
{
    N1Target target(trace);
    target.value = 60.0;
    vehicle.units = { &target };
    auto n1 = make<CN1NeedleGauge>(kKnobDial + "<conn>\nn1__\n");
    press(*n1, 45, 45, 2);
    n1->MouseHeld(45, 45, 2);
    // The first getd fetches the 60 that the step is added to. The second reads back what the
    // receiver kept, which is how the gauge notices a step that was cut at a limit.
    EXPECT_EQ(trace.lines, (Lines{ "getd", "setd 61", "getd" }));
    // Off the knob the repeat runs out without a step.
    trace.clear();
    // After the step on the first poll, repeats fall due on polls 4 and 7, the third and sixth of
    // these holds. Both would show in the trace if the pointer's place were not checked.
    for (int i = 0; i < 6; ++i) n1->MouseHeld(5, 5, 2);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(NeedleKnobTest, WithoutAReceiverTheN1KnobTakesThePressAndSendsNothing)
{
    N1Target target(trace);
    auto n1 = make<CN1NeedleGauge>(kKnobDial + "<conn>\nn1__\n");
    // The target joins the vehicle after make() has already looked for a receiver. The gauge stays
    // unconnected, and an entry in the trace would mean that the knob had searched again.
    vehicle.units = { &target };
    EXPECT_EQ(press(*n1, 45, 45, 2), 1);
    EXPECT_EQ(press(*n1, 20, 20, 2), 0);
    press(*n1, 45, 45, 2);
    // Ten polls cover four due steps, on polls 1, 4, 7 and 10.
    for (int i = 0; i < 10; ++i) n1->MouseHeld(45, 45, 2);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(n1->GetKnob().GetFrame(), 0);
}

TEST_F(NeedleKnobTest, TheN1HelpShowsTheValueAsAPercentage)
{
    N1Target target(trace);
    vehicle.units = { &target };
    auto n1 = make<switch_test::HelpRecorded<CN1NeedleGauge>>(kKnobDial + "<conn>\nn1__\n");
    // The percentage is cut, not rounded: 87.9 reads 87% and 0.5 reads 0%. The point (40, 49) is a
    // corner of the knob, whose edges count as inside.
    struct Case {
        double value;
        int32_t x, y;
        Lines help;
    } cases[] = {
        { 87.9, 45, 45, { "Set", "87% rpm", "", "" } },
        { 100.0, 40, 49, { "Set", "100% rpm", "", "" } },
        { 0.5, 45, 45, { "Set", "0% rpm", "", "" } },
        // Off the knob, the dial's own help.
        { 87.9, 20, 20, { "Engine", "", "", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.x);
        // The value changes behind the gauge's back with no Update, so the help has to fetch it
        // from the receiver itself.
        target.value = c.value;
        n1->ShowHelp(c.x, c.y);
        EXPECT_EQ(n1->help, c.help);
    }
}

TEST_F(NeedleKnobTest, TheKnobIsDrawnOverTheDialAndListedWithItsArt)
{
    auto n1 = make<CN1NeedleGauge>(kKnobDial);
    cockpit_test::IndexFrame frame(64, 64);
    n1->Draw(n1->GetLayer());
    // The dial has no picture of its own here, so the drawn box is exactly the knob: the gauge's
    // 10 plus 30 .. 39.
    EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ 40, 40, 49, 49 }));
    EXPECT_EQ(frame.at(40, 40), 10);
    const Lines art = cockpit_test::artFileNames(*n1);
    EXPECT_EQ(std::count(art.begin(), art.end(), "art\\knob.pbg"), 1);
}

// ---------------------------------------------------------------- angle of attack

// The request of the fast/slow meter's reference: the stall warning's
// address with the gauge hardware type.
const std::string kReferenceRequest = "<conn>\nstal\n<usr1>\n6\n<user>\nDATATAG,spdR\n";

class AngleOfAttackTest : public NeedleKnobTest {
protected:
    void SetUp() override
    {
        NeedleKnobTest::SetUp();
        meter.SetSpeedRatio(1.30);
        // A real meter is the vehicle's sole unit, so these tests check the gauge together with
        // the meter's own limits.
        vehicle.units = { &meter };
    }
    CFastSlowMeter meter;
};

TEST_F(AngleOfAttackTest, HeldTheReferenceStepsAfterEachEighthOfASecondUpToItsLimit)
{
    auto aoa = make<CAOANeedleGauge>(kKnobDial + kReferenceRequest);
    // The later checks mean something only if the request found this very meter.
    ASSERT_EQ(aoa->GetMeter(), &meter);
    ASSERT_EQ(press(*aoa, 45, 45, 2), 1);
    // Unlike the N1 knob, the first step waits: steps of 0.025 come on polls 3, 6, 9 and so on.
    // Eight steps from 1.30 should give 1.5 at poll 24, but the rounding of the sums leaves it a
    // hair short. The ninth step, at poll 27, is held to the limit.
    struct Case {
        int poll;
        double ratio;
    } cases[] = { { 1, 1.30 }, { 2, 1.30 }, { 3, 1.325 }, { 5, 1.325 }, { 6, 1.35 }, { 8, 1.35 }, { 9, 1.375 },
        { 24, 1.4999999999999993 }, { 26, 1.4999999999999993 }, { 27, 1.5 }, { 60, 1.5 } };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poll);
        // The pointer may leave the knob while it is held.
        for (; done < c.poll; ++done) EXPECT_EQ(aoa->MouseHeld(done % 2 ? 45 : 2, 45, 2), 1);
        EXPECT_NEAR(meter.GetSpeedRatio(), c.ratio, 1e-9);
    }
    // Compared exactly, because the limit itself is stored in place of a rounded sum.
    EXPECT_EQ(meter.GetSpeedRatio(), 1.5);
    EXPECT_EQ(aoa->MouseReleased(45, 45, 0), 0);
    press(*aoa, 45, 45, 1);
    // Sixty polls make twenty steps. Twelve are enough to get from 1.5 to 1.2, so the rest press
    // against the lower limit.
    for (int i = 0; i < 60; ++i) aoa->MouseHeld(45, 45, 1);
    EXPECT_NEAR(meter.GetSpeedRatio(), 1.2, 1e-9);
}

TEST_F(AngleOfAttackTest, AClickShorterThanAnEighthOfASecondChangesNothing)
{
    auto aoa = make<CAOANeedleGauge>(kKnobDial + kReferenceRequest);
    // The ratio after two clicks of the polls each.
    struct Case {
        int polls;
        double ratio;
    } cases[] = { { 1, 1.30 }, { 2, 1.30 }, { 3, 1.35 }, { 5, 1.35 }, { 6, 1.40 } };
    // If held time carried over from click to click, two clicks of 2 polls would make 4 and give a
    // step, and two of 5 would give three steps instead of two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polls);
        meter.SetSpeedRatio(1.30);
        // The release forgets what the first click held.
        for (int click = 0; click < 2; ++click) {
            press(*aoa, 45, 45, 2);
            for (int i = 0; i < c.polls; ++i) aoa->MouseHeld(45, 45, 2);
            aoa->MouseReleased(45, 45, 0);
        }
        EXPECT_NEAR(meter.GetSpeedRatio(), c.ratio, 1e-9);
    }
}

TEST_F(AngleOfAttackTest, WithoutAMeterTheKnobTakesThePressAndNothingChanges)
{
    // Something else answers the request: no meter.
    switch_test::FakeUnit other(trace, 'stal', 1.4, true);
    vehicle.units = { &other };
    auto aoa = make<CAOANeedleGauge>(kKnobDial + kReferenceRequest);
    // The unit answers the request but is not a fast/slow meter, so the gauge keeps no meter at
    // all.
    EXPECT_EQ(aoa->GetMeter(), nullptr);
    EXPECT_EQ(press(*aoa, 45, 45, 2), 1);
    EXPECT_EQ(press(*aoa, 20, 45, 2), 0);
    // Twelve polls would be four steps, so an empty trace shows that the other unit is sent
    // nothing in the meter's place.
    for (int i = 0; i < 12; ++i) aoa->MouseHeld(45, 45, 2);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_NEAR(meter.GetSpeedRatio(), 1.30, 1e-12);
}

TEST_F(AngleOfAttackTest, TheHelpShowsTheFirstNeedleAsVOverVs)
{
    auto aoa = make<switch_test::HelpRecorded<CAOANeedleGauge>>(kKnobDial + kReferenceRequest);
    struct Case {
        double value;
        const char* line;
    } cases[] = { { 1.35, "1.35 V/Vs" }, { 1.2, "1.20 V/Vs" }, { 1.5, "1.50 V/Vs" }, { 0.0, "0.00 V/Vs" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The needle is set directly while the meter stays at 1.30, so the text must come from the
        // needle's value and not from the meter.
        aoa->GetFirstNeedle().SetValue(c.value);
        aoa->ShowHelp(45, 45);
        EXPECT_EQ(aoa->help, (Lines{ "Set", c.line, "", "" }));
    }
}

// The meter of a small vehicle file, found through the gauge's request.
TEST(AngleOfAttackSystems, TheKnobStepsTheMeterOfTheVehicle)
{
    container_test::VehicleWithSystems bench;
    container_test::TimedSystems& systems = bench.read(container_test::entry("fosm", "<spdR>\n1.3\n"));
    systems.Initialize();
    // The single entry of the file sits at index 1. The cast gives null if another type was
    // created for it, which the next check catches.
    auto* found = dynamic_cast<CFastSlowMeter*>(systems.GetSubsystem(1));
    ASSERT_NE(found, nullptr);
    CFastSlowMeter& meter = *found;
    ASSERT_NEAR(meter.GetSpeedRatio(), 1.3, 1e-12);
    // This test has no fixture, so it keeps the old frame time itself, and must do so before the
    // assignment below.
    test_support::RestoredValue<int32_t> frameTime{ gFrameTime };
    gFrameTime = 4096;
    cockpit_test::FakePanel panel;
    CAOANeedleGauge aoa;
    cockpit_test::readObject(aoa, "<size>\n0\n0\n40\n40\n" + kReferenceRequest +
        "<knob>\n<bgno>\n<rect>\n30\n30\n39\n39\n<endo>\n");
    aoa.SetOwner(bench.vehicle.get(), &panel);
    aoa.Update();
    ASSERT_EQ(aoa.GetMeter(), &meter);
    CEventHandler* capture = nullptr;
    ASSERT_EQ(aoa.OnMouseDown(35, 35, 2, capture), 1);
    // Six polls are two steps of 0.025: 1.3 becomes 1.35.
    for (int i = 0; i < 6; ++i) aoa.MouseHeld(35, 35, 2);
    EXPECT_NEAR(meter.GetSpeedRatio(), 1.35, 1e-9);
    aoa.MouseReleased(35, 35, 0);
    // Detaches the gauge while the vehicle and the panel it points to still exist.
    aoa.SetOwner(nullptr, nullptr);
}

// ---------------------------------------------------------------- brake pressure

// The dial at (10, 10): the brakes' areas on top, the supply picture's area
// at 5, 20 (so its picture lies at 20, 50).
std::string brakeDial(const std::string& extra)
{
    // Other tests edit this text by searching for its tags, so a change to the smsg block or to
    // the left area's help must be made there too. The extra items are added at the level of the
    // dial, after the areas.
    return "<size>\n10\n10\n40\n40\n<help>\nBrakes\n<smsg>\n<bgno>\n<grou>\nhydr\n<endo>\n"
           "<left>\n<bgno>\n<rect>\n0\n0\n9\n9\n<help>\nLeft brake\n<endo>\n"
           "<rght>\n<bgno>\n<rect>\n10\n0\n19\n9\n<help>\nRight brake\n<endo>\n"
           "<supp>\n<bgno>\n<rect>\n5\n20\n8\n23\n<bmap>\nsupp.pbg\n<help>\nSupply\n<endo>\n" + extra;
}

TEST_F(NeedleKnobTest, TheSupplyPictureShowsThePressureWithinItsRange)
{
    // Nine frames cover the range in eight steps, cut to a whole frame: 2600 of 0 .. 4000 gives 8
    // * 0.65 = 5.2, frame 5. Frame 8 therefore appears only at the very top, and 3999 still gives
    // 7. In the reversed range 2000 lies below the first limit and becomes 3000, so the lower
    // limit wins.
    struct Case {
        std::string range;
        double supply;
        int32_t frame;
        double stored;
    } cases[] = {
        { "", 2600, 5, 2600 },
        { "", 5000, 8, 4000 },
        { "", 4000, 8, 4000 },
        { "", 3999, 7, 3999 },
        { "", -100, 0, 0 },
        { "<mnmx>\n1000\n3000\n", 2000, 4, 2000 },
        { "<mnmx>\n1000\n3000\n", 500, 0, 1000 },
        // No range: every pressure at the one value, frame 0.
        { "<mnmx>\n1000\n1000\n", 1000, 0, 1000 },
        { "<mnmx>\n1000\n1000\n", 5000, 0, 1000 },
        { "<mnmx>\n3000\n1000\n", 2000, 0, 3000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << c.supply);
        switch_test::FakeUnit supply(trace, 'hydr', c.supply, true);
        vehicle.units = { &supply };
        auto brakes = make<CBrakePressureGauge>(brakeDial(c.range));
        cockpit_test::IndexFrame frame(64, 64);
        brakes->Draw(brakes->GetLayer());
        EXPECT_EQ(brakes->GetSupplyFrame(), c.frame);
        // At the gauge's corner plus twice the area's top-left.
        EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ 20, 50, 23, 53 }));
        EXPECT_EQ(frame.at(20, 50), 10 + c.frame);
        // The message ends up holding the pressure after it was held to the range, not the one the
        // unit sent.
        EXPECT_EQ(messageNumber(brakes->GetSupply()), c.stored);
    }
}

TEST_F(NeedleKnobTest, WithoutASupplyMessageThePictureShowsTheLowestFrame)
{
    std::string items = brakeDial("<mnmx>\n1000\n4000\n");
    // Cuts the whole message block out of the dial's text. The length comes from a copy of the
    // block, which must match the one in brakeDial character for character.
    items.erase(items.find("<smsg>"), std::string("<smsg>\n<bgno>\n<grou>\nhydr\n<endo>\n").size());
    // The unit still offers 3000, which would give 8 * 2000 / 3000, frame 5. Frame 0 thus shows
    // that the pressure was not picked up.
    switch_test::FakeUnit supply(trace, 'hydr', 3000, true);
    vehicle.units = { &supply };
    auto brakes = make<CBrakePressureGauge>(items);
    EXPECT_FALSE(brakes->GetSupply().IsFromDescription());
    cockpit_test::IndexFrame frame(64, 64);
    brakes->Draw(brakes->GetLayer());
    EXPECT_EQ(brakes->GetSupplyFrame(), 0);
    EXPECT_EQ(frame.at(20, 50), 10);
}

TEST_F(NeedleKnobTest, TheBrakeHelpIsTheAreasTextAlone)
{
    auto brakes = make<switch_test::HelpRecorded<CBrakePressureGauge>>(brakeDial(""));
    // The areas are tested relative to the dial's corner: (20, 19) is (10, 9), on the edge of the
    // right brake's area. The supply help belongs to its area, at 15 .. 18 by 30 .. 33 on screen,
    // and not to the place at (20, 50) where its picture is drawn.
    struct Case {
        int32_t x, y;
        Lines help;
    } cases[] = {
        { 12, 12, { "Left brake", "", "", "" } },
        { 20, 19, { "Right brake", "", "", "" } },
        { 16, 31, { "Supply", "", "", "" } },
        { 40, 40, { "Brakes", "", "", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        brakes->ShowHelp(c.x, c.y);
        EXPECT_EQ(brakes->help, c.help);
    }
}

TEST_F(NeedleKnobTest, TheBrakeDialListsTheArtOfItsAreas)
{
    writeSet("left.pbg", 1, 4, 4);
    std::string items = brakeDial("");
    // Puts the bitmap inside the left brake's block, ahead of its help, so that it belongs to that
    // area and not to the dial.
    items.insert(items.find("<help>\nLeft brake"), "<bmap>\nleft.pbg\n");
    auto brakes = make<CBrakePressureGauge>(items);
    const Lines art = cockpit_test::artFileNames(*brakes);
    for (const char* name : { "art\\left.pbg", "art\\supp.pbg" }) {
        EXPECT_EQ(std::count(art.begin(), art.end(), name), 1) << name;
    }
}

} // namespace
