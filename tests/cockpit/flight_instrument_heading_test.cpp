// The heading instruments: the knobs' shared repeat, the gyro's bug and
// knobs against a real directional gyro, the ADF's bearing, card and
// situation-file heading, and the compass window.
#include "cockpit/instruments/heading_gauges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "avionics/radio/auto_direction_finder.h"
#include "cockpit_art_fixture.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/model_object.h"
#include "support/restored_value.h"
#include "systems/instruments/gyros.h"

namespace {

using cockpit_test::CockpitArtTest;
using cockpit_test::gaugeText;
using cockpit_test::IndexFrame;
using cockpit_test::readGauge;
using cockpit_test::readObject;
using cockpit_test::writeObject;

// Each poll adds 4096. The first step comes at the second poll, then the gaps shrink from 8 polls
// by one each time down to 2 and stay there. Sixteen steps have size 1; the seventeenth, at poll
// 55, is the first of size 2.
TEST(HeadingKnobRepeat, StepsComeFasterAndGrowTheLongerTheKnobIsHeld)
{
    SKnobRepeat repeat;
    repeat.Press();
    std::vector<int> polls;
    std::vector<int32_t> sizes;
    for (int poll = 1; poll <= 60; ++poll) {
        // Poll returns 0 while no step is due and the size of the step otherwise, so the lists
        // record only polls that step.
        if (const int32_t step = repeat.Poll(4096)) {
            polls.push_back(poll);
            sizes.push_back(step);
        }
    }
    ASSERT_GE(polls.size(), 17u);
    EXPECT_EQ(std::vector<int>(polls.begin(), polls.begin() + 10),
        (std::vector<int>{ 2, 10, 17, 23, 28, 32, 35, 37, 39, 41 }));
    EXPECT_EQ(sizes[15], 1);
    EXPECT_EQ(sizes[16], 2);
    EXPECT_EQ(polls[16], 55);
}

// A frame covers ten degrees of the bug's bearing from the card, counted around the full turn: 60
// - 90 is -30, or 330, hence frame 33. The case 90 against 90.9 must give 0; wrapping -0.9 to
// 359.1 first would give 35.
TEST(GyroBug, FrameIsTheBugAheadOfTheCard)
{
    struct Case {
        int32_t bug;
        double card;
        int32_t frame;
    } cases[] = { { 120, 90, 3 }, { 60, 90, 33 }, { 90, 90.9, 0 }, { 0, 0, 0 }, { 359, 0, 35 } };
    for (const Case& c : cases) EXPECT_EQ(bugFrame(c.bug, c.card, 37), c.frame) << c.bug << " " << c.card;
}

// The autopilot's side of the bug: answers 'getd' of '_Bug' with its
// heading and records every 'setd'.
class BugUnit : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // Other axis requests share the group 'AXIS', so the data tag has to match as well before
        // the message counts as one about the bug.
        if (!message || group != 'AXIS' || message->GetUser(EventMessage::DATATAG) != '_Bug') return 0;
        if (id == 'getd') message->SetInt(heading, this);
        if (id == 'setd') {
            int32_t value = 0;
            // The wanted heading is only recorded and never stored in 'heading'. So the gauge
            // keeps being told the old heading, which lets the tests tell the request from the
            // answer.
            message->GetInt(value);
            sent.push_back(value);
        }
        return 1;
    }
    int32_t heading = 0;
    std::vector<int32_t> sent;
};

class HeadingArtTest : public CockpitArtTest {
protected:
    // As a member it covers each test of the fixture, so the test bodies can set gFrameTime
    // freely.
    test_support::RestoredValue<int32_t> frameTime_{ gFrameTime };
};

