// Part operations: the normal list, crease splitting, merging, deletion,
// grounding, scaling, bounds, sorting and assembly from a K3M model.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "models/parts/artic_part.h"
#include "part_test_support.h"

using namespace part_test;

namespace {

// The corner of a cube at the origin: three triangles at right angles
// around vertex 0, normals +z, +x and +y.
void buildCubeCorner(CArticPart& part)
{
    // Each triangle starts at vertex 0, so that vertex is corner 0 of three polygons, while
    // vertices 1, 2 and 3 are used by two polygons each. The expected counts in the tests below
    // rest on this sharing. buildPart has already computed planes and normals when it returns.
    buildPart(part, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}});
}

// Compares vertex numbers and not positions. Two copies of a vertex at the same place therefore
// count as different, which is how a split shows.
bool sharesVertex(const CPartPolygon& a, const CPartPolygon& b)
{
    for (int i = 0; i < a.n; ++i)
        for (int j = 0; j < b.n; ++j)
            if (a.index[i] == b.index[j]) return true;
    return false;
}

// The normals table holds three values per vertex, at 3 * vertex + axis, with 65536 standing for
// 1.0. Five vertices give 15 entries. Vertex 0 averages three perpendicular faces, and vertex 3 *
// 4 = 12 onward belongs to the unused fifth vertex.
TEST(PartNormals, AverageOfUsingPolygonsAndZeroWhenUnused)
{
    auto part = std::make_unique<CArticPart>();
    buildCubeCorner(*part);
    part->AddVertex(5, 5, 5);  // used by nothing
    // The fifth vertex came after buildPart had computed the normals, so they are computed again
    // here.
    part->ComputeIntensities();
    ASSERT_EQ(15u, part->normals.size());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(37837, part->normals[static_cast<size_t>(k)]);  // 65536 / sqrt 3
    EXPECT_EQ(0, part->normals[3]);  // vertex 1: +z and +y polygons
    // Two perpendicular faces give 65536 / sqrt 2 = 46340.95, and the fraction is dropped.
    EXPECT_EQ(46340, part->normals[3 + 1]);
    EXPECT_EQ(46340, part->normals[3 + 2]);
    for (int k = 12; k < 15; ++k) EXPECT_EQ(0, part->normals[static_cast<size_t>(k)]);
}

