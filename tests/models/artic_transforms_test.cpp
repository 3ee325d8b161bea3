// The rest-transform bookkeeping of articulated trees: absolute and relative
// transforms, pivots, re-orienting the frames and turning part geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/math/transform.h"
#include "models/artic/artic_model.h"
#include "models/parts/artic_part.h"

namespace {

// One row of the tree table. `parent` is the index of an earlier row, or -1 for the root; a row
// must come after its parent, because makeTransformTree looks the parent up among the nodes
// already made. Positions and pivots are in whole units, 256 to the foot, and angles run 65536 to
// the turn, but vertices are in feet: the pivot {0, 512, 256} is the point (0, 2, 1).
struct SNodeSpec {
    int parent;
    int32_t position[3];
    int32_t angles[3];
    int32_t pivot[3];
    std::vector<SVector> vertices;  // none: a node without part geometry
};

// A root with a part, a turned child, a grandchild turned on two axes and a
// site without geometry; every node has a pivot of its own.
const std::vector<SNodeSpec> kTree = {
    {-1, {0, 0, 0}, {0, 0, 0}, {256, 0, 512}, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}},
    {0, {512, 256, -256}, {0, 0, 16384}, {0, 512, 256}, {{1, 1, 1}, {4, 1, 1}, {1, 5, 2}}},
    {1, {256, 0, 0}, {4096, 2048, 0}, {-256, 0, 0}, {{-1, 2, 0}, {0, 0, 3}, {2, 2, 2}}},
    {0, {0, 768, 128}, {1000, 0, -3000}, {0, 0, 0}, {}},
};

// Builds a fresh tree from kTree, so that a test may change it freely. The pointer returned holds
// the root; the other nodes are reached only through their parents.
std::unique_ptr<CArticModel> makeTransformTree()
{
    std::vector<CArticModel*> nodes;
    for (const SNodeSpec& spec : kTree) {
        auto* node = new CArticModel;
        node->SetRestPlacement(spec.position, spec.angles);
        node->SetPivot(spec.pivot);
        if (!spec.vertices.empty()) {
            auto* part = new CArticPart;
            for (const SVector& v : spec.vertices)
                part->AddVertex(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
            // The corners are vertices 0, 1 and 2, so a row with geometry needs at least three
            // vertices.
            part->AddTriangle(-1, 0, 0, 0, 1, 0, 0, 2, 0, 0);
            node->SetPart(part);
        }
        if (spec.parent >= 0) nodes[static_cast<size_t>(spec.parent)]->AddChild(node);
        nodes.push_back(node);
    }
    // Numbered only once the whole tree hangs together; TurningOnePartTouchesOnlyItsGeometry picks
    // its parts by index.
    nodes[0]->RenumberParts();
    return std::unique_ptr<CArticModel>(nodes[0]);
}

// Lists a node before its children, and children in their own order. For kTree this gives the
// order of the table: 0 root, 1 child, 2 grandchild, 3 site. The tests rely on these positions.
std::vector<CArticModel*> preOrder(CArticModel& root)
{
    std::vector<CArticModel*> out;
    // A std::function held by name, since the lambda has to call itself.
    std::function<void(CArticModel&)> visit = [&](CArticModel& node) {
        out.push_back(&node);
        for (int i = 0; i < node.GetChildCount(); ++i) visit(*node.GetChild(i));
    };
    visit(root);
    return out;
}

// Every vertex and every node origin in the root's frame, placed by the
// whole-unit rest fields.
std::vector<SVector> rootFramePoints(CArticModel& root)
{
    std::vector<SVector> out;
    for (CArticModel* node : preOrder(root)) {
        const STransform toRoot = node->GetWorldTransform();
        SVector point;
        toRoot.TransformPoint(point, SVector(0, 0, 0));
        // A node with a part adds its vertices and not its origin, because ApplyPivots moves part
        // origins while the vertices stay. kTree gives ten points: nine vertices and the origin of
        // the site.
        if (!node->GetPart()) out.push_back(point);
        if (CArticPart* part = node->GetPart())
            for (int i = 0; i < part->vertexCount; ++i) {
                const CPartVertex& v = part->Vertex(i);
                toRoot.TransformPoint(point, SVector(v.x, v.y, v.z));
                out.push_back(point);
            }
    }
    return out;
}

// The vertices as stored in each part, with no node transform applied. Compared with
// rootFramePoints, this tells whether the geometry itself was turned or only its frame.
std::vector<SVector> partVertices(CArticModel& root)
{
    std::vector<SVector> out;
    for (CArticModel* node : preOrder(root))
        if (CArticPart* part = node->GetPart())
            for (int i = 0; i < part->vertexCount; ++i) out.emplace_back(part->Vertex(i).x, part->Vertex(i).y, part->Vertex(i).z);
    return out;
}

// The size check guards the indexing below. Being an ASSERT in a helper, it leaves this function
// only, and the calling test goes on.
void expectNear(const std::vector<SVector>& actual, const std::vector<SVector>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, tolerance) << "point " << i;
    }
}

