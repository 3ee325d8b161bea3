// The BSP tree maker's construction: the splitter choice, the sides of a
// split, fans, leaves in texture order, polygons without a plane, failed
// builds and the normal list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bsp_tree_test_support.h"
#include "part_test_support.h"

using namespace bsp_test;

namespace {

constexpr float kBspTreeMakerPi = 3.14159265f;

// A 2 x 2 ft square in the plane x = 0 facing +x, reaching z = -1..1.
int addWallX(CArticPart& part, float x = 0.0f, float reach = 1.0f)
{
    return addPolygon(part, {{x, -1, -reach}, {x, 1, -reach}, {x, 1, reach}, {x, -1, reach}});
}

// A regular polygon of n corners (radius 1) in the plane z = 0.5 about
// (centreX, 0); corner `at180` lies at 180 degrees, the others follow
// counter-clockwise.
int addRound(CArticPart& part, int n, int at180, float centreX)
{
    std::vector<SPoint> points;
    for (int k = 0; k < n; ++k) {
        const float angle = kBspTreeMakerPi + static_cast<float>(k - at180) * 2.0f * kBspTreeMakerPi / static_cast<float>(n);
        points.push_back({centreX + std::cos(angle), std::sin(angle), 0.5f});
    }
    return addPolygon(part, points);
}

// The wall at x = 0 splits the round polygon; the children are leaves.
void buildWallAndRound(CBSPTreeMaker& maker, int corners, int at180, float centreX)
{
    CArticPart part;
    addWallX(part);
    addRound(part, corners, at180, centreX);
    maker.Build(part, 2);
    ASSERT_TRUE(maker.GetRoot()->front && maker.GetRoot()->back) << corners;
}

std::vector<int> cornersOf(const CPartPolygon& p) { return std::vector<int>(p.index, p.index + p.n); }

std::vector<std::vector<int>> cornerLists(const CPartPolygonList& list)
{
    std::vector<std::vector<int>> out;
    for (uint16_t i = 1; i <= list.count(); ++i) out.push_back(cornersOf(*list.at(i)));
    return out;
}

TEST(BspTreeMaker, SplitterChoice)
{
    // P, a wall at x = 0, cuts Q (a wall at z = 20 reaching across x = 0)
    // and has `pFront` of the small triangles in front of it, the rest
    // behind. Q cuts nothing and has `qFront` triangles beyond it. The
    // triangles lie in one plane (y = 10), so each of them has all the others
    // in front and P and Q behind: a poor score.
    struct Case {
        int count;
        int pPosition, qPosition;  // 1-based
        int pFront, qFront;
        char winner;  // 'P' or 'Q'
    } cases[] = {
        // 19: every polygon a candidate, a cut costs 10: P 1 + 10, Q 6.
        {19, 19, 10, 9, 12, 'Q'},
        // 20: a cut costs 4: P 0 + 4, Q 5; the last position is a candidate.
        {20, 20, 1, 9, 12, 'P'},
        // 40: only the odd positions are candidates; P (4) at 2 is not.
        {40, 2, 39, 19, 24, 'Q'},
    };
    for (const Case& c : cases) {
        CArticPart part;
        const int p = addPolygon(part, {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}});
        const int q = addPolygon(part, {{-1, -1, 20}, {1, -1, 20}, {1, 1, 20}, {-1, 1, 20}});
        std::vector<int> order(static_cast<size_t>(c.count), -1);
        order[static_cast<size_t>(c.pPosition - 1)] = p;
        order[static_cast<size_t>(c.qPosition - 1)] = q;
        int made = 0;
        for (int& slot : order) {
            if (slot >= 0) continue;
            const float x = made < c.pFront ? 2.0f + made : -2.0f - made;
            const float z = made < c.qFront ? 30.0f : 10.0f;
            slot = addPolygon(part, {{x, 10, z}, {x, 10, z + 0.2f}, {x + 0.2f, 10, z + 0.2f}});
            ++made;
        }
        CPartPolygonList list;
        listOf(part, order, list);
        const CPartPolygon* chosen = CBSPTreeMakerNode::ChooseSplitter(list, part.vertices);
        ASSERT_NE(chosen, nullptr) << c.count;
        const int position = c.winner == 'P' ? c.pPosition : c.qPosition;
        EXPECT_EQ(chosen, list.at(static_cast<uint16_t>(position))) << c.count;
    }
}

TEST(BspTreeMaker, EqualScoresGoToTheEarlierCandidate)
{
    // Two parallel walls: each has the other on one side (score 1).
    CArticPart part;
    addWallX(part, 0.0f);
    addWallX(part, 1.0f);
    for (const std::vector<int>& order : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
        CPartPolygonList list;
        listOf(part, order, list);
        EXPECT_EQ(CBSPTreeMakerNode::ChooseSplitter(list, part.vertices), list.first());
    }
    CPartPolygonList none;
    EXPECT_EQ(CBSPTreeMakerNode::ChooseSplitter(none, part.vertices), nullptr);
}

