// The leg between two points: its course, its ends and the signed distance
// of a position off it, which the course deviation reads.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "sim/navigation/segment.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(Segment, CourseOfLegsEveryWay)
{
    struct SCase {
        const char* name;
        SPosition farEnd;
        double heading;
    };
    // From the origin, 600 arc-seconds away.
    const SCase cases[] = {
        { "north", SPosition(600, 0, 0), 0.0 },
        { "east", SPosition(0, 600, 0), kPi / 2 },
        { "west", SPosition(0, -600, 0), -kPi / 2 },
        { "north-east", SPosition(600, 600, 0), kPi / 4 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSegment leg(SPosition(0, 0, 0), c.farEnd);
        EXPECT_NEAR(leg.GetHeading(), c.heading, 1e-3);
    }
    // Due south lies at either end of the range; the course is never
    // outside [-pi, pi].
    CSegment south(SPosition(0, 0, 0), SPosition(-600, 0, 0));
    EXPECT_NEAR(std::fabs(south.GetHeading()), kPi, 1e-3);
    EXPECT_LE(std::fabs(south.GetHeading()), kPi);
}

TEST(Segment, CrossTrackIsPositiveRightOfTheLeg)
{
    // Due north from (0, 0) to 600 arc-seconds north; the aircraft half-way,
    // 15 arc-seconds (about 1519 ft at the equator) off the leg.
    const CSegment leg(SPosition(0, 0, 0), SPosition(600, 0, 0));
    struct SCase {
        const char* name;
        SPosition aircraft;
        double feet;
    };
    const SCase cases[] = {
        { "east, right of a northbound leg", SPosition(300, 15, 0), 1519.0 },
        { "west, left of it", SPosition(300, -15, 0), -1519.0 },
        { "on the leg", SPosition(300, 0, 0), 0.0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(leg.GetSignedCrossTrack(c.aircraft), c.feet, 2.0);
    }
    // Flown the other way, the same point lies on the other side.
    const CSegment back(SPosition(600, 0, 0), SPosition(0, 0, 0));
    EXPECT_NEAR(back.GetSignedCrossTrack(SPosition(300, 15, 0)), -1519.0, 2.0);
}

TEST(Segment, CrossTrackFollowsTheGreatCircleOfALongLeg)
{
    // A 459-nm leg between two points of 40 degrees north,
    // flown exactly on its great circle, which bulges north of the parallel:
    // a course set against a flat earth reads miles off the middle.
    constexpr double kNm = 6076.0;
    constexpr double kLegNm = 459.0;
    const double latitude = 40.0 * kPi / 180.0;
    const double arc = kLegNm / (60.0 * 180.0 / kPi);
    const double cosLongitudeStep = (std::cos(arc) - std::sin(latitude) * std::sin(latitude)) /
                                    (std::cos(latitude) * std::cos(latitude));
    const double longitudeStep = std::acos(cosLongitudeStep) * 180.0 / kPi * 3600.0;
    const SPosition west(144000.0, 1026000.0, 0.0);
    const SPosition east(144000.0, 1026000.0 + longitudeStep, 0.0);
    const CSegment leg(west, east);
    ASSERT_NEAR(leg.GetRange(), kLegNm * kNm, 1.0);

    struct SCase {
        const char* name;
        double share;
    };
    const SCase cases[] = { { "a quarter", 0.25 }, { "mid-leg", 0.5 }, { "three quarters", 0.75 } };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPosition onLeg;
        onLeg.SetFromRangeBearing(west, leg.GetRange() * c.share, west.BearingTo(east));
        EXPECT_LT(std::fabs(leg.GetSignedCrossTrack(onLeg)), 0.01 * kNm);
        // A mile either side of the leg, square to its course there.
        const double course = onLeg.BearingTo(east);
        SPosition right;
        right.SetFromRangeBearing(onLeg, kNm, course + kPi / 2);
        EXPECT_NEAR(leg.GetSignedCrossTrack(right), kNm, 0.01 * kNm);
        SPosition left;
        left.SetFromRangeBearing(onLeg, kNm, course - kPi / 2);
        EXPECT_NEAR(leg.GetSignedCrossTrack(left), -kNm, 0.01 * kNm);
    }
    // At the ends, and above them, the airplane is on the leg.
    EXPECT_NEAR(leg.GetSignedCrossTrack(west), 0.0, 1e-6);
    EXPECT_NEAR(leg.GetSignedCrossTrack(SPosition(east.latitude, east.longitude.value(), 35000.0)), 0.0, 1.0);
}

TEST(Segment, EndsAndClone)
{
    const SPosition nearEnd(10, 20, 300);
    const SPosition farEnd(610, 20, 4000);
    const CSegment leg(nearEnd, farEnd);
    EXPECT_EQ(leg.GetEndPoint(1), farEnd);
    EXPECT_EQ(leg.GetEndPoint(0), nearEnd);
    EXPECT_EQ(leg.GetEndPoint(2), nearEnd);

    std::unique_ptr<CSegment> copy(leg.Clone());
    EXPECT_EQ(copy->GetEndPoint(0), nearEnd);
    EXPECT_EQ(copy->GetEndPoint(1), farEnd);
    EXPECT_EQ(copy->GetHeading(), leg.GetHeading());
    EXPECT_EQ(copy->GetRange(), leg.GetRange());
    EXPECT_GT(leg.GetRange(), 60000.0);
}

} // namespace
