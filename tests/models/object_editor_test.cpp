// The object editor: its command table with every error text, the catalogue
// objects.txt and its bounds, the placement arithmetic, the nested and the
// command-only editors, the status lines, and the .dvh/.svh pair against
// golden files and read back by a new editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "artic_test_support.h"
#include "cad_test_support.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "models/artic/artic_model.h"
#include "models/objects/object_editor.h"
#include "models/shared/model.h"
#include "model_test_support.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/model_services.h"
#include "shell/controls/key_state.h"
#include "sky/effects/effects_hooks.h"
#include "sky/shadows/shadow.h"
#include "sim/body/simulated_object.h"
#include "sim/body/simulation_hooks.h"
#include "sim/sample_aircraft.h"
#include "sim/vehicle/vehicle.h"
#include "scenery/objects/model_object.h"

using namespace cad_test;
namespace fs = std::filesystem;

namespace {

// Two header lines, then the entries: big_tank is asked for as big-tank.
constexpr char kCatalogue[] =
    "2\n"
    "objects the editor can make\n"
    "number,type,name,static file\n"
    "3\n"
    "1,comp,big_tank,tank.svh\n"
    "2,comp,post,post.svh\n"
    "3,mobj,statue,statue.svh\n";

// A static file of a child: one model entry.
constexpr char kPostStatic[] =
    "<bgno>\r\n<mmgr>\r\n<bgno>\r\n<modl>\r\ncomp\r\nbox.bin\r\n<endo>\r\n<endo>\r\n";

// A shadow file as the models folder holds it: the shadow's model manager
// with the one model shadow.bin.
constexpr char kShadowFile[] = "<bgno>\r\n\t<modl>\r\n\t<bgno>\r\n\t\t<modl>\r\n\t\tcomp\r\n"
                               "\t\tshadow.bin\r\n\t<endo>\r\n<endo>\r\n";

// The lines a command-only articulated editor was given.
std::vector<std::string> gArticLines;
int gArticEditors = 0;

class CRecordingArticEditor : public CCad {
public:
    CRecordingArticEditor() { ++gArticEditors; }
    ~CRecordingArticEditor() override { --gArticEditors; }
    void ExecuteCommand(const VRKStr& line) override { gArticLines.emplace_back(line.getText()); }
};

class ObjectEditorTest : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        previousInstance_ = gInstance;
        gInstance = &factory_;
        previousParts_ = gModelPartFactory;
        previousHooks_ = gModelHooks;
        installModels();
        installEffects();
        installSimulatedObjects();
        registerWorldObjectTypes();
        fs::create_directories(root_ / "world");
        writeText(root_ / "objects.txt", kCatalogue);
        writeText(root_ / "world" / "post.svh", kPostStatic);
        writeText(root_ / "models" / "flat.shd", kShadowFile);
        writeModel("box.bin", models_test::boxModel(-512, 512));
        writeModel("shadow.bin", models_test::boxModel(-256, 256));
        const uint8_t grey[3] = {128, 128, 128};
        writeCheckerTexture("box.raw", 8, grey, grey);
        gArticLines.clear();
        previousArticEditor_ = gCreateArticModelEditor;
        gCreateArticModelEditor = [] () -> CCad* { return new CRecordingArticEditor; };
    }
    void TearDown() override
    {
        gCreateArticModelEditor = previousArticEditor_;
        std::memset(gKeyState, 0, sizeof gKeyState);
        gInstance = previousInstance_;
        gModelPartFactory = previousParts_;
        gModelHooks = previousHooks_;
        CadTest::TearDown();
    }

    // Runs each line (separated by ';') as typed; the first error's message,
    // or "" when all ran.
    static std::string run(CObjectEditor& editor, const std::string& lines)
    {
        size_t start = 0;
        while (start <= lines.size()) {
            size_t end = lines.find(';', start);
            if (end == std::string::npos) end = lines.size();
            try {
                editor.ExecuteCommand(VRKStr(lines.substr(start, end - start).c_str()));
            } catch (const VRK_WinException& error) {
                return error.getMessage();
            }
            start = end + 1;
        }
        return "";
    }
    std::string world(const char* name) const { return readFile(root_ / "world" / name); }

    CZavInstance factory_;
    CInstance* previousInstance_ = nullptr;
    CCad* (*previousArticEditor_)() = nullptr;
    SModelPartFactory previousParts_;
    SModelHooks previousHooks_;
};

