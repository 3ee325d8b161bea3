// The cabin pressurization's controller ('cprk') and indicator ('cprs')
// over a real pressurization: the altitude step taken from the dial's
// frames, the dial and rate frames held inside their art, the repeat of a
// held knob, the whole gauge as the altitude knob without a 'cabn' rgt::area,
// the help lines, and the three needles of the indicator.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/engine/cabin_pressure_gauges.h"
#include "foundation/text/message_lookup.h"
#include "gauge_fixtures.h"
#include "radio_gauge_fixture.h"
#include "systems/cabin/pressurization.h"

namespace {

namespace rgt = radio_gauge_test;

// What the vehicle does for the gauges: a request of the group is answered
// by the unit.
class CabinRouter : public CEventHandler {
public:
    // Answers 1 and puts the unit in slot 0 for a 'getd' request of the right group. A null
    // message, another group or no unit gives 0, which is how the tests take the pressurization
    // away from a gauge.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'getd' || !message || group != answers || !unit) return 0;
        message->SetInt(0, unit);
        return 1;
    }
    // The same tag as the conn entry of the gauge texts; with another one the gauge would find no
    // unit.
    int32_t answers = 'pzat';
    // Not owned. Set to null, it makes the router answer that there is no pressurization.
    CEventHandler* unit = nullptr;
};

// The knob gauge with its help lines kept.
class CabinKnobWithHelp : public CCabinPressureRateKnobGauge {
public:
    // Keeps the first two lines, a null one as an empty string, and draws nothing. A new call
    // replaces the lines of the last.
    int DrawHelpText(const char* line1, const char* line2, const char*, const char*, int32_t) override
    {
        lines = {line1 ? line1 : "", line2 ? line2 : ""};
        return 1;
    }
    std::vector<std::string> lines;
};

// The gauge is off the panel's origin and its x differs from its y, so a mix-up of panel and gauge
// coordinates shows in the checks.
constexpr int32_t kCabinX = 10, kCabinY = 20;
// Frames of the knob sets are 2 by 2, frame k of palette index 10 + k.
constexpr int32_t kCabinDialLeft = 5, kCabinDialTop = 6;
// The rate knob's area covers x 40 .. 59 of the gauge; the altitude knob's, when there is one, 0
// .. 19.
constexpr int32_t kCabinRateLeft = 40;

// Takes the palette to be grey, with entry i as (i, i, i). Frame 3 is index 13 and so the colour
// 13, 13, 13.
uint32_t cabinFrameColour(int32_t frame) { return rgt::rgbOf(10 + frame, 10 + frame, 10 + frame); }

// Text of a 100 by 100 controller. The ranges are passed as ready tags and the dial by name, which
// may be a file that does not exist. The 'spac' of 250 matters to the tests because it differs
// from the steps the dials give.
std::string cabinKnobTags(bool altitudeArea, const std::string& ranges = "<alti>\n0\n10000\n<rate>\n0\n2000\n",
    const char* dial = "dial11.pbg")
{
    std::string tags = "<size>\n" + std::to_string(kCabinX) + "\n" + std::to_string(kCabinY) +
                       "\n100\n100\n<conn>\npzat\n<help>\nCabin\n<bmap>\n" + dial + "\n<ofxy>\n" +
                       std::to_string(kCabinDialLeft) + "\n" + std::to_string(kCabinDialTop) + "\n<spac>\n250\n" + ranges;
    // Left out, the gauge has no area for the altitude knob and takes the altitude setting on its
    // whole face.
    if (altitudeArea) tags += rgt::area("cabn", 0, 0, 19, 19, "<bmap>\nknob4.pbg\n<help>\nAltitude knob\n");
    tags += rgt::area("knob", kCabinRateLeft, 0, kCabinRateLeft + 19, 19, "<bmap>\nrate9.pbg\n<help>\nRate knob\n");
    return tags;
}

