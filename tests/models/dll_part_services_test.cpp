// The add-on entries on the named parts of an object's articulated model:
// moved, turned, shown and hidden in every level of detail, read from the
// sim model, and nothing for objects without such a model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "artic_test_support.h"
#include "model_test_support.h"
#include "models/artic/artic_model_manager.h"
#include "models/artic/dll_part_services.h"
#include "scenery/objects/model_object.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_records.h"
#include "sim/situation.h"
#include "support/restored_value.h"

using namespace artic_test;

namespace {

// A model object that holds the model manager it is given, as one that read
// an articulated model file does.
class PartedObject : public CModelObject {
public:
    // The manager goes straight into the inherited mModelManager, so a test gets an articulated
    // object without reading a model file.
    explicit PartedObject(CModelManagerInterface* manager) { mModelManager = manager; }
};

// Builds one situation with three kinds of object: one holding a manager with two part trees, a
// model object without a manager and a plain world object. The tests call the entries through
// mServices and then look at the trees in mTrees directly.
class DLLPartServices : public models_test::ModelSceneTest {
protected:
    void SetUp() override
    {
        models_test::ModelSceneTest::SetUp();
        // The provided table is emptied first, then the part entries are installed, and only then
        // is mServices filled. Filling it earlier would miss the entries under test.
        providedDLLServices() = SDLLServices{};
        installDLLPartServices();
        fillDLLServices(mServices);
        // The handles name objects by serial number, so the global has to point at the situation
        // that add() puts the objects in.
        gSituation = &mSituation;
        // Two levels of detail, each with its own "flap" under "body".
        auto* manager = new CArticModelManager;
        for (const char* entry : {"plane.arm", "far.arm"}) {
            CArticModel* root = node("body");
            node("flap", root);
            // Renumbering comes after the flap has been attached, so that it covers the whole
            // tree.
            root->RenumberParts();
            // Comparing with a std::string compares the characters; two plain char pointers would
            // compare addresses. Both tags are four characters long, hence the space in "far ".
            manager->AddEntry(entry, root, entry == std::string("plane.arm") ? "comp" : "far ", 0);
            // The roots are kept only to look into them later; the fixture does not delete them.
            mTrees.push_back(root);
        }
        mParted = add(new PartedObject(manager));
        mPlain = add(new CModelObject);
        mWorld = add(new CWorldObject);
    }

    // The serial number is read after the object has joined the situation, and the handle carries
    // that number instead of a pointer.
    SDLLObjectHandle add(CWorldObject* object)
    {
        mSituation.AddWorldObject(object);
        return SDLLObjectHandle{object->GetSerialNumber(), 'wobj', 'mobj'};
    }
    // The flap of every level of detail.
    std::vector<CArticModel*> flaps() const
    {
        std::vector<CArticModel*> found;
        for (CArticModel* tree : mTrees) found.push_back(tree->FindPart("flap"));
        return found;
    }

