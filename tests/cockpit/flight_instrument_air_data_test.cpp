// The air-data instruments: the altimeters' needles and drums, the Kollsman
// knob and window, the vertical speed target and its knob, and the airspeed
// gauge's second needle and help.
#include "cockpit/instruments/air_data_gauges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cockpit_art_fixture.h"
#include "foundation/math/units.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::CockpitArtTest;
using cockpit_test::gaugeText;
using cockpit_test::IndexFrame;
using cockpit_test::readGauge;

// A unit that holds a real value: 'getd' reads it, 'setd' takes it; it
// records itself as the receiver and counts the 'setd's.
class ValueUnit : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        // A request for another group returns 0, as not handled, and leaves the message untouched.
        // The right group returns 1 whatever the id, but only 'getd' and 'setd' have an effect.
        if (!message || group != answers) return 0;
        if (id == 'getd') {
            message->SetReal(value, this);
        } else if (id == 'setd') {
            // The message carries the whole new value, not a change. It replaces what 'getd'
            // answers with, so a run of knob steps adds up here in the unit.
            message->GetReal(value);
            ++sets;
        }
        return 1;
    }
    // The default suits the Kollsman tests. The others set their own group before the gauge sends
    // its first request.
    int32_t answers = 'kohl';
    double value = 0.0;
    int sets = 0;
};

