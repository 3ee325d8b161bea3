// The attitude indicators: where the card goes for a pitch and a bank, which
// frames the rolling art and the command bars show, the miniature
// airplane's knob, and the OFF flag of a real attitude gyro.
#include "cockpit/instruments/horizon_gauges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cockpit_art_fixture.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "sim/airplane/aircraft_systems.h"
#include "support/restored_value.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/vacuum.h"

namespace {

using cockpit_test::CockpitArtTest;
using cockpit_test::gaugeText;
using cockpit_test::IndexFrame;
using cockpit_test::readGauge;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pitch times 2 pixels a degree, limited to 20, gives a distance d; dx is d times the sine of the
// bank and dy is minus d times its cosine, both cut toward zero. For bank 30 and pitch 5, d is 10,
// which gives 5 and -8.66, cut to -8.
TEST(HorizonCard, MovesWithPitchAlongTheBankWithinTheLimit)
{
    struct Case {
        float bank, pitch;
        int32_t dx, dy;
    } cases[] = {
        { 0, 5, 0, -10 },
        { 0, 15, 0, -20 },  // -30 limited
        { 90, 5, 10, 0 },
        { 30, 5, 5, -8 },
        { 0, -15, 0, 20 },
        { -90, 15, -20, 0 },
        // Not a number: level and centred.
        { static_cast<float>(kNaN), 5, 0, 0 },
        { 0, static_cast<float>(kNaN), 0, 0 },
    };
    for (const Case& c : cases) {
        // The start value 99 is none of the expected results, so a call that left an output
        // unwritten would show.
        int32_t dx = 99, dy = 99;
        cardOffset(c.bank, c.pitch, 2.0f, 20, dx, dy);
        EXPECT_EQ(dx, c.dx) << c.bank << " " << c.pitch;
        EXPECT_EQ(dy, c.dy) << c.bank << " " << c.pitch;
    }
    // A negative limit (bad input) moves nothing; a huge pitch stops at it.
    int32_t dx = 99, dy = 99;
    cardOffset(0, 5, 2.0f, -5, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // The limit has to act while the distance is still a float: 2e30 does not fit an int32_t, and
    // converting it is undefined.
    cardOffset(0, 1e30f, 2.0f, 1 << 20, dx, dy);
    EXPECT_EQ(dy, -(1 << 20));
}

// The bank wraps into one turn and is rounded down, so -0.4 becomes 359.6 and index 359, not 0.
// The rolling frame is the index times the frame count divided by 360: 90 * 90 / 360 is 22.5, cut
// to 22.
TEST(HorizonCard, BankIndexAndRollingFrames)
{
    struct Case {
        float bank;
        int32_t index;
    } cases[] = {
        { 0, 0 }, { -0.4f, 359 }, { 359.99f, 359 }, { 360, 0 }, { 90, 90 }, { -90, 270 }, { 720, 0 },
        { static_cast<float>(kNaN), 0 }, { std::numeric_limits<float>::infinity(), 0 },
    };
    for (const Case& c : cases) EXPECT_EQ(bankIndex(c.bank), c.index) << c.bank;
    EXPECT_EQ(rollingFrame(90, 90), 22);
    EXPECT_EQ(rollingFrame(360, 359), 359);
    EXPECT_EQ(rollingFrame(720, 359), 718);
}

// Only the text after the last dot is replaced. A name without a dot gives an empty string and not
// "card.aai".
TEST(HorizonCard, EdgeFileIsTheNameWithItsLastExtensionReplaced)
{
    EXPECT_EQ(edgeFileName("card.pbg"), "card.aai");
    EXPECT_EQ(edgeFileName("a.b.pbg"), "a.b.aai");
    EXPECT_EQ(edgeFileName("card"), "");
}

// The bank is limited to 30 either way, cut toward zero, and only then moved up by 30. The order
// matters for -0.9: cut first it gives 30, moved first it would give 29.1 and frame 29. Not a
// number shows the level bars.
TEST(FlightDirectorBars, BankCommandsGiveFramesOfMinus30To30)
{
    struct Case {
        double bank;
        int32_t frame;
    } cases[] = { { -45, 0 }, { 12.7, 42 }, { 0, 30 }, { 30, 60 }, { 99, 60 }, { -0.9, 30 }, { kNaN, 30 } };
    for (const Case& c : cases) EXPECT_EQ(CFDHorizonGauge::BarsFrame(c.bank), c.frame) << c.bank;
}

// An autopilot panel that answers the gauge's own message and the attitude
// requests; its flight director commands what the test sets.
class FlightDirectorPanel : public CDependent, public CAutopilotPanelRole {
public:
    FlightDirectorPanel() : CDependent(STag('appl')) { }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || id != 'getd') return 0;
        // The attitude answers name no receiver, so they do not make the panel the attitude unit.
        // The answer to the other requests does name it, and that is how the gauge finds its
        // panel.
        if (group == 'pich' || group == 'roll') message->SetReal(0.0);
        else message->SetInt(1, this);
        return 1;
    }
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return pitch; }
    double GetFlightDirectorRoll() override { return roll; }
    bool IsFlightDirectorEngaged() override { return engaged; }
    int32_t GetNavSource() override { return 1; }
    void SetFCSSource(int32_t) override { }
    bool IsYdOn() override { return false; }
    void SetYawDamper(bool) override { }
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return 0; }
    void SetHeadingBug(int32_t) override { }
    double GetSelectedAltitude() override { return 0.0; }
    void SetSelectedAltitude(double) override { }
    double GetSelectedVerticalSpeed() override { return 0.0; }
    void SetSelectedVerticalSpeed(double) override { }

    double pitch = 0.0;
    double roll = 0.0;
    bool engaged = true;
};

