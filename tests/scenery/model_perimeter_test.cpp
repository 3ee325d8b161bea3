/*
 * Runs savePerimeter and tracePerimeter on small models and compares the outline they give with
 * one worked out by hand. Both reach the model through gShapeWorkModel, so a test fills a fake
 * model, points the global at it and makes the call. The results are then read from the return
 * value, the file in a temporary folder, and the fake itself, which ends up holding the outline
 * and a record of the passes asked for.
 */
#include "scenery/polygons/model_perimeter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "polygon_test_support.h"
#include "render/images/color_tables.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/view_transform.h"
#include "support/mapped_frame.h"
#include "support/temp_folder.h"

namespace {

using polygon_test::raisedMessage;

// The shape tools' working model as the trace sees it: plain tables, the
// plane by Newell's sums, and the two passes recorded but not run.
class CFakeWorkModel : public CShapeWorkModel {
public:
    std::vector<SShapeVertex>& Vertices() override { return vertices; }
    std::vector<SShapeFace>& Faces() override { return faces; }
    // Sums over the edges, the last one running back to the first corner by the modulo. For the
    // square (0,2,0), (0,2,10), (10,2,10), (10,2,0) just the third edge adds to n[1]: (10 - 0) x
    // (10 + 10) = 200, while the parts of n[2], -40 and 40, cancel. The normal is therefore
    // (0,1,0) and the distance -2.
    void ComputePlane(SShapeFace& face) override
    {
        double n[3] = {0, 0, 0};
        const size_t count = face.vertices.size();
        for (size_t i = 0; i < count; ++i) {
            const SShapeVertex& a = vertices[static_cast<size_t>(face.vertices[i])];
            const SShapeVertex& b = vertices[static_cast<size_t>(face.vertices[(i + 1) % count])];
            n[0] += (a.y - b.y) * (a.z + b.z);
            n[1] += (a.z - b.z) * (a.x + b.x);
            n[2] += (a.x - b.x) * (a.y + b.y);
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A face without area has sums of zero; it gets a zero normal in place of a division by
        // zero.
        for (int k = 0; k < 3; ++k) face.normal[k] = length > 0 ? static_cast<float>(n[k] / length) : 0.0f;
        const SShapeVertex& first = vertices[static_cast<size_t>(face.vertices[0])];
        face.distance = -(face.normal[0] * first.x + face.normal[1] * first.y + face.normal[2] * first.z);
    }
    void ReduceVertices(float tolerance, bool nonInteractive) override
    {
        reduced.emplace_back(tolerance, nonInteractive);
    }
    void MergePolygons(bool nonInteractive) override { merged.push_back(nonInteractive); }

    // A face through the points (x, y, z), its plane computed.
    void addFace(const std::vector<std::array<float, 3>>& points)
    {
        SShapeFace face;
        face.texture = "wall.raw";
        for (const auto& p : points) {
            SShapeVertex v;
            v.x = p[0], v.y = p[1], v.z = p[2];
            v.further[0] = 3.0f;
            // The index is the table's size before the vertex goes in. Corners are not shared
            // between faces: two squares give eight vertices.
            face.vertices.push_back(static_cast<int32_t>(vertices.size()));
            vertices.push_back(v);
        }
        // Must follow the loop, as the plane is worked out from the vertices the face's indices
        // point to.
        ComputePlane(face);
        faces.push_back(face);
    }
    // A flat square facing up (its corners west-south, then round by north).
    void addSquare(float x0, float z0, float x1, float z1, float y = 2.0f)
    {
        // This order gives a normal with positive y; the reverse order would make the square face
        // down, and savePerimeter would leave it out.
        addFace({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
    }

    std::vector<SShapeVertex> vertices;
    std::vector<SShapeFace> faces;
    std::vector<std::pair<float, bool>> reduced;
    std::vector<bool> merged;
};

class ModelPerimeter : public ::testing::Test {
protected:
    void SetUp() override
    {
        gShapeWorkModel = &model_;
        clearKeyQueue();
    }
    void TearDown() override { gShapeWorkModel = nullptr; }

    std::string file(const char* name) const { return folder_.file(name); }
    std::vector<std::pair<float, float>> outline() const
    {
        std::vector<std::pair<float, float>> points;
        for (const SShapeVertex& v : model_.vertices) points.emplace_back(v.x, v.z);
        return points;
    }

    CFakeWorkModel model_;
    test_support::TempFolder folder_;
};

TEST_F(ModelPerimeter, SquareIsSavedAsItsFourCorners)
{
    model_.addSquare(0, 0, 10, 10);
    // Its normal is (0,0,1), with nothing upward in it.
    model_.addFace({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});  // a wall: dropped
    ASSERT_EQ(savePerimeter(file("square.mdl").c_str(), 0), 0);
    EXPECT_EQ(folder_.read("square.mdl"),
              "4\r\n"
              "0.000000,0.0,0.000000\r\n"
              "0.000000,0.0,10.000000\r\n"
              "10.000000,0.0,10.000000\r\n"
              "10.000000,0.0,0.000000\r\n"
              "1\r\n"
              "1,4,x\r\n"
              "0,0.0,255.0\r\n"
              "1,0.0,255.0\r\n"
              "2,0.0,255.0\r\n"
              "3,0.0,255.0\r\n"
              "0\r\n"
              "0\r\n");
    ASSERT_EQ(model_.reduced.size(), 1u);
    EXPECT_EQ(model_.reduced[0], std::make_pair(-1.0f, true));
    EXPECT_EQ(model_.merged, std::vector<bool>{true});
    // The working model is the outline now, with the records' further values.
    EXPECT_EQ(model_.vertices.size(), 4u);
    EXPECT_TRUE(model_.faces.empty());
    EXPECT_EQ(model_.vertices[1].y, 0.0f);
    EXPECT_EQ(model_.vertices[1].further[0], 3.0f);
}

TEST_F(ModelPerimeter, OverlappingSquaresArePassedRoundAtTheirCrossings)
{
    model_.addSquare(0, 0, 10, 10);
    model_.addSquare(5, 5, 15, 15);
    ASSERT_EQ(savePerimeter(file("two.mdl").c_str(), 0), 0);
    // The corner (10,10) of the first square and (5,5) of the second lie inside the other square
    // and drop out; the crossings (5,10) and (10,5) take their place.
    const std::vector<std::pair<float, float>> expected = {{0, 0},   {0, 10},  {5, 10}, {5, 15},
                                                           {15, 15}, {15, 5}, {10, 5}, {10, 0}};
    EXPECT_EQ(outline(), expected);
    EXPECT_TRUE(std::filesystem::exists(file("two.mdl")));
}

TEST_F(ModelPerimeter, FlatteningTakesUpwardFacesOnly)
{
    model_.addSquare(0, 0, 10, 10, 7.0f);
    // n[1] comes to -200 + 100 = -100 here. In x and z the triangle lies within the square, so the
    // trace below still ends with four points.
    model_.addFace({{0, 3, 0}, {10, 3, 0}, {10, 3, 10}});  // facing down
    std::vector<SShapeVertex> points;
    // The trace alone turns every face up, so the downward one is outlined too.
    EXPECT_FALSE(tracePerimeter(points));
    EXPECT_EQ(points.size(), 4u);

    CFakeWorkModel down;
    down.addFace({{0, 3, 0}, {10, 3, 0}, {10, 3, 10}});
    gShapeWorkModel = &down;
    // With nothing facing up the call still returns 0, but it asks for no reduction and writes no
    // file. An empty model and a null gShapeWorkModel, tried next, also give 0 and no file.
    EXPECT_EQ(savePerimeter(file("none.mdl").c_str(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(file("none.mdl")));
    EXPECT_TRUE(down.reduced.empty());

    CFakeWorkModel empty;
    gShapeWorkModel = &empty;
    EXPECT_EQ(savePerimeter(file("none.mdl").c_str(), 0), 0);
    gShapeWorkModel = nullptr;
    EXPECT_EQ(savePerimeter(file("none.mdl").c_str(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(file("none.mdl")));
}

TEST_F(ModelPerimeter, Refusals)
{
    {
        model_.addSquare(0, 0, 10, 10);
        // One past the end: the square's indices run from 0 to 3.
        model_.faces[0].vertices[2] = 4;
        EXPECT_EQ(raisedMessage([&] { savePerimeter(file("bad.mdl").c_str(), 0); }), "Face vertex index out of range");
        // Flattening renames the texture to shadow.raw, as the display test shows, so the old name
        // proves that the indices were checked first.
        EXPECT_EQ(model_.faces[0].texture, "wall.raw");  // nothing flattened
    }
    {
        // 12,500 quads and a triangle: the 50,001st edge is one too many.
        CFakeWorkModel many;
        many.addSquare(0, 0, 10, 10);
        for (int i = 0; i < 12499; ++i) many.faces.push_back(many.faces[0]);
        many.addFace({{0, 2, 0}, {0, 2, 5}, {5, 2, 5}});
        gShapeWorkModel = &many;
        EXPECT_EQ(raisedMessage([&] { savePerimeter(file("many.mdl").c_str(), 0); }), "Too many edges");
        EXPECT_FALSE(std::filesystem::exists(file("many.mdl")));
    }
}

TEST_F(ModelPerimeter, StepByStepDisplayStopsOnQ)
{
    test_support::MappedFrame frame(640, 480, 32);
    gFrameBuffer.projHalfWidth = 320 << 16;
    // Multiplied and not shifted like its neighbours, since shifting a negative value left is
    // undefined before C++20.
    gFrameBuffer.projHalfHeight = -240 * 65536;
    gFrameBuffer.projCenterX = 320 << 16;
    gFrameBuffer.projCenterY = 240 << 16;
    fillReciprocalTable();
    buildSinCosTables();

    model_.addSquare(0, 0, 10, 10);
    putKey('q');
    EXPECT_EQ(savePerimeter(file("q.mdl").c_str(), 1), 1);
    EXPECT_FALSE(std::filesystem::exists(file("q.mdl")));
    // The stop comes after the flattening but before the outline replaces the model, so the face
    // is still there under its new texture name.
    EXPECT_TRUE(model_.faces.size() == 1 && model_.faces[0].texture == "shadow.raw");

    // Any other key goes on, one key per outline point.
    CFakeWorkModel square;
    square.addSquare(0, 0, 10, 10);
    gShapeWorkModel = &square;
    for (int i = 0; i < 5; ++i) putKey(' ');
    EXPECT_EQ(savePerimeter(file("keys.mdl").c_str(), 1), 0);
    EXPECT_TRUE(std::filesystem::exists(file("keys.mdl")));
    EXPECT_FALSE(keyAvailable());
}

}  // namespace
