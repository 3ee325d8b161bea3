/*
 * Checks a rounded corner, set from three points and a radius, and the helpers that offset lines
 * sideways, against coordinates worked out by hand. Points lie in the x-z plane, with y at zero. A
 * successful Set gives the centre, radius and tangent points; NextPoint then walks from the first
 * tangent point to the second, and StartSampling goes back to the start. Heading along +x, left is
 * +z, which fixes the signs in the expected values.
 */
#include "scenery/polygons/corner_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

SVector at(double x, double z) { return SVector(x, 0.0, z); }

void expectNear(const SVector& actual, double x, double z, double tolerance)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
    EXPECT_EQ(actual.y, 0.0);
}

// A left turn of 90 degrees at the origin, coming from the west.
SCornerArc rightAngleArc()
{
    SCornerArc arc;
    // A radius of 5 on a right angle gives a tangent length of 5 * tan(45 degrees) = 5, so the arc
    // runs from (-5, 0) to (0, 5) about (-5, 5). EXPECT and not ASSERT, because ASSERT needs a
    // function that returns void.
    EXPECT_TRUE(arc.Set(at(-10, 0), at(0, 0), at(0, 10), 5.0f, 5));
    return arc;
}

TEST(CornerArc, RightAngleSamplesFivePointsRoundTheCentre)
{
    SCornerArc arc = rightAngleArc();
    EXPECT_EQ(arc.valid, 1);
    expectNear(arc.centre, -5, 5, 1e-9);
    EXPECT_FLOAT_EQ(arc.radius, 5.0f);
    // Five points cut the quarter circle into steps of 22.5 degrees: the second is (-5 + 5 sin
    // 22.5, 5 - 5 cos 22.5) = (-3.087, 0.381). The values are rounded to three decimals, hence the
    // tolerance of 0.0005.
    const double expected[5][2] = {{-5, 0}, {-3.087, 0.381}, {-1.464, 1.464}, {-0.381, 3.087}, {0, 5}};
    for (const auto& point : expected) {
        SVector p;
        arc.NextPoint(p);
        expectNear(p, point[0], point[1], 0.0005);
    }
    // Restarting gives the same sequence again.
    arc.StartSampling();
    SVector first;
    arc.NextPoint(first);
    expectNear(first, -5, 0, 1e-9);
}

TEST(CornerArc, RightTurnRunsTheOtherWayRound)
{
    SCornerArc arc;
    ASSERT_TRUE(arc.Set(at(-10, 0), at(0, 0), at(0, -10), 5.0f, 3));
    expectNear(arc.centre, -5, -5, 1e-9);
    SVector p;
    arc.NextPoint(p);
    expectNear(p, -5, 0, 1e-9);
    arc.NextPoint(p);
    const double d = 5 - 5 / std::sqrt(2.0);
    expectNear(p, -d, -5 + 5 / std::sqrt(2.0), 0.0005);
    arc.NextPoint(p);
    expectNear(p, 0, -5, 1e-9);
}

TEST(CornerArc, RefusedCorners)
{
    struct Case {
        const char* name;
        SVector a, b, c;
        int count;
    };
    const double fourDegrees = 4.0 * 3.14159265358979 / 180.0;
    const Case cases[] = {
        {"4 degree corner", at(-10, 0), at(0, 0), at(10 * std::cos(fourDegrees), 10 * std::sin(fourDegrees)), 5},
        {"straight", at(-10, 0), at(0, 0), at(10, 0), 5},
        {"repeated first point", at(0, 0), at(0, 0), at(0, 10), 5},
        {"repeated last point", at(-10, 0), at(0, 0), at(0, 0), 5},
        {"one point", at(-10, 0), at(0, 0), at(0, 10), 1},
        {"no points", at(-10, 0), at(0, 0), at(0, 10), 0},
    };
    for (const Case& c : cases) {
        SCornerArc arc;
        // Preset to 1 so that the check below shows Set clearing the flag, not a fresh arc that
        // was still 0.
        arc.valid = 1;
        EXPECT_FALSE(arc.Set(c.a, c.b, c.c, 5.0f, c.count)) << c.name;
        EXPECT_EQ(arc.valid, 0) << c.name;
    }
}

TEST(CornerArc, TangentLengthIsClampedToTheShorterSegment)
{
    SCornerArc arc;
    // Radius 5 would need 5 units on both sides of the corner, but the second segment has 3, so
    // both tangent points sit 3 from the corner.
    ASSERT_TRUE(arc.Set(at(-10, 0), at(0, 0), at(0, 3), 5.0f, 4));
    EXPECT_FLOAT_EQ(arc.tangentLength, 3.0f);
    expectNear(arc.firstTangent, -3, 0, 1e-9);
    expectNear(arc.secondTangent, 0, 3, 1e-9);
}

