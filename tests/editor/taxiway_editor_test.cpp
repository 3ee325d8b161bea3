// The taxiway editor driven as a user drives it: command lines, keys and
// mouse clicks on a headless screen, the files it writes and reads, and the
// frames it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cad_test_support.h"
#include "editor/taxiways/taxiway_editor.h"
#include "editor/taxiways/taxiway_editor_entry.h"
#include "editor/taxiways/taxiway_model_set_editor.h"
#include "foundation/errors/vrk_exception.h"
#include "models/parts/part_polygon.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/video/engine_timer.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "shell/controls/key_state.h"
#include "tools/peer_tools.h"

using namespace cad_test;

namespace {

namespace fs = std::filesystem;

// The T junction of the fixture files: a 1,000 ft taxiway east-west with a
// 500 ft spur north from its middle, over an origin in California.
const SPosition kOrigin(135360.0, 1296000.0 - 440640.0, 0.0);

void buildTJunction(CTaxiwayGraph& graph)
{
    graph.Clear();
    graph.origin = kOrigin;
    CTaxiwayNode* west = graph.FindOrAddNode(SVector(-500, 0, 0));
    CTaxiwayNode* middle = graph.FindOrAddNode(SVector(0, 0, 0));
    CTaxiwayNode* east = graph.FindOrAddNode(SVector(500, 0, 0));
    CTaxiwayNode* north = graph.FindOrAddNode(SVector(0, 0, 500));
    graph.AddEdge(west, middle, 75.0f, kTaxiwayEdgeTaxiway);
    graph.AddEdge(middle, east, 75.0f, kTaxiwayEdgeTaxiway);
    graph.AddEdge(middle, north, 75.0f, kTaxiwayEdgeTaxiway);
}

// A hand-drawn ramp east of the spur.
void buildRamp(CTaxiwayPolygonSet& set)
{
    set.DeleteAll();
    set.origin = kOrigin;
    CTaxiwayPolygon ramp(&set);
    ramp.AddPoint(100, 200);
    ramp.AddPoint(300, 200);
    ramp.AddPoint(300, 400);
    ramp.AddPoint(100, 400);
    set.AddPolygon(ramp);
}

// The editor with its frame open to the tests.
class CTestEditor : public CTaxiwayEditor {
public:
    using CCad::RunFrame;
    void Frame()
    {
        int32_t start = getTimerTicks();
        RunFrame(start);
    }
};

struct SKinds {
    int pavement = 0, edgeMarkings = 0, centrelines = 0;
};
SKinds kindsOf(const CTaxiwayPolygonSet& set)
{
    SKinds kinds;
    for (int32_t i = 0; i < set.GetPolygonCount(); ++i) {
        const CTaxiwayPolygon* polygon = set.GetTaxiwayPolygon(i);
        if (!polygon->automated) continue;
        if (polygon->kind == kTaxiwayPavement) ++kinds.pavement;
        if (polygon->kind == kTaxiwayEdgeMarking) ++kinds.edgeMarkings;
        if (polygon->kind == kTaxiwayCentreline) ++kinds.centrelines;
    }
    return kinds;
}

class TaxiwayEditorTest : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "models");
        frame(8, 320, 240);
        std::memset(gKeyState, 0, sizeof gKeyState);
        savedSource_ = setTaxiwayAirportSource(nullptr);
        savedTools_ = gTaxiwayShapeTools;
        savedFacetType_ = gDefaultFacetType;
        savedZoom_ = gZoom;
    }
    void TearDown() override
    {
        setTaxiwayAirportSource(savedSource_);
        gTaxiwayShapeTools = savedTools_;
        gDefaultFacetType = savedFacetType_;
        gZoom = savedZoom_;
        std::memset(gKeyState, 0, sizeof gKeyState);
        CadTest::TearDown();
    }

    // The error text of a command line, "" when it ran.
    static std::string run(CTaxiwayEditor& editor, const char* line)
    {
        try {
            editor.ExecuteCommand(VRKStr(line));
        } catch (const VRK_WinException& error) {
            return error.getMessage();
        }
        return "";
    }

    // The fixture airport as data\<name>.bgr, with the ramp as <name>.txp.
    static void writeTJunction(const std::string& name, bool withPolygons)
    {
        CTaxiwayGraph graph;
        buildTJunction(graph);
        graph.Save((name + ".bgr").c_str());
        if (!withPolygons) return;
        CTaxiwayPolygonSet set;
        buildRamp(set);
        set.SaveData((name + ".txp").c_str());
    }

    // The pixel of a frame point in the editor's view, as its frame sets
    // the view up.
    static void pixelOf(CTaxiwayEditor& editor, const SVector& point, int32_t& x, int32_t& y)
    {
        buildViewMatrix(0, 0, 0);
        editor.SetCamera();
        pushMatrix(editor.pitch, editor.bank, editor.heading, 0, 0, 0);
        setVertexFromVector(0, point.x, point.y, point.z);
        x = gEngineVertices[0].sx >> 16;
        y = gEngineVertices[0].sy >> 16;
        popMatrix();
    }
    static void click(CTestEditor& editor, const SVector& point, bool right = false)
    {
        pixelOf(editor, point, gCadMouse.x, gCadMouse.y);
        (right ? gCadMouse.rightLatch : gCadMouse.leftLatch) = 1;
        editor.Frame();
    }
    static void hover(CTestEditor& editor, const SVector& point)
    {
        pixelOf(editor, point, gCadMouse.x, gCadMouse.y);
        editor.Frame();
    }
    static void press(CTestEditor& editor, int scanCode, bool control = false)
    {
        gKeyState[scanCode] = 1;
        if (control) gKeyState[kScanControl] = 1;
        editor.ProcessInput();
        gKeyState[kScanControl] = 0;
    }
    // The editor showing a small view (about 0.2 ft a pixel) round the
    // frame's origin, for clicks that must land within a foot.
    static void closeUp(CTaxiwayEditor& editor)
    {
        editor.graph.Clear();
        editor.graph.FindOrAddNode(SVector(-25, 0, -25));
        editor.graph.FindOrAddNode(SVector(25, 0, 25));
        editor.ResetView();
        editor.graph.Clear();
    }

    CTaxiwayAirportSource* savedSource_ = nullptr;
    STaxiwayShapeTools savedTools_;
    int32_t savedFacetType_ = 0;
    int32_t savedZoom_ = 0;
};