// Connects a gauge through the router to a real pressurization and draws it into a frame of 200 by
// 200. The tests set values on the unit, act on the gauge, and read back the unit, the frame
// numbers or the pixels.
class CabinPressureGaugeTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        frame_ = std::make_unique<rgt::GlyphFrame>(200, 200);
        // The number in the name is the count of frames. 11 frames leave 10 steps between them, 5
        // leave 4, and a single one leaves none.
        writeSet("dial11.pbg", 11, 2, 2);
        writeSet("dial5.pbg", 5, 2, 2);
        writeSet("dial1.pbg", 1, 2, 2);
        writeSet("knob4.pbg", 4, 2, 2);
        writeSet("rate9.pbg", 9, 2, 2);
        router.unit = &pressurization;
        // 1/16 s a poll, as 65536 units are a second.
        gFrameTime = 4096;
    }
    void TearDown() override
    {
        // The frame goes before the base takes down what it set up.
        frame_.reset();
        CockpitArtTest::TearDown();
    }
    // Reads the text, hands over the router and the fake panel, and updates once, after which the
    // gauge holds its pressurization. Router and panel belong to the fixture and outlive the
    // gauge.
    template <class Gauge> std::unique_ptr<Gauge> make(const std::string& tags)
    {
        auto gauge = std::make_unique<Gauge>();
        cockpit_test::readGauge(*gauge, cockpit_test::gaugeText(tags));
        gauge->SetOwner(&router, &panel);
        gauge->Update();
        return gauge;
    }
    // Panel points of the two knobs and of a place on neither.
    static constexpr int32_t kAltitudeKnobX = kCabinX + 5, kKnobY = kCabinY + 5;
    // 5 pixels into each knob's area, well away from the edges.
    static constexpr int32_t kRateKnobX = kCabinX + kCabinRateLeft + 5;
    static constexpr int32_t kElsewhereX = kCabinX + 80, kElsewhereY = kCabinY + 80;

    // The gauge must take the press and capture the mouse wherever it falls, on a knob or beside
    // both; what the press does then is left to the caller to check.
    static void press(CGauge& gauge, int32_t x, int32_t y, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        EXPECT_EQ(gauge.OnMouseDown(x, y, buttons, capture), 1);
        EXPECT_EQ(capture, &gauge);
    }

    CabinRouter router;
    CPressurization pressurization;
    cockpit_test::FakePanel panel;
    std::unique_ptr<rgt::GlyphFrame> frame_;
    test_support::RestoredValue<int32_t> savedFrameTime_{gFrameTime};
};

// The step is the range divided by the frames less one: 10000 / 10 is 1000 and 2000 / 4 is 500.
// 999 / 10 is cut to 99. One frame leaves no interval and gives 0, and the 'spac' value counts
// only when the dial can't be loaded.
TEST_F(CabinPressureGaugeTest, TheDialsFramesDecideTheAltitudeStep)
{
    const struct {
        const char* name;
        const char* dial;
        const char* range;
        int32_t step;
    } cases[] = {
        {"11 frames over 0 to 10000, whatever 'spac' says", "dial11.pbg", "<alti>\n0\n10000\n", 1000},
        {"5 frames over 1000 to 3000", "dial5.pbg", "<alti>\n1000\n3000\n", 500},
        {"integer division", "dial11.pbg", "<alti>\n0\n999\n", 99},
        {"one frame does not step", "dial1.pbg", "<alti>\n0\n10000\n", 0},
        {"no dial keeps 'spac'", "none.pbg", "<alti>\n0\n10000\n", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true, c.range, c.dial));
        EXPECT_EQ(gauge->GetStep(), c.step);
    }
}

