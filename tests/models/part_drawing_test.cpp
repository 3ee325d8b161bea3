// Drawing parts in the console and picking their vertices, polygons and
// surface points with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "cad_test_support.h"
#include "foundation/math/vector.h"
#include "models/cad/model_editor.h"
#include "models/parts/artic_part.h"
#include "part_test_support.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "shell/controls/key_state.h"

using namespace cad_test;
using namespace part_test;

namespace {

// The editor of the golden frames: the cube turned so that three faces show.
class CCubeEditor : public CModelEditor {
public:
    CCubeEditor() : part(std::make_unique<CArticPart>())
    {
        buildCube(*part);
        part->Polygon(5).shading = 1;  // one flat face, on the right
    }
    void ResetView() override
    {
        CModelEditor::ResetView();
        pitch = 3000;
        heading = 6000;
        cameraZ = -4096;
    }
    void Draw() override
    {
        if (drawPart) part->Draw();
        exitFlag = 1;
    }
    std::unique_ptr<CArticPart> part;
    bool drawPart = true;
};

class PartDrawingTest : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        const uint8_t white[3] = {250, 250, 250};
        writeCheckerTexture("white.raw", 64, white, white);
        gSelectedPolygon = -1;
        gSelectedVertex = -1;
    }
    void TearDown() override
    {
        gSelectedPolygon = -1;
        gSelectedVertex = -1;
        CadTest::TearDown();
    }
    // The frame as the console shows it, before the status lines' frame time
    // could differ: captured at the show.
    golden::SImage runOneFrame(CCad& editor)
    {
        frame(8, 320, 240);
        // The axes are drawn before the camera is set: the eye of the frame
        // before, here the editor's own.
        gViewPosition = gModelEye = {0, 0, -4096};
        golden::SImage shown;
        gOnFrame = [&] { shown = captureScreen(); };
        editor.Run();
        gOnFrame = nullptr;
        return shown;
    }
};

TEST_F(PartDrawingTest, WireframeCubeWithSelection)
{
    CCubeEditor editor;
    // The front face selected and drawn on top while the left button is held.
    gSelectedPolygon = 0;
    gSelectedVertex = 6;
    gCadMouse.lastButtons = 1;
    EXPECT_EQ(golden::compareWithGolden("../cad/cube_wireframe", runOneFrame(editor)), "");
}

TEST_F(PartDrawingTest, FilledCubeWithWhiteTextures)
{
    CCubeEditor editor;
    gWireframe = 0;
    gWhiteTextures = 1;
    EXPECT_EQ(golden::compareWithGolden("../cad/cube_white", runOneFrame(editor)), "");
}

TEST_F(PartDrawingTest, StatusLinesAndAxes)
{
    CCubeEditor editor;
    editor.drawPart = false;
    EXPECT_EQ(golden::compareWithGolden("../cad/status", runOneFrame(editor)), "");
}

TEST_F(PartDrawingTest, CommandLineWithItsPrompt)
{
    frame(8, 320, 240);
    CModelEditor editor;
    golden::SImage typed;
    gTyped = "zoom in\r";
    gOnFrame = [&] {
        if (gTypedNext == 4) typed = captureScreen();
    };
    gKeyState[cad_keys::kC] = 1;
    editor.ProcessInput();
    EXPECT_EQ(golden::compareWithGolden("../cad/command_line", typed), "");
}

std::unique_ptr<CArticPart> regularPolygon(int corners, float cx);

TEST_F(PartDrawingTest, WireframeColours)
{
    // Outline colours by corners, shading and selection, read at the middle
    // of the bottom edge of a square facing the eye.
    struct Case {
        int corners;
        int shading;
        bool selected;
        uint8_t colour;
    } cases[] = {{4, 2, false, 252}, {4, 1, false, 249}, {4, 1, true, 250}, {8, 2, true, 250},
                 {9, 2, true, 255},  {9, 1, false, 255}};
    for (const Case& c : cases) {
        // Its lowest edge is horizontal.
        auto part = regularPolygon(c.corners, 0.0f);
        part->Polygon(0).shading = c.shading;
        frame(8, 160, 120);
        eyeAt(-20);
        gSelectedPolygon = c.selected ? 0 : -1;
        part->Draw();
        bool found = false;
        for (int y = 60; y < 120 && !found; ++y) found = pixels_[static_cast<size_t>(y) * 160 + 80] != 0;
        ASSERT_TRUE(found) << c.corners;
        int y = 60;
        while (pixels_[static_cast<size_t>(y) * 160 + 80] == 0) ++y;
        EXPECT_EQ(pixels_[static_cast<size_t>(y) * 160 + 80], c.colour) << c.corners << " " << c.shading;
    }
}

