// Model managers: levels of detail by size and by distance, the default
// entry, removal, copies, texture counts and the stream items.
#include <gtest/gtest.h>

#include <string>

#include "foundation/math/vector.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "model_test_support.h"
#include "models/manager/model_manager.h"
#include "scenery/objects/model_object.h"

using namespace models_test;
using render_test::thrownMessage;

namespace {

// Drives a CModelManager, which holds models under four-character tags and keeps one of them
// current, through its ways of choosing: by pixel size, by distance, by tag and by default. The
// fixture writes five box models, and the tests mostly read the name of the current model after a
// call. Models are shared through a global list, so removal, cloning and failed reads are checked
// by reference counts or by the list being gone. The later tests send managers through text and
// binary streams with written and readInto and compare a second writing with the first.
class ModelManagerTest : public ModelSceneTest {
protected:
    void SetUp() override
    {
        // Has to come first: it installs the models and writes the textures a.raw and b.raw that
        // the boxes name.
        ModelSceneTest::SetUp();
        writeModel("s40.bin", boxModel(0, 40, "a.raw"));
        writeModel("s120.bin", boxModel(0, 120, "b.raw"));
        writeModel("s300.bin", boxModel(0, 300, "a.raw"));
        writeModel("near.bin", boxModel(0, 50));
        writeModel("far.bin", boxModel(0, 60));
    }
    // A look-up only: it gives null once no manager holds the model, and the caller gets no
    // reference to release.
    CModel* model(const char* name) { return FindSharedModel(name); }
};

// The entry of the nearest size wins: 100 is 60 from 40, 20 from 120 and 200 from 300, so s120 is
// taken. The size asked for is recorded with the choice, and later sizes are measured against that
// record, not against the entry's own size.
TEST_F(ModelManagerTest, PixelSelectionKeepsItsChoiceWithin15Percent)
{
    CModelManager manager;
    manager.AddModel("s40.bin", "comp", 40);
    manager.AddModel("s120.bin", "comp", 120);
    manager.AddModel("s300.bin", "comp", 300);
    ASSERT_EQ(manager.SelectTag("comp"), 0);
    struct Step {
        int32_t pixels;
        const char* current;
        int32_t recorded;
    };
    // The order matters, since one manager runs through the steps. 250 is 130 from 120 but 50 from
    // 300, so s300 takes over; 260 is 4 % off the recorded 250, so both the choice and the record
    // stay.
    const Step steps[] = {
        {100, "s120.bin", 100},
        {110, "s120.bin", 100},  // 10 %: no new choice
        {116, "s120.bin", 116},  // 16 %: chosen again
        {250, "s300.bin", 250},
        {260, "s300.bin", 250},
        {30, "s40.bin", 30},
    };
    for (const Step& step : steps) {
        // The result is 1 even when the old choice is kept, whereas SelectByDistance gives 0 in
        // that case.
        EXPECT_EQ(manager.SelectByPixels(step.pixels), 1);
        EXPECT_STREQ(manager.GetCurrentModelName(), step.current) << step.pixels;
        EXPECT_EQ(manager.GetLastPixelSize(), step.recorded) << step.pixels;
    }
}

// The edge recorded is the end of the chosen band that lies nearer: 1050 is 50 from 1000 and 3950
// from 5000, so 1000 is kept. Distances close to that edge then choose nothing, so a viewer
// hovering around it does not make the models swap back and forth.
TEST_F(ModelManagerTest, DistanceBandsRecordTheNearerEdge)
{
    CModelManager manager;
    manager.AddRangeModel("near.bin", "comp", 0.0f, 1000.0f);
    manager.AddRangeModel("far.bin", "comp", 1000.0f, 5000.0f);
    manager.SelectTag("comp");
    struct Step {
        float distance;
        int result;
        const char* current;
        float edge;
        bool fallBack;  // the model object's SelectDefault after a 0
    };
    // 900 lies in the near band but only 100 from the edge, so the result is 0 and far stays. 849
    // is 151 away, 15.1 %, which is enough for a new choice. 6000 gives 0 for another reason: no
    // band holds it.
    const Step steps[] = {
        {1050.0f, 1, "far.bin", 1000.0f, false},
        {900.0f, 0, "far.bin", 1000.0f, true},   // 10 % from the edge
        {849.0f, 1, "near.bin", 1000.0f, false},  // near is current already
        {1200.0f, 1, "far.bin", 1000.0f, false},
        {6000.0f, 0, "far.bin", 1000.0f, false},  // beyond every band
    };
    for (const Step& step : steps) {
        EXPECT_EQ(manager.SelectByDistance(step.distance), step.result) << step.distance;
        EXPECT_STREQ(manager.GetCurrentModelName(), step.current) << step.distance;
        EXPECT_FLOAT_EQ(manager.GetLastSwitchDistance(), step.edge) << step.distance;
        // A result of 0 leaves the current model alone, so falling back to the default is the
        // caller's step.
        if (step.fallBack) {
            manager.SelectDefault();
            EXPECT_STREQ(manager.GetCurrentModelName(), "near.bin");
        }
    }
    // The model object's driving in distance mode falls back the same way.
    manager.SelectLevelOfDetail(CModelManager::kSwapByDistance, 6000.0);
    // SelectByDistance alone left far.bin current at 6000; SelectLevelOfDetail goes on to the
    // default entry.
    EXPECT_STREQ(manager.GetCurrentModelName(), "near.bin");
}

// 150 is 50 from both sizes. s120 is made current first, so s40 can win only by standing earlier
// in the list, not by being current already.
TEST_F(ModelManagerTest, EqualPixelDistancesChooseTheEarlierEntry)
{
    CModelManager manager;
    manager.AddModel("s40.bin", "comp", 100);
    manager.AddModel("s120.bin", "comp", 200);
    manager.SelectTag("comp");
    manager.SetCurrentModel(model("s120.bin"));
    manager.SelectByPixels(150);
    EXPECT_STREQ(manager.GetCurrentModelName(), "s40.bin");
}

// A null tag is stored as NONE, yet the manager's own current tag starts empty. While it is empty,
// a pixel size switches nothing, even 300, which fits s300 exactly.
TEST_F(ModelManagerTest, NoneTagsNeverSwitchUntilATagIsSelected)
{
    CModelManager manager;
    manager.AddModel("s40.bin", nullptr, 40);
    manager.AddModel("s300.bin", nullptr, 300);
    // Room for the four characters of a tag and the terminator.
    char tag[5];
    manager.GetCurrentTag(tag);
    EXPECT_STREQ(tag, "");
    manager.SelectByPixels(300);
    EXPECT_STREQ(manager.GetCurrentModelName(), "s40.bin");
    EXPECT_TRUE(manager.HasEntry("NONE"));
    manager.SelectDefault();
    manager.GetCurrentTag(tag);
    EXPECT_STREQ(tag, "NONE");
    // 1000 is 700 from 300 and 960 from 40, so s300 is nearest. It is also far more than 15 % from
    // the 300 asked for earlier, so the keeping of an old choice cannot interfere.
    manager.SelectByPixels(1000);
    EXPECT_STREQ(manager.GetCurrentModelName(), "s300.bin");
}

TEST_F(ModelManagerTest, SelectDefaultPrefersCompThenTheFirstEntry)
{
    CModelManager manager;
    // With no entries the call raises nothing, and the name of the missing model reads "none".
    manager.SelectDefault();
    EXPECT_STREQ(manager.GetCurrentModelName(), "none");
    manager.AddModel("s40.bin", "low ", 0);
    manager.AddModel("s120.bin", "comp", 0);
    // Without a swap mode the call ends at the default entry, which is comp although "low " was
    // added before it.
    manager.SelectLevelOfDetail(CModelManager::kSwapNone, 0.0);
    EXPECT_STREQ(manager.GetCurrentModelName(), "s120.bin");
    // SelectTag returns 0 when the tag is found and 1 when it is not.
    EXPECT_EQ(manager.SelectTag("zzzz"), 1);
    EXPECT_EQ(manager.SelectTag("low "), 0);
    EXPECT_STREQ(manager.GetCurrentModelName(), "s40.bin");
}

// The manager holds the only references here, so removing an entry frees its model, and the second
// removal leaves no shared list at all.
TEST_F(ModelManagerTest, RemovingTheCurrentEntryClearsTheCurrentModel)
{
    CModelManager manager;
    manager.AddModel("s40.bin", "low ", 0);
    manager.AddModel("s120.bin", "comp", 0);
    manager.RemoveEntry("comp");
    EXPECT_STREQ(manager.GetCurrentModelName(), "s40.bin");
    EXPECT_EQ(model("s120.bin"), nullptr) << "released";
    manager.RemoveEntry("low ");
    EXPECT_EQ(manager.GetCurrentModel(), nullptr);
    EXPECT_FALSE(manager.HoldsModel());
    EXPECT_EQ(gModelList, nullptr);
    // Without a current model these calls raise instead of returning some default. HitTest gives
    // the same message as Draw.
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"no current model to draw", [&] { manager.Draw(); }},
        {"no current model to draw bounding box", [&] { manager.DrawBoundingBox(); }},
        {"Can't calculate bounding box for NULL model",
            [&] {
                int32_t a[3], b[3];
                manager.GetBoundingBox(a, b);
            }},
        {"Can't calculate radius for NULL model", [&] { manager.GetRadius(); }},
        {"Can't calculate size for NULL model",
            [&] {
                int32_t x, y, z;
                manager.GetSize(x, y, z);
            }},
        {"No current model", [&] { manager.IsEnvironmentMapped(); }},
        {"no current model to draw", [&] { manager.HitTest(SVector(), SVector(1, 1, 1)); }},
    };
    for (const auto& [message, call] : failures) EXPECT_EQ(thrownMessage(call), message);
}

