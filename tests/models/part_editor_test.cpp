// The part editor: its two constructions, commands, keys, mouse picks, the
// angle measurement, the status lines and a scripted session; and the part
// reducers it calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad_test_support.h"
#include "foundation/text/lexer.h"
#include "models/parts/artic_part.h"
#include "models/parts/artic_part_editor.h"
#include "models/shape/shape_model.h"
#include "part_test_support.h"
#include "render/draw2d/console_font.h"
#include "shell/controls/key_state.h"
#include "shell/devices/mouse_device.h"

using namespace cad_test;
using namespace part_test;

namespace {

// Drives a CArticPartEditor by the three routes a user has, and checks the part, the selection
// globals and the pixels that result. Keys go through gKeyState and ProcessInput, typed lines
// through ExecuteCommand, and clicks through the latches of gCadMouse followed by Draw and
// Interact. The selection lives in gSelectedPolygon and gSelectedVertex, outside the editor, so
// the fixture resets it around every test. Status text and messages are read back from pixels_,
// which has to be cleared before the drawing that is compared. The last test joins the three
// routes in one run of the editor's own loop.
constexpr int kCw = kConsoleCharWidth;
constexpr int kCh = kConsoleGlyphRows;

// The cube spans -2..2 on each axis, with 8 vertices shared by 6 faces. The tests count on its
// numbering: vertex 0 is (-2, -2, -2), vertex 6 is (2, 2, 2), polygon 0 is the front at z = -2 and
// polygon 5 the right side at x = 2.
std::unique_ptr<CArticPart> cube()
{
    auto part = std::make_unique<CArticPart>();
    buildCube(*part);
    return part;
}

// Two triangles in the plane z = 0, facing -z, each cut in two along a
// median: triangles 0, 1 make the left one (vertex 1 in the middle of its
// base), 2, 3 the right one, on vertices of its own.
std::unique_ptr<CArticPart> splitTriangles()
{
    auto part = std::make_unique<CArticPart>();
    // Triangles 0 and 1 share the edge 1-3, and 2 and 3 the edge 5-7, but no vertex is common to
    // the two pairs. Joining 0 and 1 leaves vertex 1 on the straight line from 0 to 2, where it is
    // no longer a corner.
    buildPart(*part, {{-5, -2, 0}, {-3, -2, 0}, {-1, -2, 0}, {-3, 2, 0}, {1, -2, 0}, {3, -2, 0}, {5, -2, 0}, {3, 2, 0}},
              {{0, 3, 1}, {1, 3, 2}, {4, 7, 5}, {5, 7, 6}});
    for (int f = 0; f < part->polygonCount; ++f) {
        // Equal names on all four, so that textures do not stand in the way of a merge; a test
        // that wants a refusal changes one of them.
        setPartName(part->Polygon(f).texture, "white.raw");
        setPartName(part->Polygon(f).originalTexture, "white.tga");
    }
    return part;
}

// A fold seen from the front: a square facing -z on the left and one turned
// 45 degrees away from the eye on the right.
std::unique_ptr<CArticPart> fold()
{
    auto part = std::make_unique<CArticPart>();
    // The squares share the edge 1-2. The second lies in the plane x = z, so its normal is halfway
    // between -z and +x and makes 45 degrees with that of the first.
    buildPart(*part, {{-4, -2, 0}, {0, -2, 0}, {0, 2, 0}, {-4, 2, 0}, {4, -2, 4}, {4, 2, 4}}, {{0, 3, 2, 1}, {1, 2, 5, 4}});
    return part;
}

class PartEditorTest : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        // The click test reads pixels_ in rows of 640 bytes, so this width and that lookup have to
        // change together.
        frame(8, 640, 480);
        const uint8_t white[3] = {250, 250, 250};
        writeCheckerTexture("white.raw", 64, white, white);
        gSelectedPolygon = -1;
        gSelectedVertex = -1;
        // "set defaultfacet" overwrites this global, so its value is kept here and put back in
        // TearDown.
        savedFacet_ = gDefaultFacetType;
        // The reducers work through this global model. A new one is built on the heap and moved
        // in, so that a test does not start with what an earlier reduction left there.
        gShapeModel = std::move(*std::make_unique<ShapeModel>());
    }
    void TearDown() override
    {
        gSelectedPolygon = -1;
        gSelectedVertex = -1;
        gDefaultFacetType = savedFacet_;
        CadTest::TearDown();
    }

    // Presses S until the editor is in the mode.
    static void setMode(CArticPartEditor& editor, int mode)
    {
        // S steps through three modes, so two presses reach any of them and the bound of three
        // only stops an endless loop. The ASSERT below leaves this helper alone: the calling test
        // carries on after a failure.
        for (int i = 0; i < 3 && editor.GetSelectionMode() != mode; ++i) press(editor, cad_keys::kS);
        ASSERT_EQ(editor.GetSelectionMode(), mode);
    }
    // One frame's keys with only this key down.
    static void press(CArticPartEditor& editor, int key)
    {
        // ProcessInput handles one key a call, by its own table order, so a key left down could be
        // taken instead of this one. The keys are cleared again afterwards because a key that was
        // not handled stays set.
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        gKeyState[key] = 1;
        editor.ProcessInput();
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
    }
    // A left or right click at the screen position of a point (feet), seen
    // by the editor's drawing in the view from (0, 0, -20).
    static void click(CArticPartEditor& editor, double x, double y, double z, bool right = false)
    {
        // The eye is placed first because screenOf projects with the current view, and the picking
        // in Draw has to see the same view for the mouse to land on the point.
        eyeAt(-20);
        // screenOf writes straight into the mouse position; the latch is raised after it and
        // before Draw, since the click is consumed within the two calls that follow.
        screenOf(x, y, z, gCadMouse.x, gCadMouse.y);
        (right ? gCadMouse.rightLatch : gCadMouse.leftLatch) = 1;
        editor.Draw();
        editor.Interact();
    }
    // The status lines of the editor on a cleared frame.
    std::vector<uint8_t> status(CArticPartEditor& editor)
    {
        // Old pixels would spoil the comparison with the expected text, and would hide that a line
        // is meant to be blank. The frame is returned as a copy, so a later status() does not
        // change a result already held.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        editor.DrawStatus();
        return pixels_;
    }
    // Runs a command line; the frame shown by a failed command's message, or
    // an empty one when the command did not fail.
    std::vector<uint8_t> run(CArticPartEditor& editor, const std::string& line)
    {
        std::vector<uint8_t> message;
        std::fill(pixels_.begin(), pixels_.end(), 0);
        // One key is left waiting, because a failed command shows its message until a key comes,
        // and the polygon reducer waits for one too. gTypedNext then tells how many keys were
        // read.
        setTyped("x");
        gTypedNext = 0;
        gOnFrame = [&] {
            // Keeps the first frame shown and ignores later ones. A command that shows no frame
            // leaves the vector empty, which the callers take as success.
            if (message.empty()) message = pixels_;
        };
        editor.ExecuteCommand(VRKStr(line.c_str()));
        // The callback refers to the local `message`, so it must be gone before this function
        // returns.
        gOnFrame = nullptr;
        return message;
    }
    int32_t bottom() const { return gFrameBuffer.yMax; }
    bool exists(const char* name) const { return std::filesystem::exists(root_ / "models" / name); }

    int32_t savedFacet_ = 0;
};