// At 8192 a poll the first held poll already makes a step, and the press alone sends nothing, so
// each case sends exactly one heading. One up from 359 gives 0, one down from 0 gives 359.
TEST_F(HeadingArtTest, BugKnobAsksForTheBugWrappedAtTheEnds)
{
    gFrameTime = 8192;
    writeSet("bug.pbg", 37, 3, 3);
    writeSet("knob.pbg", 4, 3, 3);
    struct Case {
        int32_t heading;
        int32_t buttons;
        int32_t sent;
    } cases[] = { { 359, 2, 0 }, { 0, 1, 359 }, { 100, 2, 101 }, { 100, 1, 99 } };
    for (const Case& c : cases) {
        BugUnit unit;
        unit.heading = c.heading;
        CDirectionalGyroGauge gauge;
        gauge.SetOwner(&unit, nullptr);
        readGauge(gauge, gaugeText("<size>\n10\n10\n40\n40\n<apbg>\nbug.pbg\n0\n0\nHDGB\n"
                                   "<apkb>\nknob.pbg\n0\n30\n9\n39\n<knob>\nknob.pbg\n30\n30\n39\n39\n"));
        gauge.Update();
        ASSERT_EQ(gauge.GetBugHeading(), c.heading);
        CEventHandler* capture = nullptr;
        // The knob's rectangle counts from the gauge's corner at (10, 10): x 0 to 9 and y 30 to 39
        // become 10 to 19 and 40 to 49, which hold the point (15, 45).
        ASSERT_EQ(gauge.OnMouseDown(15, 45, c.buttons, capture), 1);
        gauge.MouseHeld(15, 45, c.buttons);
        ASSERT_EQ(unit.sent.size(), 1u) << c.heading;
        EXPECT_EQ(unit.sent[0], c.sent) << c.heading;
        // The gauge's bug follows the answer, not the request.
        EXPECT_EQ(gauge.GetBugHeading(), c.heading);
        // The knob's picture turns by one frame a step and wraps within its four: up from 0 is 1,
        // down from 0 is 3.
        EXPECT_EQ(gauge.GetBugKnob().frame, c.buttons == 2 ? 1 : 3);
    }
    // Steps of 2 wrap the same way: 1 down by 1 sends 0, by 2 sends 359.
    gFrameTime = 4096;
    BugUnit unit;
    // The unit goes on answering 1, so each request starts from 1 again: the sixteenth is 1 - 1 =
    // 0, and the seventeenth, the first of size 2, is 1 - 2 = -1, wrapped to 359.
    unit.heading = 1;
    CDirectionalGyroGauge gauge;
    gauge.SetOwner(&unit, nullptr);
    readGauge(gauge, gaugeText("<size>\n10\n10\n40\n40\n<apbg>\nbug.pbg\n0\n0\nHDGB\n<apkb>\nknob.pbg\n0\n30\n9\n39\n"));
    gauge.Update();
    CEventHandler* capture = nullptr;
    gauge.OnMouseDown(15, 45, 1, capture);
    while (unit.sent.size() < 17) gauge.MouseHeld(15, 45, 1);
    EXPECT_EQ(unit.sent[15], 0);
    EXPECT_EQ(unit.sent[16], 359);
    // A 'chan' of the bug group moves the bug.
    EventMessage change(&unit);
    // 'HDGB' is the group named in the last line of <apbg>. The gauge takes the bug from this
    // message without asking the unit, which still holds 1.
    change.SetInt(245);
    gauge.ReceiveMessage('chan', 'HDGB', &change);
    EXPECT_EQ(gauge.GetBugHeading(), 245);
}

TEST_F(HeadingArtTest, GyroKnobStepsTheRealGyroOneIncrementABroadcast)
{
    gFrameTime = 4096;
    writeSet("knob.pbg", 4, 3, 3);
    CDirectionalGyro gyro;
    gyro.SetIncrement(1.5);
    CDirectionalGyroGauge gauge;
    gauge.SetOwner(&gyro, nullptr);
    readGauge(gauge, gaugeText("<size>\n0\n0\n40\n40\n<knob>\nknob.pbg\n30\n30\n39\n39\n<bias>\ndgyr\n"));
    CEventHandler* capture = nullptr;
    ASSERT_EQ(gauge.OnMouseDown(35, 35, 2, capture), 1);
    int broadcasts = 0;
    // A second repeat, pressed and polled in step with the gauge's, foretells how many broadcasts
    // each poll makes.
    SKnobRepeat expected;
    expected.Press();
    for (int poll = 1; poll <= 60; ++poll) {
        broadcasts += expected.Poll(4096);
        gauge.MouseHeld(35, 35, 2);
        EXPECT_DOUBLE_EQ(gyro.GetIndicatedHeading(), WrapDegrees360(1.5 * broadcasts)) << poll;
    }
    // Sixteen steps of 1 and one of 2 make 18 by poll 55, so more than 17 shows that the run
    // reached the double steps.
    EXPECT_GT(broadcasts, 17);
    gauge.OnMouseDown(35, 35, 1, capture);
    // A new press starts the repeat afresh: the first poll reaches 4096 and does nothing, the
    // second makes one step back.
    gauge.MouseHeld(35, 35, 1);
    gauge.MouseHeld(35, 35, 1);
    EXPECT_DOUBLE_EQ(gyro.GetIndicatedHeading(), WrapDegrees360(1.5 * (broadcasts - 1)));
}

