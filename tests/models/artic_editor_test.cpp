// The articulated model editor: its command language (what each line does
// and which words go on to the model editor), the "ared" item, the
// diagnostic copy, the status lines of the picking modes and the lights
// file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad_test_support.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "models/artic/artic_model.h"
#include "models/artic/artic_model_editor.h"
#include "models/artic/flight_editor_format.h"
#include "models/parts/artic_part.h"
#include "models/shared/model_install.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/key_state.h"
#include "render_test_support.h"
#include "sim/damage_region.h"

using render_test::thrownMessage;

namespace {

// The editor with its mode fields open to the test.
class CTestEditor : public CArticModelEditor {
public:
    using CArticModelEditor::CArticModelEditor;
    using CArticModelEditor::measuredAxis;
    using CArticModelEditor::measuredBank;
    using CArticModelEditor::measureOffset;
    using CArticModelEditor::mode;
    using CArticModelEditor::step;
    using CArticModelEditor::leftRearTire;
    using CArticModelEditor::rightRearTire;
};

// A part of `triangles` flat triangles over 3 x triangles vertices, the
// first at (x, 0, 0), textured with `texture`.
CArticPart* makePart(const char* name, int triangles, float x, const char* texture = "")
{
    auto* part = new CArticPart;
    part->SetName(name);
    // Triangles share no vertices: triangle t owns 3t to 3t + 2 and starts at x + t. Part sizes
    // are thus easy to predict, 3 vertices and 1 polygon a triangle.
    for (int t = 0; t < triangles; ++t) {
        part->AddVertex(x + static_cast<float>(t), 0.0f, 0.0f);
        part->AddVertex(x + static_cast<float>(t) + 1.0f, 0.0f, 0.0f);
        part->AddVertex(x + static_cast<float>(t), 1.0f, 0.0f);
        part->AddTriangle(0, 3 * t, 0, 0, 3 * t + 1, 255, 0, 3 * t + 2, 0, 255);
        std::strncpy(part->Polygon(t).texture, texture, kPartNameSize - 1);
    }
    return part;
}

// Builds a node around the part and hangs it under the parent, or leaves it a root when the parent
// is null. Callers number the tree themselves once it is complete.
CArticModel* makeNode(const char* name, CArticPart* part, CArticModel* parent)
{
    auto* node = new CArticModel;
    node->SetPartName(name);
    node->SetModelFileName((std::string(name) + ".mdl").c_str());
    node->SetPart(part);
    if (parent) parent->AddChild(node);
    return node;
}

// body (0) with wheel (1) and door (2), one triangle each.
CArticModel* makeTree(const char* texture = "")
{
    // The parts start at x = 0, 2 and 4, so a test can tell from one vertex which part a command
    // changed. Together they have 9 vertices.
    CArticModel* body = makeNode("body", makePart("body", 1, 0.0f, texture), nullptr);
    makeNode("wheel", makePart("wheel", 1, 2.0f, texture), body);
    makeNode("door", makePart("door", 1, 4.0f, texture), body);
    // Has to follow the last makeNode call: the tests look parts up by the indices given here.
    body->RenumberParts();
    body->ComputeBoundingBox();
    return body;
}

class ArticEditorTest : public cad_test::CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        // Room for the longest status line beside the console's own.
        frame(8, 640, 480);
        installModels();
        std::filesystem::create_directories(root_ / "models");
        // This global outlives a test, so it is cleared to keep an earlier scale out of the next
        // test's status lines.
        gLastScaleFactor = 0.0f;
    }

    // An editor that owns a fresh tree, as after "load".
    std::unique_ptr<CTestEditor> editorWithTree(const char* texture = "")
    {
        auto editor = std::make_unique<CTestEditor>();
        editor->GetDocument().model = makeTree(texture);
        // File names are built from this: "trk" becomes trkm.arm for a medium detail model.
        std::strcpy(editor->GetDocument().baseName, "trk");
        // One swap moves the tree to the second document and leaves no current model, as the
        // "swap" case below shows. The second swap brings it back, after which GetModel() returns
        // it.
        editor->Interpret(VRKStr("swap"));
        editor->Interpret(VRKStr("swap"));
        return editor;
    }

    // Clears the frame before drawing, so the returned copy holds nothing but what DrawStatus put
    // there.
    std::vector<uint8_t> statusPixels(CArticModelEditor& editor)
    {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        editor.DrawStatus();
        return pixels_;
    }

    // Status lines are placed in glyph rows counted up from this edge.
    static int32_t bottom() { return gFrameBuffer.yMax; }
};