// Every command's effect or error, from a fresh editor: the setup lines
// must run, then the line gives the error ("" for none) and the check holds.
TEST_F(ObjectEditorTest, CommandsAndTheirErrors)
{
    using Check = std::function<void(CObjectEditor&)>;
    auto objectAt = [](int32_t x, int32_t y, int32_t z) -> Check {
        return [=](CObjectEditor& e) {
            int32_t pitch, heading, bank, px, py, pz;
            e.GetObject()->GetChildPlacement(pitch, heading, bank, px, py, pz);
            EXPECT_EQ(px, x);
            EXPECT_EQ(py, y);
            EXPECT_EQ(pz, z);
        };
    };
    auto childCount = [](int count) -> Check {
        return [=](CObjectEditor& e) {
            const CSimulatedObjectList* children = e.GetObject()->GetChildren();
            EXPECT_EQ(children ? children->count() : 0, count);
        };
    };
    struct Case {
        const char* setup;
        const char* line;
        const char* error;
        Check check;
    };
    const std::vector<Case> cases = {
        // Catalogue look-ups.
        {"", "create big-tank t1", "", [](CObjectEditor& e) {
             ASSERT_NE(e.GetObject(), nullptr);
             EXPECT_STREQ(e.GetObject()->GetName().getText(), "t1");
             EXPECT_EQ(e.GetObject()->GetType(), STag('comp'));
         }},
        {"", "create big_tank t1", "Could not match (big_tank) with an object in objects.txt",
         [](CObjectEditor& e) { EXPECT_EQ(e.GetObject(), nullptr); }},
        {"", "create statue s", "create vehicle: creation of vehicle failed",
         [](CObjectEditor& e) { EXPECT_EQ(e.GetObject(), nullptr); }},
        // A base model: sites (none in a display-list model) and the model manager.
        {"", "create big-tank t1 from box.bin", "", [](CObjectEditor& e) {
             ASSERT_NE(e.GetSites(), nullptr);
             EXPECT_EQ(e.GetSites()->count(), 0);
             EXPECT_STREQ(e.GetBaseModelName().getText(), "box.bin");
             ASSERT_NE(e.GetObject()->GetModelManager(), nullptr);
             VRKStr file;
             e.GetObject()->GetModelManager()->GetCurrentModelFileName(file);
             EXPECT_STREQ(file.getText(), "box.bin");
         }},
        {"", "create big-tank t1 from box.xyz", "load base : failed",
         [](CObjectEditor& e) { EXPECT_NE(e.GetObject(), nullptr); }},
        {"", "show sites", "No articulated model loaded", nullptr},
        {"create big-tank t1 from box.bin", "show sites", "",
         [](CObjectEditor& e) { EXPECT_EQ(e.GetShowSites(), 1); }},
        {"", "show site 7", "", [](CObjectEditor& e) {
             EXPECT_EQ(e.GetShowOneSite(), 1);
             EXPECT_EQ(e.GetSiteNumber(), 7);
         }},
        {"show site 2;create big-tank t1 from box.bin;show sites", "hide sites", "",
         [](CObjectEditor& e) {
             EXPECT_EQ(e.GetShowSites(), 0);
             EXPECT_EQ(e.GetShowOneSite(), 1);
         }},
        {"show site 2", "hide site", "", [](CObjectEditor& e) { EXPECT_EQ(e.GetShowOneSite(), 0); }},
        {"", "show foo", "Unknown command", nullptr},
        // Reorienting rounds the view's angles to quarter turns.
        {"", "reorient", "No object to reorient", nullptr},
        {"create post p;rotate heading 313;rotate pitch -1;rotate bank -110", "reorient", "", [](CObjectEditor& e) {
             int32_t pitch, heading, bank, x, y, z;
             e.GetObject()->GetChildPlacement(pitch, heading, bank, x, y, z);
             // 313° is 56979 units: + 8192 keeps 49152; -1° is -182: 0; -110° is -20024: 49152.
             EXPECT_EQ(heading, 49152);
             EXPECT_EQ(pitch, 0);
             EXPECT_EQ(bank, 49152);
             EXPECT_EQ(e.heading, 0);
             EXPECT_EQ(e.pitch, 0);
             EXPECT_EQ(e.bank, 0);
         }},
        // Whole feet of each value.
        {"", "translate 1 2 3", "No object", nullptr},
        {"create post p", "translate 1.9 -2.5 0", "", objectAt(256, -512, 0)},
        {"create post p;translate 1.9 -2.5 0", "translate 10 0 -0.5", "", objectAt(2816, -512, 0)},
        // Children.
        {"", "add child post c at 0 0 0 0 0 0", "No object to add to", nullptr},
        {"create big-tank t", "add child post c on 0 0 0 0 0 0", "add child: expected token 'at' but got on",
         childCount(0)},
        {"create big-tank t", "add child statue c at 0 0 0 0 0 0", "create vehicle: creation of vehicle failed",
         childCount(0)},
        {"create big-tank t", "add child post c at 0 0 0 1 2", "syntax error: bad site", childCount(0)},
        {"create big-tank t from box.bin", "add child post c at site 1", "Site number 1 is out of range",
         childCount(0)},
        {"create big-tank t from box.bin", "add child post c at site 0", "Site number 0 is out of range",
         childCount(0)},
        // Without a site list a site is zeros.
        {"create big-tank t", "add child post c at site 3", "", childCount(1)},
        {"create big-tank t", "add child post c at 90 -45 180 1.5 -2 0.75", "", [](CObjectEditor& e) {
             CSimulatedObject* child = e.GetObject()->FindByName("c");
             ASSERT_NE(child, nullptr);
             EXPECT_EQ(child->GetParent(), e.GetObject());
             EXPECT_STREQ(child->GetStaticDataFile().getText(), "post.svh");
             int32_t pitch, heading, bank, x, y, z;
             child->GetChildPlacement(pitch, heading, bank, x, y, z);
             EXPECT_EQ(pitch, 16384);
             EXPECT_EQ(bank, -8192);
             EXPECT_EQ(heading, 32768);
             EXPECT_EQ(x, 384);
             EXPECT_EQ(y, -512);
             EXPECT_EQ(z, 192);
         }},
        {"create big-tank t", "add wing", "add: syntax error at token wing", nullptr},
        {"create big-tank t", "add shadow of flat.shd", "add shadow: expected token 'from' but got of", nullptr},
        {"create big-tank t", "add shadow from", "Usage: add shadow from <filename>", nullptr},
        {"create big-tank t", "add shadow from none.shd", "Could not open file (none.shd)", nullptr},
        {"create big-tank t", "add shadow from flat.shd", "", [](CObjectEditor& e) {
             auto* shadow = dynamic_cast<CShadow*>(e.GetShadow());
             ASSERT_NE(shadow, nullptr);
             ASSERT_NE(shadow->GetModelManager(), nullptr);
             VRKStr model;
             shadow->GetModelManager()->GetCurrentModelFileName(model);
             EXPECT_STREQ(model.getText(), "shadow.bin");
             // The object got the shadow too.
             EXPECT_NE(e.GetObject()->GetShadow(), nullptr);
         }},
        // Removing and editing children.
        {"", "remove c", "No current object", nullptr},
        {"create big-tank t;add child post c at 0 0 0 0 0 0", "remove d", "edit: child name not found", childCount(1)},
        {"create big-tank t;add child post c at 0 0 0 0 0 0", "remove t", "edit: child name not found", childCount(1)},
        {"create big-tank t;add child post c at 0 0 0 0 0 0", "remove c", "", childCount(0)},
        {"create big-tank t;add child post c at 0 0 0 0 0 0;add child post d at site 1", "remove d", "",
         [](CObjectEditor& e) {
             EXPECT_NE(e.GetObject()->FindByName("c"), nullptr);
             EXPECT_EQ(e.GetObject()->FindByName("d"), nullptr);
         }},
        {"", "edit c", "edit: no current object to edit", nullptr},
        {"create big-tank t", "edit c", "edit: child name not found", nullptr},
        // Clearing, swapping, running.
        {"create big-tank t from box.bin", "clear", "", [](CObjectEditor& e) {
             EXPECT_EQ(e.GetObject(), nullptr);
             EXPECT_EQ(e.GetBaseModel(), nullptr);
             EXPECT_EQ(e.GetSites(), nullptr);
         }},
        {"create big-tank t", "reset", "", [](CObjectEditor& e) { EXPECT_EQ(e.GetObject(), nullptr); }},
        {"", "noswap", "", [](CObjectEditor& e) { EXPECT_EQ(e.GetSwapping(), 0); }},
        {"noswap", "swap", "", [](CObjectEditor& e) { EXPECT_EQ(e.GetSwapping(), 1); }},
        {"", "run editors artic", "run editor: syntax error at token (editors)", nullptr},
        {"", "run macro missing.txt", "Could not open macro file missing.txt", nullptr},
        {"", "run editor shape", "", nullptr},
        // Saving needs an object and both names; a failing save writes nothing.
        {"", "save a.dvh a.svh", "No current object to save", nullptr},
        {"create post p", "save a.dvh", "Usage: save dynamicFile.dvh staticFile.svh",
         [this](CObjectEditor&) { EXPECT_FALSE(fs::exists(root_ / "world" / "a.dvh")); }},
        {"create post p", "save a.dvh a.svh", "", [this](CObjectEditor& e) {
             EXPECT_TRUE(fs::exists(root_ / "world" / "a.dvh"));
             EXPECT_TRUE(fs::exists(root_ / "world" / "a.svh"));
             EXPECT_STREQ(e.GetObject()->GetStaticDataFile().getText(), "a.svh");
         }},
        {"", "load", "Could not open file ()", nullptr},
        {"create post p", "load none.svh", "Could not open file (none.svh)",
         [](CObjectEditor& e) { EXPECT_STREQ(e.GetObject()->GetName().getText(), "p"); }},
        {"", "load post.svh", "", [](CObjectEditor& e) {
             EXPECT_NE(dynamic_cast<CVehicle*>(e.GetObject()), nullptr);
             EXPECT_EQ(e.fitRequested, 1);
             EXPECT_GT(e.fitSize, 1000);
             EXPECT_EQ(e.fitSize, e.GetObject()->GetExtent());
         }},
        // File lists.
        {"", "filelist out.txt", "no object", nullptr},
        {"create post p from box.bin", "filelist", "Usage: filelist outputFileName", nullptr},
        {"create post p", "filelist out.txt", "",
         [this](CObjectEditor&) { EXPECT_FALSE(fs::exists(root_ / "out.txt")); }},
        // Appended: the names of two runs, as the model manager lists them.
        {"create post p from box.bin;filelist out.txt", "filelist out.txt", "", [this](CObjectEditor&) {
             const std::string once = "models\\box.bin\nmodels\\box.bin\nart\\box.raw\nart\\box.ACT\n";
             EXPECT_EQ(readFile(root_ / "out.txt"), once + once);
         }},
        // The console's own commands still work.
        {"", "axes", "", [](CObjectEditor& e) { EXPECT_EQ(e.axes, 0); }},
        {"", "bogus", "Unknown command", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " | " + c.line);
        fs::remove_all(root_ / "world" / "a.dvh");
        fs::remove_all(root_ / "world" / "a.svh");
        fs::remove_all(root_ / "out.txt");
        CObjectEditor editor;
        ASSERT_EQ(run(editor, c.setup), "");
        EXPECT_EQ(run(editor, c.line), c.error);
        if (c.check) c.check(editor);
    }
}