class HorizonArtTest : public CockpitArtTest {};

TEST_F(HorizonArtTest, BarsShowOnlyFramesTheSetHoldsWithAnEngagedPanelThatIsOn)
{
    // The full set holds frames 0 to 60, one for each degree from -30 to 30. The short one ends at
    // 40, so 12.7 asks for frame 42, which it lacks, and the bars vanish instead of stopping at
    // the last frame.
    writeSet("bars.pbg", 61, 4, 4);
    writeSet("short.pbg", 41, 4, 4);
    struct Case {
        const char* set;
        double roll;
        bool on, engaged;
        int pixel;  // the frame's index 10 + frame, 0 for nothing
    } cases[] = {
        { "bars.pbg", 12.7, true, true, 10 + 42 },
        { "bars.pbg", -45, true, true, 10 + 0 },
        { "short.pbg", 12.7, true, true, 0 },
        { "short.pbg", -20, true, true, 10 + 10 },
        { "bars.pbg", 12.7, false, true, 0 },
        { "bars.pbg", 12.7, true, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.roll));
        FlightDirectorPanel panel;
        // Power and engagement are separate conditions, and each of the last two cases fails just
        // one of them.
        panel.SetCircuitState(c.on ? 1 : 0);
        panel.engaged = c.engaged;
        panel.roll = c.roll;
        CFDHorizonGauge gauge;
        gauge.SetOwner(&panel, nullptr);
        readGauge(gauge, gaugeText(std::string("<size>\n0\n0\n20\n20\n<conn>\nap__\n<bars>\n") + c.set + "\n2\n3\n"));
        // Update has to run before the draw, because the panel is looked up there through the
        // <conn> group.
        gauge.Update();
        ASSERT_EQ(gauge.GetAutopilotPanel(), &panel);
        IndexFrame frame(32, 32);
        gauge.DrawNeedles();
        EXPECT_EQ(frame.at(3, 4), c.pixel);
    }
}