TEST_F(PartEditorTest, ConstructionsAndDestruction)
{
    {
        CArticPartEditor editor;
        EXPECT_EQ(editor.GetPart(), nullptr);
        EXPECT_EQ(editor.GetSelectionMode(), CArticPartEditor::kSelectPolygon);
        EXPECT_STREQ(editor.prompt.getText(), "part> ");
        EXPECT_FALSE(editor.HasPickedPoint());
        EXPECT_FALSE(editor.InAngleMode());
        EXPECT_EQ(editor.fitRequested, 0);
    }
    auto part = cube();
    {
        CArticPartEditor editor(part.get());
        EXPECT_EQ(editor.GetPart(), part.get());
        EXPECT_EQ(editor.GetSelectionMode(), CArticPartEditor::kSelectVertex);
        EXPECT_STREQ(editor.prompt.getText(), "part> ");
        EXPECT_EQ(editor.fitRequested, 1);
        EXPECT_EQ(editor.fitSize, part->GetDiagonal());
        // Set while the editor still lives, so that its destructor at the closing brace has a
        // selection to clear.
        gSelectedPolygon = 2;
        gSelectedVertex = 3;
    }
    // The lent part outlives its editor (the sanitizer would see it freed);
    // the selection does not.
    EXPECT_EQ(part->polygonCount, 6);
    EXPECT_EQ(gSelectedPolygon, -1);
    EXPECT_EQ(gSelectedVertex, -1);
}

TEST_F(PartEditorTest, TheMenuEntryRunsAnEmptyEditorUntilEsc)
{
    // Esc is down before the loop starts, so the editor ends after its first frame, which is still
    // shown: hence one frame and not none.
    gKeyState[cad_keys::kEsc] = 1;
    // A selection from before the call; finding -1 afterwards shows that the editor's destructor
    // has run.
    gSelectedPolygon = 3;
    int frames = 0;
    gOnFrame = [&] { ++frames; };
    RunPartEditor();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(gSelectedPolygon, -1);  // the editor is gone
}

TEST_F(PartEditorTest, SelectionModesCycleFromEitherStart)
{
    auto part = cube();
    // Mode 0 picks vertices, 1 polygons and 2 surface points. S adds one and wraps after 2, so an
    // editor with a lent part goes 0, 1, 2, 0 and an empty one, which starts at 1, goes 1, 2, 0,
    // 1.
    struct Case {
        bool lentPart;
        std::vector<int> modes;  // at the start, then after each S
    } cases[] = {{true, {0, 1, 2, 0}}, {false, {1, 2, 0, 1}}};
    for (const Case& c : cases) {
        std::unique_ptr<CArticPartEditor> editor =
            c.lentPart ? std::make_unique<CArticPartEditor>(part.get()) : std::make_unique<CArticPartEditor>();
        for (size_t i = 0; i < c.modes.size(); ++i) {
            if (i > 0) press(*editor, cad_keys::kS);
            EXPECT_EQ(editor->GetSelectionMode(), c.modes[i]) << c.lentPart << " after " << i;
        }
    }
}

TEST_F(PartEditorTest, OneKeyAFrameInTableOrder)
{
    auto part = cube();
    CArticPartEditor editor(part.get());
    gWireframe = 1;
    // S, W and T are down together and three calls take them in that order, whatever the order of
    // setting. The first call changes the mode to 1 and leaves W down, the second turns the
    // wireframe off, the third makes polygon 1 translucent.
    gKeyState[cad_keys::kS] = 1;
    gKeyState[cad_keys::kW] = 1;
    gKeyState[cad_keys::kT] = 1;
    gSelectedPolygon = 1;
    editor.ProcessInput();
    EXPECT_EQ(editor.GetSelectionMode(), 1);
    EXPECT_EQ(gWireframe, 1);
    EXPECT_EQ(gKeyState[cad_keys::kW], 1);
    editor.ProcessInput();
    EXPECT_EQ(gWireframe, 0);
    EXPECT_EQ(part->Polygon(1).translucent, 0);
    editor.ProcessInput();
    EXPECT_EQ(part->Polygon(1).translucent, 1);
    // Still 1 after three calls: S was used up by the first and did not step the mode again.
    EXPECT_EQ(editor.GetSelectionMode(), 1);
}

