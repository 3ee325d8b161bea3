#pragma once
// Small part fixtures and the check of a raised engine error.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "model_point.h"
#include "models/parts/artic_part.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"

namespace part_test {

using models_test::SPoint;

inline void setVertices(CPartVertexTable& table, std::initializer_list<SPoint> points)
{
    size_t i = 0;
    for (const SPoint& p : points) {
        table[i].x = p.x;
        table[i].y = p.y;
        table[i].z = p.z;
        ++i;
    }
}

inline CPartPolygon polygonOf(std::initializer_list<int> corners)
{
    CPartPolygon polygon;
    float u = 0.0f;
    for (int corner : corners) {
        polygon.AddCorner(corner, u, 256.0f - u);
        u += 32.0f;
    }
    return polygon;
}

inline CPartPolygon planeOf(float nx, float ny, float nz, float d)
{
    CPartPolygon plane;
    plane.nx = nx;
    plane.ny = ny;
    plane.nz = nz;
    plane.d = d;
    return plane;
}

// Adds the points as vertices and the corner lists as polygons, then
// computes planes and normals.
inline void buildPart(CArticPart& part, std::initializer_list<SPoint> points,
                      std::initializer_list<std::initializer_list<int>> polygons)
{
    for (const SPoint& p : points) part.AddVertex(p.x, p.y, p.z);
    for (auto corners : polygons) part.Polygon(part.polygonCount++) = polygonOf(corners);
    part.ComputePlanes();
    part.ComputeIntensities();
}

// A cube of 4 ft about the origin, its faces wound to face outward, all
// textured "white.raw".
inline void buildCube(CArticPart& part)
{
    buildPart(part,
              {{-2, -2, -2}, {2, -2, -2}, {2, 2, -2}, {-2, 2, -2}, {-2, -2, 2}, {2, -2, 2}, {2, 2, 2}, {-2, 2, 2}},
              {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}});
    for (int f = 0; f < part.polygonCount; ++f) setPartName(part.Polygon(f).texture, "white.raw");
}

// Eye at (0, 0, z) feet looking along +z with no rotation.
inline void eyeAt(double z)
{
    buildViewMatrix(0, 0, 0);
    gViewPosition = {0, 0, feetToUnits(z)};
    gModelEye = gViewPosition;
}

// The screen position of a point in feet in the current view.
inline void screenOf(double x, double y, double z, int32_t& sx, int32_t& sy)
{
    EngineVertex v{};
    transformVertex(v, {feetToUnits(x), feetToUnits(y), feetToUnits(z)});
    ASSERT_FALSE(vertexClipped(v));
    sx = v.sx >> 16;
    sy = v.sy >> 16;
}

inline void expectRaise(const std::function<void()>& action, const std::string& message,
                        const std::string& userMessage)
{
    try {
        action();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (const VRK_WinException& e) {
        EXPECT_EQ(message, e.getMessage());
        EXPECT_EQ(userMessage, e.getUserMessageText());
    }
}

}  // namespace part_test