// One command line: what it leaves behind, or the error it raises.
struct SLineCase {
    const char* line;
    const char* error;  // "" when the line succeeds
    // Runs after the line whether it succeeded or failed, so a failing case can also check what
    // the line left untouched. Null when the message alone matters.
    std::function<bool(CTestEditor&)> effect;
};

// Each line runs on a fresh editor. A trailing "zoom in" or "zoom out" serves as a probe: the
// console halves or doubles gZoom if the words reach it, and an unchanged zoom means the command
// swallowed them.
TEST_F(ArticEditorTest, CommandLinesTakeTheirWordsAndPassTheRestOn)
{
    // The starting zoom of each case: "zoom in" leaves 16384 and "zoom out" 65536.
    const int32_t zoom = 32768;
    auto part = [](CTestEditor& e, int index) { return e.GetModel()->FindPartByIndex(index); };
    // Some expected values come from the small tree. "scale 2" takes the wheel's first vertex from
    // x = 2 to 4, and "translate 2 0 0" takes the body's from 0 to -2. A base name keeps four
    // characters, so "wagon" ends as "wago". "measure rotation w" is accepted and leaves axis 0. A
    // line can also take effect and still fail on its leftover words, as "set name hull zoom in"
    // does.
    const SLineCase cases[] = {
        // Words read through the cursor leave the rest of the line to the console.
        {"show names zoom in", "", [&](CTestEditor& e) { return e.GetDocument().modelNameFlag == 1 && gZoom == zoom / 2; }},
        {"show ids", "", [](CTestEditor& e) { return e.GetDocument().showCurrentPartFlag == 1; }},
        {"hide display model zoom out", "", [&](CTestEditor& e) { return e.GetShowSecondModel() == 0 && gZoom == zoom * 2; }},
        {"show normals", "", [](CTestEditor&) { return gShowNormals == 1; }},
        {"show bogus", "Unknown command", nullptr},
        {"crammed zoom in", "", [&](CTestEditor& e) { return e.GetDocument().cramTextured == 1 && gWireframe == 0 && gZoom == zoom / 2; }},
        {"measure rotation y", "", [](CTestEditor& e) { return e.mode == 4 && e.step == 0 && e.measuredAxis == 1; }},
        {"measure rotation w", "", [](CTestEditor& e) { return e.mode == 4 && e.measuredAxis == 0; }},
        {"measure speed", "Unknown command", [](CTestEditor& e) { return e.mode == 0; }},
        {"add rear tires", "", [](CTestEditor& e) { return e.mode == 1; }},
        {"add front tire", "", [](CTestEditor& e) { return e.mode == 2; }},
        {"add lights zoom in", "", [&](CTestEditor& e) { return e.mode == 3 && gZoom == zoom / 2; }},
        {"add wings", "Unknown command", [](CTestEditor& e) { return e.mode == 0; }},
        {"copy info", "", nullptr},
        {"copy", "Unknown command", nullptr},
        {"wireframe", "", [](CTestEditor& e) { return e.GetDocument().showAsWireframe == 0 && gWireframe == 0; }},
        {"wireframe zoom in", "", [&](CTestEditor& e) { return e.GetDocument().showAsWireframe == 0 && gZoom == zoom / 2; }},
        {"hull zoom in", "", [&](CTestEditor&) { return gZoom == zoom / 2; }},
        {"filelist", "Usage: filelist outputFileName", nullptr},
        // Words taken off the line: only what follows them goes on.
        {"current door", "", [](CTestEditor& e) { return e.GetDocument().currentPartIndex == 2; }},
        {"select wheel", "", [](CTestEditor& e) { return e.GetDocument().currentPartIndex == 1; }},
        {"current 2", "", [](CTestEditor& e) { return e.GetDocument().currentPartIndex == 2; }},
        {"current 9", "Illegal selection.  Part 9", [](CTestEditor& e) { return e.GetDocument().currentPartIndex == 0; }},
        {"current hatch", "Illegal selection.  Part hatch", nullptr},
        {"current door zoom in", "", [&](CTestEditor& e) { return e.GetDocument().currentPartIndex == 2 && gZoom == zoom / 2; }},
        {"reduce polygon 0.5", "", nullptr},
        {"reduce polygon 0.5 zoom", "Unknown command", nullptr},
        {"reduce sideways", "reduce: syntax error at token (sideways)", nullptr},
        {"import shape", "", nullptr},
        // The whole rest of the line belongs to the command.
        {"scale 2 zoom in", "", [&](CTestEditor& e) { return gZoom == zoom && e.GetModel()->GetTotalVertexCount() == 9 &&
                                                             part(e, 1)->GetPart()->Vertex(0).x == 4.0f; }},
        {"scale tofit q 3", "scale tofit: Unrecognized axes q", nullptr},
        {"scale tofit model", "No second model", nullptr},
        {"convert mrgl", "Must cram texture first", nullptr},
        {"convert bin", "convert : syntax error at token bin", nullptr},
        {"load noext", "No extension", nullptr},
        {"load missing.arm", "Could not open file .\\models\\missing.arm", nullptr},
        {"run editor sideways", "run editor damage: syntax error at token (sideways)", nullptr},
        {"run editor damage hatch", "edit: child name not found", nullptr},
        {"run editor damage wheel", "", [&](CTestEditor& e) { return gZoom == e.savedZoom && part(e, 1)->GetParent() == e.GetModel(); }},
        {"run nothing zoom in", "Unknown command", [&](CTestEditor&) { return gZoom == zoom; }},
        {"rotate axis 0 0 90", "", nullptr},
        {"rotate spin 0 0 90 zoom in", "", [&](CTestEditor&) { return gZoom == zoom; }},
        {"save sideways zoom in", "", [&](CTestEditor&) { return gZoom == zoom; }},
        // "set" and "create" take their words off the whole line.
        {"set detail medium", "", [](CTestEditor& e) { return e.GetDocument().levelOfDetail == 1; }},
        {"set detail lo zoom in", "", [&](CTestEditor& e) { return e.GetDocument().levelOfDetail == 2 && gZoom == zoom / 2; }},
        {"set detail fine", "Unknown command", [](CTestEditor& e) { return e.GetDocument().levelOfDetail == 0; }},
        {"set basename wagon", "", [](CTestEditor& e) { return std::string(e.GetDocument().baseName) == "wago"; }},
        {"set basename cart zoom in", "Unknown command", nullptr},
        {"set name hull", "", [&](CTestEditor& e) { return std::string(part(e, 0)->GetPartName()) == "hull"; }},
        {"set name hull zoom in", "Unknown command", [&](CTestEditor& e) { return std::string(part(e, 0)->GetPartName()) == "hull"; }},
        {"set name", "Usage: set name <name>", nullptr},
        {"set model hull.bin", "", [&](CTestEditor& e) { return std::string(part(e, 0)->GetModelFileName()) == "hull.bin"; }},
        {"set model", "Usage: set model <name>", nullptr},
        {"set colour red", "Syntax error at token colour", nullptr},
        {"create site 3 from 9", "Part 9 could not be found", nullptr},
        {"create site 3 from 2 zoom in", "", [&](CTestEditor& e) { return std::string(part(e, 2)->GetPartName()) == "site3" &&
                                                                          part(e, 2)->GetPart() == nullptr && gZoom == zoom; }},
        {"create site 4", "", [&](CTestEditor& e) { return std::string(part(e, 0)->GetPartName()) == "site4"; }},
        {"create gear", "", [&](CTestEditor& e) { return std::string(part(e, 0)->GetPartName()) == "site255"; }},
        {"create shadow a.mdl", "Usage: create shadow <filename> <texture.raw>", nullptr},
        {"create shadow a.mdl a.raw", "", nullptr},
        {"create hedge", "Syntax error at token hedge", nullptr},
        {"translate 2 0 0", "", [&](CTestEditor& e) { return part(e, 0)->GetPart()->Vertex(0).x == -2.0f; }},
        {"transparent", "", [](CTestEditor& e) { return e.GetModel()->IsTransparent() == 1; }},
        {"zero", "", nullptr},
        {"swap", "", [](CTestEditor& e) { return e.GetModel() == nullptr && e.GetSecondDocument().model != nullptr; }},
        {"bogus words", "Unknown command", nullptr},
    };
    // An editor the line starts leaves at its first frame.
    cad_test::gOnFrame = [] { gKeyState[cad_keys::kEsc] = 1; };
    for (const SLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<CTestEditor> editor = editorWithTree();
        // These globals keep what the previous line did to them, so each case sets them again.
        // gWireframe starts at 1 and gShowNormals at 0 so that the checks for the opposite value
        // prove a change.
        gZoom = zoom;
        gWireframe = 1;
        gShowNormals = 0;
        // thrownMessage gives an empty string when nothing is thrown, which is why "" in the table
        // stands for success.
        EXPECT_EQ(thrownMessage([&] { editor->Interpret(VRKStr(c.line)); }), c.error);
        if (c.effect) {
            EXPECT_TRUE(c.effect(*editor));
        }
    }
    // The hook and the key are globals as well. Left set, they would press Esc in later tests.
    cad_test::gOnFrame = nullptr;
    gKeyState[cad_keys::kEsc] = 0;
}