// The sites of an articulated base model: its "site" nodes in tree order,
// each where it lies in the model's frame; a child goes to a site by number.
TEST_F(ObjectEditorTest, SitesOfAnArticulatedBaseModel)
{
    {
        std::unique_ptr<CArticModel> root(artic_test::node("body", nullptr, false));
        const int32_t none[3] = {0, 0, 0};
        const int32_t quarter[3] = {0, 0, 16384};
        const int32_t firstAt[3] = {512, 0, -256};
        const int32_t armAt[3] = {0, 256, 0};
        const int32_t secondAt[3] = {0, 1024, 0};
        artic_test::node("site1", root.get(), false)->SetRestPlacement(firstAt, none);
        CArticModel* arm = artic_test::node("arm", root.get(), false);
        arm->SetRestPlacement(armAt, none);
        artic_test::node("site2", arm, false)->SetRestPlacement(secondAt, quarter);
        root->SaveArm("sites.arm");
    }
    CObjectEditor editor;
    ASSERT_EQ(run(editor, "create big-tank t from sites.arm;show sites"), "");
    ASSERT_NE(editor.GetSites(), nullptr);
    ASSERT_EQ(editor.GetSites()->count(), 2);
    EXPECT_EQ(editor.GetShowSites(), 1);
    EXPECT_EQ(run(editor, "add child post c at site 3"), "Site number 3 is out of range");
    ASSERT_EQ(run(editor, "add child post c at site 2;add child post d at site 1"), "");
    struct Case {
        const char* name;
        int32_t pitch, heading, bank, x, y, z;
    };
    for (const Case& c : {Case{"c", 0, 16384, 0, 0, 1280, 0}, Case{"d", 0, 0, 0, 512, 0, -256}}) {
        SCOPED_TRACE(c.name);
        int32_t pitch, heading, bank, x, y, z;
        editor.GetObject()->FindByName(c.name)->GetChildPlacement(pitch, heading, bank, x, y, z);
        // Angles come back from a decomposed matrix: within a unit.
        EXPECT_NEAR(pitch, c.pitch, 1);
        EXPECT_NEAR(heading, c.heading, 1);
        EXPECT_NEAR(bank, c.bank, 1);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
    }
    // One site shows its number on the console line.
    ASSERT_EQ(run(editor, "show site 2"), "");
    std::fill(pixels_.begin(), pixels_.end(), 0);
    editor.Draw();
    EXPECT_TRUE(shows(pixels_, "site #: 2", 3 * kConsoleCharWidth, gFrameBuffer.yMax - 4 * kConsoleGlyphRows));
    // The site list goes with the base model.
    ASSERT_EQ(run(editor, "clear"), "");
    EXPECT_EQ(editor.GetSites(), nullptr);
}