// A regular polygon of `corners` corners, radius 4 ft, about (cx, 0, 0),
// facing -z; engine vertex i is corner i.
std::unique_ptr<CArticPart> regularPolygon(int corners, float cx = 0.0f)
{
    auto part = std::make_unique<CArticPart>();
    for (int i = 0; i < corners; ++i) {
        const double a = -M_PI / 2 - M_PI / corners - 2 * M_PI * i / corners;
        part->AddVertex(cx + static_cast<float>(4 * std::cos(a)), static_cast<float>(4 * std::sin(a)), 0);
    }
    CPartPolygon& polygon = part->Polygon(part->polygonCount++);
    for (int i = 0; i < corners; ++i) polygon.AddCorner(i, 0, 0);
    setPartName(polygon.texture, "white.raw");
    part->ComputePlanes();
    part->ComputeIntensities();
    return part;
}

size_t pixelsOf(const std::vector<uint8_t>& pixels, uint8_t colour)
{
    return static_cast<size_t>(std::count(pixels.begin(), pixels.end(), colour));
}

TEST_F(PartDrawingTest, ConstructionPreview)
{
    struct Case {
        int corners;
        int wireframe;
        int32_t drawColour;
        uint8_t colour;  // the outline's palette index; filled: 1 drawn, 0 nothing
    } cases[] = {{4, 1, -1, 252}, {4, 1, 7, 7}, {12, 1, -1, 252}, {8, 0, -1, 1}, {9, 0, -1, 0}};
    for (const Case& c : cases) {
        frame(8, 160, 120);
        eyeAt(-20);
        gWireframe = c.wireframe;
        gWhiteTextures = 1;
        auto part = regularPolygon(c.corners);
        for (int i = 0; i < part->vertexCount; ++i) {
            const CPartVertex& v = part->Vertex(i);
            setVertex(i, {feetToUnits(v.x), feetToUnits(v.y), feetToUnits(v.z)});
        }
        part->Polygon(0).drawColour = c.drawColour;
        part->Polygon(0).Draw();
        if (!c.wireframe)
            EXPECT_EQ(pixels_.size() - pixelsOf(pixels_, 0) > 20u, c.colour == 1) << c.corners;
        else
            EXPECT_GT(pixelsOf(pixels_, c.colour), 20u) << c.corners << " " << c.drawColour;
    }
}

TEST_F(PartDrawingTest, NormalsAsLines)
{
    // Off the axis, so that lines toward the eye show.
    struct Case {
        int shading;
        float eyeZ;
        uint8_t colour;
        bool drawn;
    } cases[] = {{2, -20, 250, true}, {1, -20, 249, true}, {2, 20, 250, false}, {1, 20, 249, false}};
    for (const Case& c : cases) {
        frame(8, 160, 120);
        eyeAt(c.eyeZ);
        gNormalSize = 256 * 3;
        auto part = regularPolygon(4, 6.0f);
        part->Polygon(0).shading = c.shading;
        part->DrawNormals();
        EXPECT_EQ(pixelsOf(pixels_, c.colour) > 0, c.drawn) << c.shading << " " << c.eyeZ;
        EXPECT_EQ(pixelsOf(pixels_, 0) + pixelsOf(pixels_, c.colour), pixels_.size());
    }
}