TEST_F(TaxiwayEditorTest, CommandsChooseModesAndPassTheRestOn)
{
    struct Case {
        const char* line;
        int32_t mode;
        const char* error;
        int32_t axes;  // the base's "axes" toggles it when the rest is passed on
    } cases[] = {
        {"move node", kTaxiMoveNode, "", 1},
        {"move vertex", kTaxiMoveVertex, "", 1},
        {"move poly", kTaxiMovePolygon, "", 1},
        {"move polygon axes", kTaxiMovePolygon, "", 0},
        {"add node", kTaxiAddNode, "", 1},
        {"add edge", kTaxiAddEdge, "", 1},
        {"add polygon", kTaxiAddPolygon, "", 1},
        {"add line", kTaxiAddLine, "", 1},
        {"mouse thickness", kTaxiMouseThickness, "", 1},
        {"snap edge", kTaxiSnapEdge, "", 1},
        {"change thickness", kTaxiChangeThickness, "", 1},
        {"offset axes", kTaxiOffset, "", 0},
        {"combine", kTaxiCombine, "", 1},
        {"path node", kTaxiPathNode, "", 1},
        {"path point", kTaxiPathPoint, "", 1},
        {"place source", kTaxiPlaceSource, "", 1},
        {"place sink", kTaxiPlaceSink, "", 1},
        // The tablet is closed: nothing to read, no mode.
        {"thickness", kTaxiSelect, "", 1},
        // Words the editor does not take go to the base whole.
        {"move x 2", kTaxiSelect, "", 1},
        {"add roads", kTaxiSelect, "Unknown command", 1},
        {"place", kTaxiSelect, "Unknown command", 1},
        {"save abc.txt", kTaxiSelect, "Unknown command", 1},
        {"show normals axes", kTaxiSelect, "", 0},
        {"taxi", kTaxiSelect, "Unknown command", 1},
    };
    for (const Case& c : cases) {
        CTaxiwayEditor editor;
        editor.step = 3;
        EXPECT_EQ(run(editor, c.line), c.error) << c.line;
        EXPECT_EQ(editor.mode, c.mode) << c.line;
        if (c.mode != kTaxiSelect) {
            EXPECT_EQ(editor.step, 0) << c.line;
        }
        EXPECT_EQ(editor.axes, c.axes) << c.line;
    }
    // Nothing of the refused save reached the disk.
    EXPECT_TRUE(fs::is_empty(root_ / "data"));
}

TEST_F(TaxiwayEditorTest, SettingsAndToggles)
{
    CTaxiwayEditor editor;
    struct Case {
        const char* line;
        float thickness;
        int32_t autosave, globe;
        bool lights, markings;
    } cases[] = {
        {"set thickness 50", 50.0f, 0, 0, false, true},
        {"autosave", 50.0f, 1, 0, false, true},
        {"show globe", 50.0f, 1, 1, false, true},
        {"show lights", 50.0f, 1, 1, true, true},
        {"hide markings", 50.0f, 1, 1, true, false},
        {"hide globe", 50.0f, 1, 0, true, false},
        {"autosave", 50.0f, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(editor, c.line), "") << c.line;
        EXPECT_EQ(editor.defaultThickness, c.thickness) << c.line;
        EXPECT_EQ(editor.autosave, c.autosave) << c.line;
        EXPECT_EQ(editor.showGlobe, c.globe) << c.line;
        EXPECT_EQ(gTaxiwaySelection.showLights, c.lights) << c.line;
        EXPECT_EQ(gTaxiwaySelection.showMarkings, c.markings) << c.line;
    }
    // With an edge selected the edge takes the thickness.
    buildTJunction(editor.graph);
    gTaxiwaySelection.edge = editor.graph.GetEdges()[0];
    EXPECT_EQ(run(editor, "set thickness 20"), "");
    EXPECT_EQ(editor.graph.GetEdges()[0]->thickness, 20.0f);
    EXPECT_EQ(editor.defaultThickness, 50.0f);
}