TEST_F(ArticEditorTest, CommandsThatNeedAModelSaySo)
{
    // The wording differs from command to command, so each is spelled out. The last four rows pass
    // silently: without a model "filelist" doesn't even ask for its file name, though with one it
    // gives its usage line.
    const SLineCase cases[] = {
        {"center", "No model", nullptr},         {"print", "No model", nullptr},
        {"crammed", "No model", nullptr},        {"cram", "No model", nullptr},
        {"edit", "No model", nullptr},           {"current 0", "No model", nullptr},
        {"set detail high", "No model", nullptr}, {"create gear", "No model", nullptr},
        {"save as arm", "No model", nullptr},    {"test", "No model", nullptr},
        {"scale 2", "No model to scale", nullptr}, {"reorient", "No model to reorient", nullptr},
        {"convert mdl", "convert: no model", nullptr}, {"run editor part", "No model", nullptr},
        {"rotate axis 0 0 90", "Invalid current part.  Use 'set current (x)'", nullptr},
        {"assign", "", nullptr},                 {"filelist", "", nullptr},
        {"transparent", "", nullptr},            {"align", "", nullptr},
    };
    for (const SLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Built without a tree, so both the current model and the document's are null.
        CTestEditor editor;
        EXPECT_EQ(thrownMessage([&] { editor.Interpret(VRKStr(c.line)); }), c.error);
    }
}

