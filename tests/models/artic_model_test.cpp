// Articulated models: linking and searching the tree, placements, boxes,
// drawing with callbacks and hidden parts, the matrix stack on every way out,
// copies and damage regions.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "artic_test_support.h"
#include "model_test_support.h"
#include "models/artic/artic_model.h"
#include "models/parts/artic_part.h"
#include "render/pipeline/matrix_stack.h"
#include "sim/damage_region.h"
#include "support/joined_text.h"

using namespace artic_test;
using render_test::thrownMessage;

namespace {

class ArticModelTest : public models_test::ModelSceneTest {
protected:
    void SetUp() override
    {
        ModelSceneTest::SetUp();
        // The log is static and outlives each test, so the draws of an earlier test would
        // otherwise turn up in the next one's expected list.
        CFakeGeometry::log.clear();
    }
};

// Nodes with the given parent indices, named n0, n1, ...
std::vector<CArticModel*> nodesWithParents(const std::vector<int32_t>& parents)
{
    // The nodes come back unlinked, holding only a parent index, and belong to the caller. After a
    // successful LinkParts the tests delete only the root; after a refused one they delete each
    // node.
    std::vector<CArticModel*> nodes;
    for (size_t i = 0; i < parents.size(); ++i) {
        auto* made = new CArticModel;
        made->SetPartName(test_support::numbered("n", i).c_str());
        made->SetParentIndex(parents[i]);
        nodes.push_back(made);
    }
    return nodes;
}

// Only for nodes that LinkParts refused. Were any still linked, deleting a parent and then its
// child could free the child twice.
void deleteAll(std::vector<CArticModel*>& nodes)
{
    for (CArticModel* made : nodes) delete made;
}

TEST_F(ArticModelTest, LinkPartsRefusesBadParentsAndKeepsTheNodesUnlinked)
{
    struct Case {
        std::vector<int32_t> parents;
        const char* message;
    };
    // Node 0 is the root with parent -1, and the message names the first node at fault. With two
    // nodes the valid parents are 0 and 1, so 2 is one past the end. In {-1, 2, 1} both indices
    // are in range, but n1 and n2 point at each other and never reach the root, so a range check
    // alone would accept them.
    const Case cases[] = {
        {{-1, 2}, "LinkParts: bad parent index n1"},          // one past the end
        {{-1, -2}, "LinkParts: bad parent index n1"},         // below -1
        {{-1, 1}, "LinkParts: bad parent index n1"},          // its own parent
        {{-1, 2, 1}, "LinkParts: bad parent index n1"},       // a cycle beside the root
        {{-1, 0, -1}, "LinkParts: bad parent index n2"},      // a second root
    };
    for (const Case& c : cases) {
        std::vector<CArticModel*> nodes = nodesWithParents(c.parents);
        EXPECT_EQ(thrownMessage([&] { CArticModel::LinkParts(nodes.data(), static_cast<int>(nodes.size())); }),
            c.message);
        // A refusal must leave no half-built tree: no node has gained a child, even where an
        // earlier node had a good parent, as n1 does in the last case. The separate deletes that
        // follow depend on this.
        for (CArticModel* made : nodes) EXPECT_EQ(made->GetChildCount(), 0);
        deleteAll(nodes);
    }
}

TEST_F(ArticModelTest, LinkPartsTakesFortyFourChildrenAndRefusesTheFortyFifth)
{
    for (int children : {44, 45}) {
        // One entry for the root and one for each child, so 44 children make 45 nodes, all but the
        // first with parent 0.
        std::vector<int32_t> parents(static_cast<size_t>(children) + 1, 0);
        parents[0] = -1;
        std::vector<CArticModel*> nodes = nodesWithParents(parents);
        if (children == 44) {
            CArticModel* root = CArticModel::LinkParts(nodes.data(), static_cast<int>(nodes.size()));
            ASSERT_EQ(root, nodes[0]);
            EXPECT_EQ(root->GetChildCount(), 44);
            EXPECT_EQ(root->GetChild(43)->GetParent(), root);
            delete root;
        } else {
            EXPECT_EQ(thrownMessage([&] { CArticModel::LinkParts(nodes.data(), static_cast<int>(nodes.size())); }),
                "Too many children per parent");
            deleteAll(nodes);
        }
    }
    // AddChild keeps the same limit when a tree is built by hand. The refused node stays with the
    // caller, which is why it is deleted separately from the parent.
    CArticModel* parent = node("p");
    for (int i = 0; i < 44; ++i) node("c", parent, false);
    auto* extra = new CArticModel;
    EXPECT_EQ(thrownMessage([&] { parent->AddChild(extra); }), "Too many children per parent");
    delete extra;
    delete parent;
}

TEST_F(ArticModelTest, LinkPartsRefusesChainsDeeperThanSixtyFourLevels)
{
    for (int levels : {64, 65}) {
        std::vector<int32_t> parents;
        // Node i has parent i - 1, which gives the root its -1 and makes one long chain. Depth
        // counts the steps below the root, so 64 levels take 65 nodes.
        for (int i = 0; i <= levels; ++i) parents.push_back(i - 1);
        std::vector<CArticModel*> nodes = nodesWithParents(parents);
        if (levels == 64) {
            CArticModel* root = CArticModel::LinkParts(nodes.data(), static_cast<int>(nodes.size()));
            EXPECT_EQ(root->Depth(), 64);
            delete root;
        } else {
            EXPECT_EQ(thrownMessage([&] { CArticModel::LinkParts(nodes.data(), static_cast<int>(nodes.size())); }),
                "Model tree deeper than 64 levels");
            deleteAll(nodes);
        }
    }
}

TEST_F(ArticModelTest, FindPartSearchesInPreOrderWithCase)
{
    // The numbers follow the search order: body 0, wing 1, the flap under the wing 2, the flap
    // under the body 3. A search level by level would meet the second flap first, so the duplicate
    // name tells the two orders apart.
    std::unique_ptr<CArticModel> root(node("body"));
    CArticModel* wing = node("wing", root.get());
    CArticModel* flap = node("flap", wing);
    CArticModel* secondFlap = node("flap", root.get());
    root->RenumberParts();
    EXPECT_EQ(root->FindPart("flap"), flap);
    EXPECT_EQ(root->FindPart("Flap"), nullptr);
    EXPECT_EQ(root->FindPart("body"), root.get());
    EXPECT_EQ(root->FindPartByIndex(3), secondFlap);
    EXPECT_EQ(flap->GetIndex(), 2);
    EXPECT_EQ(flap->GetParentIndex(), 1);
    EXPECT_EQ(secondFlap->GetParentIndex(), 0);
}

TEST_F(ArticModelTest, RotateWrapsAsThirtyTwoBitWords)
{
    CArticModel part;
    part.SetRotation(INT32_MAX, -5, 100);
    // Signed overflow is undefined in C++, so the sums must be made in a way that wraps. INT32_MAX
    // + 1 becomes INT32_MIN; -5 + INT32_MIN is -2147483653, which wraps to 2147483643, or
    // INT32_MAX - 4; and 100 - 200 is a plain -100.
    part.Rotate(1, INT32_MIN, -200);
    int32_t pitch, bank, heading;
    part.GetRotation(pitch, bank, heading);
    EXPECT_EQ(pitch, INT32_MIN);
    EXPECT_EQ(bank, INT32_MAX - 4);
    EXPECT_EQ(heading, -100);
}

TEST_F(ArticModelTest, BoxesFollowTheRestPlacementAndTheRadiusAveragesTheExtents)
{
    CArticModel root;
    auto* part = new CArticPart;
    // A 300 x 600 x 900 box (1/256 ft) of two triangles.
    part->AddVertex(0, 0, 0);
    // Vertices are given in feet and boxes are kept in 1/256 foot, hence the divisions.
    part->AddVertex(300 / 256.0f, 600 / 256.0f, 900 / 256.0f);
    part->AddVertex(0, 600 / 256.0f, 0);
    part->AddTriangle(0, 0, 0, 0, 1, 0, 0, 2, 0, 0);
    root.SetPart(part);
    root.ComputeBoundingBox();
    // (300 + 600 + 900) / 3 = 600: the mean of the full extents, not of the half extents and not
    // the distance to a corner.
    EXPECT_EQ(root.GetRadius(), 600);
    const int32_t origin[3] = {0, 0, 0};
    // The heading comes third, and 16384 is a quarter turn. The box was computed before this
    // placement and is not computed again, so GetBoundingBox has to give the turned box by itself.
    const int32_t quarter[3] = {0, 0, 16384};
    root.SetRestPlacement(origin, quarter);
    int32_t minimum[3], maximum[3];
    root.GetBoundingBox(minimum, maximum);
    // x and z extents exchange under a quarter turn of heading.
    EXPECT_NEAR(maximum[0] - minimum[0], 900, 2);
    EXPECT_NEAR(maximum[1] - minimum[1], 600, 2);
    EXPECT_NEAR(maximum[2] - minimum[2], 300, 2);
}

TEST_F(ArticModelTest, ChildBoxesJoinTheParentsThroughTheirPlacement)
{
    std::unique_ptr<CArticModel> root(node("root"));
    CArticModel* child = node("child", root.get());
    const int32_t up[3] = {0, 2560, 0};
    const int32_t none[3] = {0, 0, 0};
    child->SetRestPlacement(up, none);
    // The current offset is set before ComputeBoundingBox, which takes it in together with the
    // rest placement. Each node's own box reaches from -256 to 256, so in x the child covers 0 to
    // 512 and the joined box runs from -256 to 512; in y the child's top is at 2560 + 256 = 2816.
    child->SetPosition(256, 0, 0);
    root->ComputeBoundingBox();
    int32_t minimum[3], maximum[3];
    root->GetSubtreeBoundingBox(minimum, maximum);
    EXPECT_EQ(minimum[0], -256);
    EXPECT_EQ(maximum[0], 512);  // the current offset counts in the box
    EXPECT_EQ(maximum[1], 2560 + 256);
    // The node's own box leaves the children out, so its top stays at 256.
    root->GetOwnBoundingBox(minimum, maximum);
    EXPECT_EQ(maximum[1], 256);
}

// Returning 0 keeps the part from being drawn and returning 1 lets it be drawn. Both callbacks log
// their name first, so the test sees that they ran and in which order.
int refuse(void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back("refuse");
    return 0;
}

int allow(void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back("allow");
    return 1;
}

TEST_F(ArticModelTest, CallbacksAndHiddenFlagsDecideWhatIsDrawn)
{
    struct Case {
        const char* what;
        std::vector<int (*)(void*)> wingCallbacks;
        bool hideWing;
        std::vector<std::string> drawn;
        std::vector<std::string> called;
    };
    // A refusal drops only the part itself: the flap below the wing is still drawn. One refusal is
    // enough, yet the later callbacks still run. Hiding drops the whole subtree, flap included,
    // but a hidden part's own callbacks are called all the same.
    const Case cases[] = {
        {"plain", {}, false, {"draw body", "draw wing", "draw flap"}, {}},
        {"refused then allowed", {&refuse, &allow}, false, {"draw body", "draw flap"}, {"refuse", "allow"}},
        {"allowed", {&allow}, false, {"draw body", "draw wing", "draw flap"}, {"allow"}},
        {"hidden", {}, true, {"draw body"}, {}},
        {"hidden with callback", {&allow}, true, {"draw body"}, {"allow"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CArticModel> root(node("body"));
        CArticModel* wing = node("wing", root.get());
        node("flap", wing);
        root->RenumberParts();
        std::vector<std::string> called;
        for (auto callback : c.wingCallbacks) EXPECT_EQ(root->AddPartCallback("wing", callback, &called, nullptr), 1);
        wing->SetHidden(c.hideWing ? 1 : 0);
        // Cleared for each case, since the cases share the static log and an earlier case's draws
        // would join the next one's.
        CFakeGeometry::log.clear();
        root->Draw();
        EXPECT_EQ(CFakeGeometry::log, c.drawn) << c.what;
        EXPECT_EQ(called, c.called) << c.what;
        EXPECT_EQ(matrixStackDepth(), 0) << c.what;
    }
}

TEST_F(ArticModelTest, CallbackLimitsAndRemoval)
{
    std::unique_ptr<CArticModel> root(node("body"));
    CArticModel* wheel = node("wheel", root.get());
    std::vector<std::string> called;
    // The name is matched with case, so nothing is found, the count is 0 and the wheel does not
    // even get an empty callback list.
    EXPECT_EQ(root->AddPartCallback("Wheel", &allow, &called, nullptr), 0);
    EXPECT_FALSE(wheel->HasCallbackList());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(root->AddPartCallback("wheel", &allow, &called, nullptr), 1);
    EXPECT_EQ(thrownMessage([&] { root->AddPartCallback("wheel", &allow, &called, nullptr); }),
        "Reasonable number of callbacks exceeded for model");
    // Fifty calls succeed and the next one throws, but the count of 51 shows that its callback was
    // already on the list by then. A caller that catches the exception still has that callback
    // registered.
    EXPECT_EQ(wheel->GetCallbackCount(), 51);
    root->RemovePartCallbacks();
    EXPECT_EQ(wheel->GetCallbackCount(), 0);
    // Removal empties the list but keeps it, so HasCallbackList does not tell whether a part has
    // callbacks; the count does.
    EXPECT_TRUE(wheel->HasCallbackList());
}

TEST_F(ArticModelTest, TheSharedClearingReachesArticulatedModels)
{
    CModel* loaded = nullptr;
    {
        std::unique_ptr<CArticModel> root(node("body"));
        node("wheel", root.get());
        root->SetName("truck.arm");
        std::vector<std::string> called;
        root->AddPartCallback("wheel", &allow, &called, nullptr);
        // The call takes no model, so it has to find the tree on its own and go down to the child
        // that holds the callback.
        ClearAllPartCallbacks();
        EXPECT_EQ(root->FindPart("wheel")->GetCallbackCount(), 0);
        loaded = root.get();
    }
    EXPECT_NE(loaded, nullptr);
}

int throwing(void*) { throw std::runtime_error("callback failed"); }

TEST_F(ArticModelTest, DrawingPopsWhatItPushedOnEveryWayOut)
{
    std::unique_ptr<CArticModel> root(node("body"));
    CArticModel* wing = node("wing", root.get());
    wing->SetPosition(10, 0, 0);
    // The exception leaves from inside the child, while the matrices of the nodes above it may
    // still be pushed. Each must be popped as the exception passes, or the next draw would start
    // from a stack that is not empty.
    root->AddPartCallback("wing", &throwing, nullptr, nullptr);
    EXPECT_THROW(root->Draw(), std::runtime_error);
    EXPECT_EQ(matrixStackDepth(), 0);

    // Ten slots: a chain of six nodes that each push twice overflows.
    std::unique_ptr<CArticModel> chain(node("n0"));
    CArticModel* last = chain.get();
    for (int i = 1; i < 6; ++i) {
        last = node("n", last);
        // The rotation gives each child a placement of its own to push; a node that stays in place
        // might need less of the stack. Shadows go down the tree in the same way and must meet the
        // same limit and clean up after it.
        last->SetRotation(0, 0, 100);
    }
    EXPECT_EQ(thrownMessage([&] { chain->Draw(); }), "Matrix unbalance");
    EXPECT_EQ(matrixStackDepth(), 0);
    const SVector light(0, -1, 0);
    EXPECT_EQ(thrownMessage([&] { chain->DrawShadow(light, light); }), "Matrix unbalance");
    EXPECT_EQ(matrixStackDepth(), 0);
}

TEST_F(ArticModelTest, ShadowsStopAtANodeWithoutGeometry)
{
    std::unique_ptr<CArticModel> root(node("body"));
    // This node has no geometry but its child does. The shadow pass stops here and leaves out the
    // child as well, then goes on with the sibling "wing".
    CArticModel* bare = node("bare", root.get(), false);
    node("below", bare);
    node("wing", root.get());
    root->DrawShadow(SVector(0, -1, 0), SVector(0, 0, 0));
    EXPECT_EQ(CFakeGeometry::log, (std::vector<std::string>{"shadow body", "shadow wing"}));
}

TEST_F(ArticModelTest, CopiesAreDeepAndShareLoadedModels)
{
    writeModel("wheel.bin", models_test::boxModel(0, 256));
    std::unique_ptr<CArticModel> root(node("body"));
    CArticModel* wheel = node("wheel", root.get(), false);
    wheel->SetGeometryModel(CreateModelFromFile("wheel.bin"));
    CModel* shared = wheel->GetGeometryModel();
    // One holder counts as 1, so the copy below must raise the count to 2 and its destruction must
    // bring it back to 1.
    ASSERT_EQ(shared->GetReferenceCount(), 1);
    std::vector<std::string> called;
    root->AddPartCallback("wheel", &allow, &called, nullptr);
    auto* region = new CDamageRegion;
    region->name = "tyre";
    wheel->AddDamageRegion(region);
    const int32_t at[3] = {512, 0, 0};
    const int32_t none[3] = {0, 0, 0};
    wheel->SetRestPlacement(at, none);
    root->RenumberParts();

    // On an articulated model AddRef returns a new tree, not the same pointer with a higher count.
    // The caller owns that tree, so a second unique_ptr can hold it without freeing the root
    // twice.
    std::unique_ptr<CArticModel> copy(static_cast<CArticModel*>(root->AddRef()));
    CArticModel* copiedWheel = copy->FindPart("wheel");
    ASSERT_NE(copiedWheel, nullptr);
    EXPECT_NE(copiedWheel, wheel);
    EXPECT_EQ(copiedWheel->GetParent(), copy.get());
    EXPECT_EQ(copiedWheel->GetGeometryModel(), shared);
    EXPECT_EQ(shared->GetReferenceCount(), 2);
    EXPECT_EQ(copiedWheel->GetCallbackCount(), 1);
    ASSERT_EQ(copiedWheel->GetDamageRegionCount(), 1);
    // Damage regions are copied one by one while the loaded geometry is shared, so a change to a
    // region of one tree does not reach the other.
    EXPECT_NE(copiedWheel->GetDamageRegion(0), region);
    EXPECT_STREQ(copiedWheel->GetDamageRegion(0)->name.getText(), "tyre");
    int32_t rest[3];
    copiedWheel->GetRestPosition(rest);
    EXPECT_EQ(rest[0], 512);
    copy.reset();
    EXPECT_EQ(shared->GetReferenceCount(), 1);

    CArticModel withPart;
    withPart.SetPart(new CArticPart);
    // Assigning to a node that already holds a part is refused with an exception.
    EXPECT_EQ(thrownMessage([&] { withPart = *root; }), "Illegal call of operator = ");
}

TEST_F(ArticModelTest, DamageRegionsAndScrapePointsComeInTheRootFrame)
{
    std::unique_ptr<CArticModel> root(node("body"));
    CArticModel* gear = node("gear", root.get());
    const int32_t at[3] = {0, -512, 1024};
    const int32_t none[3] = {0, 0, 0};
    gear->SetRestPlacement(at, none);
    gear->SetPosition(256, 0, 0);
    auto* region = new CDamageRegion;
    // Only a point with collisionPoint set is collected, so the second one, at 10, 10, 10, is left
    // out and the list has a single entry.
    auto* active = new CScrapePoint(region, 0, 0, 0);
    active->collisionPoint = 1;
    region->AddScrapePoint(active);
    region->AddScrapePoint(new CScrapePoint(region, 10, 10, 10));
    gear->AddDamageRegion(region);
    // The region sits on the child, so the root's answer covers its whole subtree.
    EXPECT_EQ(root->HasDamageRegions(), 1);
    EXPECT_EQ(gear->RemoveDamageRegion(nullptr), 0);
    CScrapePointList points;
    root->CollectScrapePoints(&points);
    ASSERT_EQ(points.count(), 1);
    CScrapePoint* point = points.first();
    // The point lies at the gear's origin, so its place in the root frame is the rest placement
    // plus the current offset: (0, -512, 1024) + (256, 0, 0) = (256, -512, 1024).
    EXPECT_EQ(point->location[0], 256);
    EXPECT_EQ(point->location[1], -512);
    EXPECT_EQ(point->location[2], 1024);
    // The model's own point never moves.
    EXPECT_EQ(active->location[0], 0);
}

TEST_F(ArticModelTest, DetailedHitsNameThePartAndComeBackInTheParentFrame)
{
    writeModel("cube.bin", models_test::boxModel(0, 256));
    std::unique_ptr<CArticModel> root(new CArticModel);
    root->SetGeometryModel(CreateModelFromFile("cube.bin"));
    auto* lid = new CArticModel;
    lid->SetGeometryModel(CreateModelFromFile("cube.bin"));
    const int32_t up[3] = {0, 2560, 0};
    const int32_t none[3] = {0, 0, 0};
    lid->SetRestPlacement(up, none);
    root->AddChild(lid);
    root->RenumberParts();
    root->ComputeBoundingBox();
    struct Case {
        double y;  // feet: a vertical segment's top
        int part;
        int32_t pointY;
    };
    // The lid's cube spans 10 to 11 feet and the root's 0 to 1 foot. From 20 feet down the segment
    // meets the lid's top at 2816; from 5 feet it starts below the lid and meets the root's top at
    // 256; from -5 feet it starts below both and hits nothing. A lid hit left in the lid's own
    // frame would read 256 as well.
    const Case cases[] = {{20.0, 1, 2560 + 256}, {5.0, 0, 256}, {-5.0, -1, 0}};
    for (const Case& c : cases) {
        // The hit part is a global that a miss leaves as it was, so without this reset the last
        // case would still see part 0 from the case before.
        gLastHitPart = -1;
        SModelHit hit;
        hit.fraction = 65536;
        const int result = root->HitTestDetail(SVector(0.5, c.y, 0.5), SVector(0.5, -20.0, 0.5), hit);
        EXPECT_EQ(result, c.part >= 0 ? 1 : 0) << c.y;
        EXPECT_EQ(gLastHitPart, c.part) << c.y;
        if (result) {
            EXPECT_NEAR(hit.point[1], c.pointY, 3) << c.y;  // the box test's own precision
        }
        // The plain test must agree with the detailed one on whether anything was hit.
        EXPECT_EQ(root->HitTest(SVector(0.5, c.y, 0.5), SVector(0.5, -20.0, 0.5)), result) << c.y;
    }
}

TEST_F(ArticModelTest, PickingEmptySpaceFindsNoPart)
{
    frame(32);
    lookFrom(0, 0, -2560);
    std::unique_ptr<CArticModel> root(node("body"));
    root->ComputeBoundingBox();
    // Nothing found has to be -1, because 0 is the index of the root itself.
    EXPECT_EQ(root->PickPartAt(0, 0), -1);
}

}  // namespace