// A mouse at rest with no button down, which the M key can take hold of without a real device.
class CFakeMouse : public CMouseInputDevice {
public:
    uint32_t GetDoubleClickTime() override { return 500; }
    void GetState(int32_t* x, int32_t* y, uint32_t* buttons) override
    {
        *x = *y = 0;
        *buttons = 0;
    }
};

TEST_F(PartEditorTest, KeysAndWhatTheyDo)
{
    CFakeMouse mouse;
    CMouseInputDevice* savedMouse = gMouseInputDevice;
    gMouseInputDevice = &mouse;
    // The expected vertex counts of U follow from the cube. Vertex 0 is used by three faces, one
    // keeps it and two get copies: 8 + 2 = 10. With polygon 0 selected, its four corners each give
    // two copies: 8 + 8 = 16. In polygon mode a selected vertex without a polygon does nothing, so
    // 8 remain.
    struct Case {
        int key;
        int mode;
        int polygon;  // selected before
        int vertex;
        std::function<void(const CArticPart&, const CArticPartEditor&)> check;
    } cases[] = {
        {cad_keys::kL, 1, 1, -1, [](const CArticPart& p, const CArticPartEditor&) {
             EXPECT_EQ(p.polygons[1].shading, 1);
             EXPECT_EQ(p.polygons[1].useDefaultFacet, 0);
         }},
        {cad_keys::kL, 0, 1, -1, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.polygons[1].shading, 2); }},
        // dup alone: the selected vertex, or every corner of the selected polygon.
        {cad_keys::kU, 0, -1, 0, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.vertexCount, 10); }},
        {cad_keys::kU, 1, 0, -1, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.vertexCount, 16); }},
        {cad_keys::kU, 1, -1, 0, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.vertexCount, 8); }},
        {cad_keys::kD, 1, 3, -1, [](const CArticPart& p, const CArticPartEditor&) {
             EXPECT_EQ(p.polygonCount, 5);
             EXPECT_EQ(gSelectedPolygon, -1);
         }},
        {cad_keys::kD, 1, -1, -1, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.polygonCount, 6); }},
        {cad_keys::kT, 1, 4, -1, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.polygons[4].translucent, 1); }},
        {cad_keys::kT, 1, -1, -1, [](const CArticPart& p, const CArticPartEditor&) {
             // Without a selected polygon T must not fall back on some other one, so all six are
             // looked at.
             for (int f = 0; f < 6; ++f) EXPECT_EQ(p.polygons[static_cast<size_t>(f)].translucent, 0);
         }},
        {cad_keys::kR, 1, -1, -1, [](const CArticPart& p, const CArticPartEditor& e) {
             EXPECT_EQ(e.cameraX, 0);
             EXPECT_EQ(e.heading, 0);
             EXPECT_EQ(e.fitRequested, 1);
             EXPECT_EQ(e.fitSize, p.GetDiagonal());
         }},
        {cad_keys::kM, 1, -1, -1, [](const CArticPart&, const CArticPartEditor&) { EXPECT_NE(gCadMouse.held, nullptr); }},
        {cad_keys::kW, 1, -1, -1, [](const CArticPart&, const CArticPartEditor&) { EXPECT_EQ(gWireframe, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto part = cube();
        // W toggles the flag, so the check for 0 needs a known 1 before it.
        gWireframe = 1;
        CArticPartEditor editor(part.get());
        setMode(editor, c.mode);
        // Values that R has to undo. fitRequested is cleared because the constructor with a lent
        // part sets it; a 1 after the key press then comes from R itself.
        editor.cameraX = 77;
        editor.heading = 99;
        editor.fitRequested = 0;
        gSelectedPolygon = c.polygon;
        gSelectedVertex = c.vertex;
        press(editor, c.key);
        c.check(*part, editor);
    }
    // M gives the mouse back when the console holds it.
    {
        auto part = cube();
        CArticPartEditor editor(part.get());
        press(editor, cad_keys::kM);
        ASSERT_NE(gCadMouse.held, nullptr);
        press(editor, cad_keys::kM);
        EXPECT_EQ(gCadMouse.held, nullptr);
    }
    // The fake is a local of this test, so the global must not go on pointing to it.
    gMouseInputDevice = savedMouse;
}

TEST_F(PartEditorTest, DupWithAnAngleSplitsOnlySharperCreases)
{
    // Neighbouring cube faces meet at 90 degrees. Limits of 45 and 89 are below that, so every
    // face gets corners of its own, 6 * 4 = 24 vertices; 91 is above it and the 8 shared ones
    // stay.
    struct Case {
        const char* line;
        int vertices;
    } cases[] = {{"dup 45", 24}, {"duplicate 89", 24}, {"dup 91", 8}};
    for (const Case& c : cases) {
        auto part = cube();
        CArticPartEditor editor(part.get());
        EXPECT_TRUE(run(editor, c.line).empty());
        EXPECT_EQ(part->vertexCount, c.vertices) << c.line;
    }
    // dup alone gives every later polygon using the vertex its own copy.
    auto part = cube();
    CArticPartEditor editor(part.get());
    // An editor with a lent part starts in vertex mode, so "dup" without an angle acts on this
    // vertex.
    gSelectedVertex = 0;
    run(editor, "dup");
    std::vector<int> users;
    for (int f = 0; f < part->polygonCount; ++f)
        for (int c = 0; c < part->Polygon(f).n; ++c) {
            const int v = part->Polygon(f).index[c];
            // Collects vertex 0 and its copies, which are added from index 8 on, in polygon order.
            // The first face that uses the corner keeps 0, the next two get 8 and 9.
            if (v == 0 || v >= 8) users.push_back(v);
        }
    EXPECT_EQ(users, (std::vector<int>{0, 8, 9}));
}

TEST_F(PartEditorTest, ShadingMakesASmoothPolygonFlatAndTheStatusSaysSo)
{
    auto part = cube();
    CArticPartEditor editor(part.get());
    setMode(editor, 1);
    gSelectedPolygon = 2;
    // Column 40 of the second row from the bottom holds the flags of the selected polygon. Its
    // first letter follows the shading: g for 2, smooth, and l for 1, flat.
    const int32_t x = 40 * kCw, y = bottom() - 2 * kCh;
    EXPECT_TRUE(shows(status(editor), "g,z", x, y));
    run(editor, "shading");
    EXPECT_TRUE(shows(status(editor), "l,z", x, y));
}

TEST_F(PartEditorTest, CommandLines)
{
    writeText(root_ / "models" / "notes.txt", "not a model");
    // `setup` runs after the editor is made and its mode set, just before the command; both
    // functions may be null, for lines with nothing to prepare or nothing to check in the part.
    struct Case {
        const char* line;
        int mode;
        std::function<void(CArticPart&)> setup;
        std::function<void(const CArticPart&, const CArticPartEditor&)> check;
    } cases[] = {
        {"shading", 1, [](CArticPart&) { gSelectedPolygon = 2; },
         [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.polygons[2].shading, 1); }},
        {"shading", 1, [](CArticPart& p) { gSelectedPolygon = 2, p.Polygon(2).shading = 1; },
         [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.polygons[2].shading, 2); }},
        {"lambert 45", 0, nullptr,
         [](const CArticPart& p, const CArticPartEditor&) {
             // The faces meet at 90 degrees, which is over the limit of 45, so all of them turn
             // flat; with 95 in the next case they stay smooth.
             for (int f = 0; f < 6; ++f) EXPECT_EQ(p.polygons[static_cast<size_t>(f)].shading, 1);
         }},
        {"lambert 95", 0, nullptr, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_EQ(p.polygons[0].shading, 2); }},
        {"delete polygon", 1, [](CArticPart&) { gSelectedPolygon = 5, gSelectedVertex = 1; },
         [](const CArticPart& p, const CArticPartEditor&) {
             // Every corner of the removed face is still used by two other faces, so the vertex
             // numbering holds and the vertex selection can stay.
             EXPECT_EQ(p.polygonCount, 5);
             EXPECT_EQ(gSelectedPolygon, -1);
             EXPECT_EQ(gSelectedVertex, 1);  // no vertex went
         }},
        {"set defaultfacet 14", 0, nullptr, [](const CArticPart&, const CArticPartEditor&) { EXPECT_EQ(gDefaultFacetType, 14); }},
        {"center", 0, [](CArticPart& p) {
             for (int i = 0; i < p.vertexCount; ++i) p.Vertex(i).x += 10;
             gSelectedPolygon = 1, gSelectedVertex = 1;
         },
         [](const CArticPart& p, const CArticPartEditor&) {
             // The setup moved the cube to 8..12 along x; centering takes 10 off again, so vertex
             // 0 is back at -2.
             EXPECT_FLOAT_EQ(p.vertices[0].x, -2);
             EXPECT_FLOAT_EQ(p.polygons[5].d, 2);  // the right face's plane moved along
             EXPECT_EQ(gSelectedPolygon, -1);
             EXPECT_EQ(gSelectedVertex, -1);
         }},
        {"set origin", 0, nullptr, [](const CArticPart& p, const CArticPartEditor&) { EXPECT_FLOAT_EQ(p.vertices[0].x, -2); }},
        {"scale 2", 0, nullptr,
         [](const CArticPart& p, const CArticPartEditor&) {
             // Vertices and plane distances have to be scaled together: 2 * 2 = 4 for both.
             EXPECT_FLOAT_EQ(p.vertices[6].y, 4);
             EXPECT_FLOAT_EQ(p.polygons[5].d, 4);
         }},
        {"scale tofit y 8 axes", 0, nullptr,
         [](const CArticPart& p, const CArticPartEditor& e) {
             // The cube is 4 high, so fitting it to 8 scales it by 2 and vertex 6 goes from y = 2
             // to 4.
             EXPECT_FLOAT_EQ(p.vertices[6].y, 4);
             EXPECT_EQ(e.axes, 1);  // the words after the size are taken off too
         }},
        {"clip 1 2 3 4 axes", 0, nullptr,
         [](const CArticPart& p, const CArticPartEditor& e) {
             // The part is unchanged, and the word after the numbers is not carried out as a
             // command, unlike after "scale tofit" above.
             EXPECT_FLOAT_EQ(p.vertices[6].y, 2);
             EXPECT_EQ(e.axes, 0);
         }},
        {"test axes", 0, nullptr, [](const CArticPart&, const CArticPartEditor& e) { EXPECT_EQ(e.axes, 0); }},
        {"show angle", 0, nullptr, [](const CArticPart&, const CArticPartEditor& e) { EXPECT_TRUE(e.InAngleMode()); }},
        {"show normals", 0, nullptr,
         [](const CArticPart&, const CArticPartEditor& e) {
             EXPECT_EQ(gShowNormals, 1);
             EXPECT_FALSE(e.InAngleMode());
         }},
        {"set normalsize 2", 0, nullptr, [](const CArticPart&, const CArticPartEditor&) { EXPECT_EQ(gNormalSize, 512); }},
        {"save cube.bin", 0, nullptr, nullptr},
        {"save box.txt as shadow", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto part = cube();
        gShowNormals = 0;
        // "set normalsize" multiplies its number by 256, so the expected 512 for 2 differs from
        // this starting value and must come from the command.
        gNormalSize = 256;
        CArticPartEditor editor(part.get());
        setMode(editor, c.mode);
        if (c.setup) c.setup(*part);
        EXPECT_TRUE(run(editor, c.line).empty());
        if (c.check) c.check(*part, editor);
    }
    // Saving as a shadow writes the .bin of the name, as the part's own
    // shadow writer makes it.
    EXPECT_TRUE(exists("cube.bin"));
    EXPECT_FALSE(exists("box.txt"));
    // The writer swaps the extension itself: given reference.txt it makes reference.bin, just as
    // "save box.txt as shadow" makes box.bin.
    cube()->WriteShadowBin("reference.txt");
    EXPECT_EQ(readFile(root_ / "models" / "box.bin"), readFile(root_ / "models" / "reference.bin"));
}

