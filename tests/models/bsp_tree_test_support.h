#pragma once
// Parts for the BSP tree maker's tests: polygons with vertices of their own,
// the list of a part's polygons in a chosen order, and tree walks.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model_point.h"
#include "models/bsp/bsp_tree_maker.h"
#include "models/parts/artic_part.h"

namespace bsp_test {

using models_test::SPoint;

// Appends a polygon over new vertices (texture column u = 32 x corner, row
// v = 16 x corner) and returns its index; the plane is computed.
inline int addPolygon(CArticPart& part, const std::vector<SPoint>& points, const char* texture = "a.raw")
{
    CPartPolygon& polygon = part.Polygon(part.polygonCount);
    polygon = CPartPolygon();
    for (const SPoint& p : points) {
        polygon.AddCorner(part.vertexCount, 32.0f * static_cast<float>(polygon.n), 16.0f * static_cast<float>(polygon.n));
        part.AddVertex(p.x, p.y, p.z);
    }
    std::strncpy(polygon.texture, texture, kPartNameSize - 1);
    polygon.ComputePlane(part.vertices);
    return part.polygonCount++;
}

// A 1 x 1 ft square in the plane z, facing +z, from (x, y).
inline int addSquareZ(CArticPart& part, float x, float y, float z, const char* texture = "a.raw")
{
    return addPolygon(part, {{x, y, z}, {x + 1, y, z}, {x + 1, y + 1, z}, {x, y + 1, z}}, texture);
}

// Copies of the part's polygons in the order given.
inline void listOf(const CArticPart& part, const std::vector<int>& order, CPartPolygonList& list)
{
    for (int i : order) list.add(part.polygons[static_cast<size_t>(i)].Clone());
}

// Every node, the node before its front subtree, the front subtree before
// the back subtree, with its depth (the root is 1).
inline void walk(const CBSPTreeMakerNode* root, const std::function<void(const CBSPTreeMakerNode&, int)>& visit)
{
    std::vector<std::pair<const CBSPTreeMakerNode*, int>> pending;
    if (root) pending.push_back({root, 1});
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        visit(*node, depth);
        if (node->back) pending.push_back({node->back, depth + 1});
        if (node->front) pending.push_back({node->front, depth + 1});
    }
}

inline std::vector<std::string> texturesOf(const CPartPolygonList& list)
{
    std::vector<std::string> names;
    for (uint16_t i = 1; i <= list.count(); ++i) names.push_back(list.at(i)->texture);
    return names;
}

}  // namespace bsp_test