TEST_F(TaxiwayEditorTest, SaveAndLoadTheTaxiwayFiles)
{
    {
        // A taxiway without a name is not saved as ".bgr" and ".txp".
        CTaxiwayEditor editor;
        editor.taxiwayName.clear();
        EXPECT_EQ(run(editor, "save"), "save: the taxiway has no name");
        EXPECT_TRUE(fs::is_empty(root_ / "data"));
    }
    {
        CTaxiwayEditor editor;
        buildTJunction(editor.graph);
        buildRamp(editor.polygons);
        editor.graph.origin = SPosition();
        editor.origin = kOrigin;
        editor.taxiwayName = "ksql";
        EXPECT_EQ(run(editor, "save"), "");
        EXPECT_TRUE(fs::exists(root_ / "data" / "ksql.bgr"));
        EXPECT_TRUE(fs::exists(root_ / "data" / "ksql.txp"));
    }
    CTaxiwayEditor editor;
    EXPECT_EQ(run(editor, "load ksql"), "");
    EXPECT_EQ(editor.taxiwayName, "ksql");
    EXPECT_EQ(editor.graph.GetNodeCount(), 4);
    EXPECT_EQ(editor.graph.GetEdgeCount(), 3);
    EXPECT_EQ(editor.polygons.GetPolygonCount(), 1);
    // The graph was saved with the editor's origin.
    EXPECT_EQ(editor.origin, kOrigin);
    EXPECT_EQ(editor.graph.origin, kOrigin);
    // The load looked straight down on the whole graph.
    EXPECT_EQ(editor.pitch, -16384);
    EXPECT_EQ(editor.cameraX, 0);
    EXPECT_EQ(editor.cameraY, 250 * 256);

    // Without a ".txp" the graph's origin is taken; without any origin the
    // load is refused.
    writeTJunction("graph_only", false);
    EXPECT_EQ(run(editor, "load graph_only"), "");
    EXPECT_EQ(editor.origin, kOrigin);
    EXPECT_EQ(editor.polygons.GetPolygonCount(), 0);
    CTaxiwayGraph bare;
    buildTJunction(bare);
    bare.origin = SPosition();
    bare.Save("bare.bgr");
    EXPECT_EQ(run(editor, "load bare"), "This taxiway has no lat/lon origin");
    EXPECT_EQ(run(editor, "load missing"), "Could not open file .\\data\\missing.bgr");
}

// A load that cannot finish (a mistyped name, a damaged graph or polygon
// file, no origin) leaves the taxiway in hand as it was, and the next save
// writes its files again byte for byte.
TEST_F(TaxiwayEditorTest, AFailedLoadKeepsTheTaxiwayInHand)
{
    writeTJunction("klax", true);
    writeTJunction("klxc", false);
    tool_test::writeBytes(root_ / "data" / "klxb.bgr", std::string("\x07\x01not a graph\xff", 14));
    tool_test::writeBytes(root_ / "data" / "klxc.txp", std::string("\x03\x00\x00\x00\xffpolygons?", 14));
    CTaxiwayGraph bare;
    buildTJunction(bare);
    bare.origin = SPosition();
    bare.Save("bare.bgr");

    CTaxiwayEditor editor;
    ASSERT_EQ(run(editor, "load klax"), "");
    const std::string graphFile = tool_test::readBytes(root_ / "data" / "klax.bgr");
    const std::string polygonFile = tool_test::readBytes(root_ / "data" / "klax.txp");
    CTaxiwayLight light;
    light.point1 = SVector(10, 0, 20);
    editor.lights.Add(light);
    struct SState {
        std::string name;
        SPosition origin, graphOrigin, polygonOrigin;
        std::vector<double> nodes;
        int32_t edges = 0, polygons = 0, vertices = 0, lights = 0;
        bool operator==(const SState&) const = default;
    };
    auto state = [&editor] {
        SState s;
        s.name = editor.taxiwayName;
        s.origin = editor.origin;
        s.graphOrigin = editor.graph.origin;
        s.polygonOrigin = editor.polygons.origin;
        for (const CTaxiwayNode* node : editor.graph.GetNodes()) s.nodes.insert(s.nodes.end(), {node->loc.x, node->loc.z});
        s.edges = editor.graph.GetEdgeCount();
        s.polygons = editor.polygons.GetPolygonCount();
        s.vertices = editor.polygons.GetVertexCount();
        s.lights = editor.lights.GetCount();
        return s;
    };
    const SState before = state();
    ASSERT_EQ(before.nodes.size(), 8u);
    ASSERT_EQ(before.polygons, 1);

    struct Case {
        const char* line;
        const char* error;  // "" for any message
    } cases[] = {
        {"load klxa", "Could not open file .\\data\\klxa.bgr"},
        {"load klxb", ""},
        {"load klxc", ""},
        {"load bare", "This taxiway has no lat/lon origin"},
        {"load klxa.gph", "Could not open file .\\data\\klxa.gph"},
    };
    for (const Case& c : cases) {
        const std::string error = run(editor, c.line);
        if (*c.error) {
            EXPECT_EQ(error, c.error) << c.line;
        } else {
            EXPECT_NE(error, "") << c.line;
        }
        EXPECT_TRUE(state() == before) << c.line;
    }
    EXPECT_EQ(run(editor, "save"), "");
    EXPECT_EQ(tool_test::readBytes(root_ / "data" / "klax.bgr"), graphFile);
    EXPECT_EQ(tool_test::readBytes(root_ / "data" / "klax.txp"), polygonFile);
}

