// Segment tests of parts and the 2-D triangle test under them.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/math/vector.h"
#include "globe/ground_util.h"
#include "models/parts/artic_part.h"
#include "models/parts/part_picking.h"
#include "part_test_support.h"

using namespace part_test;

namespace {

// The triangle has one corner at the origin and is given by its two edges from there. Points on
// the border count as inside, so (0.5, 0.5) passes and (0.51, 0.5) fails. The edges may come in
// either order, and edges that are parallel or zero give 0.
TEST(PartPicking, PointInTriangleByEdges)
{
    struct Case {
        double px, py, e1x, e1y, e2x, e2y;
        int inside;
    } cases[] = {
        {0.25, 0.25, 1, 0, 0, 1, 1},  {0.5, 0.5, 1, 0, 0, 1, 1},    {0.51, 0.5, 1, 0, 0, 1, 0},
        {-0.01, 0.2, 1, 0, 0, 1, 0},  {0.2, 0.3, 0, 1, 1, 0, 1},    {0.2, 1.3, 0, 1, 1, 0, 0},
        {0.5, 0.5, 1, 1, 2, 2, 0},    {0.0, 0.0, 0, 0, 1, 1, 0},    {0.0, 0.5, 0, 1, 0, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, PointInTriangle2D(c.px, c.py, c.e1x, c.e1y, c.e2x, c.e2y))
            << c.px << "," << c.py << " e1 " << c.e1x << "," << c.e1y << " e2 " << c.e2x << "," << c.e2y;
}

// Two unit squares facing +z at z = 1 and z = 3, the second shifted.
void buildTwoSquares(CArticPart& part)
{
    buildPart(part,
              {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3}},
              {{4, 5, 6, 7}, {0, 1, 2, 3}});
}

TEST(PartPicking, SegmentTakesNearestPolygon)
{
    auto part = std::make_unique<CArticPart>();
    buildTwoSquares(*part);
    SModelHit record;
    // The caller sets the fraction beforehand. 65536 lies beyond the 65535 that stands for the
    // segment's end.
    record.fraction = 65536;
    ASSERT_EQ(1, part->IntersectSegment(SVector(0.5, 1.5, 10), SVector(0.5, 1.5, -10), record));
    EXPECT_EQ(1, record.hit);
    EXPECT_EQ(128, record.point[0]);
    EXPECT_EQ(384, record.point[1]);
    EXPECT_EQ(768, record.point[2]);  // the square at z = 3 is met first
    EXPECT_EQ(65535, record.normal[2]);
    // The segment runs 20 ft from z = 10 and meets z = 3 after 7 ft, and 7 / 20 = 0.35.
    EXPECT_EQ(static_cast<int32_t>(0.35 * 65535.0), record.fraction);

    SModelHit first;
    first.fraction = 65536;
    first.firstHitOnly = 1;
    // Going upward, z = 1 is met at 11 / 20 and z = 3 at 13 / 20, both from behind. The farther
    // square is polygon 0 and wins through firstHitOnly.
    ASSERT_EQ(1, part->IntersectSegment(SVector(0.5, 1.5, -10), SVector(0.5, 1.5, 10), first));
    EXPECT_EQ(768, first.point[2]);  // polygon 0 ends the scan though z = 1 is nearer

    SModelHit miss;
    miss.fraction = 65536;
    EXPECT_EQ(0, part->IntersectSegment(SVector(2.5, 1, 10), SVector(2.5, 1, -10), miss));
    EXPECT_EQ(0, miss.hit);
}

}  // namespace