TEST(PartNormals, CornerOutOfRangeNamesPartAndFace)
{
    auto part = std::make_unique<CArticPart>();
    part->SetName("cube");
    buildPart(*part, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The corner is spoilt after buildPart, because buildPart calls ComputeIntensities itself and
    // would raise outside expectRaise.
    part->Polygon(0).index[2] = 7;
    expectRaise([&] { part->ComputeIntensities(); },
                "ComputeIntensities: part (cube), face 0 refers to vertex 7 is out of range of 3",
                gMsgInternalError);
}

// The three faces meet at 90 degrees, so 45 and 89 split them and 91 does not. The first polygon
// at a vertex keeps it and each later one gets a copy: two copies for vertex 0 and one each for
// vertices 1, 2 and 3, which makes 4 + 5 = 9 vertices.
TEST(PartCrease, CopiesVertexForEachDifferingLaterPolygon)
{
    struct Case {
        float angle;
        int flatShadeThird;
        int vertices;
    } cases[] = {{45.0f, 0, 9}, {89.0f, 0, 9}, {91.0f, 0, 4}, {45.0f, 1, 6}};
    for (const Case& c : cases) {
        auto part = std::make_unique<CArticPart>();
        buildCubeCorner(*part);
        // A polygon with shading 1 takes no part in the split. Polygons 0 and 1 then share just
        // vertices 0 and 2, so two copies are made and 4 becomes 6.
        if (c.flatShadeThird) part->Polygon(2).shading = 1;
        part->SplitByCreaseAngle(c.angle);
        EXPECT_EQ(c.vertices, part->vertexCount) << c.angle;
        if (c.vertices == 9) {
            EXPECT_FALSE(sharesVertex(part->Polygon(0), part->Polygon(1)));
            EXPECT_FALSE(sharesVertex(part->Polygon(0), part->Polygon(2)));
            EXPECT_FALSE(sharesVertex(part->Polygon(1), part->Polygon(2)));
            // The value was 37837 while three polygons shared the vertex. The test does not
            // recompute normals after the split, so SplitByCreaseAngle has to leave them up to
            // date.
            EXPECT_EQ(65536, part->normals[2]);  // vertex 0 now faces +z alone
        }
    }
}

TEST(PartCrease, StopsAtTwoThousandVertices)
{
    // Five copies are made; they must all fit below 2000.
    struct Case {
        // The cube corner brings four vertices of its own. With 1991 added there are 1995, and
        // five copies reach exactly 2000; with 1992 added there are 1996, and the fifth copy has
        // no room.
        int padding;
        bool raises;
    } cases[] = {{1995 - 4, false}, {1996 - 4, true}};
    for (const Case& c : cases) {
        auto part = std::make_unique<CArticPart>();
        buildCubeCorner(*part);
        for (int i = 0; i < c.padding; ++i) part->AddVertex(9, 9, 9);
        // Gives the padding vertices their normals too before the split starts.
        part->ComputeIntensities();
        auto split = [&] { part->SplitByCreaseAngle(45.0f); };
        if (c.raises) {
            expectRaise(split, "Too many tmp vertices", gMsgInternalError);
            // The four copies that fitted stay in the part when the fifth raises: 1996 + 4 = 2000.
            // The split is not rolled back.
            EXPECT_EQ(2000, part->vertexCount);
        } else {
            EXPECT_NO_THROW(split());
            EXPECT_EQ(2000, part->vertexCount);
        }
    }
}

// UnshareVertex copies without looking at angles, while FlatShadeByAngle adds no vertex in this
// test's checks but changes the shading of polygons whose neighbours differ by more than the
// angle.
TEST(PartCrease, UnshareAndFlatShade)
{
    auto part = std::make_unique<CArticPart>();
    buildCubeCorner(*part);
    part->UnshareVertex(0);
    EXPECT_EQ(6, part->vertexCount);
    EXPECT_EQ(0, part->Polygon(0).index[0]);
    // Copies are appended after the four existing vertices in polygon order, so the second polygon
    // gets 4 and the third 5.
    EXPECT_EQ(4, part->Polygon(1).index[0]);
    EXPECT_EQ(5, part->Polygon(2).index[0]);

    auto flat = std::make_unique<CArticPart>();
    buildCubeCorner(*flat);
    flat->FlatShadeByAngle(89.0f);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(1, flat->Polygon(f).shading);
        EXPECT_EQ(0, flat->Polygon(f).useDefaultFacet);
    }
    auto smooth = std::make_unique<CArticPart>();
    buildCubeCorner(*smooth);
    smooth->FlatShadeByAngle(91.0f);
    // At 91 degrees the right angles count as smooth and shading remains 2.
    EXPECT_EQ(2, smooth->Polygon(0).shading);
}

// The triangles lie in one plane and share the edge from vertex 0 to vertex 2, yet the call has to
// leave both as they were. It returns quietly and does not raise.
TEST(PartMerge, TwoTrianglesOfASquareAreRefused)
{
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    part->MergeIfCoplanar(0, 1, 0.0f);
    EXPECT_EQ(2, part->polygonCount);
    EXPECT_EQ(3, part->Polygon(0).n);
}

// The polygons share the edge between vertices 1 and 2, so 3 + 4 corners less the 2 counted twice
// leave 5. Vertex 1 at (1, 0) then lies straight between (0, 0) and (2, 0) and is dropped, which
// leaves 4.
TEST(PartMerge, TriangleAndQuadBecomeQuadWithoutStraightCorner)
{
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
              {{1, 4, 2}, {0, 1, 2, 3}});
    part->MergeIfCoplanar(0, 1, 0.0f);
    ASSERT_EQ(1, part->polygonCount);
    ASSERT_EQ(4, part->vertexCount);  // the straight corner's vertex went
    const CPartPolygon& merged = part->Polygon(0);
    ASSERT_EQ(4, merged.n);
    const SPoint expected[] = {{2, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    for (int c = 0; c < 4; ++c) {
        // Removing a vertex renumbers those after it, so corners are compared by position and not
        // by index.
        const CPartVertex& p = part->Vertex(merged.index[c]);
        EXPECT_EQ(expected[c].x, p.x) << c;
        EXPECT_EQ(expected[c].y, p.y) << c;
    }
    // The merged outline keeps the winding of its sources and still faces +z.
    EXPECT_FLOAT_EQ(1.0f, merged.nz);
}

TEST(PartMerge, DifferentOriginalTexturesAreNotMerged)
{
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
              {{1, 4, 2}, {0, 1, 2, 3}});
    // The shape is the one that merges in the test above, so the differing original texture alone
    // is what prevents it here.
    setPartName(part->Polygon(0).originalTexture, "brick");
    part->MergeIfCoplanar(0, 1, 0.0f);
    EXPECT_EQ(2, part->polygonCount);
}