TEST_F(TaxiwayEditorTest, ExportBuildsTheAskedParts)
{
    writeTJunction("tj", false);
    struct Case {
        const char* line;
        bool pavement, markings, lights;
    } cases[] = {
        {"export", true, true, true},
        {"export all", true, true, true},
        {"export pavement lights", true, false, true},
        {"export markings", false, true, false},
        {"export light", false, false, true},
    };
    for (const Case& c : cases) {
        CTaxiwayEditor editor;
        ASSERT_EQ(run(editor, "load tj"), "");
        EXPECT_EQ(run(editor, c.line), "") << c.line;
        const SKinds kinds = kindsOf(editor.polygons);
        EXPECT_EQ(kinds.pavement > 0, c.pavement) << c.line;
        EXPECT_EQ(kinds.edgeMarkings > 0, c.markings) << c.line;
        EXPECT_EQ(kinds.centrelines > 0, c.markings) << c.line;
        EXPECT_EQ(editor.lights.GetCount() > 0, c.lights) << c.line;
        // The editor's own graph is left as it was.
        EXPECT_EQ(editor.graph.GetEdgeCount(), 3) << c.line;
        EXPECT_EQ(run(editor, "unexport"), "");
        EXPECT_EQ(editor.polygons.GetPolygonCount(), 0) << c.line;
        EXPECT_EQ(editor.lights.GetCount(), 0) << c.line;
    }
    // A no-polygon edge makes nothing: the spur alone is flagged.
    CTaxiwayEditor editor;
    ASSERT_EQ(run(editor, "load tj"), "");
    for (CTaxiwayEdge* edge : editor.graph.GetEdges())
        if (edge->node1->loc.z == 500 || edge->node2->loc.z == 500) edge->noPolygon = 1;
    EXPECT_EQ(run(editor, "export pavement"), "");
    SVector min, max;
    editor.polygons.GetBoundingBox(min, max);
    EXPECT_LT(max.z, 100.0);
}

TEST_F(TaxiwayEditorTest, NextAndPreviousFilesWrapAround)
{
    for (const char* name : {"alpha", "bravo", "charlie"}) writeTJunction(name, false);
    CTaxiwayEditor editor;
    struct Case {
        const char* from;
        bool next;
        const char* to;
    } cases[] = {
        {"alpha", true, "bravo"},   {"charlie", true, "alpha"}, {"alpha", false, "charlie"},
        {"bravo", false, "alpha"},  {"BRAVO", true, "charlie"}, {"zulu", true, "alpha"},
        {"zulu", false, "alpha"},
    };
    for (const Case& c : cases) {
        editor.taxiwayName = c.from;
        gKeyState[c.next ? 0x31 : 0x19] = 1;
        gKeyState[kScanControl] = 1;
        editor.ProcessInput();
        gKeyState[kScanControl] = 0;
        EXPECT_EQ(editor.taxiwayName, c.to) << c.from << (c.next ? " next" : " previous");
        EXPECT_EQ(editor.mode, kTaxiSelect);
    }
    // Without Ctrl, P is the point-path mode and N flags the selected edge.
    gTaxiwaySelection.edge = editor.graph.GetEdges()[0];
    gKeyState[0x31] = 1;
    editor.ProcessInput();
    EXPECT_EQ(editor.graph.GetEdges()[0]->noPolygon, 1);
    gKeyState[0x19] = 1;
    editor.ProcessInput();
    EXPECT_EQ(editor.mode, kTaxiPathPoint);
}