// Without the shadow's creator (or when it makes none) no shadow can be
// made: the add fails as for a file that cannot be read and the object keeps
// no shadow.
TEST_F(ObjectEditorTest, ShadowWithoutItsCreatorIsAnError)
{
    for (CShadowInterface* (*creator)() : {static_cast<CShadowInterface* (*)()>(nullptr),
             +[]() -> CShadowInterface* { return nullptr; }}) {
        gModelPartFactory.createShadow = creator;
        CObjectEditor editor;
        ASSERT_EQ(run(editor, "create big-tank t"), "");
        EXPECT_EQ(run(editor, "add shadow from flat.shd"), "Could not open file (flat.shd)");
        EXPECT_EQ(editor.GetShadow(), nullptr);
        EXPECT_EQ(editor.GetObject()->GetShadow(), nullptr);
    }
}

TEST_F(ObjectEditorTest, ErrorsNameTheConsoleSourceAndTheInternalError)
{
    CObjectEditor editor;
    try {
        editor.ExecuteCommand("reorient");
        FAIL() << "no error";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getUserMessageText(), "An internal error has occurred.");
        EXPECT_STREQ(error.getFile(), "core/cad");
    }
}

// The catalogue's bounds: a token of 39 characters and a file name of 19
// are the longest read; counts must not be negative; a missing comma is a
// syntax error; a long header line counts as several lines.
TEST_F(ObjectEditorTest, CatalogueBounds)
{
    const std::string name30(30, 'n');
    struct Case {
        std::string catalogue;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"0\n1\n1,comp," + name30 + ",1234.svh\n", ""},                               // 39 characters
        {"0\n1\n1,comp," + name30 + ",12345.svh\n", "Syntax error in objects.txt"},  // 40
        {"0\n1\n1,comp,n,1234567890123456789\n", ""},
        {"0\n1\n1,comp,n,12345678901234567890\n", "Syntax error in objects.txt"},
        {"-1\n1\n1,comp,n,f.svh\n", "Syntax error in objects.txt"},
        {"0\n-2\n1,comp,n,f.svh\n", "Syntax error in objects.txt"},
        {"0\n1\n1,comp,nf.svh\n", "Syntax error in objects.txt"},
        {"0\n1\nx,comp,n,f.svh\n", "Syntax error in objects.txt"},
        // The 100-character header line is two lines of the count.
        {"2\n" + std::string(100, 'h') + "\n1\n1,comp,n,f.svh\n", ""},
        {"1\n" + std::string(100, 'h') + "\n1\n1,comp,n,f.svh\n", "Syntax error in objects.txt"},
        // Fewer entries than counted: no match.
        {"0\n3\n1,comp,x,f.svh\n", "Could not match (n) with an object in objects.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalogue);
        writeText(root_ / "objects.txt", c.catalogue);
        CObjectEditor editor;
        const std::string wanted = c.catalogue.find(name30) != std::string::npos ? name30 : "n";
        EXPECT_EQ(run(editor, "create " + wanted + " obj"), c.error);
    }
    fs::remove(root_ / "objects.txt");
    CObjectEditor editor;
    EXPECT_EQ(run(editor, "create post p"), "Could not open file objects.txt");
}

