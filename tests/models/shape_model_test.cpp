// The shape editor's model: table limits, polygon planes and point normals.
#include <gtest/gtest.h>

#include <memory>

#include "models/shape/shape_model.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

// Checks the shape model's tables, polygon planes and point normals against small geometry worked
// out by hand. Each test builds its own heap-allocated model here, so a count forced to its limit
// cannot leak into another test. Points go in first, then polygons naming them by index, and the
// normal pass runs last.
std::unique_ptr<ShapeModel> freshModel() { return std::make_unique<ShapeModel>(); }

TEST(ShapeModelTables, AddPointRefusesAtTheLimit)
{
    auto model = freshModel();
    model->npoints = MAX_POINTS - 1;
    EXPECT_EQ(model->addPoint(point(1, 2, 3)), MAX_POINTS - 1);
    EXPECT_EQ(model->npoints, MAX_POINTS);
    EXPECT_EQ(model->addPoint(point(4, 5, 6)), -1);
    EXPECT_EQ(model->npoints, MAX_POINTS);
    // A refused add must leave the last slot alone: z stays 3 from the accepted point, not 6 from
    // the refused one.
    EXPECT_EQ(model->points[MAX_POINTS - 1].z, 3.0f);
}

TEST(ShapeModelTables, AddPolygonRefusesAtTheLimitAndBadCornerCounts)
{
    auto model = freshModel();
    struct Case {
        int corners;
        int expected;
    };
    // The expected value is the new polygon's index. The refused 2-corner case uses up no slot, so
    // 3 corners get index 0 and 16 get index 1.
    for (const Case c : {Case{2, -1}, Case{3, 0}, Case{16, 1}, Case{17, -1}}) {
        ShapePolygon p;
        p.ncorners = c.corners;
        EXPECT_EQ(model->addPolygon(p), c.expected) << c.corners;
    }
    model->npoly = MAX_POLYS - 1;
    ShapePolygon p;
    p.ncorners = 3;
    EXPECT_EQ(model->addPolygon(p), MAX_POLYS - 1);
    EXPECT_EQ(model->addPolygon(p), -1);
    EXPECT_EQ(model->npoly, MAX_POLYS);
}

TEST(ShapeModelPlanes, NormalComesFromTheFirstThreeCornersOnly)
{
    auto model = freshModel();
    model->addPoint(point(0, 0, 5));
    model->addPoint(point(0, 1, 5));
    model->addPoint(point(1, 1, 5));
    model->addPoint(point(7, -3, 9));  // off the plane: must not matter
    ShapePolygon p = polygon(1, {0, 1, 2, 3});
    computePolygonPlane(*model, p);
    // (P1 - P0) x (P2 - P1) = (0,1,0) x (1,0,0) = (0,0,-1)
    EXPECT_FLOAT_EQ(p.normal[0], 0.0f);
    EXPECT_FLOAT_EQ(p.normal[1], 0.0f);
    EXPECT_FLOAT_EQ(p.normal[2], -1.0f);
    EXPECT_FLOAT_EQ(p.distance, -5.0f);
}

TEST(ShapeModelPlanes, CollinearCornersGiveTheZeroNormal)
{
    auto model = freshModel();
    model->addPoint(point(1, 1, 1));
    model->addPoint(point(2, 2, 2));
    model->addPoint(point(3, 3, 3));
    ShapePolygon p = polygon(1, {0, 1, 2});
    // Starting from 9 proves the zeros are written. Both edges are (1,1,1), so their cross product
    // has length 0 and dividing by it would give NaN.
    p.normal[0] = 9;
    p.distance = 9;
    computePolygonPlane(*model, p);
    EXPECT_EQ(p.normal[0], 0.0f);
    EXPECT_EQ(p.normal[1], 0.0f);
    EXPECT_EQ(p.normal[2], 0.0f);
    EXPECT_EQ(p.distance, 0.0f);
}

TEST(ShapeModelNormals, PointNormalsAverageEveryUseAndUnusedPointsKeepTheirs)
{
    auto model = freshModel();
    for (const ShapePoint& p : {point(0, 0, 0), point(0, 1, 0), point(1, 1, 0), point(0, 0, 1), point(0, 1, 1),
                                point(9, 9, 9)})
        model->addPoint(p);
    model->normals[5] = {0.25f, 0.5f, 0.75f};
    model->addPolygon(polygon(1, {0, 1, 2}));  // normal (0, 0, -1)
    model->addPolygon(polygon(1, {0, 3, 4}));  // (0,0,1)x(0,1,0) = (-1, 0, 0)
    computeVertexNormals(*model);
    // Point 0 is in both faces: (0,0,-1) + (-1,0,0) has length sqrt(2), so x and z each become
    // -0.707. Points 2 and 3 lie in one face each and take its normal.
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(model->normals[0][0], -r, 1e-6);
    EXPECT_NEAR(model->normals[0][2], -r, 1e-6);
    EXPECT_FLOAT_EQ(model->normals[2][2], -1.0f);
    EXPECT_FLOAT_EQ(model->normals[3][0], -1.0f);
    EXPECT_EQ(model->normals[5], (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
}

TEST(ShapeModelNormals, OpposingFacesCancelToZero)
{
    auto model = freshModel();
    for (const ShapePoint& p : {point(0, 0, 0), point(0, 1, 0), point(1, 1, 0)}) model->addPoint(p);
    model->addPolygon(polygon(1, {0, 1, 2}));
    // The same corners in reverse give (0,0,1) against (0,0,-1). Point 0 is in use, so its preset
    // (1,1,1) must be overwritten even though the sum is zero.
    model->addPolygon(polygon(1, {2, 1, 0}));
    model->normals[0] = {1, 1, 1};
    computeVertexNormals(*model);
    EXPECT_EQ(model->normals[0], (std::array<float, 3>{0, 0, 0}));
}

}  // namespace