// Squares facing the eye at (0, 0, -10 ft): near at z = 1 spanning x, y in
// -2..2, far at z = 3 spanning 0..4; and one facing away at z = -1.
struct SSquares {
    std::unique_ptr<CArticPart> part = std::make_unique<CArticPart>();
    SSquares()
    {
        buildPart(*part,
                  {{0, 0, 3}, {4, 0, 3}, {4, 4, 3}, {0, 4, 3},        // far
                   {-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1},    // near
                   {-6, -6, -1}, {-3, -6, -1}, {-3, -3, -1}, {-6, -3, -1}},  // away
                  {{0, 3, 2, 1}, {4, 7, 6, 5}, {8, 9, 10, 11}});
    }
};

TEST_F(PartDrawingTest, PickingPolygonsAndVertices)
{
    SSquares squares;
    CArticPart& part = *squares.part;
    eyeAt(-10);
    int32_t sx, sy;
    struct Case {
        double x, y, z;  // a point whose screen position is the mouse
        int polygon;
        int vertex;
    } cases[] = {
        {0.5, 0.5, 1, 1, 0},      // both squares under the mouse: the near one
        {3.5, 3.5, 3, 0, 2},      // the far square alone
        {-5, -5, -1, -1, 4},      // the square facing away is not picked
        {-1.5, -1.5, 1, 1, 4},
        {8, 8, 3, -1, 2},
    };
    for (const Case& c : cases) {
        screenOf(c.x, c.y, c.z, sx, sy);
        EXPECT_EQ(part.PickPolygon(sx, sy), c.polygon) << c.x << "," << c.y;
        EXPECT_EQ(part.PickVertex(sx, sy), c.vertex) << c.x << "," << c.y;
    }
    // No corner in front of the eye: no vertex at all.
    eyeAt(10);
    EXPECT_EQ(part.PickVertex(80, 60), -1);
    EXPECT_EQ(part.PickPolygon(80, 60), -1);
}

TEST_F(PartDrawingTest, PointLevelWithACornerCountsOnce)
{
    // A diamond facing the eye; the mouse on the line through its left and
    // right corners.
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{-3, 0, 0}, {0, -3, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 3, 2, 1}});
    eyeAt(-20);
    int32_t lx, ly, rx, ry;
    screenOf(-3, 0, 0, lx, ly);
    screenOf(3, 0, 0, rx, ry);
    ASSERT_EQ(ly, ry);
    struct Case {
        int32_t x;
        int inside;
    } cases[] = {{(lx + rx) / 2, 1}, {lx + 1, 1}, {rx - 1, 1}, {lx - 3, 0}, {rx + 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(part->PolygonContainsPoint(0, c.x, ly), c.inside) << c.x;
}

TEST_F(PartDrawingTest, SurfacePointOnTheNearestPolygon)
{
    SSquares squares;
    frame(8, 640, 480);
    eyeAt(-10);
    struct Case {
        double x, y, z;
        int hit;
    } cases[] = {{0.5, 0.5, 1, 1}, {3.5, 3.0, 3, 1}, {-1.5, 1.5, 1, 1}, {-4.5, -4.5, -1, 1}, {6, 0, 3, 0}};
    for (const Case& c : cases) {
        int32_t sx, sy;
        screenOf(c.x, c.y, c.z, sx, sy);
        SVector point(99, 99, 99);
        ASSERT_EQ(squares.part->PickSurfacePoint(sx, sy, point), c.hit) << c.x << "," << c.y;
        if (!c.hit) continue;
        // Within a pixel's width at that distance.
        EXPECT_NEAR(point.x, c.x, 0.2) << c.x;
        EXPECT_NEAR(point.y, c.y, 0.2) << c.y;
        EXPECT_NEAR(point.z, c.z, 0.01) << c.z;
    }
}

TEST_F(PartDrawingTest, BackFacingPolygonIsNotDrawn)
{
    auto part = std::make_unique<CArticPart>();
    buildPart(*part, {{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {-4, 4, 0}}, {{0, 1, 2, 3}});
    eyeAt(-20);
    part->Draw();
    EXPECT_EQ(std::count(pixels_.begin(), pixels_.end(), 0), static_cast<long>(pixels_.size()));
    part->Polygon(0) = polygonOf({0, 3, 2, 1});
    part->ComputePlanes();
    part->Draw();
    EXPECT_LT(std::count(pixels_.begin(), pixels_.end(), 0), static_cast<long>(pixels_.size()));
}

}  // namespace