TEST_F(TaxiwayEditorTest, GroundPointUnderTheMouseIsThePointDrawnThere)
{
    CTestEditor editor;
    buildTJunction(editor.graph);
    editor.ResetView();
    const SVector points[] = {{0, 0, 0}, {-480, 0, 10}, {300, 0, 490}, {123.5, 0, -40}};
    for (const SVector& p : points) {
        hover(editor, p);
        ASSERT_TRUE(gTaxiwaySelection.cursorValid);
        // The 1,000 ft extent spans the 240 rows: 4.2 ft a pixel.
        EXPECT_NEAR(gTaxiwaySelection.cursor.x, p.x, 4.5) << p.x << "," << p.z;
        EXPECT_NEAR(gTaxiwaySelection.cursor.z, p.z, 4.5) << p.x << "," << p.z;
    }
}

TEST_F(TaxiwayEditorTest, MouseModesEditTheGraph)
{
    CTestEditor editor;
    buildTJunction(editor.graph);
    editor.ResetView();
    const auto& nodes = editor.graph.GetNodes();

    // Add a node, then an edge from it to the spur's end.
    EXPECT_EQ(run(editor, "add node"), "");
    click(editor, SVector(200, 0, 400));
    EXPECT_EQ(editor.mode, kTaxiSelect);
    EXPECT_EQ(editor.graph.GetNodeCount(), 5);
    EXPECT_EQ(run(editor, "add edge"), "");
    click(editor, SVector(200, 0, 400));
    EXPECT_EQ(editor.ModePrompt(), std::string("select node2 using the left mouse button"));
    click(editor, SVector(0, 0, 500));
    EXPECT_EQ(editor.mode, kTaxiSelect);
    EXPECT_EQ(editor.graph.GetEdgeCount(), 4);

    // Move the east node, then Escape: it is back where it was.
    EXPECT_EQ(run(editor, "move node"), "");
    click(editor, SVector(500, 0, 0));
    EXPECT_EQ(editor.step, 1);
    hover(editor, SVector(450, 0, 100));
    CTaxiwayNode* moved = gTaxiwaySelection.node;
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->loc.z, 100.0, 4.5);
    press(editor, 0x01);
    EXPECT_EQ(editor.mode, kTaxiSelect);
    EXPECT_EQ(moved->loc.x, 500.0);
    EXPECT_EQ(moved->loc.z, 0.0);
    // The node list stays in x order: the node is found at its place.
    int32_t at = 0;
    EXPECT_EQ(editor.graph.FindNode(SVector(500, 0, 0), at), moved);

    // A line of three clicks, ended by a right click.
    EXPECT_EQ(run(editor, "add line"), "");
    for (const SVector& p : {SVector(-400, 0, 300), SVector(-200, 0, 300), SVector(-200, 0, 450)}) click(editor, p);
    click(editor, SVector(0, 0, 0), true);
    EXPECT_EQ(editor.mode, kTaxiSelect);
    EXPECT_EQ(editor.graph.GetNodeCount(), 8);
    EXPECT_EQ(editor.graph.GetEdgeCount(), 6);

    // Selection by kind: S steps through the kinds, a click picks.
    press(editor, 0x1F);
    EXPECT_EQ(editor.selectionKind, kSelectEdge);
    click(editor, SVector(250, 0, 0));
    ASSERT_NE(gTaxiwaySelection.edge, nullptr);
    press(editor, 0x20);  // D deletes it
    EXPECT_EQ(editor.graph.GetEdgeCount(), 5);
    EXPECT_EQ(gTaxiwaySelection.edge, nullptr);
    // The east node went with its only edge.
    EXPECT_EQ(nodes.size(), 7u);
}

TEST_F(TaxiwayEditorTest, PolygonPointsSnapToAVertexWithinTenFeet)
{
    CTestEditor editor;
    editor.origin = kOrigin;
    closeUp(editor);
    // A polygon vertex at (0, 0); clicks 9 ft and 11 ft east of it.
    CTaxiwayPolygon square(&editor.polygons);
    for (const auto& [x, z] : {std::pair{0.0, 0.0}, {-20.0, 0.0}, {-20.0, -20.0}, {0.0, -20.0}})
        square.AddPoint(x, z);
    editor.polygons.AddPolygon(square);
    struct Case {
        double x;
        double expectedX;
    } cases[] = {{9.0, 0.0}, {11.0, 11.0}};
    for (const Case& c : cases) {
        editor.padPoints.clear();
        EXPECT_EQ(run(editor, "add polygon"), "");
        click(editor, SVector(c.x, 0, 0));
        ASSERT_EQ(editor.padPoints.size(), 1u);
        const SVector entered =
            SPosition(editor.padPoints[0].x, editor.padPoints[0].y, 0.0).VectorFrom(editor.origin);
        EXPECT_NEAR(entered.x, c.expectedX, 0.5) << c.x;
        EXPECT_NEAR(entered.z, 0.0, 0.5) << c.x;
        press(editor, 0x01);  // Escape drops the points
        EXPECT_TRUE(editor.padPoints.empty());
    }
    // Three clicks and a right click make a polygon.
    EXPECT_EQ(run(editor, "add polygon"), "");
    for (const SVector& p : {SVector(5, 0, 5), SVector(20, 0, 5), SVector(20, 0, 20)}) click(editor, p);
    click(editor, SVector(0, 0, 0), true);
    EXPECT_EQ(editor.mode, kTaxiSelect);
    EXPECT_EQ(editor.polygons.GetPolygonCount(), 2);
    EXPECT_TRUE(editor.padPoints.empty());
}