void expectSameTransform(const STransform& a, const STransform& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.r[i][j], b.r[i][j], 1e-9);
    EXPECT_NEAR(a.tx, b.tx, 1e-9);
    EXPECT_NEAR(a.ty, b.ty, 1e-9);
    EXPECT_NEAR(a.tz, b.tz, 1e-9);
}

// Goes round in a circle: keeps the relative transforms, derives the absolute ones, wipes the rest
// placements, then derives the relative ones again and compares them with those kept.
TEST(ArticTransforms, RelativeTransformsComeBackFromTheAbsoluteOnes)
{
    std::unique_ptr<CArticModel> tree = makeTransformTree();
    std::vector<STransform> relative;
    for (CArticModel* node : preOrder(*tree)) relative.push_back(node->GetRelativeRestTransform());
    tree->ComputeAbsoluteTransforms();
    // The grandchild's absolute transform is the chain of the three above.
    const std::vector<CArticModel*> nodes = preOrder(*tree);
    // Multiply writes the product into its first argument, so chain starts as root times child and
    // the grandchild is multiplied on afterwards. The order matters, as these turns do not
    // commute.
    STransform chain;
    relative[0].Multiply(chain, relative[1]);
    chain.MultiplyInPlace(relative[2]);
    expectSameTransform(nodes[2]->GetAbsoluteRestTransform(), chain);
    const int32_t zero[3] = {0, 0, 0};
    // Without this wipe the last comparison would pass even if ComputeRelativeTransforms did
    // nothing. It relies on SetRestPlacement leaving the absolute transforms alone.
    for (CArticModel* node : nodes) node->SetRestPlacement(zero, zero);
    tree->ComputeRelativeTransforms();
    for (size_t i = 0; i < nodes.size(); ++i) expectSameTransform(nodes[i]->GetRelativeRestTransform(), relative[i]);
}

TEST(ArticTransforms, PivotsMoveEachPartOriginWhileThePartsStay)
{
    std::unique_ptr<CArticModel> tree = makeTransformTree();
    const std::vector<SVector> before = rootFramePoints(*tree);
    tree->ApplyPivots();
    // Rest positions are whole units of 1/256 ft, about 0.004 ft, so 0.01 ft leaves room for
    // rounding of about two units.
    expectNear(rootFramePoints(*tree), before, 0.01);
    // The child's vertex at its pivot (0, 2, 1 ft) would now sit at its origin;
    // its first vertex (1, 1, 1) is one foot off in x and y.
    const CPartVertex& first = preOrder(*tree)[1]->GetPart()->Vertex(0);
    EXPECT_FLOAT_EQ(first.x, 1.0f);
    EXPECT_FLOAT_EQ(first.y, -1.0f);
    EXPECT_FLOAT_EQ(first.z, 0.0f);
    // The root's origin moved to its pivot: its rest position is the pivot.
    int32_t position[3];
    tree->GetRestPosition(position);
    EXPECT_EQ(position[0], 256);
    EXPECT_EQ(position[1], 0);
    EXPECT_EQ(position[2], 512);
}

TEST(ArticTransforms, TurningTheGeometryLeavesTheTreeWhereItWas)
{
    struct Case {
        int32_t pitch, bank, heading;
    };
    // A quarter turn of heading, an eighth of pitch, and a mixture with a negative angle that is
    // no round part of a turn.
    for (const Case& c : {Case{0, 0, 16384}, Case{8192, 0, 0}, Case{1234, -4321, 20000}}) {
        std::unique_ptr<CArticModel> tree = makeTransformTree();
        const std::vector<SVector> before = rootFramePoints(*tree);
        const std::vector<SVector> geometry = partVertices(*tree);
        tree->RotateGeometry(c.pitch, c.bank, c.heading);
        expectNear(rootFramePoints(*tree), before, 0.01);
        // The part geometry itself turned.
        const std::vector<SVector> turned = partVertices(*tree);
        // Sums the change of each coordinate over the nine vertices, in feet. A RotateGeometry
        // that did nothing would pass the check above but leave this sum at 0.
        double moved = 0;
        for (size_t i = 0; i < turned.size(); ++i)
            moved += std::fabs(turned[i].x - geometry[i].x) + std::fabs(turned[i].y - geometry[i].y) +
                     std::fabs(turned[i].z - geometry[i].z);
        EXPECT_GT(moved, 1.0)
            << c.pitch << " " << c.bank << " " << c.heading;
    }
}

