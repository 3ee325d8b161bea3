// The shape editor's 3-D viewer and point editor, driven frame by frame:
// typed text goes to the key queue when a dialogue waits, key presses go to
// the key-down table when a view has drawn its status.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "models/shape/shape_editor.h"
#include "models/shape/shape_tools_install.h"
#include "models/shape/shape_view_state.h"
#include "models/shape/shape_viewer.h"
#include "models/shape/shape_wheel.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "shell/controls/mouse_state.h"
#include "shape_mesh_support.h"
#include "support/restored_value.h"

using namespace shape_test;

namespace {

namespace keys {
// Indices into gKeyState, which the frame hook sets to 1 for a press.
constexpr int kEsc = 0x01, kP = 0x19, kB = 0x30, kD = 0x20, kC = 0x2E, kR = 0x13, kPeriod = 0x34, kN = 0x31;
constexpr int kH = 0x23, kI = 0x17, kV = 0x2F, kU = 0x16, kM = 0x32, kW = 0x11;
}  // namespace keys

// One key press with its modifiers. Both modifiers are written with every press, so a Ctrl or
// Shift of an earlier press does not stay down.
struct SPress {
    int scan;
    bool shift = false;
    bool ctrl = false;
};
// The mouse as the input layer sees it from the next frame on.
struct SMouse {
    int32_t x, y;
    uint32_t buttons;
};
using SEvent = std::variant<std::string, SPress, SMouse>;

// One text as the status hook reports it, with its screen position.
struct SStatus {
    int32_t x, y;
    std::string text;
};

// The script and its cursor, shared by both hooks: gEvent is the current event and gChar the next
// character inside a text event. Each hook takes only its own kind of event, which keeps typed
// text and key presses in the order written.
std::vector<SEvent> gEvents;
size_t gEvent = 0;
size_t gChar = 0;
// Set by any status text and cleared when the frame is shown; it tells a view's frame from a menu
// or dialogue screen, which must not use up a key press.
bool gViewDrew = false;
// Texts of the frame being drawn. They move to gLastFrame when the frame is shown, while
// gAllStatus keeps those of all frames since SetUp.
std::vector<SStatus> gStatus;
std::vector<SStatus> gLastFrame;
std::vector<SStatus> gAllStatus;
// Every frame shown while set.
bool gCapture = false;
// Taken before the gViewDrew test, so menus, help pages and cleared screens are in here too,
// whereas gFrames counts only frames with status text.
std::vector<golden::SImage> gShots;
int gFrames = 0;

// Fixture that replaces the message pumps by a script. A test calls play() with its events, runs
// an editor to its end, then looks at the model, the texts of the last frame or the captured
// screens.
class ShapeViewer : public ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        writeEditorPalette();
        // The editors keep these settings in globals between visits, so without the reset a test
        // would start with the render mode or axis of the one before.
        gShapeViewer = SShapeViewerState{};
        gPointEditor = SPointEditorState{};
        resetMouseModes();
        gEvents.clear();
        gEvent = gChar = 0;
        gViewDrew = false;
        gStatus.clear();
        gLastFrame.clear();
        gAllStatus.clear();
        gCapture = false;
        gShots.clear();
        gFrames = 0;
        const uint8_t red[3] = {200, 40, 40}, blue[3] = {40, 40, 200};
        writeCheckerTexture("BOX.RAW", 8, red, blue);
        gMouseState = SMouseState{};
        gShapeScreenHooks.onStatus = [](int32_t x, int32_t y, const char* text) {
            gViewDrew = true;
            gStatus.push_back({x, y, text});
            gAllStatus.push_back({x, y, text});
        };
        // A dialogue waiting for a key takes the next typed character.
        gTimerAppHooks.pumpFrameMessages = [] {
            // A dialogue that waits when the script has no text for it gets the quit flag instead
            // of a character, so it cannot wait forever. The deletion test uses this: D asks, the
            // next event is the Esc press, and nothing is typed.
            if (gEvent >= gEvents.size() || !std::holds_alternative<std::string>(gEvents[gEvent])) {
                gQuit = 1;
                return;
            }
            const std::string& text = std::get<std::string>(gEvents[gEvent]);
            // One character per call. The cast keeps codes above 127 from turning negative where
            // char is signed.
            putKey(static_cast<unsigned char>(text[gChar++]));
            // The event is left only after its last character. The test follows the increment, so
            // a text event must hold at least one character.
            if (gChar == text.size()) {
                ++gEvent;
                gChar = 0;
            }
        };
        // A view's frame takes the next key press.
        gConsoleHooks.showFrameAndPumpMessages = [] {
            if (gCapture) gShots.push_back(shapeScreen());
            if (!gViewDrew) return;
            gViewDrew = false;
            ++gFrames;
            // Hands the texts over and leaves gStatus empty for the next frame in one step.
            gLastFrame = std::exchange(gStatus, {});
            // With the script used up, the quit flag ends a view that did not leave by itself.
            if (gEvent >= gEvents.size()) {
                gQuit = 1;
                return;
            }
            // The mouse keeps this state until the next SMouse, so a click takes two events: one
            // with the button down and one with it up.
            if (std::holds_alternative<SMouse>(gEvents[gEvent])) {
                const SMouse mouse = std::get<SMouse>(gEvents[gEvent++]);
                gMouseState = {mouse.x, mouse.y, mouse.buttons};
                return;
            }
            // Text is left for the dialogue hook; this frame passes without input.
            if (!std::holds_alternative<SPress>(gEvents[gEvent])) return;
            const SPress press = std::get<SPress>(gEvents[gEvent++]);
            gKeyState[press.scan] = 1;
            gKeyState[kScanLeftShift] = press.shift;
            gKeyState[kScanControl] = press.ctrl;
        };
        setShapeMenuCommand('2', &runFacetPartEditor);
    }
    void TearDown() override
    {
        setShapeMenuCommand('2', nullptr);
        ShapeTest::TearDown();
    }
    // Starts a new script. The quit flag is cleared because an earlier run may have ended by it;
    // the recorded texts and screens are kept, so a test that runs twice clears gShots itself.
    void play(std::vector<SEvent> events)
    {
        gEvents = std::move(events);
        gEvent = gChar = 0;
        gQuit = 0;
    }
    // Label and value are drawn as two texts in a row, such as "Polygons" and " : 12"; this gives
    // the text drawn right after the label, or an empty one when the label is missing or last.
    static std::string statusAfter(const std::string& label)
    {
        for (size_t i = 0; i + 1 < gLastFrame.size(); ++i)
            if (gLastFrame[i].text == label) return gLastFrame[i + 1].text;
        return "";
    }
    // Compares whole texts, not parts of them, and looks only at the last frame that had status
    // text.
    static bool lastFrameShows(const std::string& text)
    {
        for (const SStatus& s : gLastFrame)
            if (s.text == text) return true;
        return false;
    }
};

