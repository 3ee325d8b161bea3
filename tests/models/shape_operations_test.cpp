// The shape editor's one-shot operations on the whole model, each driven
// through its dialogue with typed keys.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/mse_model.h"
#include "models/shape/point_editing.h"
#include "models/shape/shape_operations.h"
#include "shape_mesh_support.h"

using namespace shape_test;

namespace {

// Queues a string of keys, calls an operation that takes no arguments, then checks the global
// gShapeModel and the lines drawn. Because the operations read their input while they run, the
// keys have to be typed before the call. All tests work on that one global model, so each lays
// down its points first and adds polygons naming them by index. An operation reports failure
// either by a drawn line or by an exception, whose message run() hands back.
class ShapeOperations : public ShapeTest {
protected:
    // Runs an operation with the typed keys; the message it raised, if any.
    std::string run(void (*operation)(), const std::string& keys)
    {
        gLines.clear();
        type(keys);
        try {
            operation();
        } catch (const VRK_BasicException& e) {
            // Other exception types pass through and fail the test. An empty result therefore
            // means that the operation returned without raising.
            return e.getMessage();
        }
        return "";
    }
    static void points(const std::vector<ShapePoint>& list)
    {
        // Only the points are reset. Polygons from an earlier step stay in the table, so a test
        // that wants none must also set npoly to 0.
        gShapeModel.npoints = 0;
        for (const ShapePoint& p : list) gShapeModel.addPoint(p);
    }
    static ShapePoint at(int i) { return gShapeModel.points[static_cast<size_t>(i)]; }
};

TEST_F(ShapeOperations, SizingAndScaling)
{
    struct Case {
        const char* name;
        void (*operation)();
        const char* keys;
        ShapePoint expected;  // of the point (6, 3, -2)
    };
    // The three points span x 2..6, y 0..3 and z -2..-2. L to 8 gives 8/4 = 2 on all axes; M to 2
    // gives 2/3, so z becomes -4/3; N would divide by the zero z extent. K with points 0 and 1
    // scales y by 4/3. O takes x from point 1 (4/6 = 2/3) and z from point 0 (-4/-2 = 2); y gets
    // 4/3, halfway between them.
    const Case cases[] = {
        {"L to 8 feet doubles all", &sizeToX, "8\r", point(12, 6, -4)},
        {"M to 2 feet", &sizeToY, "2\r", point(4, 2, -4.0f / 3)},
        {"N zero extent changes nothing", &sizeToZ, "5\r", point(6, 3, -2)},
        {"K one axis from bounds", &sizeOneDimension, "x8\r", point(12, 3, -2)},
        {"K one axis from two points", &sizeOneDimension, "Y4,0,1\r", point(6, 4, -2)},
        {"K with one point", &sizeOneDimension, "Y4,1\rx", point(6, 3, -2)},
        {"K with a missing point", &sizeOneDimension, "Y4,1,9\rx", point(6, 3, -2)},
        {"K other key", &sizeOneDimension, "Q", point(6, 3, -2)},
        {"7 scale", &scaleModel, "0.5\r", point(3, 1.5f, -1)},
        {"J per axis", &scaleXYZ, "1,2,3\r", point(6, 6, -6)},
        {"J too few", &scaleXYZ, "1,2\r", point(6, 3, -2)},
        {"O stadium", &sizeStadium, "1\r0\r4\r-4\r", point(4, 4, -4)},
        {"O missing point", &sizeStadium, "9\r0\r4\r4\rx", point(6, 3, -2)},
        {"C squash y", &squashModel, "Y", point(6, 0, -2)},
        {"empty cancels", &scaleModel, "\r", point(6, 3, -2)},
    };
    for (const Case& c : cases) {
        // Laid down afresh for each case, since the one before may have scaled the points.
        points({point(2, 0, -2), point(6, 3, -2), point(2, 1, -2)});
        EXPECT_EQ(run(c.operation, c.keys), "") << c.name;
        const ShapePoint p = at(1);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(at(i).x) && std::isfinite(at(i).z)) << c.name;
    }
    points({point(2, 0, -2), point(6, 3, -2), point(0, 1, -2)});
    run(&sizeOneDimension, "Y4,1\rx");
    EXPECT_TRUE(drew(3, "Need distance and two points."));
    run(&sizeStadium, "9\r0\r4\r4\rx");
    EXPECT_TRUE(drew(5, "Invalid point."));
    // A zero x or z of the chosen points would divide by zero.
    points({point(0, 1, 1), point(1, 1, 0)});
    run(&sizeStadium, "0\r0\r4\r4\rx");
    EXPECT_TRUE(drew(5, "Invalid point."));
    run(&sizeStadium, "1\r1\r4\r4\rx");
    // The x of point 1 is usable but its z is 0. Had x been scaled before z was checked, point 1
    // would now be at 4, so a refusal must come before any change.
    EXPECT_EQ(at(0).x, 0);
    EXPECT_EQ(at(1).x, 1);
}