// A direction finder whose lamp and station the test sets.
class TestADF : public CAutoDirectionFinder {
public:
    CBasicNavaid* GetStation() const override { return station; }
    bool IsADFLamp() const override { return lamp; }
    CBasicNavaid* station = nullptr;
    bool lamp = true;
};

// The aircraft: a model object that hands out its radio of the unit id.
class ADFOwner : public CModelObject {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // The request must name 'radi' both as its group and as its system.
        if (!message || id != 'getd' || group != 'radi' || message->GetSystem() != 'radi') return 0;
        asked = message->GetUser(EventMessage::HARDWARE);
        // A wrong unit number or hardware id still returns 1 but hands out a null radio, so the
        // gauge has to cope with an answer that holds nothing.
        message->SetVoid(message->GetUser(EventMessage::UNIT) == 1 && asked == 'ADF1' ? radio : nullptr);
        return 1;
    }
    CRadio* radio = nullptr;
    int32_t asked = 0;
};

TEST(ADFNeedle, RelativeBearingOfTheStationOrZero)
{
    CBasicNavaid station;
    SPosition there;
    there.latitude = 40.0 * 3600.0;
    there.longitude = 0.21757 * 3600.0;
    station.SetPosition(there);
    TestADF radio;
    radio.station = &station;
    ADFOwner owner;
    SPosition here;
    here.latitude = 40.0 * 3600.0;
    here.longitude = 0.0;
    owner.SetPosition(here);
    owner.SetAngles(SVector(0.0, 60.0 * 3.141592653589793 / 180.0, 0.0));
    owner.radio = &radio;

    CBasicADFGauge gauge;
    gauge.SetOwner(&owner, nullptr);
    readGauge(gauge, gaugeText("<unid>\nADF1\n"));
    gauge.Update();
    EXPECT_EQ(owner.asked, static_cast<int32_t>('ADF1'));
    ASSERT_EQ(gauge.GetRadio(), &radio);
    gauge.RequestNeedleValue();
    const double bearing = here.PolarVectorTo(there).heading;
    // The exact comparison needs the same steps as the gauge: the cast to float and the shortened
    // pi both change the last digits. The check against 29.93 stands on its own and would catch a
    // mistake shared by both sides.
    const double expected = static_cast<float>(WrapRadians2Pi(bearing - 60.0 * 3.141592653589793 / 180.0))
        * (180.0 / 3.1415926535898);
    EXPECT_DOUBLE_EQ(gauge.GetValue(), expected);
    EXPECT_NEAR(gauge.GetValue(), 29.93, 0.01);

    radio.lamp = false;
    gauge.RequestNeedleValue();
    EXPECT_EQ(gauge.GetValue(), 0.0);
    // The lamp is lit again before the station is removed, so the second zero comes from the
    // missing station alone.
    radio.lamp = true;
    radio.station = nullptr;
    gauge.RequestNeedleValue();
    EXPECT_EQ(gauge.GetValue(), 0.0);
}