TEST(CornerArc, SetRadiusMovesTangentPointsAlongTheirRadii)
{
    SCornerArc arc = rightAngleArc();
    // The centre stays put and the tangent points slide towards it by 3: (-5, 0) becomes (-5, 3)
    // and (0, 5) becomes (-3, 5).
    arc.SetRadius(arc.radius - 3.0f);
    expectNear(arc.firstTangent, -5, 3, 1e-6);
    expectNear(arc.secondTangent, -3, 5, 1e-6);
    expectNear(arc.centre, -5, 5, 1e-9);
    EXPECT_FLOAT_EQ(arc.radius, 2.0f);
    arc.AddToRadius(3.0f);
    expectNear(arc.firstTangent, -5, 0, 1e-6);
    SVector p;
    arc.NextPoint(p);
    expectNear(p, -5, 0, 1e-6);
    arc.Reverse();
    expectNear(arc.firstTangent, 0, 5, 1e-6);
}

TEST(OffsetLines, PerpendicularsAndSegments)
{
    expectNear(perpendicular(at(0, 0), at(10, 0), 2), 0, 2, 1e-12);
    expectNear(negPerpendicular(at(0, 0), at(10, 0), 2), 0, -2, 1e-12);
    // A repeated point has no direction and gives (0, 0), not (1, 1): the result is an offset to
    // add, not a position.
    expectNear(perpendicular(at(1, 1), at(1, 1), 2), 0, 0, 0);
    SVector a, b;
    offsetSegmentLeft(at(0, 0), at(0, 10), 3, a, b);
    expectNear(a, -3, 0, 1e-12);
    expectNear(b, -3, 10, 1e-12);
    offsetSegmentRight(at(0, 0), at(0, 10), 3, a, b);
    expectNear(a, 3, 0, 1e-12);
    expectNear(b, 3, 10, 1e-12);
}

TEST(OffsetLines, OffsetCorner)
{
    struct Case {
        const char* name;
        SVector a, b, c;
        double d1, d2;
        double x, z;
    };
    // The offsets are to the right of travel, d1 for the way in and d2 for the way out. In the
    // unequal case the lines z = -2 and x = 3 meet at (3, -2). Parallel lines have no crossing, so
    // the straight case uses d1 alone; a segment of no length drops out and leaves the other one's
    // offset.
    const Case cases[] = {
        {"straight", at(-10, 0), at(0, 0), at(10, 0), 2, 4, 0, -2},
        {"right angle", at(-10, 0), at(0, 0), at(0, 10), 2, 2, 2, -2},
        {"right angle, unequal", at(-10, 0), at(0, 0), at(0, 10), 2, 3, 3, -2},
        {"repeated a", at(0, 0), at(0, 0), at(0, 10), 2, 3, 3, 0},
        {"repeated c", at(-10, 0), at(0, 0), at(0, 0), 2, 3, 0, -2},
        {"all one point", at(0, 0), at(0, 0), at(0, 0), 2, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SVector out;
        offsetCorner(out, c.a, c.b, c.c, c.d1, c.d2);
        EXPECT_NEAR(out.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(out.z, c.z, 1e-9) << c.name;
        EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.z)) << c.name;
    }
    // Seen from the other end the corner is the left offset of the way in.
    SVector out;
    offsetCornerReversed(out, at(-10, 0), at(0, 0), at(0, 10), 2, 3);
    EXPECT_NEAR(out.x, -3, 1e-9);
    EXPECT_NEAR(out.z, 2, 1e-9);
}

TEST(OffsetLines, RotateAboutCentreRoundsToSinglePrecision)
{
    // The rotated unit vector is added to the point (1, 0), so x is about 1.995. The comparison is
    // exact because a result kept in double precision would differ in the last digits.
    const SVector p = rotateAboutCentre(at(0, 0), at(1, 0), 0.1, 1.0);
    // u = (1, 0, 0) rotated by 0.1 rad, each component a float.
    EXPECT_EQ(p.x, 1.0 + static_cast<double>(static_cast<float>(std::cos(0.1))));
    EXPECT_EQ(p.z, static_cast<double>(static_cast<float>(std::sin(0.1))));
    EXPECT_EQ(p.y, 0.0);
}

}  // namespace