TEST_F(ObjectEditorTest, BKeyTogglesTheBoxes)
{
    CObjectEditor editor;
    gKeyState[0x30] = 1;
    editor.ProcessInput();
    EXPECT_EQ(editor.GetOwnBoxes(), 1);
    EXPECT_EQ(editor.GetHierarchyBoxes(), 0);
    EXPECT_EQ(gKeyState[0x30], 0);
    gKeyState[0x30] = 1;
    gKeyState[0x1D] = 1;
    editor.ProcessInput();
    EXPECT_EQ(editor.GetOwnBoxes(), 1);
    EXPECT_EQ(editor.GetHierarchyBoxes(), 1);
}

// While an articulated editor is open every line but "exit" goes to it;
// the first "exit" closes it, the second ends the object editor.
TEST_F(ObjectEditorTest, ArticulatedEditorTakesTheLinesUntilExit)
{
    CObjectEditor editor;
    ASSERT_EQ(run(editor, "artic;load plane.fed;create post p"), "");
    EXPECT_TRUE(editor.HasArticEditor());
    EXPECT_EQ(gArticLines, (std::vector<std::string>{"load plane.fed", "create post p"}));
    EXPECT_EQ(editor.GetObject(), nullptr);
    ASSERT_EQ(run(editor, "exit"), "");
    EXPECT_FALSE(editor.HasArticEditor());
    EXPECT_EQ(gArticEditors, 0);
    EXPECT_EQ(editor.exitFlag, 0);
    ASSERT_EQ(run(editor, "exit"), "");
    EXPECT_EQ(editor.exitFlag, 1);
}