// The frame is the count of whole steps above the minimum, rounded down: 4500 is 4 steps of 1000
// and 999 is still 0. Values below the range stay on frame 0. INT32_MAX checks that a huge
// altitude is held at the last frame too.
TEST_F(CabinPressureGaugeTest, TheDialShowsTheSelectedAltitudeWithinItsFrames)
{
    const struct {
        int32_t altitude;
        int32_t frame;
    } cases[] = {
        {0, 0}, {-500, 0}, {999, 0}, {1000, 1}, {4500, 4}, {9999, 9}, {10000, 10},
        // Above the range the dial stays on its last frame.
        {12000, 10}, {INT32_MAX, 10},
    };
    auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true));
    ASSERT_EQ(gauge->GetPressurization(), &pressurization);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altitude);
        pressurization.SetSelectedAltitude(c.altitude);
        EXPECT_EQ(gauge->DialFrame(), c.frame);
        // Cleared each time, so the pixels come from this draw and not from the case before.
        frame_->clear();
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(frame_->rgb(kCabinX + kCabinDialLeft, kCabinY + kCabinDialTop), cabinFrameColour(c.frame));
        // The opposite corner of the 2 by 2 frame, which shows that the frame was drawn whole and
        // in its place.
        EXPECT_EQ(frame_->rgb(kCabinX + kCabinDialLeft + 1, kCabinY + kCabinDialTop + 1), cabinFrameColour(c.frame));
    }
    // A range that is no range shows the first frame.
    auto flat = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true, "<alti>\n5000\n5000\n"));
    // 9000 is far above 5000, yet a range of width 0 must neither be divided by nor push the dial
    // to its end.
    pressurization.SetSelectedAltitude(9000);
    EXPECT_EQ(flat->DialFrame(), 0);
}

// Nine frames over 2000 make 250 a frame: 500 is frame 2, 1999 is cut to 7, and 2000 reaches 8.
// Rates outside the range are held at the first or last frame, and a range of width 0 gives frame
// 0.
TEST_F(CabinPressureGaugeTest, TheRateKnobShowsTheSelectedRateWithinItsFrames)
{
    const struct {
        const char* range;
        int32_t rate;
        int32_t frame;
    } cases[] = {
        {"<rate>\n0\n2000\n", 500, 2},
        {"<rate>\n0\n2000\n", 0, 0},
        {"<rate>\n0\n2000\n", -100, 0},
        {"<rate>\n0\n2000\n", 1999, 7},
        {"<rate>\n0\n2000\n", 2000, 8},
        {"<rate>\n0\n2000\n", 2500, 8},
        // Above 0 but below the range's min: the first frame, not before it.
        {"<rate>\n1000\n2000\n", 500, 0},
        {"<rate>\n2000\n2000\n", 2000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " in " + c.range);
        // The altitude range is written out because the ranges argument replaces both defaults.
        auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true, std::string("<alti>\n0\n10000\n") + c.range));
        pressurization.SetRateSetting(c.rate);
        EXPECT_EQ(gauge->RateFrame(), c.frame);
        frame_->clear();
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(frame_->rgb(kCabinX + kCabinRateLeft, kCabinY), cabinFrameColour(c.frame));
    }
}