TEST_F(ShapeViewer, ScriptedSessionBuildsABox)
{
    // Text and presses alternate as control passes between menu, viewer and dialogues: "2" opens
    // the viewer, P asks for the part name, B for the box's numbers, the Esc press leaves the
    // viewer and the typed Esc leaves the menu.
    play({std::string("2"), SPress{keys::kP}, std::string("body\r"), SPress{keys::kB}, std::string("2,2,2\r0,0,0\rB"),
          SPress{keys::kEsc}, std::string("\x1b")});
    runShapeEditor();
    EXPECT_EQ(gShapeModel.npoints, 8);
    // Two polygons for each of the six sides, over eight shared corners.
    EXPECT_EQ(gShapeModel.npoly, 12);
    // The name was typed in lower case and is stored in upper case.
    EXPECT_EQ(gShapeModel.partNames[static_cast<size_t>(gShapeModel.currentPart)], "BODY");
    EXPECT_EQ(statusAfter("Polygons"), " : 12");
    EXPECT_TRUE(lastFrameShows("Current part : BODY"));
    // The whole script was used, so no dialogue was skipped or cut short.
    EXPECT_EQ(gEvent, gEvents.size());
}

TEST_F(ShapeViewer, InstalledMenuReachesTheViewer)
{
    installShapeTools();
    makeCube(gShapeModel, 2);
    play({std::string("2"), SPress{keys::kEsc}, std::string("\x1b")});
    runShapeEditor();
    EXPECT_EQ(statusAfter("Points"), " : 8");
    // The cube is in memory and its points are counted, yet this line still shows: it does not go
    // by the number of points.
    EXPECT_TRUE(lastFrameShows("No model loaded"));
    EXPECT_TRUE(lastFrameShows("Renderer : Texture map"));
}