// The owner answers the request with a radio that is not a direction finder. The gauge drops it
// and leaves the needle at 0, so the needle's code never handles a radio of the wrong class.
TEST(ADFRadio, KeptOnlyWhenItIsADirectionFinder)
{
    CRadio other(nullptr, STag('navi'));
    ADFOwner owner;
    owner.radio = &other;
    CBasicADFGauge gauge;
    gauge.SetOwner(&owner, nullptr);
    readGauge(gauge, gaugeText("<unid>\nADF1\n"));
    gauge.Update();
    EXPECT_EQ(gauge.GetRadio(), nullptr);
    gauge.RequestNeedleValue();
    EXPECT_EQ(gauge.GetValue(), 0.0);
}

// Records the help lines instead of drawing.
class HelpADF : public CBasicADFGauge {
public:
    int DrawHelpText(const char* line1, const char* line2, const char*, const char*, int32_t) override
    {
        // A null line becomes an empty string, since building a std::string from a null pointer is
        // undefined.
        lines = std::string(line1 ? line1 : "") + "|" + (line2 ? line2 : "");
        return 1;
    }
    std::string lines;
};

// Crossing an end drops the fraction: 359.5 and one more gives 0, not 0.5, and 0.5 less one gives
// 359, not 359.5. The help line cuts the fraction too, so 359.5 reads 359.
TEST(ADFCard, KnobTurnsTheCardWrappingAtTheEnds)
{
    test_support::RestoredValue<int32_t> frameTime(gFrameTime);
    gFrameTime = 8192;
    struct Case {
        float start;
        int32_t buttons;
        float after;
    } cases[] = { { 359.5f, 2, 0.0f }, { 0.5f, 1, 359.0f }, { 10.0f, 2, 11.0f }, { 10.0f, 1, 9.0f } };
    for (const Case& c : cases) {
        HelpADF gauge;
        readGauge(gauge, gaugeText("<size>\n0\n0\n40\n40\n<help>\nADF\n<knob>\n<bgno>\n<rect>\n0\n30\n9\n39\n<endo>\n"));
        gauge.SetCardHeading(c.start);
        gauge.ShowHelp(20, 20);
        EXPECT_EQ(gauge.lines, "ADF|" + std::to_string(static_cast<int>(c.start)) + " (Heading)");
        CEventHandler* capture = nullptr;
        ASSERT_EQ(gauge.OnMouseDown(5, 35, c.buttons, capture), 1);
        // The press only takes hold of the knob; this one poll of 8192 makes the single step.
        gauge.MouseHeld(5, 35, c.buttons);
        EXPECT_EQ(gauge.GetCardHeading(), c.after) << c.start;
    }
}