    // These two are constructed before SetUp changes either global. Members are destroyed in
    // reverse order, so both also outlive mSituation.
    test_support::RestoredValue<SDLLServices> mProvided{providedDLLServices()};
    test_support::RestoredValue<CSituation*> mGlobal{gSituation};
    SDLLServices mServices{};
    CSituation mSituation;
    std::vector<CArticModel*> mTrees;
    SDLLObjectHandle mParted{}, mPlain{}, mWorld{};
};

TEST_F(DLLPartServices, PartsMoveAndTurnInEveryLevelOfDetail)
{
    // Each value is a whole number of 1/256 ft (1.5 is 384, -2.0 is -512, 3.25 is 832), so the
    // values read back can be compared exactly.
    SDLLVector feet{1.5, -2.0, 3.25};
    ASSERT_EQ(mServices.dllSetPartPosition(&mParted, "flap", &feet), 1);
    SDLLVector back{};
    ASSERT_EQ(mServices.dllGetPartPosition(&mParted, "flap", &back), 1);
    EXPECT_EQ(back.x, 1.5);
    EXPECT_EQ(back.y, -2.0);
    EXPECT_EQ(back.z, 3.25);

    // Angles are compared within 1e-3, since a round trip through the model need not return the
    // exact radians.
    SDLLVector radians{0.25, -0.5, 0.0};
    ASSERT_EQ(mServices.dllSetPartRotation(&mParted, "flap", &radians), 1);
    SDLLVector turned{};
    ASSERT_EQ(mServices.dllGetPartRotation(&mParted, "flap", &turned), 1);
    EXPECT_NEAR(turned.x, 0.25, 1e-3);
    EXPECT_NEAR(turned.y, -0.5, 1e-3);
    // Turning adds to the rotation the part has.
    SDLLVector more{0.25, 0.0, 0.0};
    // 0.25 is there already, so adding 0.25 must read 0.5; an entry that set the angle instead
    // would read 0.25.
    ASSERT_EQ(mServices.dllRotatePart(&mParted, "flap", &more), 1);
    ASSERT_EQ(mServices.dllGetPartRotation(&mParted, "flap", &turned), 1);
    EXPECT_NEAR(turned.x, 0.5, 1e-3);

    // Every level of detail took the same pose.
    std::vector<CArticModel*> all = flaps();
    ASSERT_EQ(all.size(), 2u);
    int32_t x[2], y[2], z[2];
    // The positions come from the trees themselves, because reading through the service would not
    // show whether both levels were moved.
    for (int i = 0; i < 2; ++i) all[static_cast<size_t>(i)]->GetPosition(x[i], y[i], z[i]);
    EXPECT_EQ(x[0], x[1]);
    EXPECT_EQ(z[0], z[1]);
    EXPECT_EQ(x[0], 384);  // 1.5 ft in 1/256 ft

    ASSERT_EQ(mServices.dllHidePart(&mParted, "flap"), 1);
    for (CArticModel* flap : flaps()) EXPECT_EQ(flap->IsHidden(), 1);
    ASSERT_EQ(mServices.dllShowPart(&mParted, "flap"), 1);
    for (CArticModel* flap : flaps()) EXPECT_EQ(flap->IsHidden(), 0);
}

TEST_F(DLLPartServices, AMissingPartReadsAsZerosAndOtherObjectsAnswerZero)
{
    // Starting from 9.0 shows that the zeros were written by the call. The call still answers 1,
    // because the object has a model and only the part is missing.
    SDLLVector position{9.0, 9.0, 9.0};
    SDLLVector angles{9.0, 9.0, 9.0};
    EXPECT_EQ(mServices.dllGetPartPlacement(&mParted, "rudder", &position, &angles), 1);
    EXPECT_EQ(position.x + position.y + position.z + angles.x + angles.y + angles.z, 0.0);
    EXPECT_EQ(mServices.dllGetPartPosition(&mParted, "rudder", &position), 1);
    EXPECT_EQ(position.x + position.y + position.z, 0.0);

    SDLLObjectHandle unknown{-5, 'wobj', 'mobj'};
    // Each case spoils either the handle or the part name, and every entry called in the loop has
    // to refuse it.
    struct Case {
        const char* name;
        SDLLObjectHandle* handle;
        const char* part;
    };
    const Case cases[] = {
        {"a model object without an articulated model", &mPlain, "flap"},
        {"a plain world object", &mWorld, "flap"},
        {"an unknown id", &unknown, "flap"},
        {"no handle", nullptr, "flap"},
        {"no part name", &mParted, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDLLVector out{7.0, 7.0, 7.0};
        EXPECT_EQ(mServices.dllGetPartPosition(c.handle, c.part, &out), 0);
        EXPECT_EQ(out.x, 7.0);  // nothing written
        // The vector passed here is a valid one, so the 0 can only come from the handle or the
        // part name.
        EXPECT_EQ(mServices.dllSetPartRotation(c.handle, c.part, &out), 0);
        EXPECT_EQ(mServices.dllRotatePart(c.handle, c.part, &out), 0);
        EXPECT_EQ(mServices.dllSetPartPlacement(c.handle, c.part, &out, &out), 0);
        EXPECT_EQ(mServices.dllHidePart(c.handle, c.part), 0);
        EXPECT_EQ(mServices.dllShowPart(c.handle, c.part), 0);
    }
    // With a good handle and a part that exists, a null output pointer alone also makes the answer
    // 0.
    EXPECT_EQ(mServices.dllGetPartPosition(&mParted, "flap", nullptr), 0);
}

} // namespace
