// The shape editor's reducers and welders on small meshes: what merges, what
// stays, and that the look of the mesh is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "models/shape/shape_reducers.h"
#include "models/shape/shape_wheel.h"
#include "shape_mesh_support.h"

using namespace shape_test;

namespace {

// Builds small meshes in the global gShapeModel, runs a reducer or welder over them and checks the
// counts, corners, textures, normals and area that remain. The reducers change the mesh in place,
// so tests with several cases empty or rebuild it for each one, while reducerPasses goes on
// counting until a test sets it. Calls with -1 as the last argument are made without typed keys;
// the interactive call passes 1 and, like the menu and the wheel refusals, has a key script.
class ShapeReducer : public ShapeTest {};

TEST_F(ShapeReducer, VertexToleranceIsStrictOnEveryAxis)
{
    struct Case {
        float dx, dy, dz, tolerance;
        int pointsAfter;
    };
    // An offset must be below the tolerance on each axis by itself: 0.1 against 0.1 stays apart,
    // while (0.3, 0.3, 0.3) merges at 0.5 although its straight distance is about 0.52. A negative
    // tolerance keeps even exact copies apart.
    const Case cases[] = {
        {0.05f, 0.05f, 0.05f, 0.1f, 5}, {0.1f, 0.0f, 0.0f, 0.1f, 6}, {0.0f, 0.0f, 0.1f, 0.1f, 6},
        {0.0f, 0.0999f, 0.0f, 0.1f, 5}, {0.0f, 0.0f, 0.0f, -1.0f, 6}, {0.3f, 0.3f, 0.3f, 0.5f, 5},
    };
    for (const Case& c : cases) {
        ShapeModel& m = gShapeModel;
        m.npoints = m.npoly = 0;
        for (const ShapePoint& p : {point(0, 0, 0), point(0, 0, 5), point(5, 0, 5)}) m.addPoint(p);
        // Only the first of these is near a point of the other triangle, so the total is 5 if it
        // merges and 6 if not.
        for (const ShapePoint& p : {point(c.dx, c.dy, c.dz), point(5, 0, 0), point(9, 0, 9)}) m.addPoint(p);
        m.addPolygon(polygon(1, {0, 1, 2}));
        m.addPolygon(polygon(1, {3, 4, 5}));
        vertexReducer(c.tolerance, -1.0f, -1);
        EXPECT_EQ(m.npoints, c.pointsAfter) << c.dx << "," << c.dy << "," << c.dz << " tol " << c.tolerance;
        EXPECT_EQ(m.npoly, 2);
        // The merged point keeps the position of the first in x order.
        EXPECT_EQ(m.points[0].x, 0.0f);
    }
}

TEST_F(ShapeReducer, VertexReducerMovesNoPointFartherThanTheTolerance)
{
    std::mt19937 random(7);
    // Two copies of a grid point differ by at most 0.4 on an axis, under the tolerance of 0.5,
    // while neighbouring grid points stay at least 3.6 apart.
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
    ShapeModel& m = gShapeModel;
    // Triangles whose corners are near-copies of a few grid points.
    std::vector<std::array<float, 3>> original;
    for (int t = 0; t < 200; ++t) {
        // There are 7 * 5 = 35 grid cells, so 200 triangles come back to the same cells several
        // times and leave plenty to merge.
        const int gx = t % 7, gz = (t / 7) % 5;
        const float base[3][3] = {{gx * 4.0f, 0, gz * 4.0f}, {gx * 4.0f, 0, gz * 4.0f + 4}, {gx * 4.0f + 4, 0, gz * 4.0f}};
        std::vector<int> corners;
        for (const auto& b : base) {
            const ShapePoint p = point(b[0] + jitter(random), b[1] + jitter(random), b[2] + jitter(random));
            original.push_back({p.x, p.y, p.z});
            corners.push_back(m.addPoint(p));
        }
        m.addPolygon(polygon(1, corners));
    }
    const float tolerance = 0.5f;
    vertexReducer(tolerance, -1.0f, -1);
    // The lookup below finds a corner's first position at 3 * i + k, which holds only while all
    // 200 triangles remain in their order.
    ASSERT_EQ(m.npoly, 200);
    EXPECT_LT(m.npoints, 600);
    for (int i = 0; i < m.npoly; ++i)
        for (int k = 0; k < 3; ++k) {
            const ShapePoint& now = m.points[static_cast<size_t>(m.polys[static_cast<size_t>(i)].corners[k])];
            const auto& was = original[static_cast<size_t>(3 * i + k)];
            EXPECT_LT(std::fabs(now.x - was[0]), tolerance);
            EXPECT_LT(std::fabs(now.y - was[1]), tolerance);
            EXPECT_LT(std::fabs(now.z - was[2]), tolerance);
        }
}

TEST_F(ShapeReducer, NormalChecksKeepOpposedFacesApartButNotUnusedPoints)
{
    ShapeModel& m = gShapeModel;
    for (const ShapePoint& p : {point(0, 0, 0), point(0, 0, 5), point(5, 0, 5), point(0, 0, 0), point(5, 0, 5),
                                point(0, 0, 5), point(5, 0, 5)})
        m.addPoint(p);
    m.addPolygon(polygon(1, {0, 1, 2}));  // up
    m.addPolygon(polygon(1, {3, 4, 5}));  // down, on the same points
    // With a normal limit of 10, corners of the upward and downward triangles count as different
    // even at the same position. A limit of -1 turns that check off, so the second call brings six
    // points down to three.
    vertexReducer(0.1f, 10.0f, -1);
    // Point 6 is unused: it goes, the opposed corners stay apart.
    EXPECT_EQ(m.npoints, 6);
    vertexReducer(0.1f, -1.0f, -1);
    EXPECT_EQ(m.npoints, 3);
    EXPECT_EQ(m.reducerPasses[kVertexPasses], 2);
}

TEST_F(ShapeReducer, InteractiveVertexReducerReportsAndCounts)
{
    ShapeModel& m = gShapeModel;
    for (const ShapePoint& p : {point(0, 0, 0), point(0, 0, 5), point(5, 0, 5), point(0.01f, 0, 0)}) m.addPoint(p);
    m.addPolygon(polygon(1, {0, 1, 2}));
    m.addPolygon(polygon(1, {3, 1, 2}));
    // Starting from 4 shows that the total of 5 on the screen continues the model's own count.
    m.reducerPasses[kVertexPasses] = 4;
    // The first Enter accepts the default tolerance and x answers the closing wait; gNext at 3
    // shows that the whole script was used.
    type("\r\rx");
    vertexReducer(0.1f, -1.0f, 1);
    EXPECT_TRUE(drew(0, "Enter tolerance [.1] : "));
    EXPECT_TRUE(drew(0, "Scanning vertices..."));
    EXPECT_TRUE(drew(0, "Original vertices: 4    New total: 3"));
    EXPECT_TRUE(drew(2, "Total passes: 5"));
    // After the merge both triangles have the corners 0, 1, 2, yet neither is dropped.
    EXPECT_TRUE(drew(4, "Polys removed: 0"));
    EXPECT_TRUE(drew(6, "Hit a key..."));
    EXPECT_EQ(gNext, 3u);
}

// A model from a list of points and triangles.
void build(const std::vector<ShapePoint>& points, const std::vector<std::vector<int>>& polys)
{
    ShapeModel& m = gShapeModel;
    m.npoints = m.npoly = 0;
    for (const ShapePoint& p : points) m.addPoint(p);
    for (const auto& c : polys) m.addPolygon(polygon(1, c));
    // polygon() sets no normal, so the planes are worked out here, once all points and corners are
    // in place.
    for (int i = 0; i < m.npoly; ++i) computePolygonPlane(m, m.polys[static_cast<size_t>(i)]);
}

TEST_F(ShapeReducer, TrianglePairs)
{
    struct Case {
        const char* name;
        std::vector<ShapePoint> points;
        std::vector<std::vector<int>> polys;
        int polysAfter;
        int cornersOfFirst;
    };
    const std::vector<ShapePoint> square = {point(0, 0, 0), point(0, 0, 4), point(4, 0, 4), point(4, 0, 0)};
    // A pair merges only across a whole shared edge, in one plane and with the free corners on
    // opposite sides. In the L both (0, 4) and (2, 3) lie on the z > x side of the edge from (0,
    // 0) to (4, 4); in the last case the triangles share just corner 2.
    const Case cases[] = {
        {"square", square, {{0, 1, 2}, {0, 2, 3}}, 1, 4},
        // An L: the second triangle lies back along the first's edge.
        {"L", {point(0, 0, 0), point(0, 0, 4), point(4, 0, 4), point(2, 0, 3)}, {{0, 1, 2}, {0, 2, 3}}, 2, 3},
        {"bent", {point(0, 0, 0), point(0, 0, 4), point(4, 0, 4), point(4, 4, 0)}, {{0, 1, 2}, {0, 2, 3}}, 2, 3},
        {"no shared edge", {point(0, 0, 0), point(0, 0, 4), point(4, 0, 4), point(9, 0, 9), point(9, 0, 12)},
         {{0, 1, 2}, {2, 3, 4}}, 2, 3},
    };
    for (const Case& c : cases) {
        build(c.points, c.polys);
        mergeCoplanarTriangles(8.5f, false, -1);
        EXPECT_EQ(gShapeModel.npoly, c.polysAfter) << c.name;
        EXPECT_EQ(gShapeModel.polys[0].ncorners, c.cornersOfFirst) << c.name;
    }
    // The merged square still faces up and takes the free corner between
    // the shared ones.
    build(square, {{0, 1, 2}, {0, 2, 3}});
    // Corner 3 goes in between 2 and 0, the ends of the shared edge, which keeps the turning
    // direction and so the normal.
    ASSERT_TRUE(mergeTriangles(0, 1));
    const ShapePolygon& quad = gShapeModel.polys[0];
    EXPECT_GT(quad.normal[1], 0.99f);
    EXPECT_EQ(std::vector<int>(quad.corners, quad.corners + 4), (std::vector<int>{0, 1, 2, 3}));
}

// Coplanar triangles merge only when they are drawn alike: the texture
// names decide, not the source names that only crammed models carry.
TEST_F(ShapeReducer, TrianglesMergeOnlyWhenDrawnWithTheSameTexture)
{
    struct Case {
        int kindA;
        const char* textureA;
        const char* sourceA;
        int kindB;
        const char* textureB;
        const char* sourceB;
        int polysAfter;
    };
    // Names are compared without regard to case, and the kinds must match too. Flat triangles
    // merge whatever texture names they carry.
    const Case cases[] = {
        {kShapeTextured, "wall.raw", "", kShapeTextured, "roof.raw", "", 2},
        {kShapeTextured, "wall.raw", "", kShapeTextured, "wall.raw", "", 1},
        {kShapeTextured, "wall.raw", "", kShapeTextured, "WALL.RAW", "", 1},
        // Crammed: one map, two sources; drawn with the same map.
        {kShapeTextured, "MAP.RAW", "wall.raw", kShapeTextured, "MAP.RAW", "roof.raw", 1},
        {kShapeTextured, "MAP.RAW", "wall.raw", kShapeTextured, "MAP2.RAW", "wall.raw", 2},
        {kShapeTextured, "wall.raw", "", kShapeFlat, "wall.raw", "", 2},
        {kShapeFlat, "wall.raw", "", kShapeFlat, "roof.raw", "", 1},
    };
    const std::vector<ShapePoint> square = {point(0, 0, 0), point(0, 0, 4), point(4, 0, 4), point(4, 0, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.textureA << "/" << c.sourceA << " + " << c.textureB << "/" << c.sourceB);
        // Both reducers must follow the same rule. The mesh is built again for each, since a merge
        // uses up the second triangle.
        for (int single = 0; single < 2; ++single) {
            build(square, {{0, 1, 2}, {0, 2, 3}});
            ShapePolygon& a = gShapeModel.polys[0];
            ShapePolygon& b = gShapeModel.polys[1];
            // polygon() made both triangles kind 1 without a texture, so the looks under test are
            // set after build().
            a.kind = c.kindA;
            a.texture = c.textureA;
            a.sourceTexture = c.sourceA;
            b.kind = c.kindB;
            b.texture = c.textureB;
            b.sourceTexture = c.sourceB;
            if (single) polygonReducerSingle(-1);
            else mergeCoplanarTriangles(8.5f, false, -1);
            ASSERT_EQ(gShapeModel.npoly, c.polysAfter) << (single ? "single" : "full");
            EXPECT_EQ(gShapeModel.polys[0].texture, c.textureA);
        }
    }
}

TEST_F(ShapeReducer, PolygonReducersKeepTheArea)
{
    // Only the points and polygons are emptied between the rounds, so the pass count adds up to 2,
    // one for each reducer.
    for (int single = 0; single < 2; ++single) {
        ShapeModel& m = gShapeModel;
        m.npoints = m.npoly = 0;
        addTriangleGrid(m, 5, 2.0f);
        addTriangleWall(m, 3);
        computeVertexNormals(m);
        const double before = totalArea(m);
        const int polysBefore = m.npoly;
        if (single) polygonReducerSingle(-1);
        else polygonReducerFull(-1);
        EXPECT_LT(m.npoly, polysBefore);
        // The allowed error grows with the area, which leaves room for float rounding but not for
        // a lost triangle.
        EXPECT_NEAR(totalArea(m), before, before * 1e-5);
        for (int i = 0; i < m.npoly; ++i) EXPECT_LE(m.polys[static_cast<size_t>(i)].ncorners, 4);
    }
    EXPECT_EQ(gShapeModel.reducerPasses[kPolygonPasses], 2);
}

TEST_F(ShapeReducer, PolygonReducerMenuChoosesThePass)
{
    struct Case {
        const char* keys;
        bool runs;
    };
    // An empty choice, 1 and 2 each run a pass; the two further Enters and the x answer what
    // follows. 3 and Escape leave without scanning.
    const Case cases[] = {{"\r\r\rx", true}, {"1\r\r\rx", true}, {"2\r\r\rx", true}, {"3\r", false}, {"\x1b", false}};
    for (const Case& c : cases) {
        gShapeModel.npoints = gShapeModel.npoly = 0;
        addTriangleGrid(gShapeModel, 2, 0);
        gShapeModel.reducerPasses[kPolygonPasses] = 0;
        // drew() searches all recorded lines, so a scan message left from an earlier case would
        // spoil those that expect none.
        gLines.clear();
        type(c.keys);
        polygonReducerMenu();
        EXPECT_EQ(gShapeModel.reducerPasses[kPolygonPasses], c.runs ? 1 : 0) << c.keys;
        EXPECT_EQ(drew(0, "Scanning polygons..."), c.runs) << c.keys;
    }
}

TEST_F(ShapeReducer, TidyingPasses)
{
    build({point(0, 0, 0), point(0, 0, 4), point(4, 0, 4), point(4, 0, 0), point(7, 7, 7)},
          {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {0, 0, 3}, {0, 1, 1, 2}, {1, 2, 1}});
    removeDuplicatePolygons(false);
    EXPECT_EQ(gShapeModel.npoly, 5);  // the later copy in the same order goes
    // Only triangles are judged here: the quad 0,1,1,2 also repeats a corner but stays for the
    // next step, which cuts it to 0,1,2.
    removeDegenerateTriangles();
    EXPECT_EQ(gShapeModel.npoly, 3);  // (0,0,3) and (1,2,1) go
    removeRepeatedCorners();
    // The cut quad now equals the first triangle, but the duplicate pass is already over, so three
    // polygons remain.
    ASSERT_EQ(gShapeModel.npoly, 3);
    EXPECT_EQ(std::vector<int>(gShapeModel.polys[2].corners, gShapeModel.polys[2].corners + gShapeModel.polys[2].ncorners),
              (std::vector<int>{0, 1, 2}));
    // Point 3 was used only by the dropped triangle 0,0,3, so it can go now along with point 4.
    // Before the degenerate pass it would still have been in use.
    removeUnusedVertices();
    EXPECT_EQ(gShapeModel.npoints, 3);
}

// Six triangles round a centre point, as (rim i, centre, rim i + 1).
void buildFan()
{
    std::vector<ShapePoint> points = {point(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
        const double a = i * 3.14159265358979 / 3;
        points.push_back(point(static_cast<float>(4 * std::cos(a)), 0, static_cast<float>(4 * std::sin(a))));
    }
    std::vector<std::vector<int>> polys;
    // The remainder closes the ring: the last triangle is 6, 0, 1.
    for (int i = 0; i < 6; ++i) polys.push_back({1 + i, 0, 1 + (i + 1) % 6});
    build(points, polys);
}

// Triangles (rim i, rim i + 1, centre) over a third of a turn: an open fan
// whose members link as a strip.
void buildOpenFan(int count)
{
    std::vector<ShapePoint> points = {point(0, 0, 0)};
    // An open fan needs one more rim point than it has triangles, hence <=. Four triangles take 5
    // rim points and the centre.
    for (int i = 0; i <= count; ++i) {
        const double a = i * 2.0943951 / count;
        points.push_back(point(static_cast<float>(4 * std::cos(a)), 0, static_cast<float>(4 * std::sin(a))));
    }
    std::vector<std::vector<int>> polys;
    for (int i = 0; i < count; ++i) polys.push_back({1 + i, 2 + i, 0});
    build(points, polys);
}

TEST_F(ShapeReducer, WheelReducerMergesAnOpenFanFromItsFirstMember)
{
    buildOpenFan(4);
    const double area = totalArea(gShapeModel);
    // The result is the selected number less the members removed in front of it.
    EXPECT_EQ(wheelPolygonReducer(2), 2 - 2);  // two members before it went
    ASSERT_EQ(gShapeModel.npoly, 1);
    // The fan is open, so the centre stays on the outline: 5 rim points + 1 = 6 corners.
    EXPECT_EQ(gShapeModel.polys[0].ncorners, 6);
    EXPECT_NEAR(totalArea(gShapeModel), area, area * 1e-5);
}

TEST_F(ShapeReducer, WheelReducerMakesAHexagonOfAFan)
{
    buildFan();
    // The facing is checked before the merge so that the same check afterwards shows it was kept.
    ASSERT_GT(gShapeModel.polys[0].normal[1], 0.99f);
    const double area = totalArea(gShapeModel);
    const int result = wheelPolygonReducer(3);

    ASSERT_EQ(gShapeModel.npoly, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gShapeModel.polys[0].ncorners, 6);
    // In a closed fan no edge of the outline touches the centre, so unlike in the open fan it
    // drops out and only the rim is left.
    EXPECT_EQ(gShapeModel.npoints, 6);  // the centre is gone
    EXPECT_NEAR(totalArea(gShapeModel), area, area * 1e-5);
    EXPECT_GT(gShapeModel.polys[0].normal[1], 0.99f);
}

TEST_F(ShapeReducer, WheelReducerRefusals)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        int selected;
        const char* message;
    };
    // The closed fan above merged into 6 corners; twenty open members would need 21 rim points and
    // the centre, 22 in all. The lone triangle has no neighbour to merge with.
    const Case cases[] = {
        {"pentagon", [] { build({point(0, 0, 0), point(0, 0, 1), point(1, 0, 2), point(2, 0, 1), point(2, 0, 0)}, {{0, 1, 2, 3, 4}}); },
         0, "The wheel polygon reducer only handles polys with 3 or 4 sides."},
        {"alone", [] { build({point(0, 0, 0), point(0, 0, 1), point(1, 0, 1)}, {{0, 1, 2}}); }, 0,
         "Invalid polygon selected in wheel polygon reducer!"},
        {"open fan of twenty", [] { buildOpenFan(20); }, 0, "Max points exceeded in wheel polygon reducer!"},
    };
    for (const Case& c : cases) {
        c.build();
        const int polys = gShapeModel.npoly;
        gLines.clear();
        type("x");
        wheelPolygonReducer(c.selected);
        EXPECT_TRUE(drew(0, c.message)) << c.name;
        // A refusal must leave the number of polygons as it was.
        EXPECT_EQ(gShapeModel.npoly, polys) << c.name;
    }
}

}  // namespace