TEST_F(PartEditorTest, FailedCommandsShowTheirMessageAndEditingGoesOn)
{
    auto part = cube();
    // Two editors, because "load" is refused as soon as a lent part is being edited; the file name
    // errors need the empty one.
    CArticPartEditor lentEditor(part.get());
    CArticPartEditor emptyEditor;
    struct Case {
        CArticPartEditor* editor;
        const char* line;
        const char* message;
    } cases[] = {
        {&emptyEditor, "reduce edges 1", "reduce: syntax error at token (edges)"},
        {&lentEditor, "reduce", "reduce: syntax error at token ()"},
        {&emptyEditor, "load cube", "No extension"},
        {&lentEditor, "load cube.mdl", "Can't replace existing part"},
        {&emptyEditor, "scale tofit w 3", "scale tofit: Unrecognized axes w"},
        {&emptyEditor, "bogus", "Unknown command"},
        {&lentEditor, "save", "Filename needs extension"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> shown = run(*c.editor, c.line);
        ASSERT_FALSE(shown.empty()) << c.line;
        // The message stands three columns in and three rows above the bottom edge.
        EXPECT_TRUE(shows(shown, c.message, 3 * kCw, bottom() - 3 * kCh)) << c.line;
        EXPECT_EQ(gTypedNext, 1u) << c.line;  // the message had a frame of its own
    }
    EXPECT_EQ(part->polygonCount, 6);

    // Errors of Load and ScaleCommand themselves, with their user message.
    struct Raise {
        const char* line;
        bool scale;
        const char* message;
    } raises[] = {{"load name", false, "No extension"}, {"tofit q 3", true, "scale tofit: Unrecognized axes q"}};
    // These calls bypass ExecuteCommand, which turns errors into console messages, so the raised
    // error and its user message can be checked directly.
    for (const Raise& r : raises) {
        CLexer lexer{VRKStr(r.line)};
        expectRaise([&] { r.scale ? emptyEditor.ScaleCommand(lexer) : emptyEditor.Load(lexer); }, r.message,
                    gMsgInternalError);
    }
}

TEST_F(PartEditorTest, LoadKeepsTheOldPartUnlessANewOneCame)
{
    cube()->SaveMdl("cube.mdl");
    cube()->SaveMdl("upper.MDL");
    writeText(root_ / "models" / "broken.mdl", "garbage");
    // Starts empty, since an editor with a lent part does not replace it. The part loaded here
    // belongs to the editor.
    CArticPartEditor editor;
    run(editor, "load cube.mdl");
    CArticPart* loaded = editor.GetPart();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->polygonCount, 6);
    EXPECT_EQ(editor.fitSize, loaded->GetDiagonal());
    // Four ways to fail: a wrong extension, a file that does not exist, one with unreadable
    // contents, and a name with two dots. The old part stays at the same address, yet the
    // selection is cleared each time.
    for (const char* line : {"load cube.txt", "load absent.mdl", "load broken.mdl", "load cube.x.mdl"}) {
        gSelectedPolygon = 1;
        gSelectedVertex = 2;
        run(editor, line);
        EXPECT_EQ(editor.GetPart(), loaded) << line;
        EXPECT_EQ(gSelectedPolygon, -1) << line;
        EXPECT_EQ(gSelectedVertex, -1) << line;
    }
    // The extension is compared without case; the old part goes.
    loaded->polygonCount = 1;
    run(editor, "load upper.MDL");
    ASSERT_NE(editor.GetPart(), nullptr);
    EXPECT_EQ(editor.GetPart()->polygonCount, 6);
}

