// The turn coordinator and the slip indicator: the frames of rate and slip,
// the standard-rate frames kept within the set, and the two requests.
#include "cockpit/instruments/turn_gauges.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "cockpit_art_fixture.h"
#include "gauge_fixtures.h"

namespace {

using cockpit_test::CockpitArtTest;
using cockpit_test::gaugeText;
using cockpit_test::IndexFrame;
using cockpit_test::readGauge;

// Stands for a rate that compares false with every limit; the table below expects it to give the
// middle frame, 10 of 21.
constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();

// With both frames given, rates -1 and 1 land on them and other rates follow the same line: frames
// 4 and 16 put 0 on 10, and 0.5 on 10 + 0.5 * 6 = 13. Rate 2 would reach 22 and is held at 20. If
// either frame is 0, rates -2 to 2 cover the whole set instead, so 0.3 gives 2.3 * 5 = 11.5, cut
// to 11.
TEST(TurnFrames, StandardRateFramesOrTheWholeSpread)
{
    struct Case {
        int32_t left, right;
        float rate;
        int32_t frame;
    } cases[] = {
        { 4, 16, 0, 10 }, { 4, 16, 1, 16 }, { 4, 16, -1, 4 }, { 4, 16, 2, 20 }, { 4, 16, 0.5f, 13 },
        { 4, 16, -2, 0 }, { 4, 16, -1.5f, 1 }, { 4, 16, 5, 20 }, { 4, 16, kFloatNaN, 10 },
        // 'Rtrn' beyond the frames (21 after reading): still limited to 20.
        { 4, 21, 1, 20 },
        { 0, 0, -2, 0 }, { 0, 0, 0, 10 }, { 0, 0, 2, 20 }, { 0, 0, 0.3f, 11 }, { 4, 0, 2, 20 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(turnFrame(c.rate, 21, c.left, c.right), c.frame) << c.left << " " << c.right << " " << c.rate;
}

// Positive slip moves towards frame 0: 5 - 5 * slip, cut to a whole frame, so 0.3 gives 3.5 and
// shows 3. Slips beyond 1 either way stay on the end frames.
TEST(TurnFrames, BallFramesFromFirstToLast)
{
    struct Case {
        float slip;
        int32_t frame;
    } cases[] = { { 1, 0 }, { 0, 5 }, { -1, 10 }, { 0.3f, 3 }, { -0.55f, 7 }, { 3, 0 }, { -3, 10 } };
    for (const Case& c : cases) EXPECT_EQ(ballFrame(c.slip, 11), c.frame) << c.slip;
}

// Answers the rate of turn and the slip by the GROUP, recording itself.
class TurnUnit : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || id != 'getd') return 0;
        // Noted before the group is judged, so a request that gets no answer would show up in the
        // list too.
        groups.push_back(group);
        if (group == 'turn') message->SetReal(rate, this);
        else if (group == 'ball') message->SetReal(slip, this);
        else return 0;
        return 1;
    }
    double rate = 0.0, slip = 0.0;
    std::vector<int32_t> groups;
};

class TurnArtTest : public CockpitArtTest {};

TEST_F(TurnArtTest, StandardRateFramesAreKeptWithinTheSetAndBothValuesAsked)
{
    writeSet("plane.pbg", 21, 3, 3);
    writeSet("ball.pbg", 11, 3, 3);
    TurnUnit unit;
    unit.rate = 1.0;
    unit.slip = 0.3;
    CTurnCoordinatorGauge gauge;
    gauge.SetOwner(&unit, nullptr);
    readGauge(gauge, gaugeText("<size>\n0\n0\n20\n20\n<plan>\nplane.pbg\n<poff>\n1\n1\n<Ltrn>\n-3\n<Rtrn>\n99\n"
                               "<pcon>\nturn\n<ball>\nball.pbg\n<boff>\n8\n8\n<bcon>\nball\n"));
    EXPECT_EQ(gauge.GetLeftFrame(), 0);
    EXPECT_EQ(gauge.GetRightFrame(), 21);
    gauge.Update();
    EXPECT_EQ(unit.groups, (std::vector<int32_t>{ 'turn' }));
    IndexFrame frame(32, 32);
    gauge.DrawNeedles();
    // Update asked for the turn alone; drawing asks for it again and then for the ball, so the
    // list grows from one entry to three.
    EXPECT_EQ(unit.groups, (std::vector<int32_t>{ 'turn', 'turn', 'ball' }));
    // 'Ltrn' 0 counts as not given: the whole spread.
    EXPECT_EQ(gauge.GetShownPlaneFrame(), 15);
    EXPECT_EQ(gauge.GetShownBallFrame(), 3);
    // The expected colour is 10 plus the frame number. Rate 1 over the whole spread gives (1 + 2)
    // * 5 = 15.
    EXPECT_EQ(frame.at(1, 1), 10 + 15);
    EXPECT_EQ(frame.at(8, 8), 10 + 3);
}

TEST_F(TurnArtTest, SlipIndicatorShowsTheBallOfItsValue)
{
    writeSet("ball.pbg", 11, 3, 3);
    TurnUnit unit;
    unit.slip = -1.0;
    CSlipIndicatorGauge gauge;
    gauge.SetOwner(&unit, nullptr);
    readGauge(gauge, gaugeText("<size>\n0\n0\n20\n20\n<conn>\nball\n<ball>\nball.pbg\n<boff>\n2\n2\n"));
    gauge.Update();
    IndexFrame frame(32, 32);
    gauge.DrawNeedles();
    // Slip -1 is the far end of the 11 frames, so frame 10 is shown and its pixel reads 20.
    EXPECT_EQ(gauge.GetShownBallFrame(), 10);
    EXPECT_EQ(frame.at(2, 2), 10 + 10);
}

} // namespace