TEST_F(ShapeViewer, SelectionAndDeletion)
{
    makeCube(gShapeModel, 2);
    play({SPress{keys::kPeriod, false, true}, SPress{keys::kPeriod}, SPress{keys::kD}, SPress{keys::kEsc}});
    runFacetPartEditor();
    // Ctrl+. from none selects the last; . after the last selects none; D
    // with none selected asks, and nothing typed deletes nothing.
    EXPECT_EQ(gShapeModel.npoly, 6);
    EXPECT_EQ(gShapeModel.selectedPoly, -1);

    makeCube(gShapeModel, 2);
    // Ctrl+. selects polygon 5, the last of six, so no later polygon can move into its slot.
    play({SPress{keys::kPeriod, false, true}, SPress{keys::kD}, SPress{keys::kEsc}});
    runFacetPartEditor();
    // D on the last polygon leaves no selection.
    EXPECT_EQ(gShapeModel.npoly, 5);
    EXPECT_EQ(gShapeModel.selectedPoly, -1);

    makeCube(gShapeModel, 2);
    // From no selection the first . selects polygon 0 and the second polygon 1.
    play({SPress{keys::kPeriod}, SPress{keys::kPeriod}, SPress{keys::kD}, SPress{keys::kEsc}});
    runFacetPartEditor();
    // The polygon that moved into the slot stays selected.
    EXPECT_EQ(gShapeModel.npoly, 5);
    EXPECT_EQ(gShapeModel.selectedPoly, 1);
    EXPECT_TRUE(lastFrameShows("Selected polygon : 1"));

    makeCube(gShapeModel, 2);
    play({SPress{keys::kPeriod}, SPress{keys::kN}, SPress{keys::kEsc}});
    runFacetPartEditor();
    ASSERT_EQ(gShapeModel.npoly, 7);
    // N appends a reversed copy of the selected polygon: its first corner is the source's last,
    // and the turned winding flips the normal.
    EXPECT_EQ(gShapeModel.polys[6].corners[0], gShapeModel.polys[0].corners[3]);
    EXPECT_NEAR(gShapeModel.polys[6].normal[2], -gShapeModel.polys[0].normal[2], 1e-6);
}

TEST_F(ShapeViewer, SettingsKeys)
{
    makeCube(gShapeModel, 2);
    gShapeModel.currentColour = 40;  // as the display-list writer may leave it
    play({SPress{keys::kC}, SPress{keys::kR, false, true}, SPress{keys::kR, false, true}, SPress{keys::kEsc}});
    runFacetPartEditor();
    // C does not just add one: from 40 it gives 0, not 41.
    EXPECT_EQ(gShapeModel.currentColour, 0);
    // Two presses of Ctrl+R, one mode each, from mode 0.
    EXPECT_EQ(gShapeViewer.renderMode, 2);
    EXPECT_TRUE(lastFrameShows("Renderer : Flat shade"));
    EXPECT_TRUE(lastFrameShows("Zoom : 1.00  FOV : 90.0"));
    // Kept between visits, as the eye is not.
    gShapeViewer.eye[0] = 5;
    play({SPress{keys::kEsc}});
    runFacetPartEditor();
    EXPECT_EQ(gShapeViewer.renderMode, 2);
    EXPECT_EQ(gShapeViewer.eye[0], 0);
}