TEST_F(PartEditorTest, LeftClicksPickByTheMode)
{
    auto part = cube();
    CArticPartEditor editor(part.get());
    // Near the front face's corner 3 at (-2, 2, -2).
    click(editor, -1.8, 1.8, -2);
    EXPECT_EQ(gSelectedVertex, 3);
    EXPECT_EQ(gSelectedPolygon, -1);
    EXPECT_EQ(gCadMouse.leftLatch, 0);
    setMode(editor, 1);
    click(editor, 0.5, 0.5, -2);
    EXPECT_EQ(gSelectedPolygon, 0);
    setMode(editor, 2);
    click(editor, 1, -1, -2);
    ASSERT_TRUE(editor.HasPickedPoint());
    EXPECT_NEAR(editor.GetPickedPoint().x, 1, 0.1);
    EXPECT_NEAR(editor.GetPickedPoint().y, -1, 0.1);
    EXPECT_NEAR(editor.GetPickedPoint().z, -2, 0.01);
    // The point is marked by an X in colour 6 whose arms end 5 pixels away.
    int32_t sx, sy;
    screenOf(editor.GetPickedPoint().x, editor.GetPickedPoint().y, editor.GetPickedPoint().z, sx, sy);
    const auto at = [&](int32_t x, int32_t y) { return pixels_[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; };
    for (int32_t d : {-5, 5}) {
        EXPECT_EQ(at(sx + d, sy + d), 6) << d;
        EXPECT_EQ(at(sx + d, sy - d), 6) << d;
    }
    // A click beside the part picks no point.
    click(editor, 9, 9, -2);
    // The miss also forgets the point picked before; an old point must not remain for "set origin"
    // to use.
    EXPECT_FALSE(editor.HasPickedPoint());

    // set origin moves the picked point to the origin.
    click(editor, 1, -1, -2);
    const SVector point = editor.GetPickedPoint();
    run(editor, "set origin");
    // Every vertex moves by minus the picked point. With a pick near (1, -1, -2), vertex 0 goes
    // from x = -2 to about -3 and from z = -2 to about 0.
    EXPECT_FLOAT_EQ(part->Vertex(0).x, static_cast<float>(-2 - point.x));
    EXPECT_FLOAT_EQ(part->Vertex(0).z, static_cast<float>(-2 - point.z));
    // The front face looks along -z, so its plane distance is 2 while it stands at z = -2. After
    // the move it stands at -2 - point.z, which makes the distance 2 + point.z, close to 0 here.
    EXPECT_NEAR(part->Polygon(0).d, 2 + point.z, 1e-5);  // the front face's plane moved along
}

TEST_F(PartEditorTest, RightClickMergesTheSelectedPolygonWithItsNeighbour)
{
    // At y = -1 the point x = -3.8 lies in triangle 0, -2.2 in triangle 1 and 2.2 in triangle 2.
    // When triangle 0 is merged into the selected triangle 1, the later polygons move down one
    // place, so the selection has to follow from 1 to 0.
    struct Case {
        int selected;
        double x, y;  // the point under the mouse
        int polygonsAfter;
        int selectedAfter;
        int vertexAfter;
    } cases[] = {
        {1, -3.8, -1, 3, 0, -1},  // the removed triangle stood before it
        {0, -2.2, -1, 3, 0, -1},  // after it
        {0, -3.8, -1, 4, 0, 7},   // itself: nothing
        {1, 2.2, -1, 4, 1, 7},    // no shared edge
        {0, 9, 9, 4, 0, 7},       // no polygon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.x);
        auto part = splitTriangles();
        CArticPartEditor editor(part.get());
        setMode(editor, 1);
        gSelectedPolygon = c.selected;
        // Vertex 7 belongs to the right pair and survives the merge, but loses its number when
        // vertex 1 is taken out. Keeping the old index would point past the end.
        gSelectedVertex = 7;
        click(editor, c.x, c.y, 0, true);
        EXPECT_EQ(part->polygonCount, c.polygonsAfter);
        EXPECT_EQ(gSelectedPolygon, c.selectedAfter);
        // The merge drops the middle of the base, and with it the vertex
        // selection.
        EXPECT_EQ(part->vertexCount, c.polygonsAfter == 3 ? 7 : 8);
        EXPECT_EQ(gSelectedVertex, c.vertexAfter);
        EXPECT_EQ(gCadMouse.rightLatch, 0);
    }
    // Outside polygon mode, or with a different original texture, nothing
    // merges.
    for (int variant = 0; variant < 2; ++variant) {
        auto part = splitTriangles();
        // Each variant differs in one thing from the first case above, which merges: variant 0
        // stays in vertex mode, variant 1 is in polygon mode but has one unlike original texture.
        if (variant == 1) setPartName(part->Polygon(0).originalTexture, "other.tga");
        CArticPartEditor editor(part.get());
        if (variant == 1) setMode(editor, 1);
        gSelectedPolygon = 1;
        click(editor, -3.8, -1, 0, true);
        EXPECT_EQ(part->polygonCount, 4) << variant;
    }
}

TEST_F(PartEditorTest, DeletingAPolygonThatTakesVerticesDropsTheVertexSelection)
{
    auto part = splitTriangles();
    CArticPartEditor editor(part.get());
    setMode(editor, 1);
    gSelectedPolygon = 0;
    // Vertex 0 is used by triangle 0 alone and goes with it, 8 to 7, while 1 and 3 are still used
    // by triangle 1. Vertex 6 itself remains but under another number, so its selection is dropped
    // too.
    gSelectedVertex = 6;
    run(editor, "delete polygon");
    EXPECT_EQ(part->polygonCount, 3);
    EXPECT_EQ(part->vertexCount, 7);
    EXPECT_EQ(gSelectedPolygon, -1);
    EXPECT_EQ(gSelectedVertex, -1);
}

TEST_F(PartEditorTest, AngleBetweenTwoPickedPolygons)
{
    auto part = fold();
    CArticPartEditor editor(part.get());
    run(editor, "show angle");
    // The row that shows the selection mode at other times; the angle text takes its place.
    const int32_t x = kCw, y = bottom() - 4 * kCh;
    // The step counts the clicks that hit a polygon; misses leave it alone. The first hit is kept
    // in GetAnglePolygon and the second in gSelectedPolygon, and a third raises the step to 3
    // without changing the pair or the angle.
    struct Step {
        bool clicked;
        double px, py, pz;
        int step;
        int first, second;
        const char* text;
    } steps[] = {
        {false, 0, 0, 0, 0, -1, -1, "Left click poly1"},
        {true, 9, 9, 0, 0, -1, -1, "Left click poly1"},  // beside the part
        {true, -2, 0, 0, 1, 0, -1, "Left click poly2"},
        {true, 9, 9, 0, 1, 0, -1, "Left click poly2"},
        {true, 2, 0, 2, 2, 0, 1, "angle: 45.0 degrees"},
        {true, -2, 0, 0, 3, 0, 1, "angle: 45.0 degrees"},  // further clicks only count
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.step << " " << s.px);
        if (s.clicked) click(editor, s.px, s.py, s.pz);
        EXPECT_EQ(editor.GetAngleStep(), s.step);
        EXPECT_EQ(editor.GetAnglePolygon(), s.first);
        EXPECT_EQ(gSelectedPolygon, s.second);
        EXPECT_EQ(editor.GetSelectionMode(), 0);
        EXPECT_EQ(gSelectedVertex, -1);  // the drawing left the click alone
        EXPECT_TRUE(shows(status(editor), s.text, x, y));
    }
    // Normals a rounding past unit length give 0, not a failed arc cosine.
    part->Polygon(1) = part->Polygon(0);
    // Both normals are now the same and slightly longer than 1, so their dot product comes out
    // just above 1, where the arc cosine is not a number unless the value is limited first.
    part->Polygon(0).nz *= 1.0000001f;
    part->Polygon(1).nz *= 1.0000001f;
    EXPECT_TRUE(shows(status(editor), "angle:  0.0 degrees", x, y));
    // A polygon deleted since counts as missing.
    part->polygonCount = 1;
    EXPECT_TRUE(shows(status(editor), "", x, y));
}