// A nested editor on a child: the child stays its parent's, whatever the
// nested editor did with its own objects, and the zoom comes back.
TEST_F(ObjectEditorTest, EditChildRunsANestedEditorAndGivesTheChildBack)
{
    CObjectEditor editor;
    ASSERT_EQ(run(editor, "create big-tank t;add child post c at 0 0 0 0 0 0"), "");
    CSimulatedObject* child = editor.GetObject()->FindByName("c");
    gZoom = 65536;
    editor.savedZoom = 65536;
    // The nested editor clears its object and leaves on its first frame.
    gTyped = "clear\r";
    bool typed = false;
    gOnFrame = [&] {
        if (!typed) {
            gKeyState[cad_keys::kC] = 1;
            typed = true;
        } else {
            gKeyState[cad_keys::kEsc] = 1;
        }
    };
    ASSERT_EQ(run(editor, "edit c"), "");
    EXPECT_EQ(child->GetParent(), editor.GetObject());
    EXPECT_EQ(editor.GetObject()->FindByName("c"), child);
    EXPECT_EQ(gZoom, 65536);
}

TEST_F(ObjectEditorTest, StatusShowsTheObjectAndTheSwapping)
{
    struct Case {
        const char* lines;
        std::vector<std::string> texts;
    };
    const int32_t top = gFrameBuffer.yMin;
    const int32_t ch = kConsoleGlyphRows;
    const std::vector<Case> cases = {
        {"create big-tank tank from box.bin", {"Swapping on", "box.bin"}},
        {"create big-tank tank from box.bin;noswap", {"Swapping off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CObjectEditor editor;
        ASSERT_EQ(run(editor, c.lines), "");
        std::fill(pixels_.begin(), pixels_.end(), 0);
        editor.DrawStatus();
        const std::vector<uint8_t> shown = pixels_;
        EXPECT_TRUE(shows(shown, c.texts[0], gFrameBuffer.xMin, top + 4 * ch));
        if (c.texts.size() > 1) {
            EXPECT_TRUE(shows(shown, c.texts[1], gFrameBuffer.xMin, top + 5 * ch));
        }
        const int32_t middle = (gFrameBuffer.xMin + gFrameBuffer.xMax) / 2;
        EXPECT_TRUE(shows(shown, "tank", middle - 2 * kConsoleCharWidth, top));
    }
}

TEST_F(ObjectEditorTest, OneSiteOutOfRangeDrawsNothing)
{
    CObjectEditor editor;
    ASSERT_EQ(run(editor, "create big-tank t from box.bin;show site 1;axes"), "");
    std::fill(pixels_.begin(), pixels_.end(), 0);
    editor.Draw();
    const std::vector<uint8_t> withSite = pixels_;
    ASSERT_EQ(run(editor, "hide site"), "");
    std::fill(pixels_.begin(), pixels_.end(), 0);
    editor.Draw();
    EXPECT_EQ(withSite, pixels_);
}

// The pair of an object with a base model, a child at a site and a shadow
// equals the golden files; a new editor reading the .dvh writes the same
// pair again.
TEST_F(ObjectEditorTest, SavedPairMatchesTheGoldenFilesAndReadsBack)
{
    {
        CObjectEditor editor;
        ASSERT_EQ(run(editor, "create big-tank tank from box.bin;add child post lamp at 0 90 0 10 4.5 -20;"
                              "add shadow from flat.shd;save tank.dvh tank.svh"),
                  "");
    }
    const fs::path golden = fs::path(ZAV_TEST_DATA_DIR) / "models";
    const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
    for (const char* file : {"tank.dvh", "tank.svh"}) {
        SCOPED_TRACE(file);
        if (update && std::string(update) == "1") {
            fs::copy_file(root_ / "world" / file, golden / (std::string("object_") + file),
                          fs::copy_options::overwrite_existing);
        }
        EXPECT_EQ(world(file), readFile(golden / (std::string("object_") + file)));
    }

    const std::string dynamicFile = world("tank.dvh");
    const std::string staticFile = world("tank.svh");
    CObjectEditor reader;
    {
        CKegFileStream stream("world", "tank.dvh", "rb", STag('levl'), true, kTextStream);
        ASSERT_TRUE(stream.IsOpen());
        reader.ReadObject(stream, true);
    }
    ASSERT_NE(reader.GetObject(), nullptr);
    EXPECT_NE(reader.GetObject()->FindByName("lamp"), nullptr);
    fs::remove(root_ / "world" / "tank.dvh");
    fs::remove(root_ / "world" / "tank.svh");
    ASSERT_EQ(run(reader, "save tank.dvh tank.svh"), "");
    EXPECT_EQ(world("tank.dvh"), dynamicFile);
    EXPECT_EQ(world("tank.svh"), staticFile);
}

// One frame of the editor as the user sees it: the box with a child beside
// it, the object's name on top, its size in pixels and the swapping state.
class COneFrameObjectEditor : public CObjectEditor {
public:
    // The second frame: the first places the camera for the fit.
    void Draw() override
    {
        CObjectEditor::Draw();
        if (++frames == 2) exitFlag = 1;
    }
    int frames = 0;
};

TEST_F(ObjectEditorTest, FrameShowsTheObjectAndItsStatus)
{
    frame(8, 320, 200);
    COneFrameObjectEditor editor;
    ASSERT_EQ(run(editor, "create big-tank tank from box.bin;add child post lamp at 0 0 45 6 0 0"), "");
    editor.FitToSize(4096);
    editor.Run();
    EXPECT_EQ(golden::compareWithGolden("object_editor_frame", captureScreen(), 0, 0, "models"), "");
}

// A save that cannot write keeps the old pair.
TEST_F(ObjectEditorTest, FailingSaveKeepsTheOldPair)
{
    writeText(root_ / "world" / "keep.dvh", "old dynamic");
    writeText(root_ / "world" / "keep.svh", "old static");
    CObjectEditor editor;
    ASSERT_EQ(run(editor, "create post p"), "");
    // The static name is a folder: it cannot be replaced.
    fs::create_directories(root_ / "world" / "dir.svh" / "inner");
    EXPECT_EQ(run(editor, "save keep.dvh dir.svh"), "Could not save file .\\world\\dir.svh");
    EXPECT_EQ(world("keep.dvh"), "old dynamic");
    EXPECT_EQ(run(editor, "save keep.dvh none\\keep.svh"), "Could not save file .\\world\\none\\keep.svh");
    EXPECT_EQ(world("keep.dvh"), "old dynamic");
    EXPECT_EQ(world("keep.svh"), "old static");
}

// The sample aircraft's static file holds items a plain vehicle does not
// keep (its kind, flight tables and systems): loaded so, it is never written
// over, nor is any other static file; the refusal names the file. Under a
// new name it saves, and again over its own save; an object read whole
// saves over its file.
TEST_F(ObjectEditorTest, AStaticFileLoadedWithoutAllItsItemsIsNeverWrittenOver)
{
    // The box stands in for the aircraft's own model: what is saved is the
    // object, not its model.
    std::string aircraft = sampleAircraftText(SampleAircraftKit::kEquipped);
    const std::string model = std::string("\n") + kSampleAircraftModelFile + "\n";
    ASSERT_NE(aircraft.find(model), std::string::npos);
    aircraft.replace(aircraft.find(model), model.size(), "\nsample.bin\n");
    writeText(root_ / "world" / "sample.svh", aircraft);
    writeModel("sample.bin", models_test::boxModel(-512, 512));
    CObjectEditor editor;
    ASSERT_EQ(run(editor, "load sample.svh"), "");
    const std::string refused = "the object was loaded without items it cannot keep, and they would be lost; "
                                "save it under a new name";
    EXPECT_EQ(run(editor, "save sample.dvh sample.svh"), "Will not save over .\\world\\sample.svh: " + refused);
    EXPECT_EQ(run(editor, "save sample.dvh SAMPLE.SVH"), "Will not save over .\\world\\SAMPLE.SVH: " + refused);
    EXPECT_EQ(run(editor, "save p.dvh post.svh"), "Will not save over .\\world\\post.svh: " + refused);
    EXPECT_EQ(world("sample.svh"), aircraft);
    EXPECT_EQ(world("post.svh"), kPostStatic);
    EXPECT_FALSE(fs::exists(root_ / "world" / "sample.dvh"));
    EXPECT_FALSE(fs::exists(root_ / "world" / "p.dvh"));

    EXPECT_EQ(run(editor, "save mine.dvh mine.svh"), "");
    EXPECT_EQ(run(editor, "save mine.dvh mine.svh"), "");
    EXPECT_TRUE(fs::exists(root_ / "world" / "mine.svh"));

    EXPECT_EQ(run(editor, "load post.svh;save post.dvh post.svh"), "");
    // A new object of its own: the refusal went with the loaded one.
    EXPECT_EQ(run(editor, "load sample.svh;create post p;save p.dvh mine.svh"), "");
}

TEST_F(ObjectEditorTest, DynamicFileOfAnUnknownTypeIsRefused)
{
    writeText(root_ / "world" / "bad.dvh", "<bgno>\r\n<obcd>\r\nzzzz\r\n<bgno>\r\n<endo>\r\n<endo>\r\n");
    CObjectEditor reader;
    CKegFileStream stream("world", "bad.dvh", "rb", STag('levl'), true, kTextStream);
    try {
        reader.ReadObject(stream, true);
        FAIL() << "read";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Could not create object");
    }
    EXPECT_EQ(reader.GetObject(), nullptr);
}

}  // namespace