// A texture the viewer cannot read ends it with the error; what the viewer
// set up (its zoom, its text colour, the transform it pushes each frame) is
// undone on that way out as on Esc.
TEST_F(ShapeViewer, AnErrorOfTheDrawingLeavesTheViewerAsEscDoes)
{
    const test_support::RestoredValue<int32_t> zoom(gZoom);
    const int textColour = getTextColor();
    struct Case {
        const char* texture;
        bool fails;
    } cases[] = {{"BOX.RAW", false}, {"MISSING.RAW", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        makeCube(gShapeModel, 2, c.texture);
        // Set anew for each case, so that a value left behind by the first run cannot decide the
        // second.
        gZoom = 40000;
        setTextColor(17);
        // A caller drawing inside a transform of its own.
        pushMatrix(0, 0, 0, 0, 0, 0);
        // Measured with the caller's matrix on the stack, so a viewer that pops one too many shows
        // up as well as one that pops too few.
        const int depth = matrixStackDepth();
        play({SPress{keys::kEsc}});
        if (c.fails)
            EXPECT_ANY_THROW(runFacetPartEditor());
        else
            EXPECT_NO_THROW(runFacetPartEditor());
        EXPECT_EQ(matrixStackDepth(), depth);
        EXPECT_EQ(gZoom, 40000);
        EXPECT_EQ(getTextColor(), 17);
        popMatrix();
    }
    setTextColor(textColour);
}

TEST_F(ShapeViewer, TooManyPointsIsRefused)
{
    // Only the count is raised and no points are filled in: the viewer has to refuse by the count,
    // before it reads a point.
    gShapeModel.npoints = MAX_POINTS + 1;
    play({std::string("x")});
    runFacetPartEditor();
    EXPECT_TRUE(drew(0, "ERROR: Too many vertices! (npoints:10001 > 10000)"));
    EXPECT_TRUE(drew(1, "vertexList[] in 2d.c only supports 10000 vertices"));
    EXPECT_TRUE(drew(2, "You won't be able to view the model, but you can reduce it, etc."));
    EXPECT_EQ(gFrames, 0);
}

TEST_F(ShapeViewer, KeyHelpCyclesUntilEsc)
{
    gStatus.clear();
    play({std::string("ab\x1b")});
    showViewerKeyHelp();
    EXPECT_TRUE(drew(0, "Facet/Part Editor Keys"));
    EXPECT_TRUE(drew(2, "Move forward"));
    EXPECT_TRUE(drew(31, "Display palette"));
    EXPECT_TRUE(drew(20, "Decrement detail level"));
    int titles = 0;
    for (const SLine& l : gLines) titles += l.text == "Facet/Part Editor Keys";
    // The title is drawn once per page: the first page, then one more for "a" and one for "b",
    // before Esc ends the help.
    EXPECT_EQ(titles, 3);
    bool key = false;
    for (const SStatus& s : gAllStatus) key |= s.x == 120 && s.y == 2 * 11 && s.text == "Up arrow";
    EXPECT_TRUE(key);
}

TEST_F(ShapeViewer, PointEditorAxesAndDeletion)
{
    makeCube(gShapeModel, 2);
    // The cube holds points 0 to 7, so this one gets number 8, the number typed after D.
    gShapeModel.addPoint(point(9, 9, 9));
    play({SPress{keys::kI}, SPress{keys::kD}, std::string("8\r"), SPress{keys::kEsc}});
    runPointEditor();
    EXPECT_EQ(gPointEditor.viewAxis, 1);
    EXPECT_EQ(gShapeModel.npoints, 8);
    EXPECT_TRUE(drew(1, "Insert at end"));
}

TEST_F(ShapeViewer, DetacherGrowsTheModelAndTheModeEnds)
{
    makeCube(gShapeModel, 60);
    // Pushes the cube away from the eye along z, so that one face looks at it and lies under the
    // mouse at 320, 240.
    for (int i = 0; i < gShapeModel.npoints; ++i) gShapeModel.points[static_cast<size_t>(i)].z += 150.0f;
    gShapeModel.modelName = "CUBE.MDL";
    // Shift+M switches the mode on and three presses of M lead to tool 3; the button then goes
    // down and up on the face.
    play({SPress{keys::kM, true}, SPress{keys::kM}, SPress{keys::kM}, SPress{keys::kM}, SMouse{320, 240, 1},
          SMouse{320, 240, 0}, SPress{keys::kEsc}});
    runFacetPartEditor();
    EXPECT_EQ(currentMouseTool(), 3);
    // The face towards the eye got four points of its own.
    EXPECT_EQ(gShapeModel.npoints, 12);
    EXPECT_FALSE(mouseToolsOn());
    EXPECT_FALSE(lastFrameShows("Mouse polygon selection on - Polygon detacher"));
    // The mode's line is gone by the last frame, so the search covers the texts of all frames.
    bool shown = false;
    for (const SStatus& s : gAllStatus) shown |= s.text == "Mouse polygon selection on - Polygon detacher";
    EXPECT_TRUE(shown);
}

TEST_F(ShapeViewer, WheelModeReducesUnderTheMouseAndUndoes)
{
    // A flat fan of six triangles facing the eye.
    std::vector<ShapePoint> pts = {point(0, 0, 150)};
    // Rim points 1 to 6, 60 units from the hub (point 0) and a sixth of a turn apart.
    for (int i = 0; i < 6; ++i) {
        const double a = i * 3.14159265358979 / 3;
        pts.push_back(point(static_cast<float>(60 * std::cos(a)), static_cast<float>(60 * std::sin(a)), 150));
    }
    gShapeModel.npoints = gShapeModel.npoly = 0;
    for (const ShapePoint& p : pts) gShapeModel.addPoint(p);
    // Each triangle joins two neighbouring rim points through the hub; the remainder closes the
    // ring, so the last one is 6, 0, 1.
    for (int i = 0; i < 6; ++i) gShapeModel.addPolygon(polygon(1, {1 + i, 0, 1 + (i + 1) % 6}));
    computeVertexNormals(gShapeModel);
    gShapeModel.modelName = "FAN.MDL";
    play({SPress{keys::kW, true}, SMouse{330, 230, 1}, SMouse{330, 230, 0}, SPress{keys::kEsc}});
    runFacetPartEditor();
    EXPECT_TRUE(wheelReducerOn());
    // Taking out the hub merges the six triangles into one polygon over the six rim points.
    EXPECT_EQ(gShapeModel.npoly, 1);
    EXPECT_EQ(gShapeModel.npoints, 6);
    // The reduction is undone in a second visit, so what U needs must outlive the first.
    play({SPress{keys::kU}, SPress{keys::kEsc}});
    runFacetPartEditor();
    EXPECT_EQ(gShapeModel.npoly, 6);
    EXPECT_EQ(gShapeModel.npoints, 7);
}

// A textured cube of 120 ft turned so that three faces show.
void turnedCube()
{
    makeCube(gShapeModel, 60);
    const double a = 0.5, b = 0.4;
    for (int i = 0; i < gShapeModel.npoints; ++i) {
        ShapePoint& p = gShapeModel.points[static_cast<size_t>(i)];
        // Turns by 0.5 about the y axis, then by 0.4 about the x axis. The second turn needs the
        // new z, not p.z, and p is written only when all three values are known.
        const double x = p.x * std::cos(a) + p.z * std::sin(a), z = -p.x * std::sin(a) + p.z * std::cos(a);
        const double y = p.y * std::cos(b) - z * std::sin(b), z2 = p.y * std::sin(b) + z * std::cos(b);
        // The shift comes after both turns, so the cube turns about its own centre and not about
        // the eye.
        p = point(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z2) + 150.0f);
    }
    gShapeModel.polys[1].kind = 1;
    gShapeModel.polys[1].texture.clear();
    gShapeModel.polys[1].colour = 3;
    // No such file is written, but the polygon is of kind 1: the frames must still be drawn,
    // unlike the cube with MISSING.RAW, which ends the viewer with an error.
    gShapeModel.polys[2].texture = "GONE.RAW";
    gShapeModel.polys[2].kind = 1;
    computeVertexNormals(gShapeModel);
}