// Two polls are exactly an eighth of a second here, but the next step waits until that time is
// passed, not just reached, and so comes on the third poll after the last one.
TEST_F(CabinPressureGaugeTest, AHeldKnobStepsEveryEighthOfASecondUpToTheMax)
{
    auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true));
    pressurization.SetSelectedAltitude(7000);
    press(*gauge, kAltitudeKnobX, kKnobY, rgt::kRight);
    // At 1/16 s a poll: a step at polls 1, 4, 7, ...; the knob art turns on
    // at the max (4 frames, wrapping).
    const struct {
        int poll;
        int32_t altitude;
        int32_t knobFrame;
    } expected[] = {
        {1, 8000, 1}, {2, 8000, 1}, {3, 8000, 1}, {4, 9000, 2}, {7, 10000, 3}, {9, 10000, 3}, {10, 10000, 0},
        {13, 10000, 1}, {16, 10000, 2},
    };
    int poll = 0;
    for (const auto& e : expected) {
        // The count of polls runs on from row to row, so polls without a row of their own, such as
        // 5, 6 and 8, are still made.
        while (poll < e.poll) {
            gauge->MouseHeld(kAltitudeKnobX, kKnobY, rgt::kRight);
            ++poll;
        }
        EXPECT_EQ(pressurization.GetSelectedAltitude(), e.altitude) << "poll " << e.poll;
        // Poll 10 is the fourth step: 0, 1, 2, 3 and back to frame 0. The altitude has stood at
        // 10000 since poll 7, so the art turns even when the setting can't.
        EXPECT_EQ(gauge->GetAltitudeKnob().GetFrame(), e.knobFrame) << "poll " << e.poll;
    }
    // The controller's target follows the knob.
    EXPECT_NEAR(pressurization.GetSelectedAir().GetAltitude(), 10000.0, 1e-6);

    // At 1/60 s a poll, 8 steps in a second.
    gauge->MouseReleased(kAltitudeKnobX, kKnobY, 0);
    // Back to 0, so that eight steps of 1000 stay clear of the maximum and each one can be
    // counted.
    pressurization.SetSelectedAltitude(0);
    // 1092 units a poll. An eighth of a second is 8192 units, which 8 polls are the first to pass,
    // so steps come at polls 1, 9, 17 and so on up to 57: eight in 60 polls.
    gFrameTime = 65536 / 60;
    press(*gauge, kAltitudeKnobX, kKnobY, rgt::kRight);
    for (int i = 0; i < 60; ++i) gauge->MouseHeld(kAltitudeKnobX, kKnobY, rgt::kRight);
    EXPECT_EQ(pressurization.GetSelectedAltitude(), 8000);
}

// A press and one poll make a single step, 1000 for the altitude and 100 for the rate. A step past
// the range is cut at its end: 1950 up gives 2000, and 50 down gives 0. The setting of the other
// knob must not move.
TEST_F(CabinPressureGaugeTest, EachKnobStepsItsOwnSettingWithinItsRange)
{
    const struct {
        const char* name;
        int32_t x, buttons;
        int32_t altitude, rate;          // before
        int32_t altitudeAfter, rateAfter;
        // Frame of the altitude knob, whose set has four. One step up from 0 is 1, one step down
        // wraps to 3; the rate cases leave it at 0.
        int32_t knobFrame;
    } cases[] = {
        {"altitude up", kAltitudeKnobX, rgt::kRight, 4000, 500, 5000, 500, 1},
        {"altitude down", kAltitudeKnobX, rgt::kLeft, 4000, 500, 3000, 500, 3},
        {"altitude down stops at the min", kAltitudeKnobX, rgt::kLeft, 500, 500, 0, 500, 3},
        {"both buttons: the right wins", kAltitudeKnobX, rgt::kLeft | rgt::kRight, 4000, 500, 5000, 500, 1},
        {"middle only: nothing", kAltitudeKnobX, rgt::kMiddle, 4000, 500, 4000, 500, 0},
        {"rate up", kRateKnobX, rgt::kRight, 4000, 500, 4000, 600, 0},
        {"rate down", kRateKnobX, rgt::kLeft, 4000, 500, 4000, 400, 0},
        {"rate up stops at the max", kRateKnobX, rgt::kRight, 4000, 1950, 4000, 2000, 0},
        {"rate down stops at the min", kRateKnobX, rgt::kLeft, 4000, 50, 4000, 0, 0},
        {"neither knob", kElsewhereX, rgt::kRight, 4000, 500, 4000, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gauge is new each time, so its knob starts at frame 0. The pressurization is shared,
        // which is why both settings are written before the press.
        auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true));
        pressurization.SetSelectedAltitude(c.altitude);
        pressurization.SetRateSetting(c.rate);
        press(*gauge, c.x, kKnobY, c.buttons);
        gauge->MouseHeld(c.x, kKnobY, c.buttons);
        EXPECT_EQ(pressurization.GetSelectedAltitude(), c.altitudeAfter);
        EXPECT_EQ(pressurization.GetRateSetting(), c.rateAfter);
        EXPECT_EQ(gauge->GetAltitudeKnob().GetFrame(), c.knobFrame);
    }
}

