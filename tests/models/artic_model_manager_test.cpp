// The articulated model manager: parts driven by name in every level of
// detail, unit conversions, reads from the sim model, the lookup cache and
// callbacks carried across level-of-detail switches.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "artic_test_support.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/vrk_str.h"
#include "model_test_support.h"
#include "models/artic/artic_model_manager.h"
#include "scenery/objects/model_services.h"
#include "sim/damage_region.h"

using namespace artic_test;

namespace {

constexpr double kArticModelManagerPi = 3.14159265358979323846;

class ArticManagerTest : public models_test::ModelSceneTest {
protected:
    // A tree "body" with the named parts below it.
    static CArticModel* tree(std::initializer_list<const char*> parts)
    {
        // The named parts all hang directly from "body", and RenumberParts runs once the last of
        // them is linked so that the indices cover the whole tree. A tree handed to AddEntry is
        // not deleted by the tests afterwards; one that is never handed over must be deleted by
        // its test.
        CArticModel* root = node("body");
        for (const char* part : parts) node(part, root);
        root->RenumberParts();
        return root;
    }
};

TEST_F(ArticManagerTest, TheProgramMakesArticulatedManagers)
{
    std::unique_ptr<CModelManagerInterface> made(gModelPartFactory.createModelManager());
    EXPECT_NE(dynamic_cast<CArticModelManager*>(made.get()), nullptr);
}

TEST_F(ArticManagerTest, RadiansAndFeetTruncateTowardZeroAndSaturate)
{
    // Converting an out-of-range double or a NaN to an integer is undefined in C++, so the
    // conversion has to settle these inputs itself: NaN becomes 0 and values too large either way
    // stop at the int32_t limits. The negative quarter turn gives -16383, where rounding down
    // would give -16384.
    struct Case {
        double radians;
        int32_t angle;
    };
    const Case cases[] = {
        {kArticModelManagerPi / 2, 16383},  // 16383.4, not 16384 as 10430.38 would give
        {-kArticModelManagerPi / 2, -16383},
        {std::nan(""), 0},
        {1e12, INT32_MAX},
        {-1e12, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(radiansToAngle(c.radians), c.angle) << c.radians;

    CArticModelManager manager;
    manager.AddEntry("truck.arm", tree({"wheel"}), "comp", 0);
    // Feet become units of 1/256 foot. -1.001 * 256 is -256.256, which truncates to -256 where
    // rounding down would give -257; 2.0 * 256 is exactly 512; and 1e12 feet does not fit, so it
    // stops at INT32_MAX.
    manager.SetPartPosition("wheel", SVector(-1.001, 2.0, 1e12));
    int32_t x, y, z;
    manager.GetPartPositionInt("wheel", x, y, z);
    EXPECT_EQ(x, -256);
    EXPECT_EQ(y, 512);
    EXPECT_EQ(z, INT32_MAX);
}

TEST_F(ArticManagerTest, AngleVectorsMapYToHeadingAndZToBank)
{
    CArticModelManager manager;
    manager.AddEntry("truck.arm", tree({"wheel"}), "comp", 0);
    struct Case {
        SVector radians;
        int32_t pitch, bank, heading;
    };
    // Each row turns one axis only, so a value landing in the wrong field shows at once. The
    // vector runs x, y, z while the results run pitch, bank, heading, which is why y fills the
    // last column and z the middle one. An eighth of a turn is cut to 8191, not rounded to 8192.
    const Case cases[] = {
        {SVector(0, kArticModelManagerPi / 2, 0), 0, 0, 16383},
        {SVector(0, 0, kArticModelManagerPi / 2), 0, 16383, 0},
        {SVector(kArticModelManagerPi / 4, 0, 0), 8191, 0, 0},
    };
    for (const Case& c : cases) {
        manager.SetPartRotation("wheel", c.radians);
        int32_t pitch, bank, heading;
        manager.GetPartRotationInt("wheel", pitch, bank, heading);
        EXPECT_EQ(pitch, c.pitch);
        EXPECT_EQ(bank, c.bank);
        EXPECT_EQ(heading, c.heading);
    }
    manager.SetPartRotation("wheel", SVector(0, kArticModelManagerPi / 2, 0));
    SVector back;
    manager.GetPartRotation("wheel", back);
    // The way back uses pi / 32768 per unit, so the truncation on the way in is not undone: a
    // quarter turn of 1.570796 radians reads back as about 1.570700. Code that reads a rotation
    // and sets it again cannot count on getting the same number.
    EXPECT_DOUBLE_EQ(back.y, 16383 * kArticModelManagerPi / 32768);
    EXPECT_EQ(back.x, 0.0);
    // The simulation's interface reads the same.
    EXPECT_DOUBLE_EQ(manager.GetPartRotation(VRKStr("wheel")).y, back.y);
}

TEST_F(ArticManagerTest, SettersReachEveryLevelAndReadsComeFromTheSimModel)
{
    // The three levels differ on purpose: the wheel is in two of them, the door only in the low
    // one and neither in the third. The sim model is the "comp" entry, which has no door.
    CArticModelManager manager;
    CArticModel* high = tree({"wheel"});
    CArticModel* low = tree({"wheel", "door"});
    CArticModel* other = tree({});
    manager.AddEntry("truckh.arm", high, "comp", 100);
    manager.AddEntry("truckl.arm", low, "lowd", 10);
    manager.AddEntry("trucko.arm", other, "none", 1);
    EXPECT_EQ(manager.GetSimModel(), high);
    std::vector<std::string> called;
    // The result counts the levels in which the part was found, here the high and the low one.
    // Nothing is drawn in this test, so the callback never runs.
    EXPECT_EQ(manager.AddPartCallback("wheel", [](void*) { return 1; }, &called, nullptr), 2);
    manager.SetPartPositionInt("door", 7, 8, 9);
    int32_t x, y, z;
    low->FindPart("door")->GetPosition(x, y, z);
    EXPECT_EQ(x, 7);
    // Only the low level has the door: reads from the sim model give zeros.
    manager.GetPartPositionInt("door", x, y, z);
    // x still held 7 from the read above, so the zero shows that a missing part overwrites the
    // caller's variables and does not leave them alone.
    EXPECT_EQ(x, 0);
    manager.HidePart("wheel");
    EXPECT_EQ(high->FindPart("wheel")->IsHidden(), 1);
    EXPECT_EQ(low->FindPart("wheel")->IsHidden(), 1);
    // A state of true means shown: it clears the hidden flag that HidePart set just before.
    manager.SetPartState(VRKStr("wheel"), true);
    EXPECT_EQ(low->FindPart("wheel")->IsHidden(), 0);
    // The moving parts of the simulation hide and show by name too.
    CArticPartModel& parts = manager;
    parts.HidePart(VRKStr("door"));
    EXPECT_EQ(low->FindPart("door")->IsHidden(), 1);
    parts.ShowPart(VRKStr("door"));
    EXPECT_EQ(low->FindPart("door")->IsHidden(), 0);
    EXPECT_TRUE(manager.HasPart(VRKStr("door")));
    EXPECT_FALSE(manager.HasPart(VRKStr("Door")));
    // Rotation adds to what is there, so two calls of 100 give 200; a setter would leave 100.
    manager.RotatePartInt("wheel", 0, 0, 100);
    manager.RotatePartInt("wheel", 0, 0, 100);
    int32_t pitch, bank, heading;
    manager.GetPartRotationInt("wheel", pitch, bank, heading);
    EXPECT_EQ(heading, 200);
}

TEST_F(ArticManagerTest, WithoutASimEntryDamageRegionsAreAbsent)
{
    CArticModelManager manager;
    // The model does carry a damage region, so the empty answers below come from the tag: no entry
    // is the sim model, and the manager must answer each query without following a null pointer.
    CArticModel* model = tree({"gear"});
    model->FindPart("gear")->AddDamageRegion(new CDamageRegion);
    manager.AddEntry("truck.arm", model, "other", 0);
    EXPECT_EQ(manager.GetSimModel(), nullptr);
    EXPECT_EQ(manager.HasDamageRegions(), 0);
    EXPECT_FALSE(manager.HasBoundingSurfaces());
    CScrapePointList points;
    manager.ListScrapePoints(points);
    EXPECT_TRUE(points.isEmpty());
}

TEST_F(ArticManagerTest, AnObjectsCallbackAndAnglesReachThePartThroughTheSimulationsInterface)
{
    CArticModelManager manager;
    CArticModel* high = tree({"light"});
    manager.AddEntry("beach.arm", high, "comp", 100);
    manager.SelectTag("comp");
    // The callback gets two pointers, the object it was registered with and the extra data. The
    // object counts the calls and keeps the second pointer, so the test can compare its address.
    struct SCalls {
        int count = 0;
        void* data = nullptr;
    } calls;
    int data = 0;
    CModelManagerInterface& asked = manager;
    auto draw = [](void* object, void* with) {
        auto* c = static_cast<SCalls*>(object);
        ++c->count;
        c->data = with;
    };
    // The result is again a count of levels: 1 for the light, and 0 for a name that no tree has,
    // which is not an error.
    EXPECT_EQ(asked.AddPartCallback(VRKStr("light"), draw, &calls, &data), 1);
    EXPECT_EQ(asked.AddPartCallback(VRKStr("lens"), draw, &calls, &data), 0);
    manager.Draw();
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.data, &data);
    // Pitch, heading, bank in the interface's order; the tree keeps them as
    // pitch, bank, heading.
    asked.SetPartAngles(VRKStr("light"), 1, 16384, 3);
    // The three values differ, so an exchange of bank and heading between the two orders could not
    // pass unnoticed.
    int32_t pitch, bank, heading;
    manager.GetPartRotationInt("light", pitch, bank, heading);
    EXPECT_EQ(pitch, 1);
    EXPECT_EQ(bank, 3);
    EXPECT_EQ(heading, 16384);
}

TEST_F(ArticManagerTest, ASwitchBySizeLeavesTheCallbacksBehind)
{
    CArticModelManager manager;
    CArticModel* high = tree({"rotor"});
    CArticModel* low = tree({"rotor"});
    // Both entries share one tag and differ only in size, so SelectByPixels moves between them
    // without a change of tag.
    manager.AddEntry("heli1.arm", high, "comp", 200);
    manager.AddEntry("heli2.arm", low, "comp", 20);
    manager.SelectTag("comp");
    ASSERT_EQ(manager.GetCurrentModel(), high);
    int calls = 0;
    // The callback goes straight onto the high tree, because adding it through the manager would
    // put it on both levels. The comma expression counts the call and then returns 1, which lets
    // the part be drawn.
    high->AddPartCallback("rotor", [](void* data) { return ++*static_cast<int*>(data), 1; }, &calls, nullptr);
    manager.SelectByPixels(20);
    ASSERT_EQ(manager.GetCurrentModel(), low);
    EXPECT_EQ(low->FindPart("rotor")->GetCallbackCount(), 0);
    EXPECT_EQ(high->FindPart("rotor")->GetCallbackCount(), 1);
}

TEST_F(ArticManagerTest, SelectDefaultMovesTheCallbacksToTheNewTree)
{
    CArticModelManager manager;
    CArticModel* high = tree({"rotor"});
    CArticModel* low = tree({"rotor"});
    manager.AddEntry("heli1.arm", high, "comp", 200);
    manager.AddEntry("heli2.arm", low, "lowd", 20);
    manager.SelectTag("lowd");
    ASSERT_EQ(manager.GetCurrentModel(), low);
    int calls = 0;
    low->AddPartCallback("rotor", [](void* data) { return ++*static_cast<int*>(data), 1; }, &calls, nullptr);
    // Unlike the switch by size, this one takes the callbacks along: the old tree ends with none
    // and the new tree with one. Drawing then counts exactly one call, so the data pointer moved
    // with the callback and it was not doubled.
    manager.SelectDefault();
    ASSERT_EQ(manager.GetCurrentModel(), high);
    EXPECT_EQ(low->FindPart("rotor")->GetCallbackCount(), 0);
    EXPECT_EQ(high->FindPart("rotor")->GetCallbackCount(), 1);
    manager.Draw();
    EXPECT_EQ(calls, 1);
}

TEST_F(ArticManagerTest, TheLookupCacheNeverGivesANodeOfADestroyedModel)
{
    CArticModel* first = tree({"wheel"});
    CArticModel* found = CArticModelManager::FindPartCached(first, "wheel");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(CArticModelManager::FindPartCached(first, "wheel"), found);
    delete first;
    // A new tree, likely at the same address: its own node is found.
    CArticModel* second = tree({"wheel"});
    // If an entry for the first tree outlived it, a match on address and name would return a freed
    // node here. FindPart searches the tree itself and so gives the answer to compare with.
    CArticModel* again = CArticModelManager::FindPartCached(second, "wheel");
    EXPECT_EQ(again, second->FindPart("wheel"));
    EXPECT_EQ(CArticModelManager::FindPartCached(nullptr, "wheel"), nullptr);
    delete second;
}

TEST_F(ArticManagerTest, TheSimTagIsWrittenFirstAndReadBack)
{
    CArticModelManager manager;
    manager.AddEntry("truck.arm", tree({}), "comp", 0);
    CMemoryStream out(4096, STag('levl'), true, kTextStream);
    manager.WriteObject(out);
    const std::string text(out.GetBuffer());
    const size_t sim = text.find("<simu> ---- sim model ----");
    ASSERT_NE(sim, std::string::npos) << text;
    EXPECT_LT(sim, text.find("<modl>"));
    // The search starts at the sim chunk, so a "comp" that appears earlier in the text does not
    // count.
    EXPECT_NE(text.find("comp", sim), std::string::npos);

    CArticModelManager copy;
    // Assign has to carry the sim tag as well as the entries, or the copy would find no sim model.
    // The copy's sim model is a different object, so each manager has its own tree.
    copy.Assign(manager);
    EXPECT_STREQ(copy.GetSimTag(), "comp");
    EXPECT_NE(copy.GetSimModel(), nullptr);
    EXPECT_NE(copy.GetSimModel(), manager.GetSimModel());
}

}  // namespace
