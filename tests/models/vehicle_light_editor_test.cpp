// The vehicle light editor: placing by a click, the keys, what removing
// leaves, and light sets saved and loaded through the world folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "artic_test_support.h"
#include "cad_test_support.h"
#include "models/artic/artic_model_editor.h"
#include "models/artic/vehicle_light_editor.h"
#include "render_test_support.h"
#include "shell/controls/key_state.h"

using render_test::thrownMessage;

namespace {

// The editor with a pick of its own: the model point and part the test says.
class CTestLightEditor : public CVehicleLightEditor {
public:
    using CVehicleLightEditor::CVehicleLightEditor;
    bool hasHit = true;
    // Model units. Placing turns them into whole numbers of 1/256 unit, as the checks on location
    // show.
    SVector hit{1.5, -2.25, 0.75};
    CArticModel* part = nullptr;

protected:
    // Writes the point even when it reports a miss, so the editor has to go by the return value
    // and not by the point.
    bool PickModelPoint(SVector& out) override
    {
        out = hit;
        return hasHit;
    }
    CArticModel* PartUnderMouse() override { return part; }
};

// Fixture with a two-part model, "body" with "wing" below it, and an editor whose pick always
// names the wing. Files go to a "world" folder under the test's own root.
class LightEditorTest : public cad_test::CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        frame(8, 640, 480);
        // The folder has to be there first: saving into a folder that does not exist is refused,
        // as the bad names test shows.
        std::filesystem::create_directories(root_ / "world");
        // The light classes the factory reads from a light set.
        installVehicleLights();
        tree.reset(artic_test::node("body"));
        // The pointer is not kept; the part hangs in the tree and is found again by name below.
        artic_test::node("wing", tree.get());
        editor = std::make_unique<CTestLightEditor>(tree.get());
        editor->part = tree->FindPart("wing");
    }
    void TearDown() override
    {
        // The editor works on the tree, so it goes first.
        editor.reset();
        tree.reset();
        // The key table is global, and a key still down would act in the next test.
        for (auto& key : gKeyState) key = 0;
        CadTest::TearDown();
    }

    void click()
    {
        gCadMouse.leftLatch = 1;
        editor->Interact();
    }
    void press(int code, bool shift = false)
    {
        // Shift is released again at the end, but the key's own entry is not: ProcessInput has to
        // use it up. Otherwise the opposite keys pressed in turn by the move test would cancel out
        // instead of moving 25 each.
        gKeyState[cad_keys::kLeftShift] = shift ? 1 : 0;
        gKeyState[code] = 1;
        editor->ProcessInput();
        gKeyState[cad_keys::kLeftShift] = 0;
    }
    // Places a light of a kind at the pick's point.
    void place(const char* kind, SVector at)
    {
        // The command only starts the placing; the click adds the light to the list at the point
        // that hit holds by then, so hit is set before the click.
        editor->ExecuteCommand(VRKStr((std::string("place ") + kind).c_str()));
        editor->hit = at;
        click();
    }
    std::string worldFile(const char* name) const { return readFile(root_ / "world" / name); }

    std::unique_ptr<CArticModel> tree;
    std::unique_ptr<CTestLightEditor> editor;
};

TEST_F(LightEditorTest, AClickPlacesTheLightOnThePartUnderTheMouse)
{
    EXPECT_STREQ(editor->prompt.getText(), "lights> ");
    editor->ExecuteCommand(VRKStr("place light"));
    // State 1 waits for the click that places the light. Until then the light is current but not
    // in the list.
    EXPECT_EQ(editor->GetClickState(), 1);
    ASSERT_NE(editor->GetCurrentLight(), nullptr);
    EXPECT_TRUE(editor->GetLights().empty());
    // A click where the model is not does not place it.
    editor->hasHit = false;
    click();
    EXPECT_EQ(editor->GetClickState(), 1);
    editor->hasHit = true;
    click();
    EXPECT_EQ(editor->GetClickState(), 0);
    ASSERT_EQ(editor->GetLights().size(), 1u);
    const auto* light = dynamic_cast<const CRunningLight*>(editor->GetLights()[0].get());
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->GetPartName(), "wing");
    // 1.5 * 256 = 384; likewise -2.25 gives -576 and 0.75 gives 192.
    EXPECT_EQ(light->location[0], 384);
    EXPECT_EQ(light->location[1], -576);
    EXPECT_EQ(light->location[2], 192);
    EXPECT_STREQ(light->firstTexture.name(), "redlite.raw");
    EXPECT_EQ(light->on, 1);
    // The other kinds.
    place("spot", {0, 0, 0});
    place("strobe", {0, 0, 0});
    // An unknown kind starts nothing: still three lights, and no click is awaited.
    editor->ExecuteCommand(VRKStr("place lamp"));
    ASSERT_EQ(editor->GetLights().size(), 3u);
    EXPECT_EQ(editor->GetLights()[1]->classTag, STag('spot'));
    // The kind is typed as "strobe", but its class tag in files is flsh.
    EXPECT_EQ(editor->GetLights()[2]->classTag, STag('flsh'));
    EXPECT_EQ(editor->GetClickState(), 0);
}

