// Shared models: the class from the file name, sharing by name, the list of
// live models, and the errors of bad names and failed loads.
#include <gtest/gtest.h>

#include "foundation/math/vector.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "globe/ground_util.h"
#include "model_test_support.h"
#include "models/bsp/bsp_model.h"
#include "models/shared/mrgl_model.h"
#include "render/pipeline/pipeline.h"
#include "scenery/objects/world_globals.h"

using namespace models_test;
using render_test::thrownMessage;

namespace {

// Loads small model files by name and follows them through the shared list: the extension picks
// the class, a name already loaded gives the same object with one more reference, and the last
// release clears gModelList. A model left unreleased would stay listed and upset the checks that
// expect a null list. The later tests put recorders in place of the drawing hooks to see which
// passes a draw asks for by day and by night; CRecordingHooks restores the model hooks, while the
// tests restore the world hooks themselves.
class ModelTest : public ModelSceneTest {
protected:
    void SetUp() override
    {
        ModelSceneTest::SetUp();
        writeModel("box.bin", boxModel(-256, 256, "brick.raw"));
        CBspBytes bsp;
        // The smallest useful tree: one node without children, holding a texture record and one
        // triangle whose corners all have z = 0.
        bsp.model({{0, 0, 0}, {256, 0, 0}, {0, 256, 0}}, {},
            {SNode{{0, 0, 1, 0}, recordList({textureRecord("wall.raw"), polygon({0, 1, 2})})}});
        writeBytes("models", "tri.bsp", bsp.bytes);
    }
};

// An empty list does not exist as an object, so a null pointer counts as 0.
int listed() { return gModelList ? gModelList->count() : 0; }

// The two files have different names, so they make two entries; once both are released the list is
// gone.
TEST_F(ModelTest, ExtensionsPickTheClassWhateverTheirCase)
{
    CModel* mrgl = CreateModelFromFile("box.BIN");
    CModel* bsp = CreateModelFromFile("tri.Bsp");
    EXPECT_NE(dynamic_cast<CMRGLModel*>(mrgl), nullptr);
    EXPECT_NE(dynamic_cast<CBSPModel*>(bsp), nullptr);
    EXPECT_EQ(listed(), 2);
    mrgl->Release();
    bsp->Release();
    EXPECT_EQ(gModelList, nullptr);
}

// The extension starts at the first dot, so a.b.bin is refused for ".b.bin". The length limit
// covers the whole name: twelve letters and ".bin" make 16. Folder and drive prefixes are not
// stripped, so "/box.bin" fails although box.bin exists.
TEST_F(ModelTest, BadNamesRaiseTheirMessagesAndListNothing)
{
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"box", "model filename (box) needs an extension"},
        {"a.b.bin", "unknown model extension (.b.bin)"},
        {"box.mdl", "unknown model extension (.mdl)"},
        {"abcdefghijkl.bin", "model filename (abcdefghijkl.bin) is longer than 15 characters"},
        {"none.bin", "Unable to get file size: none.bin"},
        {"/box.bin", "Unable to get file size: /box.bin"},
        {"c:box.bin", "Unable to get file size: c:box.bin"},
        {"none.bsp", "Could not open file .\\models\\none.bsp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrownMessage([&] { CreateModelFromFile(c.name); }), c.message) << c.name;
        EXPECT_EQ(gModelList, nullptr) << c.name;
    }
    // An empty or null name means no model and raises nothing.
    EXPECT_EQ(CreateModelFromFile(""), nullptr);
    EXPECT_EQ(CreateModelFromFile(nullptr), nullptr);
    // Fifteen characters are still a name.
    writeModel("abcdefghijk.bin", boxModel(0, 10));
    CModel* model = CreateModelFromFile("abcdefghijk.bin");
    VRKStr name;
    model->GetName(name);
    EXPECT_STREQ(name.getText(), "abcdefghijk.bin");
    model->Release();
}

// The file itself is good, so the error can come only from the class tag.
TEST_F(ModelTest, UnknownClassTagRaises)
{
    EXPECT_EQ(thrownMessage([] { CreateModel("box.bin", 'zzzz'); }), "Model type not in class dictionary");
    EXPECT_EQ(gModelList, nullptr);
}