// Without the area, a poll steps the altitude wherever the pointer is, except on the rate knob.
// With the area, the pointer must still be on the altitude knob when the poll comes.
TEST_F(CabinPressureGaugeTest, WithoutAnAltitudeAreaTheWholeGaugeIsTheAltitudeKnob)
{
    const struct {
        const char* name;
        bool altitudeArea;
        // The press and the poll get separate points, because a press on one knob followed by a
        // move away is what sets the cases apart.
        int32_t pressX, heldX;
        int32_t altitude;
    } cases[] = {
        {"no rgt::area: anywhere", false, kElsewhereX, kElsewhereX, 5000},
        {"no rgt::area: pressed on the rate knob, moved off it", false, kRateKnobX, kElsewhereX, 5000},
        {"no rgt::area: on the rate knob the rate steps", false, kRateKnobX, kRateKnobX, 4000},
        {"with an rgt::area: off the knobs nothing", true, kElsewhereX, kElsewhereX, 4000},
        {"with an rgt::area: moved off the knob nothing", true, kAltitudeKnobX, kElsewhereX, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(c.altitudeArea));
        pressurization.SetSelectedAltitude(4000);
        press(*gauge, c.pressX, kKnobY, rgt::kRight);
        // The rows with the same press but another point here end differently: on the rate knob
        // the altitude stays at 4000, off it the altitude goes to 5000.
        gauge->MouseHeld(c.heldX, kKnobY, rgt::kRight);
        EXPECT_EQ(pressurization.GetSelectedAltitude(), c.altitude);
    }
}

// The release clears both the pressed area and the wait for the next step.
TEST_F(CabinPressureGaugeTest, AReleaseStartsTheNextPressWithAStep)
{
    auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true));
    pressurization.SetRateSetting(500);
    press(*gauge, kRateKnobX, kKnobY, rgt::kRight);
    gauge->MouseHeld(kRateKnobX, kKnobY, rgt::kRight);
    gauge->MouseReleased(kRateKnobX, kKnobY, 0);
    // Held again without a press: no rgt::area is pressed any more.
    gauge->MouseHeld(kRateKnobX, kKnobY, rgt::kRight);
    // Still one step of 100 above 500: holding without a press does nothing.
    EXPECT_EQ(pressurization.GetRateSetting(), 600);
    press(*gauge, kRateKnobX, kKnobY, rgt::kRight);
    gauge->MouseHeld(kRateKnobX, kKnobY, rgt::kRight);
    // The step comes on the first poll after the new press. Had the old wait been kept, this poll
    // would have been too early for one.
    EXPECT_EQ(pressurization.GetRateSetting(), 700);
}

