// The shape model as the scenery code's working model: the model perimeter
// saved through the program's own adapter.
#include <gtest/gtest.h>

#include <set>

#include "models/shape/shape_work_adapter.h"
#include "models/shared/model_install.h"
#include "scenery/polygons/model_perimeter.h"
#include "shape_test_support.h"
#include "support/temp_folder.h"

using namespace shape_test;

namespace {

class ShapeWorkModel : public ShapeTest {
protected:
    void TearDown() override
    {
        gShapeWorkModel = nullptr;
        ShapeTest::TearDown();
    }
};

TEST_F(ShapeWorkModel, TheProgramInstallsTheAdapter)
{
    gShapeWorkModel = nullptr;
    installModels();
    EXPECT_NE(dynamic_cast<CShapeModelWork*>(gShapeWorkModel), nullptr);
}

TEST_F(ShapeWorkModel, SquareOfTwoTrianglesIsSavedAsOnePolygonThroughItsCorners)
{
    installShapeWorkModel();
    ShapeModel& m = gShapeModel;
    for (const ShapePoint& p : {point(0, 2, 0), point(0, 2, 10), point(10, 2, 10), point(10, 2, 0)}) m.addPoint(p);
    m.points[1].u = 3.0f;
    m.addPolygon(polygon(2, {0, 1, 2}, "wall.raw"));
    m.addPolygon(polygon(2, {0, 2, 3}, "wall.raw"));
    // A wall that the footprint drops.
    m.addPoint(point(0, 0, 0));
    m.addPoint(point(10, 0, 0));
    m.addPolygon(polygon(2, {4, 5, 3}, "wall.raw"));
    computeVertexNormals(m);

    test_support::TempFolder folder;
    ASSERT_EQ(savePerimeter(folder.file("square.mdl").c_str(), 0), 0);
    const std::string text = folder.read("square.mdl");
    ASSERT_EQ(text.substr(0, 3), "4\r\n");
    EXPECT_NE(text.find("1\r\n1,4,x\r\n0,0.0,255.0\r\n1,0.0,255.0\r\n2,0.0,255.0\r\n3,0.0,255.0\r\n0\r\n0\r\n"),
              std::string::npos);
    std::set<std::pair<float, float>> corners;
    for (const SShapeVertex& v : gShapeWorkModel->Vertices()) corners.insert({v.x, v.z});
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    // The working model now is the outline; the points' u travels as the
    // further value.
    EXPECT_TRUE(gShapeWorkModel->Faces().empty());
    bool carried = false;
    for (const SShapeVertex& v : gShapeWorkModel->Vertices()) carried |= v.further[0] == 3.0f;
    EXPECT_TRUE(carried);
}

TEST_F(ShapeWorkModel, CopiesFollowTheModelAndDropEmptyFaces)
{
    installShapeWorkModel();
    ShapeModel& m = gShapeModel;
    for (const ShapePoint& p : {point(0, 0, 0), point(0, 0, 1), point(1, 0, 1), point(5, 5, 5)}) m.addPoint(p);
    m.addPolygon(polygon(1, {0, 1, 2}));
    m.addPolygon(polygon(1, {1, 2, 3}));
    EXPECT_EQ(gShapeWorkModel->Faces().size(), 2u);
    // A change to the model is seen by the next request.
    m.points[3].y = 9.0f;
    EXPECT_EQ(gShapeWorkModel->Vertices()[3].y, 9.0f);
    // A face emptied by the caller is dropped on the way in; the unused
    // point goes with the weld.
    gShapeWorkModel->Faces()[1].vertices.clear();
    gShapeWorkModel->ReduceVertices(-1.0f, true);
    EXPECT_EQ(m.npoly, 1);
    EXPECT_EQ(m.npoints, 3);
    EXPECT_EQ(gShapeWorkModel->Faces().size(), 1u);
    EXPECT_EQ(gShapeWorkModel->Vertices().size(), 3u);
}

}  // namespace