TEST_F(ModelTest, SameFileIsSharedIgnoringCaseUntilTheLastRelease)
{
    CModel* first = CreateModelFromFile("box.bin");
    CModel* second = CreateModelFromFile("BOX.bin");
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // A look-up adds no reference: the count of 2 from the two creations is used up by two
    // releases, despite the look-ups between them.
    EXPECT_EQ(FindSharedModel("Box.Bin"), first);
    first->Release();
    ASSERT_NE(gModelList, nullptr);
    EXPECT_EQ(FindSharedModel("box.bin"), second);
    second->Release();
    EXPECT_EQ(gModelList, nullptr);
    EXPECT_EQ(FindSharedModel("box.bin"), nullptr);
}

// A model already loaded is kept listed, to show that the failure takes out its own entry and not
// the whole list.
TEST_F(ModelTest, AFailedLoadLeavesTheListAsItWas)
{
    CModel* kept = CreateModelFromFile("box.bin");
    writeBytes("models", "bad.bin", "junk");
    EXPECT_NE(thrownMessage([] { CreateModelFromFile("bad.bin"); }), "");
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(FindSharedModel("bad.bin"), nullptr);
    kept->Release();
}

TEST_F(ModelTest, MrglModelMeasuresAndCollectsTexturesOnce)
{
    CModel* model = CreateModelFromFile("box.bin");
    int32_t lo[3];
    int32_t hi[3];
    model->GetBoundingBox(lo, hi);
    // The renderer's measure of the list.
    EXPECT_EQ(lo[0], -256);
    // The high side measures one less than the 256 in the file, so an extent is 255 + 256 = 511,
    // not 512.
    EXPECT_EQ(hi[2], 255);
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
    EXPECT_EQ(model->GetSize(dx, dy, dz), 511);
    EXPECT_EQ(dx, 511);
    EXPECT_EQ(dy, 511);
    EXPECT_EQ(dz, 511);
    StringList textures;
    // The name is in the list beforehand, so a count of 1 after collecting shows that duplicates
    // are left out.
    textures.add(new VRKStr("brick.raw"));
    model->CollectTextures(&textures);
    EXPECT_EQ(textures.count(), 1);
    StringList files;
    model->AddFiles(&files);
    ASSERT_GE(files.count(), 1);
    EXPECT_STREQ(files.first()->getText(), "models\\box.bin");
    model->Release();
}

// The points are in feet while the box is stored in 1/256 ft, so it reaches from -1 to 1. A line
// at x = 2 therefore misses, and one ending at z = -3 stops 2 ft before the face.
TEST_F(ModelTest, MrglHitTestReachesTheBoxFromOutside)
{
    CModel* model = CreateModelFromFile("box.bin");
    EXPECT_EQ(model->HitTest(SVector(2.0, 0.0, -5.0), SVector(2.0, 0.0, 5.0)), 0) << "passes beside";
    EXPECT_NE(model->HitTest(SVector(0.0, 0.0, -5.0), SVector(0.0, 0.0, 5.0)), 0);
    EXPECT_EQ(model->HitTest(SVector(0.0, 0.0, -5.0), SVector(0.0, 0.0, -3.0)), 0) << "stops short";
    model->Release();
}

// The copy gets its own memory with equal contents, so either model can be released without
// harming the other.
TEST_F(ModelTest, MrglAssignCopiesTheListUnderTheOthersName)
{
    auto* original = static_cast<CMRGLModel*>(CreateModelFromFile("box.bin"));
    auto* copy = static_cast<CMRGLModel*>(CMRGLModel::Create());
    copy->Assign(*original);
    EXPECT_NE(copy->GetMrgl(), original->GetMrgl());
    // The box is built again with the fixture's arguments just to learn how many bytes to compare.
    EXPECT_EQ(std::memcmp(copy->GetMrgl(), original->GetMrgl(), boxModel(-256, 256, "brick.raw").bytes()), 0);
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    EXPECT_STREQ(copy->GetNameText(), "box.bin");
    EXPECT_EQ(copy->GetRadius(), original->GetRadius());
    copy->Release();
    original->Release();
    EXPECT_EQ(gModelList, nullptr);
}

// ---------------------------------------------------------------- drawing hooks

std::vector<std::string>& calls() { return CRecordingHooks::calls; }

std::string weights()
{
    return std::to_string(gDiffuseWeight) + "," + std::to_string(gSpecularWeight);
}