TEST(ArticTransforms, TurningOnePartTouchesOnlyItsGeometry)
{
    struct Case {
        int32_t index;
        size_t turnedNode;  // pre-order position of the node that turns
    };
    // Index 99 lies far beyond the four nodes, and the turn is then expected on the root.
    for (const Case& c : {Case{2, 2}, Case{1, 1}, Case{99, 0}}) {
        std::unique_ptr<CArticModel> tree = makeTransformTree();
        const std::vector<SVector> before = rootFramePoints(*tree);
        std::vector<std::vector<SVector>> geometry;
        for (CArticModel* node : preOrder(*tree)) {
            // Added for the site too, where it stays empty, so that geometry[n] matches nodes[n].
            geometry.emplace_back();
            if (CArticPart* part = node->GetPart())
                for (int i = 0; i < part->vertexCount; ++i)
                    geometry.back().emplace_back(part->Vertex(i).x, part->Vertex(i).y, part->Vertex(i).z);
        }
        tree->RotatePartGeometry(c.index, 0, 0, 16384);
        expectNear(rootFramePoints(*tree), before, 0.01);
        const std::vector<CArticModel*> nodes = preOrder(*tree);
        for (size_t n = 0; n < nodes.size(); ++n) {
            if (!nodes[n]->GetPart()) continue;
            const CPartVertex& v = nodes[n]->GetPart()->Vertex(1);
            // A turn about the up axis leaves y alone, so only x and z are compared. Vertex 1 lies
            // off that axis in each part; vertex 0 of the root is (0, 0, 0) and would not show the
            // turn. The root's (2, 0, 0) ends with x near 0 and z near 2 or -2, a change of about
            // 4.
            const bool moved = std::fabs(v.x - geometry[n][1].x) + std::fabs(v.z - geometry[n][1].z) > 0.1;
            EXPECT_EQ(moved, n == c.turnedNode) << "index " << c.index << " node " << n;
        }
    }
}

// The opposite of RotateGeometry: the stored vertices must stay exactly equal, while all points in
// the root's frame turn together.
TEST(ArticTransforms, ReorientTurnsTheFramesAndNotTheGeometry)
{
    std::unique_ptr<CArticModel> tree = makeTransformTree();
    const std::vector<SVector> before = rootFramePoints(*tree);
    const std::vector<SVector> geometry = partVertices(*tree);
    tree->Reorient(0, 0, 16384);
    ASSERT_EQ(partVertices(*tree).size(), geometry.size());
    for (size_t i = 0; i < geometry.size(); ++i) {
        EXPECT_EQ(partVertices(*tree)[i].x, geometry[i].x);
        EXPECT_EQ(partVertices(*tree)[i].y, geometry[i].y);
        EXPECT_EQ(partVertices(*tree)[i].z, geometry[i].z);
    }
    // Everything is turned a quarter about the up axis in the root's frame.
    STransform turn;
    turn.BuildForward(0, 0, 16384, 0, 0, 0);
    std::vector<SVector> expected;
    for (const SVector& p : before) {
        SVector q;
        turn.TransformPoint(q, p);
        expected.push_back(q);
    }
    expectNear(rootFramePoints(*tree), expected, 0.01);
    // The children keep their placement on their parents.
    int32_t angles[3];
    preOrder(*tree)[2]->GetRestAngles(angles);
    EXPECT_NEAR(angles[0], 4096, 1);
    EXPECT_NEAR(angles[1], 2048, 1);
    EXPECT_NEAR(angles[2], 0, 1);
}

TEST(ArticTransforms, ResettingTheRestPositionKeepsTheAngles)
{
    std::unique_ptr<CArticModel> tree = makeTransformTree();
    CArticModel* child = tree->GetChild(0);
    child->ResetRestPosition();
    int32_t position[3], angles[3];
    child->GetRestPosition(position);
    child->GetRestAngles(angles);
    // The OR of the three is 0 only if each one is 0.
    EXPECT_EQ(position[0] | position[1] | position[2], 0);
    EXPECT_EQ(angles[2], 16384);
    SVector origin;
    // The relative transform is checked besides the whole-unit fields, since a reset of the fields
    // alone would leave the node drawn at its old place.
    child->GetRelativeRestTransform().TransformPoint(origin, SVector(0, 0, 0));
    EXPECT_NEAR(origin.x, 0, 1e-12);
    EXPECT_NEAR(origin.y, 0, 1e-12);
    EXPECT_NEAR(origin.z, 0, 1e-12);
}

}  // namespace