TEST_F(PartEditorTest, StatusLines)
{
    // Wide enough for the longest texture line.
    frame(8, 1024, 480);
    auto part = cube();
    part->Polygon(2).shading = 1;
    part->Polygon(2).translucent = 1;
    part->Polygon(2).depthTested = 0;
    setPartName(part->Polygon(2).originalTexture, "brick.tga");
    // Gives one corner a fraction and values unlike its neighbours, so the texture line shows both
    // the two decimals and the order of the corners.
    part->Polygon(2).u[1] = 63.5f;
    part->Polygon(4) = polygonOf({0, 4, 7});
    part->ComputePlanes();
    CArticPartEditor editor(part.get());
    const int32_t left = kCw, c40 = 40 * kCw, c60 = 60 * kCw;
    auto line = [&](int rows) { return bottom() - rows * kCh; };
    const int32_t right = gFrameBuffer.xMax;

    std::vector<uint8_t> shown = status(editor);
    EXPECT_TRUE(shows(shown, "selected mode: vert", left, line(4)));
    EXPECT_TRUE(shows(shown, "", left, line(3)));
    EXPECT_TRUE(shows(shown, "", left, line(2)));
    // Both counts are set flush right, one character short of the edge, so their start depends on
    // the width of the text.
    const std::string counts[] = {"vertices: 8", "faces: 6"};
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(shows(shown, counts[i], right - kCw - getEngineTextWidth(counts[i].c_str()), i * kCh));
    EXPECT_TRUE(shows(shown, "No filename", right / 2 - getEngineTextWidth("No filename") / 2, 0));

    // An empty list leaves a row unchecked, while an entry with empty text demands a blank row.
    // Polygon 6 and vertex 8 are the first numbers past the end of this part, which has polygons 0
    // to 5 and vertices 0 to 7.
    struct Case {
        int polygon, vertex;
        std::vector<std::pair<int32_t, std::string>> lines[5];  // by rows above the bottom: (x, text)
    } cases[] = {
        {-1, 6, {{}, {}, {}, {{left, "selected vertex: 6"}, {c40, "vertex: 2.00 2.00 2.00"}}, {}}},
        {2, -1, {{}, {}, {{left, "selected poly: 2"}, {c40, "l,x"}, {c60, "orig tex:brick.tga"}},
                 {{c40, "tex:white.raw (0.00,256.00) (63.50,224.00) (64.00,192.00) (96.00,160.00)"}},
                 {{c40, "n:4 : 0 1 5 4"}}}},
        {4, -1, {{}, {}, {{left, "selected poly: 4"}, {c40, "g,z"}, {c60, "orig tex:"}},
                 {{c40, "tex: (0.00,256.00) (32.00,224.00) (64.00,192.00)"}}, {{c40, "n:3 : 0 4 7"}}}},
        // A selection past the end of the part shows nothing.
        {6, 8, {{}, {}, {{left, ""}}, {{left, ""}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.polygon << " " << c.vertex);
        gSelectedPolygon = c.polygon;
        gSelectedVertex = c.vertex;
        shown = status(editor);
        for (int rows = 0; rows < 5; ++rows)
            for (const auto& [x, text] : c.lines[rows]) EXPECT_TRUE(shows(shown, text, x, line(rows)));
    }
    // Point mode without a picked point: no point line.
    setMode(editor, 2);
    gSelectedPolygon = gSelectedVertex = -1;
    shown = status(editor);
    EXPECT_TRUE(shows(shown, "selected mode: point", left, line(4)));
    EXPECT_TRUE(shows(shown, "", left, line(5)));
}

TEST_F(PartEditorTest, ReducersGoThroughTheShapeModelAndBack)
{
    // Two triangles of a square with the diagonal's vertices doubled.
    auto part = std::make_unique<CArticPart>();
    // Vertices 3 and 4 lie 0.01 behind 0 and 2. A distance of 0.1 joins both pairs, 6 - 2 = 4, and
    // the negative second argument leaves the normals out of it.
    buildPart(*part, {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 0.01f}, {4, 4, 0.01f}, {4, 0, 0}}, {{0, 1, 2}, {3, 4, 5}});
    part->ReduceVertices(0.1f, -1.0f);
    EXPECT_EQ(part->vertexCount, 4);
    EXPECT_EQ(part->polygonCount, 2);
    // The merged square becomes one quad; the reducer waits for a key.
    gTyped = "x";
    part->ReducePolygons(8.5f);
    EXPECT_EQ(gTypedNext, 1u);
    // This works because the vertex reduction came first: the triangles now share both ends of the
    // diagonal and so have a common edge.
    EXPECT_EQ(part->polygonCount, 1);
    EXPECT_EQ(part->Polygon(0).n, 4);

    // Normals checked: the two halves of a fold stay apart.
    auto fold = std::make_unique<CArticPart>();
    // The second triangle rises to z = 4 at its last corner, so the normals are about 55 degrees
    // apart. The vertices are as close as before, but the 10 in the next call keeps them from
    // being joined.
    buildPart(*fold, {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 0.01f}, {4, 4, 0.01f}, {4, 0, 4}}, {{0, 1, 2}, {3, 4, 5}});
    fold->ReduceVertices(0.1f, 10.0f);
    EXPECT_EQ(fold->vertexCount, 6);
}

