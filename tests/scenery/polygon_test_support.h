#pragma once
// Small helpers of the polygon tests: sets built from point lists, outlines
// read back as points, and a check that an engine exception is raised.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "scenery/polygons/complex_polygon_set.h"

namespace polygon_test {

using Points = std::vector<std::pair<double, double>>;  // (x, z)

// The square of side 10 from the origin, corners in increasing angle about its centre.
inline const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// A polygon of `set` with the outline given, added unchecked.
inline CComplexPolygon* addOutline(CComplexPolygonSet& set, const Points& points, int32_t recordIndex = -1)
{
    std::unique_ptr<CComplexPolygon> polygon = set.NewPolygon(&set);
    for (const auto& [x, z] : points) polygon->AddPoint(x, z);
    polygon->SetRecordIndex(recordIndex);
    set.AddPolygonUnchecked(*polygon);
    return set.GetPolygon(set.GetPolygonCount() - 1);
}

inline Points outline(const CComplexPolygon& polygon)
{
    Points points;
    for (const SComplexVertex* v : polygon.GetVertices()) points.emplace_back(v->x, v->z);
    return points;
}

inline Points pool(const CComplexPolygonSet& set)
{
    Points points;
    for (int32_t i = 0; i < set.GetVertexCount(); ++i) points.emplace_back(set.GetVertex(i)->x, set.GetVertex(i)->z);
    return points;
}

// The internal message of the engine exception `body` raises ("" when none).
template <typename Body>
std::string raisedMessage(Body body)
{
    try {
        body();
    } catch (const VRK_BasicException& e) {
        return e.getMessage();
    }
    return "";
}

}  // namespace polygon_test