TEST(PartMerge, ThreeSharedVerticesRaise)
{
    auto part = std::make_unique<CArticPart>();
    // The same three vertices in opposite winding. MergePolygons is called directly, and it raises
    // with the unexpected-error text instead of declining quietly.
    buildPart(*part, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 2, 1}});
    expectRaise([&] { part->MergePolygons(0, 1); }, "ERROR: Polygons share more than 2 vertices!",
                gMsgUnexpectedError);
}

TEST(PartDelete, RenumbersRemainingCorners)
{
    auto part = std::make_unique<CArticPart>();
    buildCubeCorner(*part);
    part->DeletePolygon(0);  // vertex 2 is still used by the second polygon
    EXPECT_EQ(2, part->polygonCount);
    EXPECT_EQ(4, part->vertexCount);
    // The polygons close up after a deletion, so index 0 now means the former second polygon {0,
    // 2, 3}. Once vertex 2 goes, vertex 3 becomes 2 and the last polygon {0, 3, 1} reads {0, 2,
    // 1}.
    part->DeletePolygon(0);  // now vertex 2 is unused
    ASSERT_EQ(1, part->polygonCount);
    ASSERT_EQ(3, part->vertexCount);
    const int expected[] = {0, 2, 1};  // was 0, 3, 1
    for (int c = 0; c < 3; ++c) EXPECT_EQ(expected[c], part->Polygon(0).index[c]);
    EXPECT_EQ(9u, part->normals.size());
}

// The steps build on each other, so their order matters. Ground lifts y by 3 to the range 0 to 8;
// Center then moves the middle of the box (1, 4, 3) to the origin, giving x from -2 to 2, y from
// -4 to 4 and z from -1 to 1. Integer bounds are in units of 256 to the foot.
TEST(PartShape, GroundCenterScaleAndBounds)
{
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{-1, -3, 2}, {3, 1, 4}, {1, 5, 3}}, {{0, 1, 2}});
    part->Ground();
    EXPECT_EQ(0.0f, part->Vertex(0).y);
    EXPECT_EQ(8.0f, part->Vertex(2).y);
    part->Center();
    EXPECT_EQ(-2.0f, part->Vertex(0).x);
    EXPECT_EQ(-4.0f, part->Vertex(0).y);
    EXPECT_EQ(1.0f, part->Vertex(1).z);
    int32_t low[3], high[3];
    part->GetIntBounds(low, high);
    EXPECT_EQ(-512, low[0]);
    EXPECT_EQ(1024, high[1]);
    int32_t dx, dy, dz;
    part->GetIntSize(dx, dy, dz);
    EXPECT_EQ(1024, dx);
    EXPECT_EQ(2048, dy);
    EXPECT_EQ(512, dz);
    EXPECT_EQ(2346, part->GetDiagonal());  // sqrt(1024^2 + 2048^2 + 512^2)
    // Axes are numbered from 1, so 1 is x here and 2 is y in the next test. The factor 8 / 4 = 2
    // is also left in gLastScaleFactor.
    part->ScaleToFit(1, 8.0f);             // 4 ft wide to 8
    EXPECT_FLOAT_EQ(2.0f, gLastScaleFactor);
    EXPECT_EQ(-4.0f, part->Vertex(0).x);
}

TEST(PartShape, FlatAxisIsNotScaled)
{
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
    // The triangle lies in the plane y = 0, so its height is zero and no factor can be formed. The
    // other axes must stay unscaled too.
    part->ScaleToFit(2, 5.0f);
    EXPECT_EQ(1.0f, part->Vertex(1).x);
    EXPECT_EQ(0.0f, part->Vertex(1).y);
    auto empty = std::make_unique<CArticPart>();
    int32_t dx, dy, dz;
    // With no vertices the sizes must still be written, as dx, dy and dz start uninitialised.
    empty->GetIntSize(dx, dy, dz);
    EXPECT_EQ(0, dx);
    EXPECT_EQ(0, empty->GetDiagonal());
}

