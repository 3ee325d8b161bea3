// The BSP model editor: its commands and keys, a scripted session from a
// part to a loaded model, the probe ray, the status lines, and the painter's
// order of a built tree against the depth buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bsp_tree_test_support.h"
#include "cad_test_support.h"
#include "foundation/math/vector.h"
#include "globe/ground_util.h"
#include "models/bsp/bsp_model.h"
#include "models/bsp/bsp_model_editor.h"
#include "models/bsp/bsp_tree_maker.h"
#include "models/shared/model_install.h"
#include "render/draw2d/console_font.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/key_state.h"
#include "shell/devices/mouse_device.h"
#include "support/restored_value.h"

using namespace cad_test;
using namespace bsp_test;

namespace {

// An axis-aligned box from lo to hi (feet) with its faces facing out.
void addBox(CArticPart& part, SPoint lo, SPoint hi, const char* texture = "a.raw")
{
    const SPoint p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const auto& f : faces) addPolygon(part, {p[f[0]], p[f[1]], p[f[2]], p[f[3]]}, texture);
}

class BspModelEditorTest : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        installModels();
        gWriteNormals = 1;
        gDefaultFacetType = 41;
        gBSPVerbose = 0;
        const uint8_t grey[3] = {128, 128, 128};
        writeCheckerTexture("a.raw", 8, grey, grey);
    }
    void TearDown() override
    {
        gWriteNormals = 1;
        gDefaultFacetType = 41;
        gBSPVerbose = 0;
        std::memset(gKeyState, 0, sizeof gKeyState);
        CadTest::TearDown();
    }
    bool modelExists(const char* name) const { return std::filesystem::exists(root_ / "models" / name); }

    // The text drawn with its top left at (x, y) in the frame shown now.
    static bool showsText(const char* text, int32_t x, int32_t y)
    {
        const int32_t width = getEngineTextWidth(text) + 1;
        std::vector<uint8_t> shown;
        for (int32_t row = y; row < y + kConsoleGlyphRows; ++row)
            shown.insert(shown.end(), gFrameBuffer.rows[row] + x, gFrameBuffer.rows[row] + x + width);
        std::vector<uint8_t> saved = shown;
        drawText(text, x, y);
        std::vector<uint8_t> drawn;
        for (int32_t row = y; row < y + kConsoleGlyphRows; ++row) {
            drawn.insert(drawn.end(), gFrameBuffer.rows[row] + x, gFrameBuffer.rows[row] + x + width);
            std::memcpy(gFrameBuffer.rows[row] + x, &saved[static_cast<size_t>(row - y) * width], width);
        }
        return drawn == shown;
    }
};

TEST_F(BspModelEditorTest, CommandsSetTheBuildSettingsAndPassTheRestOn)
{
    struct Case {
        const char* line;
        int32_t writeNormals, defaultFacet, wireframe, axes;
    } cases[] = {
        {"cloud", 0, 56, 1, 1},
        {"cloud axes", 0, 56, 1, 0},
        {"set defaultfacet 14", 1, 14, 1, 1},
        {"set defaultfacet 24 wireframe", 1, 24, 0, 1},
        {"set nonormals", 0, 41, 1, 1},
        {"set normals", 1, 41, 1, 1},
        {"wireframe", 1, 41, 0, 1},
        {"save x.bsp", 1, 41, 1, 1},
        {"load x", 1, 41, 1, 1},
        {"debug axes", 1, 41, 1, 0},
    };
    for (const Case& c : cases) {
        gWriteNormals = c.line == std::string("set normals") ? 0 : 1;
        gDefaultFacetType = 41;
        gWireframe = 1;
        CBSPModelEditor editor;
        EXPECT_STREQ(editor.prompt.getText(), "bsp> ");
        editor.ExecuteCommand(VRKStr(c.line));
        EXPECT_EQ(gWriteNormals, c.writeNormals) << c.line;
        EXPECT_EQ(gDefaultFacetType, c.defaultFacet) << c.line;
        EXPECT_EQ(gWireframe, c.wireframe) << c.line;
        EXPECT_EQ(editor.axes, c.axes) << c.line;
        EXPECT_EQ(editor.GetTreeMaker(), nullptr) << c.line;
    }
    EXPECT_FALSE(modelExists("x.bsp"));
}

TEST_F(BspModelEditorTest, WTogglesTheWireFrameAndMTheMouse)
{
    CFakeMouse mouse;
    CMouseInputDevice* saved = gMouseInputDevice;
    gMouseInputDevice = &mouse;
    CBSPModelEditor editor;
    gKeyState[0x11] = 1;
    gKeyState[0x32] = 1;
    editor.ProcessInput();
    EXPECT_EQ(gWireframe, 0);
    EXPECT_EQ(gKeyState[0x11], 0);
    EXPECT_EQ(gKeyState[0x32], 1);  // one of the two a frame
    EXPECT_EQ(gCadMouse.held, nullptr);
    editor.ProcessInput();
    EXPECT_EQ(gCadMouse.held, &mouse);
    gKeyState[0x32] = 1;
    editor.ProcessInput();
    EXPECT_EQ(gCadMouse.held, nullptr);
    EXPECT_EQ(gWireframe, 0);
    gMouseInputDevice = saved;
}