TEST_F(ShapeOperations, CentringGroundingAndCrushing)
{
    points({point(-4, 2, 1), point(2, 12000, 5), point(0, 12006, 3), point(8, 12002, 7)});
    run(&centreObject, "1,3\rY");
    // The midpoint of points 1 and 3 on y is 12001; x and z centre on the bounds.
    EXPECT_FLOAT_EQ(at(1).y, -1);
    // Bounds of x are -4..8 with centre 2, so -4 becomes -6; z spans 1..7 with centre 4, so 1
    // becomes -3. Centring y on its bounds 2..12006 would have used 6004 instead of 12001.
    EXPECT_FLOAT_EQ(at(0).x, -6);
    EXPECT_FLOAT_EQ(at(0).z, -3);
    run(&centreObject, "1\rx");
    EXPECT_TRUE(drew(2, "Need two points."));
    run(&centreObject, "1,9\rx");
    EXPECT_TRUE(drew(2, "Invalid point."));
    run(&centreObject, "\x1b");
    EXPECT_FLOAT_EQ(at(1).y, -1);

    // The lowest height is 12000 and is not the first point's. A minimum search seeded with a
    // smaller fixed number would flatten the points to the wrong level.
    points({point(0, 12003, 0), point(1, 12000, 0), point(2, 12500, 0)});
    run(&crushModel, "x");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(i).y, 12000);
    EXPECT_TRUE(drew(0, "Model crushed.  Hit a key..."));
    points({point(0, 5, 0), point(1, 7, 0)});
    run(&groundCentreObject, "x");
    EXPECT_EQ(at(0).y, 0);
    EXPECT_EQ(at(1).y, 2);
}

TEST_F(ShapeOperations, GeneratorsPutEveryPointOnTheSphere)
{
    struct Case {
        void (*operation)();
        int quads;
    };
    const Case cases[] = {{&globeGen, 40}, {&shellGen, 40}, {&octantGen, 320}};
    for (const Case& c : cases) {
        // This point is not on the radius 10 sphere, so the checks below also prove that the
        // generator drops the old model. Polygons of the previous case are still in the table here
        // and must go too.
        points({point(1, 1, 1)});
        run(c.operation, "8\r4\r10\r");
        ASSERT_EQ(gShapeModel.npoly, c.quads);
        EXPECT_EQ(gShapeModel.npoints, 4 * c.quads);
        for (int i = 0; i < gShapeModel.npoints; ++i) {
            const ShapePoint p = at(i);
            EXPECT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z), 10.0, 1e-4);
        }
        const ShapePolygon& q = gShapeModel.polys[1];
        EXPECT_EQ(q.kind, 2);
        EXPECT_EQ(q.texture, "rustplat.raw");
        // Corners in the opposite order of their points.
        EXPECT_EQ(q.corners[0], 7);
        // Quad 1 owns points 4 to 7, as quads share none, and lists them as 7, 6, 5, 4.
        EXPECT_EQ(q.corners[3], 4);
        for (int i = 0; i < gShapeModel.npoly; ++i)
            for (int k = 0; k < 4; ++k) {
                const float u = gShapeModel.polys[static_cast<size_t>(i)].u[k];
                if (c.operation != &globeGen) {
                    EXPECT_TRUE(u >= 4 && u <= 251) << u;
                }
            }
    }
    // A size below 1 adds nothing, the model emptied all the same.
    points({point(1, 1, 1)});
    run(&globeGen, "0\r4\r10\r");
    EXPECT_EQ(gShapeModel.npoints, 0);
    run(&octantGen, "100\r100\r10\r");
    // A request that is too large leaves no partly built surface behind.
    EXPECT_EQ(gShapeModel.npoly, 0);
    EXPECT_TRUE(drew(2, "Model is full.  Hit a key..."));
}