// s40 and s300 both name a.raw, which makes 1; s120 brings b.raw, which makes 2. Counting before
// the last entry is added matters, because only then could an outdated count be returned.
TEST_F(ModelManagerTest, TexturesSharedByTwoEntriesCountOnce)
{
    CModelManager manager;
    EXPECT_EQ(manager.GetTextureCount(), 0);
    manager.AddModel("s40.bin", "comp", 0);
    manager.AddModel("s300.bin", "comp", 0);
    EXPECT_EQ(manager.GetTextureCount(), 1);
    manager.AddModel("s120.bin", "comp", 0);
    EXPECT_EQ(manager.GetTextureCount(), 2) << "the cache is dropped by an added entry";
}

// A clone takes a further reference to the loaded models and carries over the tag and the recorded
// size. Which model is current is its own affair: its switch to s40 leaves the original on s120.
TEST_F(ModelManagerTest, CloneSharesTheModelsAndKeepsSwitchingAlike)
{
    CModelManager manager;
    manager.AddModel("s40.bin", "comp", 40);
    manager.AddModel("s120.bin", "comp", 120);
    manager.SelectTag("comp");
    manager.SelectByPixels(120);
    manager.SetNightLighting(0);
    // The caller owns the clone; deleting it gives its references back, so the count falls from 2
    // to 1.
    CModelManager* copy = manager.Clone();
    EXPECT_EQ(copy->GetCurrentModel(), manager.GetCurrentModel());
    EXPECT_EQ(model("s120.bin")->GetReferenceCount(), 2);
    EXPECT_EQ(copy->GetLastPixelSize(), 120);
    EXPECT_EQ(copy->GetEntryCount(), 2);
    EXPECT_EQ(copy->GetCurrentModel()->GetNightLighting(), 0);
    // 40 is 67 % below the copied record of 120, so a new choice is made at once.
    copy->SelectByPixels(40);
    EXPECT_STREQ(copy->GetCurrentModelName(), "s40.bin");
    delete copy;
    EXPECT_EQ(model("s120.bin")->GetReferenceCount(), 1);
    int32_t dx, dy, dz;
    int32_t lo[3], hi[3];
    manager.GetSize(dx, dy, dz);
    manager.GetBoundingBox(lo, hi);
    EXPECT_EQ(dx, hi[0] - lo[0]);
    EXPECT_EQ(dy, hi[1] - lo[1]);
    EXPECT_EQ(dz, hi[2] - lo[2]);
    // Of the two entries only s120 is deeper than 100, so this also proves that the original did
    // not follow the clone's switch.
    EXPECT_GT(dz, 100);
}