TEST_F(HorizonArtTest, CardFramesPastTheEdgeTableDrawWithoutEdges)
{
    // More frames than the 360-entry table: the last frames have no edges
    // and still draw.
    writeSet("wide.pbg", 361, 2, 2);
    writeEdges("wide.aai", 360);
    CHorizonGauge gauge;
    readGauge(gauge, gaugeText("<size>\n0\n0\n8\n8\n<foot>\nwide.pbg\n1\n1\n"));
    ASSERT_EQ(gauge.GetCard().FrameCount(), 361);
    EXPECT_EQ(gauge.GetCard().edges.size(), 360u);
    IndexFrame frame(16, 16);
    // Frame 360 lies past the table's last entry: drawn, without edges.
    gauge.GetCard().DrawClipped(360, 1, 1, 0, 0, 7, 7);
    // Pixels are bytes, so frame 360's colour 370 is stored as 370 - 256 = 114.
    EXPECT_EQ(frame.at(1, 1), (10 + 360) & 0xFF);
}

// The card's and the rim's tables need 360 lists however many frames the picture has. The card
// takes its table with 90 frames; the rim's 90 lists match its frames and are still dropped.
TEST_F(HorizonArtTest, EdgeTablesAreTakenOnlyWithExactly360Lists)
{
    writeSet("card.pbg", 90, 2, 2);
    writeSet("rim.pbg", 90, 2, 2);
    writeEdges("card.aai", 360);
    writeEdges("rim.aai", 90);
    CHorizonGauge gauge;
    readGauge(gauge, gaugeText("<foot>\ncard.pbg\n0\n0\n<irim>\nrim.pbg\n0\n0\n"));
    EXPECT_EQ(gauge.GetCard().edges.size(), 360u);
    EXPECT_TRUE(gauge.GetInnerRim().edges.empty());
    // The bars take as many lists as they have frames.
    writeSet("bars.pbg", 61, 2, 2);
    writeEdges("bars.aai", 61);
    CFDHorizonGauge fd;
    readGauge(fd, gaugeText("<bars>\nbars.pbg\n0\n0\n"));
    EXPECT_EQ(fd.GetBars().edges.size(), 61u);
}

// Button 1 raises the airplane one unit a step and stops at 6, while the knob's picture goes on
// turning.
TEST_F(HorizonArtTest, KnobHeldMovesTheAirplaneEveryQuarterSecondUpToSix)
{
    test_support::RestoredValue<int32_t> frameTime(gFrameTime);
    gFrameTime = 4096;
    writeSet("knob.pbg", 4, 5, 5);
    CHorizonGauge gauge;
    readGauge(gauge, gaugeText("<size>\n100\n50\n40\n40\n<knob>\n<bgno>\n<rect>\n30\n30\n39\n39\n"
                               "<bmap>\nknob.pbg\n<endo>\n"));
    CEventHandler* capture = nullptr;
    EXPECT_EQ(gauge.OnMouseDown(10, 10, 1, capture), 0) << "off the knob";
    // The knob's rectangle counts from the gauge's corner at (100, 50), so it covers x 130 to 139
    // and y 80 to 89.
    ASSERT_EQ(gauge.OnMouseDown(135, 85, 1, capture), 1);
    EXPECT_EQ(capture, &gauge);
    std::vector<int32_t> offsets, frames;
    for (int poll = 1; poll <= 40; ++poll) {
        gauge.MouseHeld(135, 85, 1);
        offsets.push_back(gauge.GetHorizonOffset());
        frames.push_back(gauge.GetKnob().GetFrame());
    }
    // The sum must exceed 16384: every fifth poll.
    EXPECT_EQ(offsets[3], 0);
    EXPECT_EQ(offsets[4], 1);
    EXPECT_EQ(offsets[9], 2);
    EXPECT_EQ(offsets[29], 6);
    EXPECT_EQ(offsets[39], 6);
    // From frame 0 the steps back show 3, 2, 1, 0, 3, 2. The seventh step, at poll 35, gives 1
    // although the offset stays at 6.
    EXPECT_EQ(frames[29], 2) << "six steps back through four frames";
    EXPECT_EQ(frames[34], 1) << "the knob turns on at the stop";
    gauge.MouseReleased(135, 85, 1);
    ASSERT_EQ(gauge.OnMouseDown(135, 85, 2, capture), 1);
    // Button 2 lowers the airplane; five polls make one step, from 6 to 5.
    for (int poll = 1; poll <= 5; ++poll) gauge.MouseHeld(135, 85, 2);
    EXPECT_EQ(gauge.GetHorizonOffset(), 5);
}