TEST(PartBoxes, UnionAndOrder)
{
    int32_t low[3] = {0, 5, -2}, high[3] = {4, 6, 1};
    const int32_t otherLow[3] = {-1, 7, -2}, otherHigh[3] = {3, 9, 0};
    // The first box receives the result: per axis the smaller low and the larger high.
    BoxUnion(low, high, otherLow, otherHigh);
    const int32_t expectedLow[3] = {-1, 5, -2}, expectedHigh[3] = {4, 9, 1};
    int32_t a[3] = {3, -1, 2}, b[3] = {1, 4, 2};
    // Values are swapped axis by axis: x (3, 1) becomes (1, 3), while y is already in order and z
    // is equal.
    BoxOrder(a, b);
    const int32_t orderedA[3] = {1, -1, 2}, orderedB[3] = {3, 4, 2};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(expectedLow[k], low[k]);
        EXPECT_EQ(expectedHigh[k], high[k]);
        EXPECT_EQ(orderedA[k], a[k]);
        EXPECT_EQ(orderedB[k], b[k]);
    }
}

TEST(PartTextures, SortByBytesAndCollectOnce)
{
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    const char* names[] = {"b", "a", "C", "a"};
    for (int f = 0; f < 4; ++f) setPartName(part->Polygon(f).texture, names[f]);
    // Byte order puts upper case before lower case, so C comes ahead of a.
    part->SortByTexture();
    const char* sorted[] = {"C", "a", "a", "b"};
    for (int f = 0; f < 4; ++f) EXPECT_STREQ(sorted[f], part->Polygon(f).texture);
    StringList files;
    files.add(new VRKStr("b"));
    part->CollectTextures(files);
    // The list already holds b, so collecting adds C and one a for the two polygons that use it.
    // Positions count from 1.
    ASSERT_EQ(3, files.count());
    EXPECT_STREQ("C", files.at(2)->getText());
    EXPECT_STREQ("a", files.at(3)->getText());
}

TEST(PartAssembly, TrianglesTakeListedTexturesAndLimitsHold)
{
    auto part = std::make_unique<CArticPart>();
    part->SetName("a name longer than fifteen");
    EXPECT_STREQ("a name longer t", part->name);
    // The texture names belong to the class and not to one part, so the test clears them before
    // and after use to keep other tests apart.
    CArticPart::ClearTextureNames();
    CArticPart::AddTextureName("zero");
    CArticPart::AddTextureName("one");
    for (int i = 0; i < 3; ++i) part->AddVertex(static_cast<float>(i), 0, 0);
    // The first argument picks the texture by its place in the list, counted from 0; then come
    // vertex, u and v for each of three corners.
    part->AddTriangle(1, 0, 0, 0, 1, 256, 0, 2, 256, 256);
    const CPartPolygon& triangle = part->Polygon(0);
    EXPECT_STREQ("one", triangle.texture);
    EXPECT_EQ(3, triangle.n);
    EXPECT_FLOAT_EQ(256.0f, triangle.v[2]);
    CArticPart::ClearTextureNames();

    // The count is set directly instead of filling the table. One triangle still fits, and the
    // next is refused at kPartMaxPolygons - 1, so AddTriangle leaves the last slot free.
    part->polygonCount = kPartMaxPolygons - 2;
    EXPECT_NO_THROW(part->AddTriangle(0, 0, 0, 0, 1, 0, 0, 2, 0, 0));
    EXPECT_EQ(kPartMaxPolygons - 1, part->polygonCount);
    expectRaise([&] { part->AddTriangle(0, 0, 0, 0, 1, 0, 0, 2, 0, 0); }, "Too many vertices",
                gMsgInternalError);

    // Vertices may fill their table completely: the count reaches kPartMaxVertices, and the next
    // call raises without changing it.
    part->vertexCount = kPartMaxVertices - 1;
    EXPECT_NO_THROW(part->AddVertex(1, 2, 3));
    expectRaise([&] { part->AddVertex(1, 2, 3); }, "Too many vertices", gMsgInternalError);
    EXPECT_EQ(kPartMaxVertices, part->vertexCount);
}

}  // namespace