TEST_F(ModelManagerTest, ModelObjectInterfaceMapsToTheManager)
{
    CModelManager manager;
    // The entry goes under comp and its model is current at once, with no call of SelectTag.
    manager.AddLevelOfDetail("s40.bin", 40, 7);
    EXPECT_TRUE(manager.HoldsModel());
    EXPECT_TRUE(manager.HasEntry("comp"));
    VRKStr name;
    manager.GetCurrentModelFileName(name);
    EXPECT_STREQ(name.getText(), "s40.bin");
    manager.SetModelOption(0);
    EXPECT_EQ(manager.GetCurrentModel()->GetNightLighting(), 0);
    // Filled with other values first, so a call that left the array untouched would fail the sum
    // below.
    int32_t point[3] = {1, 2, 3};
    manager.GetReferencePoint(point);
    EXPECT_EQ(point[0] + point[1] + point[2], 0);
    SVector hitPoint, hitNormal;
    int32_t fraction = 0;
    // 1/256 ft ends, straight down through the top of the 40-unit box.
    EXPECT_TRUE(manager.IntersectSegment(SVector(20, 100, 20), SVector(20, -100, 20), 65535, hitPoint, hitNormal, fraction));
    EXPECT_NEAR(hitPoint.y, 40, 3);
    // The segment is 200 units long and meets the top after 60, so the fraction must lie strictly
    // between the ends.
    EXPECT_GT(fraction, 0);
    EXPECT_LT(fraction, 65535);
    // Ends at a height of 90, which is 50 units above the box.
    EXPECT_FALSE(manager.IntersectSegment(SVector(20, 100, 20), SVector(20, 90, 20), 65535, hitPoint, hitNormal, fraction));
    StringList files;
    manager.AddFiles(files);
    ASSERT_GE(files.count(), 2);
    EXPECT_STREQ(files.first()->getText(), "models\\s40.bin");
}