TEST_F(LightEditorTest, KeysMoveTheCurrentLight25Units)
{
    place("light", {0, 0, 0});
    // Each row is a key, its shift state, the axis it moves and by how much. Key 0x22 serves both
    // directions of axis 1: down alone, up with shift.
    const struct {
        int key;
        bool shift;
        int axis, moved;
    } cases[] = {{0x23, false, 0, 25}, {0x21, false, 0, -25}, {0x22, false, 1, -25}, {0x22, true, 1, 25},
        {0x14, false, 2, 25}, {0x30, false, 2, -25}};
    for (const auto& c : cases) {
        CVehicleLight* light = editor->GetCurrentLight();
        ASSERT_NE(light, nullptr);
        // The moves add up over the rows, so each is measured from where the light stood just
        // before. 25 steps are 25/256, about a tenth of a model unit.
        const int32_t before = light->location[c.axis];
        press(c.key, c.shift);
        EXPECT_EQ(light->location[c.axis] - before, c.moved) << "key " << c.key << (c.shift ? " shifted" : "");
    }
    // D deletes it.
    press(0x20);
    EXPECT_EQ(editor->GetCurrentLight(), nullptr);
    EXPECT_TRUE(editor->GetLights().empty());
}

TEST_F(LightEditorTest, NothingIsLeftPointingAtARemovedLight)
{
    // A placed light not yet clicked is dropped by the next "place".
    editor->ExecuteCommand(VRKStr("place spot"));
    editor->ExecuteCommand(VRKStr("place light"));
    place("strobe", {1, 1, 1});
    // Three placings were begun and one was clicked; the two that never were leave no light
    // behind.
    ASSERT_EQ(editor->GetLights().size(), 1u);
    // A move stops when its light goes, by command or by key.
    for (const char* how : {"remove", "delete", "D"}) {
        place("light", {2, 2, 2});
        editor->ExecuteCommand(VRKStr("move"));
        // State 2 is a move waiting for its click.
        ASSERT_EQ(editor->GetClickState(), 2);
        if (std::string(how) == "D") press(0x20);
        else editor->ExecuteCommand(VRKStr(how));
        EXPECT_EQ(editor->GetClickState(), 0) << how;
        EXPECT_EQ(editor->GetCurrentLight(), nullptr);
        // Clicking and drawing once more would reach the removed light if the editor still held on
        // to it.
        click();
        editor->Draw();
    }
    // "copy" appends a clone that becomes current.
    place("light", {3, 3, 3});
    editor->ExecuteCommand(VRKStr("copy"));
    // The strobe from the start, the light placed here and its clone.
    ASSERT_EQ(editor->GetLights().size(), 3u);
    EXPECT_EQ(editor->GetCurrentLight(), editor->GetLights()[2].get());
    EXPECT_EQ(editor->GetLights()[2]->location[0], 768);
    editor->ExecuteCommand(VRKStr("place light"));
    editor->ClearLights();
    // The current light was still waiting for its click and so was not in the list; clearing has
    // to drop it as well.
    EXPECT_EQ(editor->GetCurrentLight(), nullptr);
}

TEST_F(LightEditorTest, SavedLightsComeBackWithTheirTagsAndOrder)
{
    place("light", {1, 0, 0});
    place("spot", {2, 0, 0});
    place("strobe", {3, 0, 0});
    // The list is handed out as const; the cast lets the test give a light a tag.
    auto& lights = const_cast<CVehicleLightList&>(editor->GetLights());
    lights[1]->identityTag = 'SPT1';
    editor->SaveLights("set.lit");
    const std::string saved = worldFile("set.lit");
    EXPECT_NE(saved.find("SPT1"), std::string::npos);
    editor->ClearLights();
    editor->LoadLights("set.lit");
    ASSERT_EQ(editor->GetLights().size(), 3u);
    // The tagged light sits in its own slot; the untagged ones keep their order.
    std::string order;
    for (const auto& light : editor->GetLights())
        order += std::string(light->classTag.getText()) + ":" + std::to_string(light->location[0]) + ":" +
            light->identityTag.getText() + " ";
    // The lights were placed at x 1, 2 and 3, so 256, 512 and 768 identify them. The tagged spot
    // was saved second and comes back last, while the running light still precedes the strobe.
    EXPECT_EQ(order, "rlit:256: flsh:768: spot:512:SPT1 ");
    // Saved again, the same file.
    editor->SaveLights("again.lit");
    editor->LoadLights("again.lit");
    editor->SaveLights("third.lit");
    // The first load may change the order, so set.lit is not compared. From then on a load and a
    // save must reproduce the file byte for byte.
    EXPECT_EQ(worldFile("again.lit"), worldFile("third.lit"));
}