TEST(BspTreeMaker, OnePolygonMakesOneNode)
{
    CArticPart part;
    addWallX(part);
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    const CBSPTreeMakerNode* root = maker.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->polygons.count(), 1);
    EXPECT_EQ(root->front, nullptr);
    EXPECT_EQ(root->back, nullptr);
    EXPECT_FLOAT_EQ(root->a, 1.0f);
    EXPECT_EQ(maker.CountPolygons(), 1);
    EXPECT_EQ(maker.GetVertexCount(), 4);
}

TEST(BspTreeMaker, PolygonsInTheSplittersPlaneGoToTheFront)
{
    // The splitter is the wall at x = 0 (first of two equal scores).
    struct Case {
        const char* what;
        std::vector<SPoint> points;
    } cases[] = {
        {"facing the other way", {{0.005f, -1, -1}, {0.005f, -1, 1}, {0.005f, 1, 1}, {0.005f, 1, -1}}},
        // Corners 0.02 ft to either side, normal within 0.99 of the
        // splitter's, same distance: not cut.
        {"tilted across the plane", {{-0.02f, -1, -1}, {-0.02f, -1, 1}, {0.02f, 1, 1}, {0.02f, 1, -1}}},
    };
    for (const Case& c : cases) {
        CArticPart part;
        addWallX(part);
        addPolygon(part, c.points);
        CBSPTreeMaker maker;
        maker.Build(part, 0);
        const CBSPTreeMakerNode* root = maker.GetRoot();
        ASSERT_NE(root->front, nullptr) << c.what;
        EXPECT_EQ(root->back, nullptr) << c.what;
        EXPECT_EQ(cornersOf(*root->front->polygons.first()), (std::vector<int>{4, 5, 6, 7})) << c.what;
        EXPECT_EQ(maker.GetVertexCount(), 8) << c.what;
    }
}

TEST(BspTreeMaker, CutPiecesOfEightCornersBecomeFansLastTriangleFirst)
{
    // One corner of the round polygon (vertices 4..) lies behind the wall;
    // the cut makes vertices c1 (on the edge leaving it) and c2 (on the edge
    // coming back), and the front piece runs c1, 1 .. n - 1, c2.
    struct Case {
        int corners;
        std::vector<std::vector<int>> front;
        std::vector<std::vector<int>> back;
    } cases[] = {
        {6, {{10, 5, 6, 7, 8, 9, 11}}, {{4, 10, 11}}},
        {7, {{11, 10, 12}, {11, 9, 10}, {11, 8, 9}, {11, 7, 8}, {11, 6, 7}, {11, 5, 6}}, {{4, 11, 12}}},
    };
    for (const Case& c : cases) {
        CBSPTreeMaker maker;
        buildWallAndRound(maker, c.corners, 0, 0.8f);
        const CBSPTreeMakerNode* root = maker.GetRoot();
        ASSERT_NE(root, nullptr) << c.corners;
        ASSERT_NE(root->front, nullptr) << c.corners;
        ASSERT_NE(root->back, nullptr) << c.corners;
        EXPECT_EQ(cornerLists(root->front->polygons), c.front) << c.corners;
        EXPECT_EQ(cornerLists(root->back->polygons), c.back) << c.corners;
        EXPECT_EQ(maker.GetVertexCount(), 4 + c.corners + 2) << c.corners;
    }
}

TEST(BspTreeMaker, PolygonsOfFifteenOrMoreCornersAreCutAsTheirFans)
{
    // Corner 8 lies behind the wall. A polygon of 15 or 16 corners is
    // replaced by its fan (0, k + 1, k + 2), whose triangles (0, 7, 8) and
    // (0, 8, 9) are cut and the rest go whole, in fan order. One of 14 is cut
    // itself: a front piece of 15 corners, made a fan of 13.
    struct Case {
        int corners;
        int front, back, madeVertices;
        bool fanOrder;
    } cases[] = {
        {14, 13, 1, 2, false},
        {15, 13, 2, 4, true},
        {16, 14, 2, 4, true},
    };
    for (const Case& c : cases) {
        CBSPTreeMaker maker;
        buildWallAndRound(maker, c.corners, 8, 0.96f);
        const CBSPTreeMakerNode* root = maker.GetRoot();
        ASSERT_NE(root, nullptr) << c.corners;
        ASSERT_NE(root->front, nullptr) << c.corners;
        ASSERT_NE(root->back, nullptr) << c.corners;
        // The fan's triangles below are read by position: the count first.
        ASSERT_EQ(root->front->polygons.count(), c.front) << c.corners;
        EXPECT_EQ(root->back->polygons.count(), c.back) << c.corners;
        EXPECT_EQ(maker.GetVertexCount(), 4 + c.corners + c.madeVertices) << c.corners;
        if (c.fanOrder) {
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(cornersOf(*root->front->polygons.at(static_cast<uint16_t>(k + 1))),
                          (std::vector<int>{4, 5 + k, 6 + k}))
                    << c.corners << " triangle " << k;
        }
    }
}