// "reduce polygon" merges the halves of a square only when they are drawn
// with the same texture.
TEST_F(PartEditorTest, PolygonReductionKeepsDifferentTexturesApart)
{
    // The last case shows that two polygons without a texture name count as having the same one.
    struct Case {
        const char* first;
        const char* second;
        int polygons;
    } cases[] = {{"wall.raw", "roof.raw", 2}, {"wall.raw", "wall.raw", 1}, {"", "", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        auto part = std::make_unique<CArticPart>();
        buildPart(*part, {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}}, {{0, 1, 2}, {0, 2, 3}});
        setPartName(part->Polygon(0).texture, c.first);
        setPartName(part->Polygon(1).texture, c.second);
        CArticPartEditor editor(part.get());
        // The key that run() leaves typed answers the reducer, which waits for one.
        run(editor, "reduce polygon 8.5");
        ASSERT_EQ(part->polygonCount, c.polygons);
        EXPECT_STREQ(part->Polygon(0).texture, c.first);
    }
}

TEST_F(PartEditorTest, ReduceCommandsClearTheSelection)
{
    // The doubled triangles are tilted by a fraction of a degree, so a limit of 10 still lets
    // their vertices join. The polygon line leaves 6 and 2, as triangles on separate vertices have
    // no common edge, and the selection is cleared even though nothing was reduced.
    struct Case {
        const char* line;
        int vertices, polygons;
    } cases[] = {{"reduce vertex 0.1", 4, 2}, {"reduce vertex 0.1 10", 4, 2}, {"reduce polygon 8.5", 6, 2}};
    for (const Case& c : cases) {
        auto part = std::make_unique<CArticPart>();
        buildPart(*part, {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {0, 0, 0.01f}, {4, 4, 0.01f}, {4, 0, 0}},
                  {{0, 1, 2}, {3, 4, 5}});
        CArticPartEditor editor(part.get());
        gSelectedPolygon = 1;
        gSelectedVertex = 1;
        run(editor, c.line);
        EXPECT_EQ(part->vertexCount, c.vertices) << c.line;
        EXPECT_EQ(part->polygonCount, c.polygons) << c.line;
        EXPECT_EQ(gSelectedPolygon, -1);
        EXPECT_EQ(gSelectedVertex, -1);
    }
}