TEST_F(ShapeViewer, RenderModeFrames)
{
    for (int mode = 0; mode < 5; ++mode) {
        turnedCube();
        gShapeViewer.renderMode = mode;
        gShots.clear();
        gCapture = true;
        // Through the main menu, which sets the palette and the colour tables.
        play({std::string("2"), SPress{keys::kEsc}, std::string("\x1b")});
        runShapeEditor();
        gCapture = false;
        // The start-up screen, the menu, the viewer's cleared screen, then its
        // first frame.
        ASSERT_GE(gShots.size(), 4u);
        // The comparison returns an empty text when the screen matches the stored picture.
        EXPECT_EQ(golden::compareWithGolden("viewer_mode" + std::to_string(mode), gShots[3], 0, 0, "models"), "");
    }
}

TEST_F(ShapeViewer, PointEditorFrames)
{
    turnedCube();
    gPointEditor.showPointNumbers = true;
    for (int axis = 0; axis < 3; ++axis) {
        gPointEditor.viewAxis = axis;
        gShots.clear();
        gCapture = true;
        play({SPress{keys::kEsc}});
        runPointEditor();
        gCapture = false;
        ASSERT_GE(gShots.size(), 2u);
        // The editor is called directly, without start-up screen and menu, so its first full frame
        // is already the second shot.
        EXPECT_EQ(golden::compareWithGolden("point_editor_axis" + std::to_string(axis), gShots[1], 0, 0, "models"), "");
    }
}

TEST_F(ShapeViewer, HelpPagesAndPaletteDisplay)
{
    gCapture = true;
    play({std::string("ab\x1b")});
    showViewerKeyHelp();
    ASSERT_EQ(gShots.size(), 3u);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(golden::compareWithGolden("viewer_help" + std::to_string(page + 1), gShots[static_cast<size_t>(page)], 0,
                                            0, "models"),
                  "");
    // Capturing stays on; dropping the three help pages makes the palette the first shot.
    gShots.clear();
    play({std::string("a")});
    showPaletteDisplay();
    ASSERT_EQ(gShots.size(), 1u);
    EXPECT_EQ(golden::compareWithGolden("palette_display", gShots[0], 0, 0, "models"), "");
    EXPECT_TRUE(drew(42, "Hit a key..."));
}

}  // namespace