TEST_F(ArticEditorTest, TypedErrorsStayOnTheConsoleLine)
{
    CTestEditor editor;
    cad_test::gTyped = " ";
    // Interpret lets the error out, as the tests above rely on; ExecuteCommand keeps it in, or
    // this call would end the test. It shows the error and waits for a key, and the one typed
    // space answers that wait.
    editor.ExecuteCommand(VRKStr("scale 2"));
    EXPECT_EQ(cad_test::gTypedNext, 1u);  // the error waited for a key
}

TEST_F(ArticEditorTest, LevelOfDetailNamesTheSavedArmFile)
{
    std::unique_ptr<CTestEditor> editor = editorWithTree();
    editor->Interpret(VRKStr("set detail medium"));
    editor->Interpret(VRKStr("save as arm"));
    // Medium detail adds an "m" to the base name: trk becomes trkm.arm under models.
    EXPECT_TRUE(std::filesystem::exists(root_ / "models" / "trkm.arm"));
    EXPECT_TRUE(editor->GetModel()->IsTransparent());
}

TEST_F(ArticEditorTest, AK3MLoadRunsBeforeTheUnreadWordsFail)
{
    // A minimal K3M file: one part with one triangle over three vertices.
    writeText(root_ / "models" / "wheel.k3m",
              "K3M\n103\ncounts\n1,1,3,1,1,0,0\nparts\n0,3,0,1,\"wheel\"\ntextures\nC:\\art\\wall.tga\ntriangles\n"
              "0,0,0,0,1,1,0,2,0,1\nvertices\n0,0,0\n1,0,0\n0,1,0\nlights\ncameras\npartTree 1\n-1\n");
    CTestEditor editor;
    // The unread word goes on to the console only after the load, so the line fails with the new
    // model already in place. The checks below find its three vertices and the base name cut from
    // "wheel" to "whee".
    EXPECT_EQ(thrownMessage([&] { editor.Interpret(VRKStr("load wheel.k3m extra")); }), "Unknown command");
    ASSERT_NE(editor.GetModel(), nullptr);
    EXPECT_EQ(editor.GetModel()->GetTotalVertexCount(), 3);
    EXPECT_STREQ(editor.GetDocument().baseName, "whee");
}