// The fixture files of the airport (also the ones to copy into a sample's
// data folder to try the editor by hand) hold the T junction and the ramp.
TEST_F(TaxiwayEditorTest, FixtureFilesHoldTheTJunction)
{
    const fs::path fixtures = fs::path(ZAV_TEST_DATA_DIR) / "editor";
    const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        writeTJunction("tjunct", true);
        for (const char* file : {"tjunct.bgr", "tjunct.txp"})
            fs::copy_file(root_ / "data" / file, fixtures / file, fs::copy_options::overwrite_existing);
        fs::remove_all(root_ / "data");
        fs::create_directories(root_ / "data");
    }
    for (const char* file : {"tjunct.bgr", "tjunct.txp"}) fs::copy_file(fixtures / file, root_ / "data" / file);
    CTaxiwayEditor editor;
    ASSERT_EQ(run(editor, "load tjunct"), "");
    CTaxiwayGraph built;
    buildTJunction(built);
    ASSERT_EQ(editor.graph.GetNodeCount(), built.GetNodeCount());
    for (int32_t i = 0; i < built.GetNodeCount(); ++i) {
        EXPECT_EQ(editor.graph.GetNodes()[i]->loc.x, built.GetNodes()[i]->loc.x) << i;
        EXPECT_EQ(editor.graph.GetNodes()[i]->loc.z, built.GetNodes()[i]->loc.z) << i;
    }
    EXPECT_EQ(editor.graph.GetEdgeCount(), 3);
    EXPECT_EQ(editor.polygons.GetPolygonCount(), 1);
    EXPECT_EQ(editor.origin, kOrigin);
}

TEST_F(TaxiwayEditorTest, ModelSetIsSavedAndShownByTheViewer)
{
    writeTJunction("tj", true);
    CTestEditor editor;
    ASSERT_EQ(run(editor, "load tj"), "");
    ASSERT_EQ(run(editor, "export"), "");
    EXPECT_EQ(run(editor, "save abc.tms"), "");
    CTaxiwayModelSet saved;
    ASSERT_TRUE(saved.Exists("abc"));
    saved.Load("abc");
    EXPECT_EQ(saved.tilesX, 8);
    EXPECT_EQ(saved.tilesZ, 8);
    EXPECT_EQ(saved.origin, kOrigin);
    EXPECT_GT(saved.GetTileCount(), 0);

    // The top view of the exported airport.
    golden::SImage top;
    gOnFrame = [&] { top = captureScreen(); };
    editor.Frame();
    gOnFrame = nullptr;
    EXPECT_EQ(golden::compareWithGolden("taxiway_editor", top, 0, 0, "editor"), "");

    // The viewer's art: grey concrete checks and yellow paint.
    const uint8_t light[3] = {170, 170, 160}, dark[3] = {120, 120, 115}, yellow[3] = {230, 200, 40};
    writeCheckerTexture("taxicmnt.raw", 8, light, dark);
    writeCheckerTexture("ylwmark.raw", 64, yellow, yellow);
    // "modelset" runs the viewer; it loads the set, is turned to look down
    // on it from 400 ft, shows a frame, and leaves.
    golden::SImage viewer;
    // C is pressed after a frame, and the line is typed while the command
    // line waits for its keys; "~" lets a whole frame pass, "" captures it.
    const std::vector<std::string> lines = {"load abc", "rot p -90", "move z -400", "~", "", "exit"};
    size_t next = 0;
    static std::string pending;
    pending.clear();
    gOnFrame = [&] {
        if (!pending.empty() || gKeyState[cad_keys::kC] || next >= lines.size()) return;
        if (lines[next].empty()) {
            viewer = captureScreen();
        } else if (lines[next] == "~") {
        } else {
            pending = lines[next] + "\r";
            gKeyState[cad_keys::kC] = 1;
        }
        ++next;
    };
    const STimerAppHooks savedTimerHooks = gTimerAppHooks;
    gTimerAppHooks.pumpFrameMessages = [] {
        if (pending.empty()) return;
        putKey(static_cast<unsigned char>(pending[0]));
        pending.erase(0, 1);
    };
    EXPECT_EQ(run(editor, "modelset"), "");
    gOnFrame = nullptr;
    gTimerAppHooks = savedTimerHooks;
    EXPECT_EQ(next, lines.size());
    EXPECT_EQ(golden::compareWithGolden("taxiway_model_set_viewer", viewer, 0, 0, "editor"), "");
    // Back in the editor, which still has its data.
    EXPECT_EQ(editor.graph.GetEdgeCount(), 3);
}

