// Shared body of the .asc and .ase scene fuzzers: the text goes through
// meshtext's cleaning and one scene reader. A damaged export must be refused
// with its error; every polygon of an accepted one must name points that
// exist, and the writers must run.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/mesh_scene.h"

template <typename Reader>
int fuzzMeshScene(const uint8_t* data, size_t size, Reader read)
{
    const std::string text = tools::cleanMeshText(std::string_view(reinterpret_cast<const char*>(data), size));
    tools::SMeshScene scene;
    try {
        read(text, scene);
    } catch (const tools::CMeshTextError&) {
        return 0;
    }
    for (const tools::SMeshPolygon& polygon : scene.polygons) {
        for (int vertex : polygon.vertices)
            if (vertex < 0 || static_cast<size_t>(vertex) >= scene.points.size()) std::abort();
        if (polygon.part < 0 || static_cast<size_t>(polygon.part) >= scene.parts.size()) std::abort();
    }
    if (scene.points.size() > tools::kMaxMeshPoints || scene.polygons.size() > tools::kMaxMeshPolygons) std::abort();
    tools::centreMeshPoints(scene);
    tools::mdlText(scene, 1.5f);
    tools::inputListText(scene);
    return 0;
}