// The editor of the scripted session: each frame's keys take the next step.
class CScriptedPartEditor : public CArticPartEditor {
public:
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    std::function<void()> onStatus;
    void ProcessInput() override
    {
        // The step runs before the base class reads the input, so a key it sets works in the same
        // frame. `next` already counts this step when the status lines of the frame are drawn.
        // Once the steps are used up, frames go on without them.
        if (next < steps.size()) steps[next++]();
        CArticPartEditor::ProcessInput();
    }
    void DrawStatus() override
    {
        CArticPartEditor::DrawStatus();
        // Called after the base class has drawn, so that a captured frame includes the status
        // lines.
        if (onStatus) onStatus();
    }
};

TEST_F(PartEditorTest, ScriptedSession)
{
    cube()->SaveMdl("cube.mdl");
    CScriptedPartEditor editor;
    // Makes a step that opens the command line with C and has the text ready to be read from its
    // start. The pointer is kept and not the characters, so the line has to be a literal or
    // something else that lasts through the run.
    auto typed = [](const char* line) {
        return [line] {
            gTyped = line;
            gTypedNext = 0;
            gKeyState[cad_keys::kC] = 1;
        };
    };
    golden::SImage pickedFrame;
    editor.onStatus = [&] {
        // Four steps taken means the frame whose drawing used the click, before "set origin" moves
        // the part.
        if (editor.next == 4) pickedFrame = captureScreen();
    };
    // The empty editor starts in polygon mode, so one S is enough for point mode. The click is at
    // the middle of the 640 by 480 frame, which looks at the middle of the front face, near (0, 0,
    // -2).
    editor.steps = {
        typed("load cube.mdl\r"),
        [] { gKeyState[cad_keys::kS] = 1; },
        [] {
            gCadMouse.x = 320;
            gCadMouse.y = 240;
            gCadMouse.leftLatch = 1;
        },
        [] {},  // the click is taken by this frame's drawing
        typed("set origin\r"),
        typed("save out.mdl\r"),
        [] { gKeyState[cad_keys::kEsc] = 1; },
    };
    editor.Run();
    // Fails if the editor left its loop early, in which case the checks below would speak of an
    // unfinished session.
    ASSERT_EQ(editor.next, editor.steps.size());
    ASSERT_TRUE(editor.HasPickedPoint());
    // Read after "set origin", yet still near z = -2: the command moves the part and leaves the
    // stored point as it was picked.
    const SVector point = editor.GetPickedPoint();
    EXPECT_NEAR(point.x, 0, 0.05);
    EXPECT_NEAR(point.y, 0, 0.05);
    EXPECT_NEAR(point.z, -2, 0.01);
    EXPECT_EQ(golden::compareWithGolden("part_editor_session", pickedFrame, 0, 0, "models"), "");

    // CreateFromFile hands over a plain pointer, which is owned from here on.
    std::unique_ptr<CArticPart> saved(CArticPart::CreateFromFile("out.mdl"));
    ASSERT_NE(saved, nullptr);
    float lowest = 99;
    for (int i = 0; i < saved->vertexCount; ++i) lowest = std::min(lowest, saved->Vertex(i).z);
    // Moving the picked point to the origin shifts the cube from -2..2 to about 0..4 along z. A
    // lowest z near 0 in the file shows that the move reached the saved part.
    EXPECT_NEAR(lowest, 0, 0.01);
}

}  // namespace