TEST(BspTreeMaker, LeavesAtTheDepthLimitAreInTextureOrder)
{
    // The square at z = 0 has four squares on either side: the root. Its
    // children are leaves at depth 2.
    CArticPart part;
    addSquareZ(part, 0, 0, 0, "s.raw");
    const char* fronts[] = {"c.raw", "b.raw", "b.raw", "a.raw"};
    for (int i = 0; i < 4; ++i) addSquareZ(part, 0, 0, 1.0f + i, fronts[i]);
    for (int i = 0; i < 4; ++i) addSquareZ(part, 0, 0, -1.0f - i, i % 2 ? "e.raw" : "d.raw");
    CBSPTreeMaker maker;
    maker.Build(part, 2);
    const CBSPTreeMakerNode* root = maker.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->c, 1.0f);
    for (const CBSPTreeMakerNode* leaf : {root->front, root->back}) {
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->front, nullptr);
        EXPECT_EQ(leaf->back, nullptr);
        EXPECT_EQ(leaf->a, 0.0f);
        EXPECT_EQ(leaf->b, 0.0f);
        EXPECT_EQ(leaf->c, 0.0f);
        EXPECT_EQ(leaf->d, 0.0f);
    }
    EXPECT_EQ(texturesOf(root->front->polygons), (std::vector<std::string>{"a.raw", "b.raw", "b.raw", "c.raw"}));
    // The exchange sort is not stable: the second "b" (vertices 12..) ends
    // before the first.
    EXPECT_EQ(root->front->polygons.at(2)->index[0], 12);
    EXPECT_EQ(root->front->polygons.at(3)->index[0], 8);
    EXPECT_EQ(texturesOf(root->back->polygons), (std::vector<std::string>{"d.raw", "d.raw", "e.raw", "e.raw"}));
    EXPECT_EQ(maker.CountPolygons(), 9);
}

TEST(BspTreeMaker, PolygonsWithoutAPlaneNeverSplit)
{
    // First three corners on one line: the zero normal.
    const std::vector<SPoint> flat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    CArticPart part;
    addPolygon(part, flat, "b.raw");
    addPolygon(part, flat, "a.raw");
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    const CBSPTreeMakerNode* root = maker.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(texturesOf(root->polygons), (std::vector<std::string>{"a.raw", "b.raw"}));
    EXPECT_EQ(root->front, nullptr);
    EXPECT_EQ(root->back, nullptr);
    EXPECT_EQ(root->d, 0.0f);

    // Beside a polygon that has a plane, that one splits.
    const int wall = addWallX(part, 5.0f);
    CPartPolygonList list;
    listOf(part, {0, 1, wall}, list);
    EXPECT_EQ(CBSPTreeMakerNode::ChooseSplitter(list, part.vertices), list.at(3));
}

TEST(BspTreeMaker, AFailedBuildLeavesTheTreeAsItWas)
{
    CArticPart small;
    addWallX(small);
    CBSPTreeMaker maker;
    maker.Build(small, 0);
    const CBSPTreeMakerNode* before = maker.GetRoot();

    // Twelve walls across a long wall need more cut vertices than the table
    // has room for.
    CArticPart part;
    for (int i = 0; i < 4938; ++i) part.AddVertex(0, 0, 0);
    addWallX(part, 0.0f, 20.0f);
    for (int i = 0; i < 12; ++i) addSquareZ(part, -0.5f, 0, static_cast<float>(i) - 6.0f);
    part_test::expectRaise([&] { maker.Build(part, 0); }, "Max temp vertices exceeded", gMsgInternalError);
    EXPECT_EQ(maker.GetRoot(), before);
    EXPECT_EQ(maker.GetVertexCount(), 4);
    EXPECT_EQ(maker.GetPolygonCount(), 1);
    EXPECT_EQ(maker.GetNormals().size(), 12u);
}

TEST(BspTreeMaker, TheNormalListAveragesThePlanesAtEachVertex)
{
    // Three faces of a cube's corner at the origin, facing out; vertex 7 is
    // used by none.
    CArticPart part;
    for (SPoint p : std::vector<SPoint>{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0},
                                        {5, 5, 5}})
        part.AddVertex(p.x, p.y, p.z);
    for (std::vector<int> face : std::vector<std::vector<int>>{{0, 1, 2, 3}, {0, 4, 5, 1}, {0, 3, 6, 4}}) {
        CPartPolygon& polygon = part.Polygon(part.polygonCount++);
        for (int v : face) polygon.AddCorner(v, 0, 0);
        polygon.ComputePlane(part.vertices);
    }
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    const std::vector<int32_t>& n = maker.GetNormals();
    ASSERT_EQ(n.size(), 24u);
    EXPECT_EQ(std::vector<int32_t>(n.begin(), n.begin() + 3), (std::vector<int32_t>{-37837, -37837, -37837}));
    EXPECT_EQ(std::vector<int32_t>(n.begin() + 3, n.begin() + 6), (std::vector<int32_t>{-46340, -46340, 0}));
    EXPECT_EQ(std::vector<int32_t>(n.begin() + 18, n.begin() + 21), (std::vector<int32_t>{0, 0, -65536}));
    EXPECT_EQ(std::vector<int32_t>(n.begin() + 21, n.end()), (std::vector<int32_t>{0, 0, 0}));
}

}  // namespace