// The hundreds needle gets the remainder by 1000, the thousands needle the remainder by 10000, and
// the third the altitude divided by 10000. So 12345 gives 345, 2345 and 1.2345. The remainders
// keep the sign: -500 stays -500 on the first two needles.
TEST(AltimeterNeedles, EachNeedleTakesItsShareOfTheAltitude)
{
    struct Case {
        double altitude;
        double hundreds, thousands, tenThousands;
    } cases[] = {
        { 2345, 345, 2345, 0.2345 },
        { -500, -500, -500, -0.05 },
        { 12345, 345, 2345, 1.2345 },
        { 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        ValueUnit unit;
        unit.answers = 'alti';
        unit.value = c.altitude;
        CAltimeterGauge gauge;
        gauge.SetOwner(&unit, nullptr);
        readGauge(gauge, gaugeText("<conn>\nalti\n"));
        // No Update comes first, so the altitude has to arrive through the request that
        // UpdateNeedles itself makes by way of the owner.
        gauge.UpdateNeedles();
        EXPECT_NEAR(gauge.GetHundredsNeedle().GetValue(), c.hundreds, 1e-3) << c.altitude;
        EXPECT_NEAR(gauge.GetThousandsNeedle().GetValue(), c.thousands, 1e-3) << c.altitude;
        EXPECT_NEAR(gauge.GetTenThousandsNeedle().GetValue(), c.tenThousands, 1e-6) << c.altitude;
    }
}

// A drum turns only while the drum to its right passes from 9 to 0, and then takes over that
// drum's fraction. At 9950 the hundreds stand at 9.5, which carries the thousands to 9.5 and the
// ten-thousands to 0.5. At 8950 the thousands reach only 8.5, so the ten-thousands rest at 0. The
// last two cells equal the hundreds cell. The sign is dropped, altitudes too large for five digits
// stop at 9.99 on each drum, and not a number gives zeros.
TEST(AltimeterDrums, RollPositionsInCells)
{
    struct Case {
        double altitude;
        double cells[5];
    } cases[] = {
        { 9950, { 0.5, 9.5, 9.5, 9.5, 9.5 } },
        { 12345, { 1, 2, 3.45, 3.45, 3.45 } },
        { -12345, { 1, 2, 3.45, 3.45, 3.45 } },
        { 123456, { 9.99, 9.99, 9.99, 9.99, 9.99 } },
        { 99950, { 9.5, 9.5, 9.5, 9.5, 9.5 } },
        { 8950, { 0, 8.5, 9.5, 9.5, 9.5 } },
        { std::numeric_limits<double>::quiet_NaN(), { 0, 0, 0, 0, 0 } },
        { std::numeric_limits<double>::infinity(), { 9.99, 9.99, 9.99, 9.99, 9.99 } },
    };
    for (const Case& c : cases) {
        // Positions are in pixels at 20 a cell: 3.45 cells are 69 pixels, the source row the
        // drawing test below expects at 12345.
        const SDrumRoll roll = drumRoll(c.altitude, 20);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(roll.position[i], c.cells[i] * 20, 1e-6) << c.altitude << " " << i;
    }
}

class AltimeterArtTest : public CockpitArtTest {};

// A strip of 11 cells of 4 × 20 pixels, each row holding its own number as
// the colour (1 to 220), so the drawn rows tell the source rows.
TEST_F(AltimeterArtTest, DrumsDrawTheRowsOfTheirRoll)
{
    // Colours start at 1 because a 0 in the frame stands for a pixel that was not drawn, and 220
    // rows still fit in a byte.
    std::vector<uint8_t> pixels;
    for (int row = 0; row < 220; ++row)
        for (int x = 0; x < 4; ++x) pixels.push_back(static_cast<uint8_t>(row + 1));
    writePicture("digits.pbm", pixels, 4, 220);
    struct Case {
        double altitude;
        // These are the roll positions in pixels: 9950 gives 0.5, 9.5 and 9.5 cells, which at 20
        // pixels each are rows 10, 190 and 190.
        int first[3];  // the first source row drawn of ten-thousands, thousands, hundreds
    } cases[] = {
        { 9950, { 10, 190, 190 } },
        { 12345, { 20, 40, 69 } },
    };
    for (const Case& c : cases) {
        ValueUnit unit;
        unit.answers = 'alti';
        unit.value = c.altitude;
        CRollingAltimeterGauge gauge;
        gauge.SetOwner(&unit, nullptr);
        readGauge(gauge, gaugeText("<size>\n0\n0\n60\n40\n<conn>\nalti\n<zdig>\ndigits.pbm\n<ndig>\ndigits.pbm\n"
                                   "<tdig>\ndigits.pbm\n<digx>\n1\n10\n20\n30\n40\n<digy>\n2\n<dsiz>\n3\n20\n"));
        // The frame has to exist before DrawNeedles, since the pixels are read back from it.
        IndexFrame frame(64, 64);
        gauge.DrawNeedles();
        for (int drum = 0; drum < 3; ++drum) {
            // The three columns follow the first three <digx> values: 1, 10 and 20.
            const int32_t x = drum == 0 ? 1 : drum * 10;
            // Source row r has colour r + 1. For the thousands drum at 9950 the row at y 3 shows
            // 191, the one at y 21 shows 209, and y 22 is blank.
            EXPECT_EQ(frame.at(x, 3), c.first[drum] + 1) << c.altitude << " drum " << drum;
            // Rows first to h + p - 2: 19 rows.
            EXPECT_EQ(frame.at(x, 3 + 18), c.first[drum] + 19) << c.altitude << " drum " << drum;
            EXPECT_EQ(frame.at(x, 3 + 19), 0) << c.altitude << " drum " << drum;
        }
    }
}

// The press counts as a call too: it brings the sum to 4096 and sends nothing, the first poll
// brings it to 8192 and steps. Seven calls make three steps of 0.01, from 29.92 to 29.95, and
// leave 4096 over.
TEST(KollsmanKnob, StepsEveryOtherCallAndKeepsTheSumAcrossPresses)
{
    // gFrameTime is a global that the gauges read on each call, so it is put under a RestoredValue
    // before the test changes it.
    test_support::RestoredValue<int32_t> frameTime(gFrameTime);
    gFrameTime = 4096;
    ValueUnit unit;
    unit.value = 29.92;
    CAltimeterGauge gauge;
    gauge.SetOwner(&unit, nullptr);
    readGauge(gauge, gaugeText("<size>\n0\n0\n50\n50\n<kmsg>\n<bgno>\n<grou>\nkohl\n<endo>\n"
                               "<knob>\n<bgno>\n<rect>\n40\n40\n49\n49\n<endo>\n"));
    // Update is what finds the unit behind the Kollsman message. Without a receiver the knob would
    // send nothing, as the next test shows.
    gauge.Update();
    ASSERT_EQ(gauge.GetKollsmanMessage().GetReceiver(), &unit);
    CEventHandler* capture = nullptr;
    std::vector<int> setsAfter;
    ASSERT_EQ(gauge.OnMouseDown(45, 45, 2, capture), 1);
    EXPECT_EQ(capture, &gauge);
    setsAfter.push_back(unit.sets);
    for (int poll = 0; poll < 6; ++poll) {
        gauge.MouseHeld(45, 45, 2);
        setsAfter.push_back(unit.sets);
    }
    EXPECT_EQ(setsAfter, (std::vector<int>{ 0, 1, 1, 2, 2, 3, 3 }));
    char text[16];
    // Three additions of 0.01 need not give exactly 29.95 in binary, so the value is compared as
    // text with two decimals.
    std::snprintf(text, sizeof text, "%.2f", unit.value);
    EXPECT_STREQ(text, "29.95");
    // The odd call's time waits for the next press.
    gauge.MouseReleased(45, 45, 2);
    EXPECT_EQ(gauge.GetRepeatTimer(), 4096);
    // The 4096 left from the first press and this call's 4096 make 8192, so the press steps at
    // once. Button 1 lowers the value where button 2 raised it.
    gauge.OnMouseDown(45, 45, 1, capture);
    EXPECT_EQ(unit.sets, 4);
    EXPECT_NEAR(unit.value, 29.94, 1e-9);
    EXPECT_EQ(gauge.OnMouseDown(10, 10, 1, capture), 0) << "off the knob";
}

// The gauge text has no <kmsg>, so Update finds no receiver even though the owner would answer
// 'kohl'. Each press brings 8192, enough for a step, so it is the missing receiver and not the
// time that holds the knob still.
TEST(KollsmanKnob, WithoutAReceiverNothingIsSentAndTheFrameStays)
{
    test_support::RestoredValue<int32_t> frameTime(gFrameTime);
    gFrameTime = 8192;
    ValueUnit elsewhere;
    CRollingAltimeterGauge gauge;
    gauge.SetOwner(&elsewhere, nullptr);
    readGauge(gauge, gaugeText("<size>\n0\n0\n50\n50\n<knob>\n<bgno>\n<rect>\n0\n0\n9\n9\n<endo>\n"));
    gauge.Update();
    CEventHandler* capture = nullptr;
    for (int i = 0; i < 4; ++i) gauge.OnMouseDown(5, 5, 2, capture);
    EXPECT_EQ(elsewhere.sets, 0);
    EXPECT_EQ(gauge.GetKnob().GetFrame(), 0);
}

// The left and top edges are corrected first, then the right and bottom. The box from -10 to 200
// is 210 wide: it first moves to 0 and 210, then back by 110 to -110 and 100.
TEST(KollsmanWindow, MovesInsideTheClipWindowKeepingItsSize)
{
    struct Case {
        SScreenBox box, moved;
    } cases[] = {
        { { 10, 106, 40, 116 }, { 10, 100, 40, 110 } },  // 6 below: up 6
        { { -5, 10, 20, 20 }, { 0, 10, 25, 20 } },
        { { 95, 10, 120, 20 }, { 75, 10, 100, 20 } },
        { { 10, 10, 20, 20 }, { 10, 10, 20, 20 } },
        // Larger than the window: the right and bottom edges, moved last, win.
        { { -10, -10, 200, 200 }, { -110, -100, 100, 110 } },
    };
    for (const Case& c : cases) {
        const SScreenBox moved = moveInsideClip(c.box, 0, 0, 100, 110);
        EXPECT_EQ(moved.left, c.moved.left);
        EXPECT_EQ(moved.top, c.moved.top);
        EXPECT_EQ(moved.right, c.moved.right);
        EXPECT_EQ(moved.bottom, c.moved.bottom);
    }
}

// The text position counts from the gauge's own corner: the default x is the width 61, not 10 +
// 61, and the default y is 41 / 2 cut to 20. A <kpxy> replaces both.
TEST(AltimeterRead, KollsmanTextDefaultsToTheRightEdgeHalfWayDown)
{
    CAltimeterGauge plain, placed;
    readGauge(plain, gaugeText("<size>\n10\n20\n61\n41\n"));
    readGauge(placed, gaugeText("<size>\n10\n20\n61\n41\n<kpxy>\n5\n6\n"));
    EXPECT_EQ(plain.GetKollsmanTextX(), 61);
    EXPECT_EQ(plain.GetKollsmanTextY(), 20);
    EXPECT_EQ(placed.GetKollsmanTextX(), 5);
    EXPECT_EQ(placed.GetKollsmanTextY(), 6);
}

// The press sends nothing and the first poll steps at once. After a step the sums run 4096, 8192,
// 12288, and only the third steps: here a sum of exactly 8192 is not yet enough, unlike on the
// Kollsman knob. Three steps of 100 take 500 to 200.
TEST(VerticalSpeedKnob, LowersTheTargetAtOnceThenEveryEighthSecond)
{
    test_support::RestoredValue<int32_t> frameTime(gFrameTime);
    gFrameTime = 4096;
    ValueUnit unit;
    unit.answers = 'vtgt';
    unit.value = 500;
    CVerticalSpeedGauge gauge;
    gauge.SetOwner(&unit, nullptr);
    readGauge(gauge, gaugeText("<size>\n0\n0\n50\n50\n<vmsg>\n<bgno>\n<grou>\nvtgt\n<endo>\n"
                               "<vskb>\n<bgno>\n<rect>\n0\n40\n9\n49\n<endo>\n"));
    gauge.Update();
    ASSERT_EQ(gauge.GetTargetMessage().GetReceiver(), &unit);
    CEventHandler* capture = nullptr;
    ASSERT_EQ(gauge.OnMouseDown(5, 45, 1, capture), 1);
    std::vector<int> steps;
    for (int poll = 1; poll <= 8; ++poll) {
        const int before = unit.sets;
        gauge.MouseHeld(5, 45, 1);
        if (unit.sets != before) steps.push_back(poll);
    }
    EXPECT_EQ(steps, (std::vector<int>{ 1, 4, 7 }));
    EXPECT_EQ(unit.value, 200.0);
    // The release ends the wait of the current repeat. Without it the single poll that follows
    // could fall between two steps and leave the target at 200.
    gauge.MouseReleased(5, 45, 1);
    gauge.MouseHeld(5, 45, 2);
    EXPECT_EQ(unit.value, 300.0) << "released, the next hold steps at once";
}

class VerticalSpeedArtTest : public CockpitArtTest {};

// The angle is cut to a whole number and used as the frame: 99 gives 9.9 and frame 9. With ten
// frames, 100 gives frame 10, which the set lacks, and nothing is drawn instead of the nearest
// frame.
TEST_F(VerticalSpeedArtTest, TargetFrameIsTheTruncatedAngleWithinTheSet)
{
    writeSet("target.pbg", 10, 2, 2);
    struct Case {
        double target;
        int32_t frame;  // -1: none drawn
    } cases[] = { { 0, 0 }, { 45, 4 }, { 99, 9 }, { 100, -1 }, { -10, -1 }, { 120, -1 } };
    for (const Case& c : cases) {
        ValueUnit unit;
        unit.answers = 'vtgt';
        unit.value = c.target;
        CVerticalSpeedGauge gauge;
        gauge.SetOwner(&unit, nullptr);
        // 0.1 degree a unit from 0: the target's angle is a tenth of it,
        // without a range to clamp it.
        readGauge(gauge, gaugeText("<size>\n0\n0\n20\n20\n<dunt>\n0.1\n<rang>\n0\n0\n"
                                   "<vsbg>\ntarget.pbg\n3\n4\n<vmsg>\n<bgno>\n<grou>\nvtgt\n<endo>\n"));
        gauge.Update();
        IndexFrame frame(32, 32);
        gauge.DrawNeedles();
        EXPECT_EQ(gauge.GetShownTargetFrame(), c.frame) << c.target;
        // The set's frames are coloured 10 + frame, and (3, 4) is where <vsbg> puts the picture,
        // so this pixel confirms the reported number.
        EXPECT_EQ(frame.at(3, 4), c.frame < 0 ? 0 : 10 + c.frame) << c.target;
    }
}

// The number is cut toward zero, not rounded: -750.7 shows -750, and 1000 feet are 304.8 metres,
// shown as 304. The unit is read from the global at each call, and not a number shows as 0.
TEST(VerticalSpeedHelp, InTheUsersLengthUnitPerMinute)
{
    test_support::RestoredValue<int32_t> units(gUnitsFeet);
    gUnitsFeet = kUnitFeet;
    EXPECT_EQ(CVerticalSpeedGauge::HelpLine(-750.7), "-750 ft/min");
    gUnitsFeet = kUnitMetres;
    EXPECT_EQ(CVerticalSpeedGauge::HelpLine(1000), "304 m/min");
    EXPECT_EQ(CVerticalSpeedGauge::HelpLine(std::numeric_limits<double>::quiet_NaN()), "0 m/min");
}

TEST(AirspeedHelp, TrueAirspeedFromACopyOfTheRequest)
{
    // The unit answers 'kias' and 'ktas' by the GROUP.
    class Pitot : public CEventHandler {
    public:
        int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
        {
            // Both speeds are asked for with the same 'getd', so an answer chosen by id alone
            // could not tell them apart.
            if (!message || id != 'getd') return 0;
            if (group == 'kias') message->SetReal(120.9, this);
            else if (group == 'ktas') message->SetReal(131.5, this);
            else return 0;
            return 1;
        }
    } pitot;
    CAirspeedGauge gauge;
    gauge.SetOwner(&pitot, nullptr);
    readGauge(gauge, gaugeText("<conn>\nkias\n"));
    // Without a receiver the copy keeps the request's own value.
    gauge.SetNeedleValue(80.0);
    EXPECT_EQ(gauge.HelpLine(), "80 KIAS (0 KTAS)");
    // The answer names the pitot as receiver, so from here on the copy made for the true airspeed
    // reaches it as well. Both speeds lose their fraction: 120.9 shows 120 and 131.5 shows 131.
    gauge.RequestNeedleValue();
    EXPECT_EQ(gauge.HelpLine(), "120 KIAS (131 KTAS)");
    // Were the group changed in the request instead of in its copy, the needle would show true
    // airspeed from the next request on.
    EXPECT_EQ(gauge.GetRequest().GetGroup(), static_cast<int32_t>('kias')) << "the request itself is unchanged";
}

// The <mmo_> block holds no <size>, so the second needle's width of 50 comes from the gauge around
// it.
TEST(AirspeedSecondNeedle, ReadFromItsTagAndAttachedToTheGauge)
{
    CAirspeedGauge plain, twin;
    readGauge(plain, gaugeText("<size>\n10\n20\n50\n60\n"));
    readGauge(twin, gaugeText("<size>\n10\n20\n50\n60\n<mmo_>\n<bgno>\n<conn>\nmmo_\n<endo>\n"));
    EXPECT_EQ(plain.GetSecondFlags(), 0);
    EXPECT_EQ(twin.GetSecondFlags(), CAirspeedGauge::kSecondNeedleRead);
    EXPECT_EQ(twin.GetSecondNeedle().GetParent(), &twin);
    EXPECT_EQ(twin.GetSecondNeedle().GetWidth(), 50);
    EXPECT_EQ(twin.GetSecondNeedle().GetConnection(), STag('mmo_'));
    // Forwarded whether or not it was read.
    plain.SetDrawOffset(3, 4);
    // The second needle is there in each airspeed gauge; the flag only tells whether its tag was
    // read. Its offset has to follow the gauge in both cases.
    EXPECT_EQ(plain.GetSecondNeedle().GetDrawOffsetX(), 3);
}

} // namespace