TEST_F(ArticEditorTest, TheAredItemCarriesTheCurrentModelOnly)
{
    std::unique_ptr<CTestEditor> editor = editorWithTree();
    // The stream's tag decides what WriteObject does: 'ared' asks for this item, and the 'levl'
    // stream further down gets none of it.
    CMemoryStream out(1 << 16, STag('ared'), true, kTextStream);
    editor->WriteObject(out);
    const std::string text(out.GetBuffer());
    EXPECT_NE(text.find("----  CAD Articulated Model ----"), std::string::npos);

    CTestEditor reader;
    CMemoryStream in(out);
    // The writer left the position at the end of its text, so reading has to start over from the
    // beginning.
    in.Rewind();
    reader.ReadObject(in, true);
    // The current model and the document's model are separate: reading the item sets the first and
    // leaves the second null.
    EXPECT_NE(reader.GetModel(), nullptr);
    EXPECT_EQ(reader.GetDocument().model, nullptr);  // the document is not changed

    CMemoryStream other(4096, STag('levl'), true, kTextStream);
    editor->WriteObject(other);
    EXPECT_EQ(std::string(other.GetBuffer()).find("ared"), std::string::npos);
    CTestEditor empty;
    CMemoryStream nothing(4096, STag('ared'), true, kTextStream);
    // Only a stream that asks for the item needs a model; writing one without it is an error.
    EXPECT_EQ(thrownMessage([&] { empty.WriteObject(nothing); }), "No model to save");
}

// Part 0 with `vertices` vertices and `polygons` triangles (those from 284
// on over the vertices 288..290), part 2 as in the small tree.
CArticModel* makeTestTree(int vertices, int polygons, int firstCorner = 288)
{
    auto* big = new CArticPart;
    big->SetName("big");
    // Vertex v lies at x = v, so a copied vertex shows by its position which one it came from.
    for (int v = 0; v < vertices; ++v) big->AddVertex(static_cast<float>(v), 1.0f, 2.0f);
    for (int p = 0; p < polygons; ++p) {
        // Polygons below 284 use vertices 0 to 2. Those from 284 on use three consecutive vertices
        // from firstCorner, so a case can push them out of the copied range at either end.
        const int at = p >= 284 ? firstCorner : 0;
        big->AddTriangle(0, at, 0, 0, at + 1, 0, 0, at + 2, 0, 0);
    }
    CArticModel* root = makeNode("root", big, nullptr);
    makeNode("one", makePart("one", 1, 0.0f), root);
    CArticModel* two = makeNode("two", makePart("two", 1, 0.0f), root);
    const int32_t position[3] = {256, 0, 0};
    const int32_t angles[3] = {0, 0, 0};
    // Gives part 2 a local transform that isn't the identity, so a copy that skipped the transform
    // would leave other coordinates.
    two->SetRestPlacement(position, angles);
    root->RenumberParts();
    return root;
}