TEST_F(BspModelEditorTest, ASessionFromAPartToTheLoadedModel)
{
    CArticPart cube;
    addBox(cube, {-1, -1, -1}, {1, 1, 1});
    ASSERT_EQ(cube.WriteBin("cube.bin", 0), 1);
    writeText(root_ / "models" / "bad.bse", "<bgno>\n<vert>\n0,0,0\n<root>\n<bgno>\n<poly>\n<bgno>\n<vref>\n3\n0\n0\n9\n"
                                            "<endo>\n<endo>\n<endo>\n");

    // Each split step shows its line two lines above the bottom and waits.
    std::vector<std::string> steps;
    const char* expected[] = {"in: 6 front: 0 back: 5 split: 0", "in: 5 front: 0 back: 4 split: 0"};
    const char* error = nullptr;
    bool errorShown = false;
    gOnFrame = [&] {
        for (const char* line : expected)
            if (showsText(line, kConsoleCharWidth, gFrameBuffer.yMax - 2 * kConsoleGlyphRows)) steps.push_back(line);
        if (error && showsText(error, 3 * kConsoleCharWidth, gFrameBuffer.yMax - 3 * kConsoleGlyphRows))
            errorShown = true;
    };
    CBSPModelEditor editor;
    editor.ExecuteCommand(VRKStr("load cube.bin maxdepth 3 verbose"));
    EXPECT_EQ(steps, std::vector<std::string>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(gBSPVerbose, 1);
    const CBSPTreeMaker* tree = editor.GetTreeMaker();
    ASSERT_NE(tree, nullptr);
    int deepest = 0;
    walk(tree->GetRoot(), [&](const CBSPTreeMakerNode&, int depth) { deepest = std::max(deepest, depth); });
    EXPECT_EQ(deepest, 3);
    EXPECT_EQ(tree->GetPolygonCount(), 6);

    // A text tree that is refused leaves the tree as it was, and says why.
    error = "Bad vertex reference 9";
    editor.ExecuteCommand(VRKStr("load bad.bse"));
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(editor.GetTreeMaker(), tree);

    steps.clear();
    for (int y = 0; y < gFrameBuffer.ySize; ++y) std::memset(gFrameBuffer.rows[y], 0, static_cast<size_t>(gFrameBuffer.xSize));
    editor.ExecuteCommand(VRKStr("load cube.bin"));
    EXPECT_EQ(gBSPVerbose, 0);
    EXPECT_TRUE(steps.empty());
    // "cloud" stands the part on y = 0 before the build.
    editor.ExecuteCommand(VRKStr("load cube.bin cloud"));
    float lowest = 1e9f;
    for (int32_t i = 0; i < editor.GetTreeMaker()->GetVertexCount(); ++i)
        lowest = std::min(lowest, editor.GetTreeMaker()->GetVertices()[static_cast<size_t>(i)].y);
    EXPECT_EQ(lowest, 0.0f);
    editor.ExecuteCommand(VRKStr("save cube.bsp"));
    EXPECT_TRUE(modelExists("cube.bsp"));
    editor.ExecuteCommand(VRKStr("load cube.bsp"));
    ASSERT_NE(editor.GetModel(), nullptr);
    EXPECT_EQ(editor.GetTreeMaker(), nullptr);
    EXPECT_EQ(editor.fitRequested, 1);
    EXPECT_EQ(editor.fitSize, editor.GetModel()->GetRadius());
    editor.ExecuteCommand(VRKStr("debug"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "debug.txt"));
    editor.ExecuteCommand(VRKStr("save x.bsp"));
    EXPECT_FALSE(modelExists("x.bsp"));

    CModel* model = editor.GetModel();
    errorShown = false;
    error = "Bad vertex reference 9";
    editor.ExecuteCommand(VRKStr("load bad.bse"));
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(editor.GetModel(), model);
}

// Runs two frames: the first with the right button held at the screen's
// centre (the mouse then given back), the second with the probe kept.
class CProbingEditor : public CBSPModelEditor {
public:
    void Draw() override
    {
        // The second frame looks from aside, so that the probe is seen
        // across.
        heading = 12000;
        CBSPModelEditor::Draw();
        gCadMouse.held = nullptr;
        if (++frames == 2) exitFlag = 1;
    }
    int frames = 0;
};

// Where the frame shows a cross of colour 1 reaching 5 pixels each way.
std::vector<std::pair<int, int>> crossesOfColourOne()
{
    std::vector<std::pair<int, int>> found;
    auto at = [](int x, int y) { return gFrameBuffer.rows[y][x]; };
    for (int y = 5; y < gFrameBuffer.ySize - 5; ++y)
        for (int x = 5; x < gFrameBuffer.xSize - 5; ++x) {
            bool cross = true;
            for (int k = -5; k <= 5 && cross; ++k) cross = at(x + k, y) == 1 && at(x, y + k) == 1;
            if (cross) found.push_back({x, y});
        }
    return found;
}

TEST_F(BspModelEditorTest, TheProbeShowsWhereItHitsTheModel)
{
    struct Case {
        SPoint lo, hi;
        bool hits;
    } cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, true},
        {{3, -1, -1}, {5, 1, 1}, false},  // beside the probe's path
    };
    for (const Case& c : cases) {
        CArticPart part;
        addBox(part, c.lo, c.hi);
        CBSPTreeMaker maker;
        maker.Build(part, 0);
        maker.SaveBsp(c.hits ? "box.bsp" : "beside.bsp");

        CFakeMouse mouse;
        mouse.Set(gFrameBuffer.xSize / 2, gFrameBuffer.ySize / 2, 2);
        CProbingEditor editor;
        editor.ExecuteCommand(VRKStr(c.hits ? "load box.bsp" : "load beside.bsp"));
        ASSERT_NE(editor.GetModel(), nullptr);
        gCadMouse.held = &mouse;
        gCadMouse.x = gFrameBuffer.xSize / 2;
        gCadMouse.y = gFrameBuffer.ySize / 2;
        gCadMouse.rightLatch = 1;
        editor.Run();
        EXPECT_EQ(editor.frames, 2);

        // Heading half a turn, pitch level: from the model's radius on -z to
        // the origin.
        const double range = editor.GetModel()->GetRadius() / 256.0;
        EXPECT_NEAR(editor.GetProbeStart().x, 0.0, 1e-6);
        EXPECT_NEAR(editor.GetProbeStart().y, 0.0, 1e-6);
        EXPECT_NEAR(editor.GetProbeStart().z, -range, 1e-6);
        EXPECT_EQ(editor.GetProbeEnd().z, 0.0);
        SModelHit hit;
        hit.fraction = 65536;
        EXPECT_EQ(editor.GetModel()->HitTestDetail(editor.GetProbeStart(), editor.GetProbeEnd(), hit), c.hits ? 1 : 0);
        const std::vector<std::pair<int, int>> crosses = crossesOfColourOne();
        if (!c.hits) {
            EXPECT_TRUE(crosses.empty());
            continue;
        }
        EXPECT_NEAR(hit.point[0], 0, 1);
        EXPECT_NEAR(hit.point[1], 0, 1);
        // The engine's 16.16 segment test truncates twice on the way.
        EXPECT_NEAR(hit.point[2], -256, 2);
        EXPECT_EQ(crosses.size(), 1u);
    }
}

}  // namespace

