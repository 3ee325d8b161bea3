// The shape editor's point and polygon commands through their dialogues.
#include <gtest/gtest.h>

#include <cmath>

#include "models/shape/point_editing.h"
#include "models/shape/shape_view_state.h"
#include "shape_mesh_support.h"

using namespace shape_test;

namespace {

// Runs the shape editor's commands on keys typed from a script and checks the points, polygons and
// parts they leave in the global gShapeModel. run() loads the keys and calls the command, which
// receives them one at a time through the hook that ShapeTest installs; when they run out, the
// hook raises the quit flag. realignModel, which takes its angles as arguments, is called
// directly. Model state carries over from one run() to the next within a test, so the tables of
// cases empty or rebuild the mesh before each command.
class ShapePointEditing : public ShapeTest {
protected:
    // The base goes first, because it replaces gShapeModel with an empty one and would wipe the
    // part set here. A current part is needed: addPolygonFromList asks nothing while currentPart
    // is -1.
    void SetUp() override
    {
        ShapeTest::SetUp();
        gShapeModel.nparts = 1;
        gShapeModel.partNames[0] = "BODY";
        gShapeModel.currentPart = 0;
        // ShapeTest::SetUp replaces the model but not the viewer state, so showPartOnly, which the
        // list test turns on, would otherwise carry over.
        gShapeViewer = SShapeViewerState{};
    }
    // Clearing gLines limits drew() to this command's output. type() also winds gNext and gQuit
    // back, so a script that ran out earlier does not end this command.
    void run(void (*command)(), const std::string& keys)
    {
        gLines.clear();
        type(keys);
        command();
    }
    // Copies only the ncorners entries in use, so one comparison covers the number of corners and
    // their order. i must be a valid index into polys.
    static std::vector<int> corners(int i)
    {
        const ShapePolygon& p = gShapeModel.polys[static_cast<size_t>(i)];
        return std::vector<int>(p.corners, p.corners + p.ncorners);
    }
};

TEST_F(ShapePointEditing, BoxFacesPointOutOrIn)
{
    // The keys are size, centre and facing. Point 0 is half the size from the centre: 1 + 1 = 2, 1
    // - 2 = -1, 1 + 3 = 4; point 6 is the opposite corner. B puts both facings on the same eight
    // points, hence 12 quads.
    run(&makeBox, "2,4,6\r1,1,1\rB");
    ASSERT_EQ(gShapeModel.npoints, 8);
    ASSERT_EQ(gShapeModel.npoly, 12);
    EXPECT_EQ(gShapeModel.points[0].x, 2);
    EXPECT_EQ(gShapeModel.points[0].y, -1);
    EXPECT_EQ(gShapeModel.points[0].z, 4);
    EXPECT_EQ(gShapeModel.points[6].x, 0);
    EXPECT_EQ(gShapeModel.points[6].y, 3);
    EXPECT_EQ(gShapeModel.points[6].z, -2);
    for (int i = 0; i < 12; ++i) {
        const ShapePolygon& p = gShapeModel.polys[static_cast<size_t>(i)];
        // From the box's centre to the face's centre.
        double out[3] = {0, 0, 0};
        // A quarter of each corner's offset from the centre (1, 1, 1) adds up to the offset of the
        // face's middle.
        for (int k = 0; k < 4; ++k) {
            const ShapePoint& q = gShapeModel.points[static_cast<size_t>(p.corners[k])];
            out[0] += (q.x - 1) / 4;
            out[1] += (q.y - 1) / 4;
            out[2] += (q.z - 1) / 4;
        }
        const double dot = out[0] * p.normal[0] + out[1] * p.normal[1] + out[2] * p.normal[2];
        EXPECT_EQ(dot < 0, i < 6) << "quad " << i << " (the first six face in)";
        EXPECT_EQ(p.part, 0);
        EXPECT_EQ(p.kind, 1);
    }
    EXPECT_EQ(corners(0), (std::vector<int>{0, 1, 5, 4}));
    EXPECT_EQ(corners(11), (std::vector<int>{0, 1, 2, 3}));

    struct Case {
        const char* keys;
        int points, polys;
    };
    // An unknown facing letter still leaves the eight points, only without quads. A size or centre
    // of two numbers, or a zero in the size, adds nothing at all.
    const Case cases[] = {
        {"1,1,1\r0,0,0\rO", 8, 6}, {"1,1,1\r0,0,0\rQ", 8, 0}, {"1,1\r0,0,0\rB", 0, 0},
        {"1,0,1\r0,0,0\rB", 0, 0}, {"1,1,1\r0,0\rB", 0, 0},
    };
    for (const Case& c : cases) {
        gShapeModel.npoints = gShapeModel.npoly = 0;
        run(&makeBox, c.keys);
        EXPECT_EQ(gShapeModel.npoints, c.points) << c.keys;
        EXPECT_EQ(gShapeModel.npoly, c.polys) << c.keys;
    }
}

TEST_F(ShapePointEditing, SweepRingsAndQuads)
{
    struct Case {
        const char* keys;
        int points, polys;
    };
    // The keys are axis, point list, sections and facing. The first listed point makes no ring
    // points: of 0,1,2 only 1 and 2 are swept, so 4 sections give 5 rings of 2, or 10 points, and
    // 4 quads per facing. A lone point, no sections, an index past the three points and a list of
    // seven are refused.
    const Case cases[] = {
        {"Y0,1,2\r4\rB", 10, 8},   {"Y0,1,2\r4\rI", 10, 4},  {"Y0,1,2\r4\rO", 10, 4},
        {"Y0\r4\rB", 0, 0},         {"Y0,1,2\r0\rB", 0, 0},   {"Y0,1,9\r4\rB", 0, 0},
        {"Y0,1,1,1,1,1,1\r4\rB", 0, 0},
    };
    for (const Case& c : cases) {
        gShapeModel.npoints = gShapeModel.npoly = 0;
        for (const ShapePoint& p : {point(0, 0, 0), point(2, 0, 0), point(3, 5, 0)}) gShapeModel.addPoint(p);
        run(&sweepPoints, c.keys);
        EXPECT_EQ(gShapeModel.npoints, 3 + c.points) << c.keys;
        EXPECT_EQ(gShapeModel.npoly, c.polys) << c.keys;
    }
    // Around y, a quarter turn per section: ring 1 of point 1 lies on +z.
    gShapeModel.npoints = gShapeModel.npoly = 0;
    for (const ShapePoint& p : {point(0, 0, 0), point(2, 0, 0), point(3, 5, 0)}) gShapeModel.addPoint(p);
    run(&sweepPoints, "Y0,1,2\r4\rO");
    // The first ring is already one step round, so point 1 at (2, 0, 0) gives point 3 at (0, 0,
    // 2). Four steps on, at 3 + 4 * 2 = 11, the same place comes round again as a separate point.
    EXPECT_NEAR(gShapeModel.points[3].x, 0, 1e-5);
    EXPECT_NEAR(gShapeModel.points[3].z, 2, 1e-5);
    EXPECT_EQ(gShapeModel.points[4].y, 5);
    // The last ring lies on the first.
    EXPECT_NEAR(gShapeModel.points[11].x, gShapeModel.points[3].x, 1e-5);
    EXPECT_NEAR(gShapeModel.points[11].z, gShapeModel.points[3].z, 1e-5);
    // Quad a, a + 1, e, e - 1 with a = first + k m + j and e = first + (k + 1) m + j + 1.
    EXPECT_EQ(corners(0), (std::vector<int>{3, 4, 6, 5}));
}

TEST_F(ShapePointEditing, NewFacetFromAList)
{
    // Sixteen points make 15 the last good index. The z of i * i bends the row, so no three points
    // lie on one line.
    for (int i = 0; i < 16; ++i) gShapeModel.addPoint(point(static_cast<float>(i), 0, static_cast<float>(i * i)));
    struct Case {
        const char* keys;
        int polys;
    };
    // The limits are tried from both sides: 3 and 15 numbers make a facet, 2 and 16 do not. One
    // bad index refuses the whole list.
    const Case cases[] = {
        {"0,1,2\r", 1},  {"0,1\r", 0},   {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14\r", 1},
        {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\r", 0},  {"0,1,16\r", 0},  {"0,-1,2\r", 0},
    };
    for (const Case& c : cases) {
        gShapeModel.npoly = 0;
        run(&addPolygonFromList, c.keys);
        EXPECT_EQ(gShapeModel.npoly, c.polys) << c.keys;
    }
    gShapeModel.npoly = 0;
    gShapeModel.currentColour = 7;
    run(&addPolygonFromList, "2,1,0\r");
    EXPECT_EQ(corners(0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(gShapeModel.polys[0].colour, 7);
    EXPECT_EQ(gShapeModel.polys[0].initialColour, 7);
    // Without a current part nothing is asked.
    gShapeModel.currentPart = -1;
    run(&addPolygonFromList, "0,1,2\r");
    EXPECT_EQ(gShapeModel.npoly, 1);
    EXPECT_TRUE(gLines.empty());
    // A full table: the message, nothing written.
    gShapeModel.currentPart = 0;
    // Raising the count alone is enough to make the table read as full.
    gShapeModel.npoly = MAX_POLYS;
    run(&addPolygonFromList, "0,1,2\rx");
    EXPECT_EQ(gShapeModel.npoly, MAX_POLYS);
    EXPECT_TRUE(drew(2, "Model is full.  Hit a key..."));
}

TEST_F(ShapePointEditing, PointDeletion)
{
    for (int i = 0; i < 8; ++i) gShapeModel.addPoint(point(static_cast<float>(i), 0, 0));
    gShapeModel.addPolygon(polygon(1, {0, 4, 6}));
    gShapeModel.addPolygon(polygon(1, {4, 7, 3}));
    // Points 6 and 7 move down one place and corners above 5 follow, so 4,7,3 becomes 4,6,3. A
    // point's x is its old index, which is why points[5].x is now 6.
    run(&deletePointPrompt, "5\r");
    EXPECT_EQ(gShapeModel.npoints, 7);
    EXPECT_EQ(corners(0), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(corners(1), (std::vector<int>{4, 6, 3}));
    EXPECT_EQ(gShapeModel.points[5].x, 6);
    run(&deletePointPrompt, "0\rx");
    EXPECT_TRUE(drew(2, "Point 0 is in use.  Hit a key..."));
    EXPECT_EQ(gShapeModel.npoints, 7);
    // With seven points left the last index is 6, so 7 is out of range and changes nothing.
    run(&deletePointPrompt, "7\r");
    EXPECT_EQ(gShapeModel.npoints, 7);
    run(&deletePointPrompt, "\r");
    EXPECT_EQ(gShapeModel.npoints, 7);
}

TEST_F(ShapePointEditing, PartsAndPolygonDeletion)
{
    // The typed name is stored in capitals. A new name adds a part and makes it current, while a
    // known one is only selected.
    run(&selectPart, "wing\r");
    EXPECT_EQ(gShapeModel.nparts, 2);
    EXPECT_EQ(gShapeModel.partNames[1], "WING");
    EXPECT_EQ(gShapeModel.currentPart, 1);
    run(&selectPart, "body\r");
    EXPECT_EQ(gShapeModel.nparts, 2);
    EXPECT_EQ(gShapeModel.currentPart, 0);

    makeCube(gShapeModel, 1);
    struct Case {
        const char* keys;
        int polys;
        bool bad;
    };
    // Both ends count: 1,2 removes two quads and 5,5 removes one. A reversed range or an end of 6
    // brings the message, but a single number or an empty answer ends quietly.
    const Case cases[] = {{"1,2\r", 4, false}, {"2,1\rx", 6, true}, {"0,6\rx", 6, true}, {"3\r", 6, false},
                          {"\r", 6, false},    {"5,5\r", 5, false}};
    for (const Case& c : cases) {
        makeCube(gShapeModel, 1);
        run(&deletePolygonRange, c.keys);
        EXPECT_EQ(gShapeModel.npoly, c.polys) << c.keys;
        EXPECT_EQ(drew(2, "Bad range.  Hit a key..."), c.bad) << c.keys;
    }
    makeCube(gShapeModel, 1);
    run(&deletePolygonPrompt, "6\r");
    EXPECT_EQ(gShapeModel.npoly, 6);
    run(&deletePolygonPrompt, "0\r");
    EXPECT_EQ(gShapeModel.npoly, 5);
}

TEST_F(ShapePointEditing, MovingTheModel)
{
    struct Case {
        void (*command)();
        const char* keys;
        ShapePoint expected;  // of the point (6, 3, -2)
    };
    // Bias takes an amount off: answer 0 uses point 0's own x, 6 - 2 = 4, and -1 asks for the
    // amount, 3 - 1.5 = 1.5. Shift adds, -2 + 10 = 8, but with 1 as second answer the point lands
    // on 10 itself, not on 16.
    const Case cases[] = {
        {&biasModel, "0\rX", point(4, 3, -2)},         {&biasModel, "-1\r1.5\rY", point(6, 1.5f, -2)},
        {&biasModel, "9\rx", point(6, 3, -2)},         {&biasModel, "0\rQ", point(6, 3, -2)},
        {&shiftModel, "10\r\rZ", point(6, 3, 8)},      {&shiftModel, "10\r1\rX", point(10, 3, -2)},
        {&shiftModel, "10\r7\rx", point(6, 3, -2)},    {&shiftModel, "10\r\x1b", point(6, 3, -2)},
    };
    for (const Case& c : cases) {
        gShapeModel.npoints = 0;
        gShapeModel.addPoint(point(2, 1, 0));
        gShapeModel.addPoint(point(6, 3, -2));
        run(c.command, c.keys);
        const ShapePoint& p = gShapeModel.points[1];
        EXPECT_EQ(p.x, c.expected.x) << c.keys;
        EXPECT_EQ(p.y, c.expected.y) << c.keys;
        EXPECT_EQ(p.z, c.expected.z) << c.keys;
    }
}

TEST_F(ShapePointEditing, RealignTurnsByRoundedQuarters)
{
    struct Case {
        int pitch, bank, heading;
        ShapePoint expected;  // of (1, 2, 3)
    };
    // 0x4000 is a quarter turn and angles go to the nearest one: 0x1FFF falls just short of half
    // and gives none, 0x3000 gives one, and 0xE000 is 3.5 quarters, rounded up to a full turn. A
    // heading quarter maps (x, y, z) to (z, y, -x).
    const Case cases[] = {
        {0x1FFF, 0x1FFF, 0x1FFF, point(1, 2, 3)},
        {0, 0, 0x4000, point(3, 2, -1)},
        {0, 0, 0x3000, point(3, 2, -1)},
        {0x4000, 0, 0, point(1, -3, 2)},
        {0, 0x4000, 0, point(-2, 1, 3)},
        {0, 0, 0xE000, point(1, 2, 3)},
    };
    for (const Case& c : cases) {
        gShapeModel.npoints = 0;
        gShapeModel.addPoint(point(1, 2, 3));
        realignModel(c.pitch, c.bank, c.heading);
        const ShapePoint& p = gShapeModel.points[0];
        EXPECT_NEAR(p.x, c.expected.x, 1e-5) << c.pitch << " " << c.bank << " " << c.heading;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5) << c.pitch << " " << c.bank << " " << c.heading;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5) << c.pitch << " " << c.bank << " " << c.heading;
    }
}

TEST_F(ShapePointEditing, PolygonListPagesAndSkipsOtherParts)
{
    for (int i = 0; i < 3; ++i) gShapeModel.addPoint(point(static_cast<float>(i), 0, static_cast<float>(i * i)));
    for (int i = 0; i < 50; ++i) gShapeModel.addPolygon(polygon(1, {0, 1, 2}, "", i % 16, i % 2));
    gShapeModel.nparts = 2;
    gShapeModel.partNames[1] = "TAIL";
    run(&listPolygons, "ab");
    EXPECT_TRUE(drew(0, "Poly 0 : 0 1 2 Part : BODY Color : 0"));
    EXPECT_TRUE(drew(6, "Poly 49 : 0 1 2 Part : TAIL Color : 1"));  // the second page of 43 lines
    EXPECT_EQ(gNext, 2u);
    gShapeViewer.showPartOnly = true;
    gShapeModel.currentPart = 1;
    run(&listPolygons, "ab");
    EXPECT_EQ(gLines.size(), 25u);
    EXPECT_TRUE(drew(1, "Poly 1 : 0 1 2 Part : TAIL Color : 1"));
    run(&listParts, "a");
    EXPECT_TRUE(drew(1, "Part 1 : TAIL"));
}

}  // namespace