TEST_F(LightEditorTest, AVehicleFileGivesTheLightsOfItsLightManager)
{
    // The light sits inside the vehicle's <ltmn> section and only it is taken from the file. The
    // file below holds a light list with nothing around it.
    writeText(root_ / "world" / "cub.svh",
        "<bgno>\n<acid>\nN1\n<ltmn>\n<bgno>\n<lite>\nrlit\nNAV1\n<bgno>\n<part>\nwing\n<floc>\n1\n2\n3\n<endo>\n"
        "<endo>\n<endo>\n");
    writeText(root_ / "world" / "cub.txt", "<bgno>\n<lite>\nspot\nSP01\n<bgno>\n<endo>\n<endo>\n");
    editor->LoadLights("cub.svh");
    ASSERT_EQ(editor->GetLights().size(), 1u);
    EXPECT_EQ(editor->GetLights()[0]->identityTag, STag('NAV1'));
    // The third number of <floc>, 3, times 256.
    EXPECT_EQ(editor->GetLights()[0]->location[2], 768);
    editor->LoadLights("cub.txt");
    // Loading replaces the list: the light of cub.svh is gone.
    ASSERT_EQ(editor->GetLights().size(), 1u);
    EXPECT_EQ(editor->GetLights()[0]->classTag, STag('spot'));
}

TEST_F(LightEditorTest, BadNamesAndFullSetsLeaveLightsAndFilesAlone)
{
    place("light", {1, 0, 0});
    editor->SaveLights("kept.lit");
    const std::string kept = worldFile("kept.lit");
    // Direction, file name and the exact message. The names cover a missing extension, a missing
    // file, a step up out of the world folder, an absolute path and a missing folder.
    const struct {
        bool save;
        const char* name;
        const char* error;
    } cases[] = {
        {false, "noextension", "Filename must have extension."},
        {false, "missing.lit", "Could not open file world\\missing.lit"},
        {false, "../outside.lit", "Could not open file world\\../outside.lit"},
        {true, "../outside.lit", "Could not open file world\\../outside.lit"},
        {true, "/tmp/abs.lit", "Could not open file world\\/tmp/abs.lit"},
        {true, "nofolder/x.lit", "Could not open file world\\nofolder/x.lit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrownMessage([&] {
            if (c.save) editor->SaveLights(c.name);
            else editor->LoadLights(c.name);
        }),
            c.error);
        // A refused load must not have emptied the list first.
        EXPECT_EQ(editor->GetLights().size(), 1u) << c.name;
    }
    // The refused save must not have written next to the world folder either.
    EXPECT_FALSE(std::filesystem::exists(root_ / "outside.lit"));
    // 52 lights do not fit the table: the old file stays as it was.
    for (int k = 0; k < 51; ++k) place("light", {static_cast<double>(k), 0, 0});
    // One light from the start and 51 more.
    ASSERT_EQ(editor->GetLights().size(), 52u);
    EXPECT_EQ(thrownMessage([&] { editor->SaveLights("kept.lit"); }), "No room in hash table for new item");
    // The failure has to come before the old file is replaced, or kept.lit would be lost or cut
    // short.
    EXPECT_EQ(worldFile("kept.lit"), kept);
    EXPECT_EQ(editor->GetLights().size(), 52u);
}

TEST_F(LightEditorTest, TheArticulatedEditorRunsTheLightEditorOnItsModel)
{
    // The test owns this tree and deletes it at the end; the articulated editor only works on it.
    auto* body = artic_test::node("body");
    artic_test::node("wing", body);
    CArticModelEditor artic(body);
    int frames = 0;
    // Esc ends the light editor's loop at its first frame.
    cad_test::gOnFrame = [&] {
        ++frames;
        // Without this key nothing would end the light editor's loop, and Interpret would not
        // return.
        gKeyState[cad_keys::kEsc] = 1;
    };
    artic.Interpret(VRKStr("run editor lights"));
    EXPECT_GT(frames, 0);
    // The articulated editor goes on with its own model.
    EXPECT_EQ(artic.GetModel(), body);
    delete body;
}

}  // namespace