TEST_F(TaxiwayEditorTest, ModelExportWritesItsFilesThroughTheShapeTools)
{
    installTaxiwayEditor();
    CTaxiwayPolygonSet set;
    CTaxiwayPolygon square(&set);
    for (const auto& [x, z] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}}) square.AddPoint(x, z);
    set.AddPolygon(square);
    gDefaultFacetType = 41;
    set.ExportModel("square");
    for (const char* file : {"triangles.mdl", "tmp.mdl", "tmp2.mdl", "square.bin"})
        EXPECT_TRUE(fs::exists(root_ / "models" / file)) << file;
    EXPECT_EQ(gDefaultFacetType, 30);

    gTaxiwayShapeTools.loadModel = [](const char*) { return false; };
    fs::remove(root_ / "models" / "other.bin");
    try {
        set.ExportModel("other");
        ADD_FAILURE() << "the export went on without its model";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "Could not load resulting taxiway mdl (tmp.mdl)");
    }
    EXPECT_FALSE(fs::exists(root_ / "models" / "other.bin"));
}

TEST_F(TaxiwayEditorTest, BatchPassesOverEveryGraph)
{
    // "a" has polygons and a model set saved before it had an origin; "b"
    // has no polygons; "c" has polygons and no model set yet; "d" has a set
    // newer than its graph.
    for (const char* name : {"a", "c", "d"}) writeTJunction(name, true);
    writeTJunction("b", false);
    CTaxiwayGraph unplaced;
    buildTJunction(unplaced);
    unplaced.origin = SPosition();
    unplaced.Save("a.bgr");
    CTaxiwayModelSet old;
    old.tilesX = old.tilesZ = 8;
    old.feetPerTile = 10.0f;
    old.Save("a");
    CTaxiwayModelSet newer;
    newer.Save("d");
    const STimerAppHooks saved = gTimerAppHooks;
    // The key the closing message waits for.
    gTimerAppHooks.pumpFrameMessages = [] { putKey(' '); };
    CTaxiwayEditor editor;
    EXPECT_EQ(editor.BatchUpdate(), 1);
    gTimerAppHooks = saved;
    CTaxiwayGraph graph;
    graph.Load("a.bgr");
    EXPECT_EQ(graph.origin, kOrigin);
    CTaxiwayModelSet set;
    set.Load("a");
    EXPECT_EQ(set.origin, kOrigin);
    EXPECT_EQ(set.feetPerTile, 10.0f);
    // No set is made where there was none.
    EXPECT_FALSE(fs::exists(root_ / "data" / "B.tms"));
    EXPECT_FALSE(fs::exists(root_ / "data" / "C.tms"));

    const auto stamp = fs::last_write_time(root_ / "data" / "d.bgr") + std::chrono::hours(1);
    fs::last_write_time(root_ / "data" / "D.tms", stamp);
    EXPECT_EQ(run(editor, "slice"), "");
    set.Load("c");
    EXPECT_EQ(set.tilesX, 8);
    EXPECT_GT(set.GetTileCount(), 0);
    EXPECT_TRUE(fs::exists(root_ / "data" / "B.tms"));
    EXPECT_EQ(fs::last_write_time(root_ / "data" / "D.tms"), stamp);
}

TEST_F(TaxiwayEditorTest, StepDrawingShowsTheFrameAfterEachEdge)
{
    CTestEditor editor;
    buildTJunction(editor.graph);
    editor.ResetView();
    int shown = 0;
    gOnFrame = [&] { ++shown; };
    for (const bool step : {false, true}) {
        gTaxiwayStepDrawing = step;
        shown = 0;
        editor.Frame();
        // The frame's own show, and with steps one per edge.
        EXPECT_EQ(shown, step ? 4 : 1) << step;
    }
    gTaxiwayStepDrawing = false;
    gOnFrame = nullptr;
}