TEST_F(ArticEditorTest, TheDiagnosticCopyChecksBeforeItCopies)
{
    struct SCase {
        int vertices, polygons, firstCorner;
        const char* error;
    };
    // The command needs vertices up to 288 + 6 and polygons up to 284 + 4, so 295 and 289 are the
    // smallest counts that pass. Corner 287 starts one vertex too low. Corner 293 reaches 295, one
    // too high, although its first two corners are in range.
    const SCase cases[] = {
        {295, 289, 288, ""},
        {294, 289, 288, "test: part 0 lacks vertices 288 to 294"},
        {295, 288, 288, "test: part 0 lacks polygons 284 to 288"},
        {295, 289, 287, "test: polygons 284 to 288 use vertices outside 288 to 294"},
        {295, 289, 293, "test: polygons 284 to 288 use vertices outside 288 to 294"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.error);
        CTestEditor editor(makeTestTree(c.vertices, c.polygons, c.firstCorner));
        // The editor doesn't free a tree given to its constructor, so the test does.
        std::unique_ptr<CArticModel> owned(editor.GetModel());
        CArticPart& two = *owned->FindPartByIndex(2)->GetPart();
        EXPECT_EQ(thrownMessage([&] { editor.Interpret(VRKStr("test")); }), c.error);
        // After an error part 2 still has just its own triangle: all the checks come before the
        // first vertex is added.
        if (*c.error) {
            EXPECT_EQ(two.vertexCount, 3);
            EXPECT_EQ(two.polygonCount, 1);
            continue;
        }
        // Vertices 288 to 294 are 7, added to part 2's own 3; polygons 284 to 288 are 5, added to
        // its 1.
        ASSERT_EQ(two.vertexCount, 10);
        ASSERT_EQ(two.polygonCount, 6);
        // Vertex 288 of part 0 carried through part 2's local transform.
        SVector expected;
        owned->FindPartByIndex(2)->GetLocalTransform().TransformPoint(expected, SVector(288.0, 1.0, 2.0));
        EXPECT_FLOAT_EQ(two.Vertex(3).x, static_cast<float>(expected.x));
        for (int p = 1; p < 6; ++p) {
            // The copied corners are renumbered to follow part 2's own vertices: index i becomes i
            // - 288 + 3, so 288 turns into 3 and 290 into 5.
            EXPECT_EQ(two.Polygon(p).index[0], 3);
            EXPECT_EQ(two.Polygon(p).index[2], 5);
        }
    }
    // Without part 2 nothing is copied either.
    CArticModel* lone = makeNode("lone", makePart("lone", 1, 0.0f), nullptr);
    CTestEditor editor(lone);
    std::unique_ptr<CArticModel> owned(lone);
    // Part 0 is also too small here, yet the message is about part 2, so that lookup comes first.
    EXPECT_EQ(thrownMessage([&] { editor.Interpret(VRKStr("test")); }), "Part 2 could not be found");
}