// ---------------------------------------------------------------- stream items

std::string written(CModelManager& manager, int32_t mode)
{
    CMemoryStream stream(16384, STag('test'), true, mode);
    manager.WriteObject(stream);
    // Built with an explicit length, because the binary form may hold zero bytes that would end a
    // C string.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// The stream works on memory that is not const, so the bytes are copied. The added zero ends the
// text and is counted in the size; buffer is declared before the stream and so outlives it.
void readInto(CModelManager& manager, const std::string& bytes, int32_t mode)
{
    std::string buffer = bytes;
    buffer.push_back('\0');
    CMemoryStream stream(buffer.data(), static_cast<int32_t>(buffer.size()), STag('test'), true, mode);
    manager.ReadObject(stream, true);
}

// The input written by hand lacks the comments the writer adds, so it is not compared with the
// output. Instead the first writing is read by a fresh manager, which has to write the same bytes.
TEST_F(ModelManagerTest, EachSwapModeRoundTripsWithItsComments)
{
    struct Case {
        const char* items;
        const char* comment;
        int32_t mode;
    };
    const Case cases[] = {
        {"<modl>\ncomp\ns40.bin\n<modl>\nlow \ns120.bin\n", "<modl> ---- model entry ----", 0},
        {"<mod2>\ncomp\ns40.bin\n40\n<mod2>\ncomp\ns120.bin\n120\n",
            "<mod2> ---- model entry 2.  Swaps based on pixels----", 1},
        {"<mdst>\ncomp\nnear.bin\n0.0\n1000.0\n<mdst>\ncomp\nfar.bin\n1000.0\n5000.0\n",
            "<mdst> ---- model entry 4.  Swaps based on distance----", 2},
    };
    for (const Case& c : cases) {
        CModelManager manager;
        readInto(manager, std::string("<bgno>\n") + c.items + "<endo>\n", kTextStream);
        EXPECT_EQ(manager.GetSwapMode(), c.mode);
        EXPECT_EQ(manager.GetEntryCount(), 2);
        for (int32_t form : {kTextStream, kBinaryStream}) {
            const std::string first = written(manager, form);
            CModelManager again;
            readInto(again, first, form);
            EXPECT_EQ(again.GetSwapMode(), c.mode);
            EXPECT_EQ(written(again, form), first) << c.comment << " form " << form;
            if (form == kTextStream) {
                EXPECT_NE(first.find(c.comment), std::string::npos) << first;
            }
        }
    }
}

// Swapping is a mode of the whole manager, and the mdst item sets it. The writer goes by that mode
// and not by the tag an entry was read from, so the modl entry comes out as mdst too.
TEST_F(ModelManagerTest, ModlThenMdstWritesEveryEntryAsMdst)
{
    CModelManager manager;
    readInto(manager, "<bgno>\n<modl>\ncomp\ns40.bin\n<mdst>\ncomp\nfar.bin\n1000.0\n5000.0\n<endo>\n", kTextStream);
    const std::string text = written(manager, kTextStream);
    EXPECT_EQ(text.find("<modl>"), std::string::npos);
    size_t count = 0;
    // Searching on from one past the last find keeps the loop from meeting the same tag forever.
    for (size_t at = text.find("<mdst>"); at != std::string::npos; at = text.find("<mdst>", at + 1)) ++count;
    EXPECT_EQ(count, 2u);
}

// The item has two lines more than modl, 40 and mrgl, but leaves the swap mode at 0. As the mode
// decides the tag on writing, the entry comes back as modl.
TEST_F(ModelManagerTest, Mod3KeepsTheModeAndWritesBackAsModl)
{
    CModelManager manager;
    readInto(manager, "<bgno>\n<mod3>\ncomp\ns40.bin\n40\nmrgl\n<endo>\n", kTextStream);
    EXPECT_EQ(manager.GetSwapMode(), 0);
    const std::string text = written(manager, kTextStream);
    EXPECT_NE(text.find("<modl> ---- model entry ----"), std::string::npos);
    EXPECT_EQ(text.find("<mod3>"), std::string::npos);
}

// The exception passes out of ReadObject, and neither the manager nor the shared list keeps a
// trace of the item.
TEST_F(ModelManagerTest, AnItemWhoseFileFailsAddsNoEntryAndRaises)
{
    CModelManager manager;
    EXPECT_EQ(thrownMessage([&] { readInto(manager, "<bgno>\n<modl>\ncomp\nbox.mdl\n<endo>\n", kTextStream); }),
        "unknown model extension (.mdl)");
    EXPECT_EQ(manager.GetEntryCount(), 0);
    EXPECT_EQ(gModelList, nullptr);
}

// ---------------------------------------------------------------- the model object

TEST_F(ModelManagerTest, ModelObjectReadsAndWritesItsManager)
{
    // The outer bgno and endo enclose the object, the inner pair its manager.
    const std::string object =
        "<bgno>\n<mmgr>\n<bgno>\n<mod2>\ncomp\ns40.bin\n40\n<mod2>\ncomp\ns300.bin\n300\n<endo>\n<endo>\n";
    CModelObject first;
    std::string buffer = object;
    buffer.push_back('\0');
    // A situation's form of the object ('levl'), which carries its managers.
    CMemoryStream in(buffer.data(), static_cast<int32_t>(buffer.size()), STag('levl'), true, kTextStream);
    first.ReadObject(in, true);
    ASSERT_NE(first.GetModelManager(), nullptr);
    EXPECT_EQ(first.GetModelManager()->GetSwitchMode(), CModelManager::kSwapByPixels);
    CMemoryStream out(32768, STag('levl'), true, kTextStream);
    first.WriteObject(out);
    const std::string text(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
    EXPECT_NE(text.find("<mod2> ---- model entry 2.  Swaps based on pixels----"), std::string::npos) << text;
    CModelObject second;
    std::string again = text;
    again.push_back('\0');
    CMemoryStream back(again.data(), static_cast<int32_t>(again.size()), STag('levl'), true, kTextStream);
    second.ReadObject(back, true);
    CMemoryStream out2(32768, STag('levl'), true, kTextStream);
    second.WriteObject(out2);
    // Compared with the first object's writing, since the input has no comments.
    EXPECT_EQ(std::string(out2.GetBuffer(), static_cast<size_t>(out2.GetPosition())), text);
}

}  // namespace