// A suction gauge whose reading the test sets.
class SetSuction : public CSuctionGage {
public:
    double GetSuction() override { return suction; }
    double suction = 0.0;
};

// The flag needs a unit to speak for: it shows when the suction lies too low, as at 1.9 but not at
// 2.1, or when the suction gauge is switched off, even with a reading of 4.0. A gauge that found
// no attitude unit shows none.
TEST(HorizonFlag, ShowsForAnUndrivenOrStoppedGyroAndNeverWithoutOne)
{
    struct Case {
        double suction;
        bool gaugeOn;
        bool flag;
    } cases[] = {
        { 1.9, true, true },
        { 2.1, true, false },
        { 4.0, false, true },  // the source is stopped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suction);
        SetSuction suction;
        suction.suction = c.suction;
        suction.SetCircuitState(c.gaugeOn ? 1 : 0);
        CAttitudeIndicator unit;
        // The suction gauge has to be among the receivers before Connect, which looks for it
        // there.
        unit.AddReceiver(&suction);
        unit.Connect();
        ASSERT_EQ(unit.GetSuctionGage(), &suction);
        CHorizonGauge gauge;
        gauge.SetOwner(&unit, nullptr);
        gauge.Update();
        ASSERT_EQ(gauge.GetAttitudeUnit(), &unit);
        EXPECT_EQ(gauge.IsFlagShown(), c.flag);
    }
    CHorizonGauge alone;
    alone.Update();
    EXPECT_EQ(alone.GetAttitudeUnit(), nullptr);
    EXPECT_FALSE(alone.IsFlagShown());
}

TEST(HorizonRequests, WithoutAReceiverBothAreBroadcastOnEveryDraw)
{
    cockpit_test::RecordingReceiver vehicle;
    vehicle.answers = 'roll';
    CHorizonGauge gauge;
    gauge.SetOwner(&vehicle, nullptr);
    readGauge(gauge, gaugeText("<usr1>\n3\n<usr2>\n4\n"));
    for (int draw = 0; draw < 3; ++draw) gauge.DrawNeedles();
    // The vehicle answers only 'roll', so three draws leave three recorded calls although pitch is
    // asked for as well.
    ASSERT_EQ(vehicle.calls.size(), 3u);
    for (const auto& call : vehicle.calls) {
        EXPECT_EQ(call.id, static_cast<int32_t>('getd'));
        // The two user values of the gauge text travel with each request, <usr1> as the hardware
        // and <usr2> as the engine.
        EXPECT_EQ(call.hardware, 3);
        EXPECT_EQ(call.engine, 4);
    }
    // The unit that records itself is asked directly from then on.
    cockpit_test::RecordingReceiver unit;
    unit.answers = 'roll';
    // The first draw still goes to the vehicle, whose answer now names the unit; the second goes
    // straight to the unit. That makes four calls in all there and one here.
    vehicle.recordAs = &unit;
    gauge.DrawNeedles();
    gauge.DrawNeedles();
    EXPECT_EQ(vehicle.calls.size(), 4u);
    EXPECT_EQ(unit.calls.size(), 1u);
}