// Over the rate knob the first line is that area's own help. Over the altitude knob it is the
// gauge's text, although the area has a help text of its own. The second line is the setting, and
// it is empty where no knob is.
TEST_F(CabinPressureGaugeTest, HelpShowsTheSettingUnderThePointer)
{
    // The rate's unit goes through the message table, so the line ends in the text given here. The
    // altitude's ft comes out as it is without an entry.
    setMessageTable({{"fpm", "ft/min"}});
    const struct {
        const char* name;
        bool altitudeArea;
        int32_t x, y;
        std::vector<std::string> lines;
    } cases[] = {
        {"rate knob", true, kRateKnobX, kKnobY, {"Rate knob", "1500 ft/min"}},
        {"altitude knob: the gauge's text", true, kAltitudeKnobX, kKnobY, {"Cabin", "4500 ft"}},
        {"elsewhere: the base's", true, kElsewhereX, kElsewhereY, {"Cabin", ""}},
        {"no altitude rgt::area: anywhere", false, kElsewhereX, kElsewhereY, {"Cabin", "4500 ft"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = make<CabinKnobWithHelp>(cabinKnobTags(c.altitudeArea));
        pressurization.SetSelectedAltitude(4500);
        pressurization.SetRateSetting(1500);
        gauge->ShowHelp(c.x, c.y);
        EXPECT_EQ(gauge->lines, c.lines);
    }
    // The table is global; emptied, it does not carry this entry into other tests.
    setMessageTable({});
    // Without a pressurization the base's help only.
    router.unit = nullptr;
    // A new gauge, made after the unit was taken away, so it never gets a pressurization.
    auto gauge = make<CabinKnobWithHelp>(cabinKnobTags(true));
    EXPECT_EQ(gauge->GetPressurization(), nullptr);
    gauge->ShowHelp(kRateKnobX, kKnobY);
    // The pointer is on the rate knob, but with no rate to show even that area's own help gives
    // way to the gauge's.
    EXPECT_EQ(gauge->lines, (std::vector<std::string>{"Cabin", ""}));
}

TEST_F(CabinPressureGaugeTest, APressWithoutAPressurizationChangesNothing)
{
    router.unit = nullptr;
    auto gauge = make<CCabinPressureRateKnobGauge>(cabinKnobTags(true));
    pressurization.SetSelectedAltitude(4000);
    // The press is still taken and captured; only its effect is missing.
    press(*gauge, kAltitudeKnobX, kKnobY, rgt::kRight);
    gauge->MouseHeld(kAltitudeKnobX, kKnobY, rgt::kRight);
    EXPECT_EQ(pressurization.GetSelectedAltitude(), 4000);
    // The knob art must not turn for a step that could not be made, and the dial stays on its
    // first frame although the unit is set to 4000.
    EXPECT_EQ(gauge->GetAltitudeKnob().GetFrame(), 0);
    EXPECT_EQ(gauge->DialFrame(), 0);
}

// ---------------------------------------------------------------- 'cprs'

std::string cabinIndicatorTags()
{
    // A range far wider than the values tested, so that a needle's value is what the
    // pressurization gave and not a limit of the dial.
    const std::string needle = "<bgno>\n<gmin>\n-100000\n<gmax>\n100000\n<endo>\n";
    return "<size>\n10\n20\n100\n80\n<conn>\npzat\n<alti>\n" + needle + "<rate>\n" + needle + "<diff>\n" + needle;
}

// Draw() carries the values from the pressurization to the needles, so a changed value shows in a
// needle only after the next draw.
TEST_F(CabinPressureGaugeTest, TheIndicatorsNeedlesShowThePressurization)
{
    // Sets the cabin's pressure to 12 psi through the object's own text.
    cockpit_test::readObject(pressurization, "<_CP_>\n12.0\n");
    pressurization.SetCabinClimbRate(-350.0);
    auto gauge = make<CCabinPressureGauge>(cabinIndicatorTags());
    ASSERT_EQ(gauge->GetPressurization(), &pressurization);
    gauge->Draw(gauge->GetLayer());
    // 12 psi is about 5,496 ft in the standard atmosphere; the outside is
    // the standard sea level without a vehicle (29.92 inHg).
    EXPECT_NEAR(gauge->GetAltitudeNeedle().GetValue(), 5496.0, 20.0);
    EXPECT_DOUBLE_EQ(gauge->GetAltitudeNeedle().GetValue(), pressurization.GetCabinAltitude());
    EXPECT_DOUBLE_EQ(gauge->GetRateNeedle().GetValue(), -350.0);
    // Cabin less outside, about -2.69 here. The sign matters: a cabin below the outside pressure
    // must read negative.
    EXPECT_NEAR(gauge->GetDifferentialNeedle().GetValue(), 12.0 - 14.694327, 1e-5);

    pressurization.SetCabinClimbRate(200.0);
    gauge->Draw(gauge->GetLayer());
    EXPECT_DOUBLE_EQ(gauge->GetRateNeedle().GetValue(), 200.0);

    // Without the pressurization the needles keep what they had.
    router.unit = nullptr;
    // Asks the router again. It now answers 0, and the gauge must drop the pointer it had instead
    // of keeping the old unit.
    gauge->RequestData();
    EXPECT_EQ(gauge->GetPressurization(), nullptr);
    pressurization.SetCabinClimbRate(900.0);
    gauge->Draw(gauge->GetLayer());
    // Still the 200 of the last draw with a unit; the 900 set since then must not arrive.
    EXPECT_DOUBLE_EQ(gauge->GetRateNeedle().GetValue(), 200.0);
}

TEST_F(CabinPressureGaugeTest, TheNeedlesDrawDifferentialThenAltitudeThenRate)
{
    // Three 4 by 4 needles on one pivot, so the one drawn last covers the
    // others: the differential's art shows index 10, the altitude's frame 1
    // (index 11) from 180 degrees, the rate's frame 2 (index 12) from 240.
    // Below 10 degrees the altitude and rate needles are hidden.
    writeSet("cabdiff.pbg", 1, 4, 4);
    writeSet("cabalti.pbg", 2, 4, 4);
    writeSet("cabrate.pbg", 3, 4, 4);
    // The blocks stand in the order differential, altitude, rate, each needle with its own art.
    // The 'mind' of 10 on the last two is what hides them at small angles.
    auto gauge = make<CCabinPressureGauge>("<size>\n10\n20\n100\n80\n<conn>\npzat\n"
        "<diff>\n<bgno>\n<nedl>\ncdif\n<bgno>\n<base>\ncabdiff\n<endo>\n<gmin>\n-10\n<gmax>\n10\n<endo>\n"
        "<alti>\n<bgno>\n<nedl>\ncalt\n<bgno>\n<base>\ncabalti\n<mind>\n10\n<endo>\n<gmin>\n0\n<gmax>\n10000\n<endo>\n"
        "<rate>\n<bgno>\n<nedl>\ncrat\n<bgno>\n<base>\ncabrate\n<mind>\n10\n<endo>\n<gmin>\n0\n<gmax>\n360\n<endo>\n");
    const struct {
        const char* name;
        const char* cabinPressure;
        double climbRate;
        int32_t index;
    } cases[] = {
        {"all three: the rate on top", "12.0", 250.0, 12},
        {"the rate hidden: the altitude over the differential", "12.0", 0.0, 11},
        {"both hidden: the differential", "14.694327", 0.0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cockpit_test::readObject(pressurization, std::string("<_CP_>\n") + c.cabinPressure + "\n");
        pressurization.SetCabinClimbRate(c.climbRate);
        frame_->clear();
        gauge->Draw(gauge->GetLayer());
        // 16 pixels are one needle of 4 by 4. More would mean that the needles don't lie on the
        // same place.
        EXPECT_EQ(frame_->litCount(), 16);
        EXPECT_TRUE(frame_->hasColour(0, 0, 199, 199, cabinFrameColour(c.index - 10)));
        // The needle on top covers the others completely, so neither of their colours may be left
        // anywhere in the frame.
        for (int32_t other = 10; other <= 12; ++other) {
            if (other == c.index) continue;
            EXPECT_FALSE(frame_->hasColour(0, 0, 199, 199, cabinFrameColour(other - 10))) << other;
        }
    }
}

// The angle is 30 + (value + 5) * 30. For 0.5 this is 195 degrees, and 195 / 30 cut to a whole
// number is frame 6. Values beyond 5 psi either way are held at the ends of the scale.
TEST_F(CabinPressureGaugeTest, ADifferentialDialFromBelowZeroPutsItsMinimumAtTheStartAngle)
{
    // The differential from -5 to 5 psi over 30 to 330 degrees, 30 degrees a
    // psi; a twelve-frame needle, 30 degrees a frame, frame k of index 10 + k.
    // The differentials fall in the middle of their frames.
    writeSet("cabdial.pbg", 12, 4, 4);
    auto gauge = make<CCabinPressureGauge>("<size>\n10\n20\n100\n80\n<conn>\npzat\n"
        "<diff>\n<bgno>\n<nedl>\ncdia\n<bgno>\n<base>\ncabdial\n<endo>\n<gmin>\n-5\n<gmax>\n5\n<rang>\n30\n330\n<endo>\n");
    // The outside pressure in psi without a vehicle. The differential can't be set directly, so
    // each case sets the cabin to this plus the value wanted: -4.5 becomes 10.194327.
    const double outside = 14.694327;
    const struct {
        double differential;
        int32_t frame;
    } cases[] = {
        {-4.5, 1},   // 45 degrees
        {0.5, 6},    // 195 degrees
        {4.5, 10},   // 315 degrees
        {-8.0, 1},   // held at -5: 30 degrees
        {8.0, 11},   // held at 5: 330 degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.differential);
        cockpit_test::readObject(pressurization, "<_CP_>\n" + std::to_string(outside + c.differential) + "\n");
        frame_->clear();
        gauge->Draw(gauge->GetLayer());
        // Goes through all twelve colours, so a second frame left in the picture fails as well as
        // a wrong one.
        for (int32_t k = 0; k < 12; ++k)
            EXPECT_EQ(frame_->hasColour(0, 0, 199, 199, cabinFrameColour(k)), k == c.frame) << k;
    }
}

// The case gives its needles its own rectangle, draw offset, owner and itself as parent, so the
// four are placed as one.
TEST_F(CabinPressureGaugeTest, TheNeedlesShareTheCaseAndItsPlacing)
{
    // The altitude needle brings a size of its own, 5 by 5 at (0, 0). It must lose to the case's
    // 100 by 80 at (10, 20).
    auto gauge = make<CCabinPressureGauge>(
        "<size>\n10\n20\n100\n80\n<conn>\npzat\n<alti>\n<bgno>\n<size>\n0\n0\n5\n5\n<endo>\n");
    // Set after the gauge was made, so the case has to pass the offset on to needles that already
    // exist.
    gauge->SetDrawOffset(3, 4);
    gauge->SetBrightness(0.5f);
    for (CNeedleGauge* needle : {&gauge->GetAltitudeNeedle(), &gauge->GetRateNeedle(), &gauge->GetDifferentialNeedle()}) {
        EXPECT_EQ(needle->GetParent(), gauge.get());
        EXPECT_EQ(needle->GetX(), 10);
        EXPECT_EQ(needle->GetY(), 20);
        EXPECT_EQ(needle->GetWidth(), 100);
        EXPECT_EQ(needle->GetHeight(), 80);
        EXPECT_EQ(needle->GetDrawOffsetX(), 3);
        EXPECT_EQ(needle->GetDrawOffsetY(), 4);
        EXPECT_EQ(needle->GetOwner(), &router);
    }
}

// The list has to hold the art of all three needles beside the case's own bitmap, since each
// needle names its files inside its own block.
TEST_F(CabinPressureGaugeTest, TheNeedlesArtIsListedWithTheCase)
{
    auto gauge = make<CCabinPressureGauge>("<size>\n10\n20\n100\n80\n<conn>\npzat\n<bmap>\ncabcase.pbm\n0\n0\n"
        "<diff>\n<bgno>\n<nedl>\ncdif\n<bgno>\n<base>\ncabdiff\n<endo>\n<endo>\n"
        "<alti>\n<bgno>\n<nedl>\ncalt\n<bgno>\n<base>\ncabalti\n<endo>\n<endo>\n"
        "<rate>\n<bgno>\n<nedl>\ncrat\n<bgno>\n<base>\ncabrate\n<endo>\n<endo>\n");
    const std::vector<std::string> art = cockpit_test::artFileNames(*gauge);
    // The whole list in one string, for the message of a failed check.
    std::string all;
    for (const std::string& file : art) all += file + " ";
    for (const char* name : {"cabcase", "cabdiff", "cabalti", "cabrate"}) {
        // Looks for the name inside each entry, so a folder or an ending that the list adds does
        // not matter.
        const bool listed = std::any_of(art.begin(), art.end(),
            [&](const std::string& file) { return file.find(name) != std::string::npos; });
        EXPECT_TRUE(listed) << name << " in " << all;
    }
}

} // namespace