TEST_F(ArticEditorTest, EachPickingModeShowsItsStatusLines)
{
    struct SCase {
        int32_t mode, step;
        std::vector<std::pair<std::string, int>> lines;  // text, rows above the bottom
    };
    const int32_t width = kConsoleCharWidth;
    // The modes are those the command lines set: 1 for rear tires, 2 for the front tire, 3 for
    // lights and 4 for measuring a rotation. The step picks the prompt within a mode.
    const SCase cases[] = {
        {1, 0, {{"Left click the LEFT rear tire", 4}}},
        {1, 1, {{"Left click the RIGHT rear tire", 4}}},
        {1, 3, {{"Left click to keep the regions as shown", 4}, {"Hit esc to cancel", 3}}},
        {2, 0, {{"Left click the FRONT rear tire", 4}}},
        {2, 2, {{"Left click to keep the region as shown", 4}, {"Hit esc to cancel", 3}}},
        {3, 1, {{"Left click the location for the light", 4}, {"press esc to end", 3}}},
        {4, 1, {{"Left click to forget change.  Right click to keep change.", 4}, {"rotating about y", 6},
                {"45.0  8192", 5}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.lines.front().first);
        std::unique_ptr<CTestEditor> editor = editorWithTree();
        editor->mode = c.mode;
        editor->step = c.step;
        editor->GetDocument().currentPartIndex = -1;  // no part names over the mode lines
        // These three matter to mode 4 alone: axis 1 is shown as y, and the bank and offset add up
        // to 8192. With 65536 units to a full turn, that is 45.0 degrees.
        editor->measuredAxis = 1;
        editor->measuredBank = 4096;
        editor->measureOffset = 4096;
        const std::vector<uint8_t> shown = statusPixels(*editor);
        // Only the listed lines are looked for, so anything else on the screen is ignored.
        for (const auto& [text, rows] : c.lines)
            EXPECT_TRUE(shows(shown, text, width, bottom() - rows * kConsoleGlyphRows));
    }
}

TEST_F(ArticEditorTest, TheModelStatusNamesTheModelAndItsDetail)
{
    std::unique_ptr<CTestEditor> editor = editorWithTree();
    editor->Interpret(VRKStr("set detail low"));
    gLastScaleFactor = 2.0f;
    // Shown as "PC : 7" and set back to 0 by the drawing, which the last check of this test
    // confirms.
    gPolygonCounter = 7;
    const std::vector<uint8_t> shown = statusPixels(*editor);
    const int32_t middle = (gFrameBuffer.xMin + gFrameBuffer.xMax) / 2;
    // The left edge of a centred line is the middle of the frame less half the text's width in the
    // engine's font.
    auto centred = [&](const char* text) { return middle - getEngineTextWidth(text) / 2; };
    EXPECT_TRUE(shows(shown, "trk", centred("trk"), 0));
    EXPECT_TRUE(shows(shown, "Low Detail Model", centred("Low Detail Model"), kConsoleGlyphRows));
    EXPECT_TRUE(shows(shown, "Not cram textured", centred("Not cram textured"), 2 * kConsoleGlyphRows));
    EXPECT_TRUE(shows(shown, "SC : 0 PC : 7", 0, bottom() - kConsoleGlyphRows));
    EXPECT_TRUE(shows(shown, "last scale: 2.00", 0, bottom() - 2 * kConsoleGlyphRows));
    EXPECT_TRUE(shows(shown, "name: body", 30 * kConsoleCharWidth, bottom() - 4 * kConsoleGlyphRows));
    EXPECT_EQ(gPolygonCounter, 0);
}

TEST_F(ArticEditorTest, TheLightsFileHoldsSixLinesALight)
{
    std::unique_ptr<CTestEditor> editor = editorWithTree();
    // Gives the file something to lose, so the empty file below proves it was truncated rather
    // than just created.
    writeText(root_ / "lights.txt", "old contents\n");
    editor->Interpret(VRKStr("add lights"));
    editor->Interact();  // the mode's first frame starts the file anew
    // Step 1 is the one that prompts for a light's location, so the mode is now ready for clicks.
    EXPECT_EQ(editor->step, 1);
    EXPECT_EQ(readFile(root_ / "lights.txt"), "");
    // Opened in binary, so the CRLF line ends that writeLightEntry puts in reach the file
    // unchanged.
    std::FILE* file = std::fopen((root_ / "lights.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    writeLightEntry(file, "nav_left", -12.5, 3.0, 0.25, "wing");
    // 4.125 lies exactly halfway between two printable values and comes out as 4.12, since printf
    // rounds such a tie to the even digit.
    writeLightEntry(file, "tail", 0.0, 4.125, -20.0, "fin");
    std::fclose(file);
    // A light takes a heading, its three coordinates with two decimals, a second heading and the
    // part's name. The second light follows directly, without a separator.
    EXPECT_EQ(readFile(root_ / "lights.txt"),
              "<floc> - location of nav_left\r\n-12.50\r\n3.00\r\n0.25\r\n<part> - part name\r\nwing\r\n"
              "<floc> - location of tail\r\n0.00\r\n4.12\r\n-20.00\r\n<part> - part name\r\nfin\r\n");
}

TEST_F(ArticEditorTest, EscEndsAModeAndRemovesItsRegions)
{
    std::unique_ptr<CTestEditor> editor = editorWithTree();
    CArticModel* wheel = editor->GetModel()->FindPartByIndex(1);
    CArticModel* door = editor->GetModel()->FindPartByIndex(2);
    editor->Interpret(VRKStr("add rear tires"));
    // Picking is the renderer's; the tyres are set as the clicks would.
    editor->leftRearTire = wheel;
    editor->rightRearTire = door;
    // Step 2 is reached once both tires are known. The next Interact gives each its damage region
    // and moves on to step 3, where the user keeps or cancels them.
    editor->step = 2;
    editor->Interact();
    EXPECT_EQ(editor->step, 3);
    ASSERT_EQ(wheel->GetDamageRegionCount(), 1);
    ASSERT_EQ(door->GetDamageRegionCount(), 1);
    EXPECT_EQ(wheel->GetDamageRegion(0)->name, VRKStr("gleft"));
    EXPECT_EQ(door->GetDamageRegion(0)->name, VRKStr("gright"));
    gKeyState[cad_keys::kEsc] = 1;
    // With a mode active, Esc ends the mode and takes the regions off again, but leaves exitFlag
    // alone.
    editor->ProcessInput();
    EXPECT_EQ(editor->mode, 0);
    EXPECT_EQ(editor->exitFlag, 0);
    EXPECT_EQ(wheel->GetDamageRegionCount(), 0);
    EXPECT_EQ(door->GetDamageRegionCount(), 0);
    // The key is set again for the second call. With no mode left to end, the same key now leaves
    // the editor.
    gKeyState[cad_keys::kEsc] = 1;
    editor->ProcessInput();
    EXPECT_EQ(editor->exitFlag, 1);
}

TEST_F(ArticEditorTest, ShiftOStepsTheOriginIndexRoundThePartCount)
{
    CArticModel* root = makeTestTree(3, 1);
    makeNode("three", makePart("three", 1, 0.0f), root);
    makeNode("four", makePart("four", 1, 0.0f), root);
    // Two parts were added after makeTestTree numbered its three, so the tree is numbered again to
    // give indices 0 to 4.
    root->RenumberParts();
    CTestEditor editor(root);
    std::unique_ptr<CArticModel> owned(root);
    std::vector<int32_t> seen;
    for (int i = 0; i < 6; ++i) {
        // The index is noted before the key press, so six readings cover five steps: 0, 1, 2, 3, 4
        // and, with five parts, back to 0.
        seen.push_back(editor.GetDocument().showOriginIndex);
        gKeyState[cad_keys::kLeftShift] = 1;
        // 0x18 is the key code of the O in the test's name. Both keys are set before each call, so
        // each call sees a fresh press.
        gKeyState[0x18] = 1;
        editor.ProcessInput();
    }
    // The key table is global, and a held shift would change what keys mean in later tests.
    gKeyState[cad_keys::kLeftShift] = 0;
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
    // With the flag set the index follows the current part every frame.
    editor.GetDocument().showOriginFlag = 1;
    editor.GetDocument().currentPartIndex = 3;
    // A single frame is enough to move the index from 0 to the current part, 3, with no key
    // pressed.
    editor.Interact();
    EXPECT_EQ(editor.GetDocument().showOriginIndex, 3);
}

}  // namespace

namespace {

TEST_F(ArticEditorTest, CramNeedsEveryTextureAndAKnownMapWidth)
{
    // The cram looks for textures under art, so this file lets the first three lines get past that
    // check.
    writeText(root_ / "art" / "hull.raw", std::string(4096, '\x11'));
    // A width of 100 is refused, while 64 is one of the four allowed. "cram" with no numbers also
    // works, so the width may be left out.
    const SLineCase cases[] = {
        {"cram 80 0 2 100", "cram: Texture map width must be 256, 128, 64, or 32.", nullptr},
        {"cram 80 0 2 64 zoom in", "", [](CTestEditor& e) { return e.GetDocument().cramTextured == 1 && gWireframe == 0; }},
        {"cram", "", [](CTestEditor& e) { return e.GetDocument().cramTextured == 1 && gWireframe == 0; }},
    };
    for (const SLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<CTestEditor> editor = editorWithTree("hull.raw");
        gWireframe = 1;
        gZoom = 32768;
        EXPECT_EQ(thrownMessage([&] { editor->Interpret(VRKStr(c.line)); }), c.error);
        // The cram takes the whole line, so the trailing "zoom in" never reaches the console and
        // the zoom stays put.
        EXPECT_EQ(gZoom, 32768);
        if (c.effect) {
            EXPECT_TRUE(c.effect(*editor));
        }
    }
    // A texture missing under art stops the cram after the check's report.
    std::unique_ptr<CTestEditor> editor = editorWithTree("lost.raw");
    // Typed ahead for the key waits of the check's report, which comes before the error is thrown.
    cad_test::gTyped = "  ";
    EXPECT_EQ(thrownMessage([&] { editor->Interpret(VRKStr("cram")); }), "All files are necessary for processing");
    // The failure comes before the model is marked as crammed, so the flag still says it isn't.
    EXPECT_EQ(editor->GetDocument().cramTextured, 0);
}

}  // namespace