namespace {

class COneFrameBspEditor : public CBSPModelEditor {
public:
    void Draw() override
    {
        CBSPModelEditor::Draw();
        exitFlag = 1;
    }
};

TEST_F(BspModelEditorTest, StatusLinesNameTheTreeAndCountItsVerticesAndFaces)
{
    frame(8, 320, 120);
    CArticPart cube;
    addBox(cube, {-1, -1, -1}, {1, 1, 1});
    ASSERT_EQ(cube.WriteBin("cube.bin", 0), 1);
    COneFrameBspEditor editor;
    editor.ExecuteCommand(VRKStr("load cube.bin"));
    ASSERT_NE(editor.GetTreeMaker(), nullptr);
    // Without the axes the top lines hold the status alone.
    editor.axes = 0;
    editor.Run();
    // The top two lines: "No filename" centred, the counts at the right.
    golden::SImage shot = captureScreen();
    shot.height = 2 * kConsoleGlyphRows;
    shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
    EXPECT_EQ(golden::compareWithGolden("bsp_editor_status", shot, 0, 0, "models"), "");
}

// A tree whose texture cannot be read fails in the drawing, outside the
// command guard: the error ends the editor and reaches its caller, with the
// zoom and the matrix stack as the caller had them.
TEST_F(BspModelEditorTest, ATreeWhoseTextureCannotLoadEndsTheEditorWithTheViewPutBack)
{
    const test_support::RestoredValue<int32_t> zoom(gZoom);
    struct Case {
        const char* texture;
        bool fails;
    } cases[] = {{"a.raw", false}, {"missing.raw", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        CArticPart cube;
        addBox(cube, {-1, -1, -1}, {1, 1, 1}, c.texture);
        ASSERT_EQ(cube.WriteBin("cube.bin", 0), 1);
        COneFrameBspEditor editor;
        editor.ExecuteCommand(VRKStr("load cube.bin"));
        ASSERT_NE(editor.GetTreeMaker(), nullptr);
        // Filled polygons, which read their textures.
        gWireframe = 0;
        gZoom = 40000;
        const int depth = matrixStackDepth();
        if (c.fails)
            EXPECT_ANY_THROW(editor.Run());
        else
            EXPECT_NO_THROW(editor.Run());
        EXPECT_EQ(matrixStackDepth(), depth);
        EXPECT_EQ(gZoom, 40000);
    }
}

}  // namespace