// Kept at namespace scope so that the hook lambdas can read it without capturing anything.
bool gDay = true;

// The weight is raised only while the draw runs: the hook sees 73728, an eighth above 65536, and
// afterwards both weights are back. Draw does not ask for the map; that takes a call of
// DrawEnvironmentMap, which does nothing once the flag is off.
TEST_F(ModelTest, EnvironmentMappedDrawRunsWithRaisedDiffuseWeight)
{
    CRecordingHooks hooks;
    gModelHooks.drawNightLitModel = [](int32_t*) {
        calls().push_back("night " + weights());
        return 1;
    };
    gModelHooks.environmentMapModel = [](int32_t*) { calls().push_back("map"); };
    const SWorldSituationHooks previous = gWorldSituationHooks;
    gDay = false;
    gWorldSituationHooks.isDayMode = [] { return gDay; };
    frame(32);
    lookFrom(0, 0, -4096);
    CModel* model = CreateModelFromFile("box.bin");
    model->SetEnvironmentMapped(1);
    model->Draw();
    EXPECT_EQ(calls(), std::vector<std::string>({"night 73728,65536"}));
    EXPECT_EQ(weights(), "65536,65536");
    model->DrawEnvironmentMap();
    EXPECT_EQ(calls().back(), "map");
    model->SetEnvironmentMapped(0);
    calls().clear();
    model->DrawEnvironmentMap();
    EXPECT_TRUE(calls().empty());
    model->Release();
    // CRecordingHooks covers only the model hooks, so this must be put back by hand or later tests
    // would see night.
    gWorldSituationHooks = previous;
}

// A result of 0 means the pass could not draw. The model then turns its own night lighting off, so
// the next draw skips the hook.
TEST_F(ModelTest, NightPassThatFailsIsNotTriedAgain)
{
    CRecordingHooks hooks;
    gModelHooks.drawNightLitModel = [](int32_t*) {
        calls().push_back("night");
        // Leaves the render state changed on purpose, so that Draw has something to reset.
        setTranslucency(100);
        setBlendMode(1);
        return 0;
    };
    const SWorldSituationHooks previous = gWorldSituationHooks;
    gDay = false;
    gWorldSituationHooks.isDayMode = [] { return gDay; };
    frame(32);
    lookFrom(0, 0, -4096);
    CModel* model = CreateModelFromFile("box.bin");
    model->Draw();
    EXPECT_EQ(gTranslucency, 255) << "opaque again";
    EXPECT_EQ(gBlendMode, 0);
    EXPECT_EQ(model->GetNightLighting(), 0);
    model->Draw();
    EXPECT_EQ(calls().size(), 1u) << "the second night draw is plain";
    // Daylight never asks for the night pass.
    model->SetNightLighting(1);
    // Night lighting is on again by now, so only daylight can keep the hook from being called.
    gDay = true;
    model->Draw();
    EXPECT_EQ(calls().size(), 1u);
    model->Release();
    gWorldSituationHooks = previous;
}

// The recorder notes the first word of the model's list, x of one vector and y of the other, so
// swapped vectors would show as zeros.
TEST_F(ModelTest, ShadowGoesToTheHookWithBothVectors)
{
    CRecordingHooks hooks;
    gModelHooks.drawModelShadow = [](int32_t* list, const SVector& a, const SVector& b) {
        calls().push_back(std::to_string(list[0]) + " " + std::to_string(a.x) + " " + std::to_string(b.y));
    };
    CModel* model = CreateModelFromFile("box.bin");
    model->DrawShadow(SVector(1, 0, 0), SVector(0, 2, 0));
    EXPECT_EQ(calls(), std::vector<std::string>({"20 1.000000 2.000000"}));
    model->Release();
}

TEST_F(ModelTest, ClearAllPartCallbacksAsksOnlyArticulatedModels)
{
    CRecordingHooks hooks;
    gModelHooks.removePartCallbacks = [](CModel&) { calls().push_back("removed"); };
    CModel* model = CreateModelFromFile("box.bin");
    ClearAllPartCallbacks();
    EXPECT_TRUE(calls().empty());
    model->Release();
    // With the only model released there is no list to walk, and the call must cope with that.
    ClearAllPartCallbacks();
}

}  // namespace