TEST_F(ShapeOperations, BisectSplitsTheLongestEdge)
{
    // A 3-4-5 triangle: edge 1-2 has length 5 and is the one to split, at (2, 0, 1.5).
    points({point(0, 0, 0), point(0, 0, 3), point(4, 0, 0)});
    gShapeModel.points[1].u = 1.0f;
    gShapeModel.addPolygon(polygon(1, {0, 1, 2}));
    EXPECT_EQ(run(&bisectMesh, ""), "");
    ASSERT_EQ(gShapeModel.npoints, 4);
    ASSERT_EQ(gShapeModel.npoly, 2);
    EXPECT_EQ(at(3).x, 2.0f);
    EXPECT_EQ(at(3).z, 1.5f);
    EXPECT_EQ(at(3).u, 0.5f);  // the new point's own u and v too
    const ShapePolygon& a = gShapeModel.polys[0];
    const ShapePolygon& b = gShapeModel.polys[1];
    // The first half takes over the old polygon's slot and the second is appended. Both keep the
    // winding of 0, 1, 2, so they face the same way as before.
    EXPECT_EQ(std::vector<int>(a.corners, a.corners + 3), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(std::vector<int>(b.corners, b.corners + 3), (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(a.u[2], (64.0f + 128.0f) / 2);

    // A quad anywhere refuses the whole command first.
    gShapeModel.addPoint(point(9, 9, 9));
    // The quad sits behind two valid triangles. Unchanged counts show that every polygon is
    // checked before the first one is split.
    gShapeModel.addPolygon(polygon(1, {0, 1, 2, 4}));
    EXPECT_EQ(run(&bisectMesh, ""), "Not 3 faces");
    EXPECT_EQ(gShapeModel.npoly, 3);
    EXPECT_EQ(gShapeModel.npoints, 5);
}

TEST_F(ShapeOperations, FilterAdjustment)
{
    points({point(0, 0, 0), point(1, 0, 0), point(1, 0, 1)});
    ShapePolygon p = polygon(2, {0, 1, 2}, "a.raw");
    p.u[0] = 0;
    p.u[1] = 256;
    p.u[2] = 4;
    gShapeModel.addPolygon(p);
    adjustFilter64();
    // The range 0..256 is squeezed into 4..252 by 4 + u * 248/256, so 4 becomes 4 + 3.875 = 7.875.
    EXPECT_EQ(gShapeModel.polys[0].u[0], 4);
    EXPECT_EQ(gShapeModel.polys[0].u[1], 252);
    EXPECT_EQ(gShapeModel.polys[0].u[2], 7.875f);
}

TEST_F(ShapeOperations, CentreVertexAveragesPositionAndTexture)
{
    points({point(0, 0, 0), point(2, 4, 6), point(9, 9, 9)});
    gShapeModel.points[1].v = 1.0f;
    // The keys give the number of points, then their indices. Point 2 is left out, and its 9s
    // would shift the average if it were counted.
    run(&createCentreVertex, "2\r0\r1\rx");
    ASSERT_EQ(gShapeModel.npoints, 4);
    EXPECT_EQ(at(3).x, 1);
    EXPECT_EQ(at(3).z, 3);
    EXPECT_EQ(at(3).v, 0.5f);
    EXPECT_TRUE(drew(4, "New vertex created : 3.  Press a key..."));
    run(&createCentreVertex, "2\r0\r7\r");
    EXPECT_EQ(gShapeModel.npoints, 4);
    run(&createCentreVertex, "9\r");
    EXPECT_EQ(gShapeModel.npoints, 4);
}

TEST_F(ShapeOperations, InsideOutAndDetach)
{
    makeCube(gShapeModel, 1);
    const ShapePolygon before = gShapeModel.polys[0];
    run(&turnInsideOut, "x");
    EXPECT_EQ(gShapeModel.polys[0].corners[0], before.corners[3]);
    EXPECT_EQ(gShapeModel.polys[0].u[0], before.u[3]);
    run(&detachFaces, "x");
    EXPECT_EQ(gShapeModel.npoints, 24);
    EXPECT_TRUE(drew(0, "Faces detached."));
    // Every corner has a point of its own at the old place.
    EXPECT_EQ(gShapeModel.polys[5].corners[3], 23);

    // A detach that would overflow leaves the model as it was.
    gShapeModel.npoints = 0;
    gShapeModel.npoly = 0;
    addTriangleGrid(gShapeModel, 45, 0);  // 4050 triangles: 12,150 corners
    const int pointsBefore = gShapeModel.npoints;
    run(&detachFaces, "x");
    EXPECT_TRUE(drew(0, "Ran out of verticies!"));
    EXPECT_EQ(gShapeModel.npoints, pointsBefore);
    // The second triangle still starts at shared point 0. Detaching would have given it point 3,
    // after the three corners of the first triangle.
    EXPECT_EQ(gShapeModel.polys[1].corners[0], 0);
}

TEST_F(ShapeOperations, SimpleTexture)
{
    writeText("art/brick.raw", std::string(256, 'b'));
    points({point(0, 0, 0), point(0, 4, 0), point(2, 4, 0), point(2, 0, 0)});
    gShapeModel.addPolygon(polygon(1, {0, 1, 2, 3}));
    run(&simpleTexture, "brick.raw\rY");
    const ShapePolygon& p = gShapeModel.polys[0];
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(p.texture, "brick.raw");
    EXPECT_EQ(p.u[2], 255);
    // Height 0..4 maps to v 1..255, so the bottom corner gets 1 and the top corner 255.
    EXPECT_EQ(p.v[0], 1);
    EXPECT_EQ(p.v[1], 255);
    run(&simpleTexture, "brick.raw\rN");
    EXPECT_EQ(gShapeModel.polys[0].u[1], 255);
    EXPECT_EQ(gShapeModel.polys[0].v[1], 1);
    // A flat model maps its flat axis to the first texel, never to NaN.
    points({point(0, 0, 0), point(0, 0, 4), point(2, 0, 4)});
    // points() leaves the textured quad in the table, and the checks below read polygon 0.
    gShapeModel.npoly = 0;
    gShapeModel.addPolygon(polygon(1, {0, 1, 2}));
    run(&simpleTexture, "brick.raw\rY");
    EXPECT_EQ(gShapeModel.polys[0].v[2], 1);
    run(&simpleTexture, "nothing.raw\rx");
    EXPECT_TRUE(drew(2, "ERROR! Bad texture name!"));
}

TEST_F(ShapeOperations, CombiningTextures)
{
    points({point(0, 0, 0), point(1, 0, 0), point(1, 0, 1), point(0, 0, 1)});
    ShapePolygon p = polygon(2, {0, 1, 2, 3}, "a.raw");
    p.u[0] = 255;
    p.v[0] = 255;
    gShapeModel.addPolygon(p);
    gShapeModel.addPolygon(polygon(2, {0, 1, 2}, "b.raw"));
    writeText("resp.txt", "big.raw\n512,256\n1\na.raw\n256,0,256,256\n");
    EXPECT_EQ(run(&combineTextureMaps, "resp.txt\r"), "");
    EXPECT_EQ(gShapeModel.polys[0].texture, "big.raw");
    EXPECT_EQ(gShapeModel.polys[0].u[0], 255.0f);
    EXPECT_EQ(gShapeModel.polys[0].v[0], 255.0f);
    // The response puts a.raw at 256,0 with size 256 x 256 inside a 512 x 256 map. A u of 64
    // becomes 64.25 texels, plus 256 is 320.25, and 320.25 / 512 * 255 = 159.5. The polygon using
    // b.raw is not listed and stays as it is.
    EXPECT_FLOAT_EQ(gShapeModel.polys[0].u[1], (64.0f / 255 * 256 + 256) / 512 * 255);
    EXPECT_EQ(gShapeModel.polys[1].texture, "b.raw");

    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"big.raw\n512,256\n0\n", true},
        {"big.raw\n512,256\n-1\n", false},
        {"big.raw\n0,256\n0\n", false},
        {"big.raw\n512\n0\n", false},
        {"big.raw\n512,256\n2\nb.raw\n0,0,1,1\n", false},
        {"big.raw\n512,256\n1\nb.raw\n0,0,1\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        STextureResponse parsed;
        EXPECT_EQ(parseTextureResponse(c.text, parsed), c.ok) << c.text;
    }
    // The entry for b.raw is complete but the count promises two. Polygon 1 must keep its texture,
    // so nothing may be applied until the whole file has parsed.
    writeText("bad.txt", "big.raw\n512,256\n2\nb.raw\n0,0,1,1\n");
    EXPECT_EQ(run(&combineTextureMaps, "bad.txt\r"), "Bad response file");
    EXPECT_EQ(gShapeModel.polys[1].texture, "b.raw");
    EXPECT_EQ(run(&combineTextureMaps, "none.txt\r"), "Bad name");
}

TEST_F(ShapeOperations, MeshSmoothFillsTheVertexTableOfPartZero)
{
    makeCube(gShapeModel, 1);
    gShapeModel.polys[0].part = 1;
    // Filled with -1 so that the entry checked below can only come from this run.
    std::fill(gMseVertexIds, gMseVertexIds + MAX_MSE_POINTS, -1);
    run(&meshSmooth, "x");
    EXPECT_TRUE(drew(0, "Mesh smoothed."));
    EXPECT_EQ(gMseVertexIds[0], 4);  // the first corner of the first polygon of part 0
    EXPECT_EQ(gShapeModel.npoly, 6);
}

}  // namespace