TEST(AttitudeFace, FillsTheSkyInsetByOnePixel)
{
    CAttitudeGauge gauge;
    readGauge(gauge, gaugeText("<size>\n2\n3\n6\n5\n"));
    IndexFrame frame(16, 16);
    gauge.DrawNeedles();
    // The gauge covers x 2 to 7 and y 3 to 7. One pixel less on each side leaves 3 to 6 and 4 to
    // 6, both ends drawn.
    EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ 3, 4, 6, 6 }));
    EXPECT_EQ(frame.at(3, 4), CAttitudeGauge::kSkyColour);
}

// The three numbers follow <ghst> with no tags of their own. Reading one too few or too many would
// put the stream out of step, and the maximum after them would not come out as 100.
TEST(GhostGauge, ReadsItsThreeIntsAndPassesTheRestOn)
{
    CGhostGauge gauge;
    readGauge(gauge, gaugeText("<ghst>\n10\n12\n5\n<gmin>\n0\n<gmax>\n100\n"));
    EXPECT_EQ(gauge.GetTickStep(), 10);
    EXPECT_EQ(gauge.GetTickCount(), 12);
    EXPECT_EQ(gauge.GetLabelDivisor(), 5);
    EXPECT_EQ(gauge.GetMaximum(), 100.0);
}

// Each piece its own colour, each further right than the one under it, so
// the pixel where they overlap tells which lies on top.
TEST_F(HorizonArtTest, PiecesStackCardHorizonFlagInnerRimOuterRimFront)
{
    auto picture = [&](const char* name, int32_t width, int32_t height, uint8_t colour) {
        writePicture(name, std::vector<uint8_t>(static_cast<size_t>(width * height), colour), width, height);
    };
    // The frame is the bank times the frame count divided by 360: 45 * 8 / 360 is 1 for the card,
    // and 45 * 4 / 360 is 0.5, cut to 0, for the rim.
    writeSet("card.pbg", 8, 10, 10);  // bank 45: frame 1, colour 11
    writeSet("rim.pbg", 4, 10, 10);   // frame 0, colour 10
    picture("horz.pbm", 10, 10, 50);
    picture("flag.pbm", 2, 2, 60);
    picture("orim.pbm", 10, 10, 70);
    picture("fron.pbm", 10, 10, 80);
    // Never driven (no suction gauge), it shows the flag; its gyro rests at
    // bank 45.
    CAttitudeIndicator unit;
    CHorizonGauge gauge;
    gauge.SetOwner(&unit, nullptr);
    // The pieces start at x 0, 1, 4, 6 and 8, with the flag at the corner. The <hoff> of 1 moves
    // the horizon piece one row down, which leaves the card visible in row 0.
    readGauge(gauge, gaugeText("<size>\n2\n2\n20\n12\n<foot>\ncard.pbg\n0\n0\n<horz>\nhorz.pbm\n1\n0\n<hoff>\n1\n"
                               "<flag>\nflag.pbm\n<irim>\nrim.pbg\n4\n0\n<orim>\norim.pbm\n6\n0\n<fron>\nfron.pbm\n8\n0\n"));
    gauge.Update();
    ASSERT_TRUE(gauge.IsFlagShown());
    IndexFrame frame(32, 16);
    gauge.DrawNeedles();
    // Each point lies where a piece covers those below it: at (1, 1) the flag hides both horizon
    // and card, at (7, 5) the outer rim hides the inner one. x 17 is the front's last column, 8 +
    // 9.
    struct Point {
        int32_t x, y;
        int colour;
    } points[] = {
        { 3, 0, 11 },  // the card alone: the horizon piece is one row down
        { 2, 5, 50 }, { 1, 1, 60 }, { 0, 0, 60 }, { 5, 5, 10 }, { 7, 5, 70 }, { 9, 5, 80 }, { 17, 5, 80 },
    };
    // The gauge sits at (2, 2): the frame's edge is outside the clip window.
    for (const Point& p : points) EXPECT_EQ(frame.at(2 + p.x, 2 + p.y), p.colour) << p.x << ", " << p.y;
}

} // namespace