TEST(ADFCard, HeadingGoesIntoSituationFilesOnlyAndIsReadSafely)
{
    for (int32_t mode : { kTextStream, kBinaryStream }) {
        CBasicADFGauge gauge;
        gauge.SetCardHeading(123.0f);
        CMemoryStream out(4096, 'levl', true, mode);
        gauge.WriteObject(out);
        // The length is taken from the stream's position, because binary data can contain zero
        // bytes that would end a C string early.
        std::string bytes(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
        CMemoryStream in(bytes.data(), static_cast<int32_t>(bytes.size()), 'levl', true, mode);
        CBasicADFGauge back;
        back.ReadObject(in, true);
        EXPECT_EQ(back.GetCardHeading(), 123.0f) << mode;
        EXPECT_EQ(writeObject(gauge).find("hdng"), std::string::npos) << "a panel stream gets none";
    }
    struct Case {
        const char* text;
        float heading;
    } cases[] = { { "nan", 0.0f }, { "1e30", 0.0f }, { "-725", 355.0f }, { "360", 0.0f }, { "inf", 0.0f } };
    // Whatever the file holds, the heading ends up from 0 up to but not including 360. -725 plus
    // three turns is 355, 360 becomes 0, and infinity or not a number gives 0.
    for (const Case& c : cases) {
        CBasicADFGauge gauge;
        readObject(gauge, std::string("<hdng>\n") + c.text + "\n");
        const float heading = gauge.GetCardHeading();
        EXPECT_TRUE(heading >= 0.0f && heading < 360.0f) << c.text << " " << heading;
        // For 1e30 only the range is checked, since its remainder after whole turns hangs on how
        // the number was rounded.
        if (std::string(c.text) != "1e30") {
            EXPECT_EQ(heading, c.heading) << c.text;
        }
    }
}

// With 720 pixels a turn, a degree is 2 pixels. The start is the north mark at 40, less the
// heading's pixels, less half the window; a negative start gains a turn. For 90 that is 40 - 180 -
// 40 = -180, and with 720 added 540.
TEST(CompassWindow, StartsWhereTheHeadingLiesOnThePlate)
{
    struct Case {
        float heading;
        int32_t start;
    } cases[] = { { 0, 0 }, { 90, 540 }, { 180, 360 }, { 270, 180 }, { 359.5f, 1 }, { 360, 0 } };
    for (const Case& c : cases) EXPECT_EQ(compassWindowStart(c.heading, 720, 40, 80), c.start) << c.heading;
    // North left of half a window: the window moves by a turn less a window.
    EXPECT_EQ(compassWindowStart(359.0f, 720, 10, 80), -28 + 640);
}

// Unlike the horizon's requests, drawing alone does not go looking for the unit: the first draw
// leaves north, and only Update finds the receiver. 450 wraps to 90.
TEST(CompassGauge, AsksItsUnitAndKeepsNotANumberAtNorth)
{
    cockpit_test::RecordingReceiver unit;
    unit.answers = 'MCMP';
    unit.recordAs = &unit;
    unit.value = 450.0;
    CBasicCompassGauge gauge;
    gauge.SetOwner(&unit, nullptr);
    readGauge(gauge, gaugeText("<conn>\nMCMP\n<nton>\n720\n<orgx>\n40\n<wind>\n80\n"));
    gauge.DrawNeedles();
    EXPECT_EQ(gauge.GetHeading(), 0.0f) << "no receiver yet";
    gauge.Update();
    gauge.DrawNeedles();
    EXPECT_EQ(gauge.GetHeading(), 90.0f);
    EXPECT_EQ(gauge.GetWindowStart(), 540);
    // The gauge already stands at 90, so the 0 shows that not a number resets the heading instead
    // of keeping the last good one.
    unit.value = std::numeric_limits<double>::quiet_NaN();
    gauge.DrawNeedles();
    EXPECT_EQ(gauge.GetHeading(), 0.0f);
}

class CompassArtTest : public CockpitArtTest {};

// A plate whose every column holds its own number plus one as the colour,
// so the drawn columns tell the window.
TEST_F(CompassArtTest, DrawsTheWindowOfThePlate)
{
    // With 160 pixels a turn, the mark at 40 and a window of 40, heading 90 starts at 40 - 40 - 20
    // + 160 = 140. That window runs on to column 180, past the full turn, so the plate is 200
    // wide.
    std::vector<uint8_t> pixels;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 200; ++column) pixels.push_back(static_cast<uint8_t>(column + 1));
    writePicture("plate.pbm", pixels, 200, 4);
    struct Case {
        double heading;
        int32_t start;
    } cases[] = { { 0, 20 }, { 90, 140 }, { 450, 140 } };
    for (const Case& c : cases) {
        cockpit_test::RecordingReceiver unit;
        unit.answers = 'MCMP';
        unit.recordAs = &unit;
        unit.value = c.heading;
        CBasicCompassGauge gauge;
        gauge.SetOwner(&unit, nullptr);
        readGauge(gauge, gaugeText("<size>\n2\n3\n40\n4\n<conn>\nMCMP\n<comp>\nplate.pbm\n<nton>\n160\n"
                                   "<orgx>\n40\n<wind>\n40\n"));
        gauge.Update();
        IndexFrame frame(64, 16);
        gauge.DrawNeedles();
        EXPECT_EQ(gauge.GetWindowStart(), c.start) << c.heading;
        EXPECT_EQ(frame.at(2, 3), c.start + 1) << c.heading;
        // Both ends of the window are drawn, so a width of 40 covers 41 columns: for start 20 the
        // colours run from 21 to 61.
        EXPECT_EQ(frame.at(2 + 40, 3), c.start + 41) << c.heading;
        EXPECT_EQ(frame.at(2 + 41, 3), 0) << c.heading;
    }
}

} // namespace