TEST_F(TaxiwayEditorTest, StatusLinesFollowTheModeAndTheSelection)
{
    CTaxiwayEditor editor;
    buildTJunction(editor.graph);
    buildRamp(editor.polygons);
    editor.origin = kOrigin;
    editor.taxiwayName = "tj";
    CTaxiwayEdge* spur = nullptr;
    for (CTaxiwayEdge* edge : editor.graph.GetEdges())
        if (edge->node1->loc.z == 500 || edge->node2->loc.z == 500) spur = edge;
    ASSERT_NE(spur, nullptr);
    spur->noPolygon = 1;
    // The same ramp wound the other way.
    CTaxiwayPolygon backward(&editor.polygons);
    for (const auto& [x, z] : {std::pair{0.0, 0.0}, {0.0, 50.0}, {50.0, 50.0}, {50.0, 0.0}}) backward.AddPoint(x, z);
    editor.polygons.AddPolygonUnchecked(backward);
    const std::vector<std::string> counts = {"tj", "thickness: 75.00 (ft)", "autosave off", "graph edges: 3",
                                             "graph nodes: 4", "polys: 2", "vert: 8", "lights: 0"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> lines = counts;
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    struct Case {
        const char* what;
        std::function<void()> set;
        std::vector<std::string> lines;
    } cases[] = {
        {"node", [&] { editor.selectionKind = kSelectNode; }, with({"node mode"})},
        {"source node",
         [&] {
             int32_t at = 0;
             gTaxiwaySelection.node = editor.graph.FindNode(SVector(0, 0, 0), at);
             gTaxiwaySelection.node->flow = kTaxiwayFlowSource;
         },
         with({"node mode", "selected node: 0.00,0.00", "#edges: 3", "flow source"})},
        {"spur",
         [&] {
             editor.selectionKind = kSelectEdge;
             gTaxiwaySelection.edge = spur;
         },
         with({"edge mode", "taxiway edge", "node1: 0.00,0.00", "node2: 0.00,500.00", "thickness: 75.00",
               "distance: 500.00", "no polygon"})},
        {"ramp",
         [&] {
             editor.selectionKind = kSelectPolygon;
             gTaxiwaySelection.polygon = editor.polygons.GetPolygon(0);
         },
         with({"poly mode", "counter clockwise"})},
        {"backward", [&] { gTaxiwaySelection.polygon = editor.polygons.GetPolygon(1); },
         with({"poly mode", "clockwise"})},
        {"point without cursor", [&] { editor.selectionKind = kSelectPoint; }, with({"point mode"})},
        {"vertex mode", [&] { editor.selectionKind = kSelectVertex; }, with({"vertex mode"})},
        {"a mode", [&] { editor.SetMode(kTaxiPathPoint); }, {"tj", "Select the staring point"}},
        {"its second step", [&] { editor.step = 1; }, {"tj", "Select another point to specify the heading"}},
        {"one prompt", [&] { editor.SetMode(kTaxiAddNode); }, {"tj", "click left mouse button to place new node"}},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(editor.StatusLines(), c.lines) << c.what;
    }
    // A point shows its frame place and its latitude and longitude.
    editor.SetMode(kTaxiSelect);
    editor.selectionKind = kSelectPoint;
    gTaxiwaySelection.cursor = SVector(10.0, 0.0, -20.5);
    gTaxiwaySelection.cursorValid = true;
    const std::vector<std::string> lines = editor.StatusLines();
    ASSERT_EQ(lines.size(), counts.size() + 3);
    EXPECT_EQ(lines[counts.size() + 1], "x: 10.00 z: -20.50");
    EXPECT_EQ(lines[counts.size() + 2].rfind("lat: ", 0), 0u);
}

TEST_F(TaxiwayEditorTest, RunwaysComeFromTheAirportAndMoveTheDrawing)
{
    struct CFakeAirports : CTaxiwayAirportSource {
        bool FindAirport(const char* identifier, STaxiwayAirportInfo& airport) override
        {
            if (std::string(identifier) != "KTJ") return false;
            // 100 ft north of the fixture's origin, one runway east-west.
            airport.position = kOrigin.OffsetBy(SVector(0, 0, 100));
            airport.runways.push_back({kOrigin.OffsetBy(SVector(-1000, 0, -300)),
                                       kOrigin.OffsetBy(SVector(1000, 0, -300)), 150.0f});
            return true;
        }
    } airports;
    setTaxiwayAirportSource(&airports);
    CTaxiwayEditor editor;
    buildTJunction(editor.graph);
    buildRamp(editor.polygons);
    editor.taxiwayName = "KTJ";
    EXPECT_EQ(run(editor, "add runways"), "");
    EXPECT_EQ(editor.graph.GetRunwayCount(), 1);
    // The new origin lies 100 ft north: the drawing moved 100 ft south.
    EXPECT_NEAR(editor.origin.VectorFrom(kOrigin).z, 100.0, 0.01);
    EXPECT_NEAR(editor.graph.GetRunway(0).start.z, -400.0, 0.5);
    SVector min, max;
    editor.polygons.GetBoundingBox(min, max);
    EXPECT_NEAR(min.z, 100.0, 0.01);
    // "airport" starts afresh from the upper-cased identifier; an unknown
    // one adds nothing.
    EXPECT_EQ(run(editor, "airport ktj"), "");
    EXPECT_EQ(editor.taxiwayName, "KTJ");
    // Only the runway is left.
    ASSERT_EQ(editor.graph.GetEdgeCount(), 1);
    EXPECT_TRUE(editor.graph.GetEdges()[0]->IsRunway());
    EXPECT_EQ(editor.polygons.GetPolygonCount(), 0);
    EXPECT_EQ(run(editor, "airport zzz"), "");
    EXPECT_EQ(editor.graph.GetRunwayCount(), 0);
}

}  // namespace
