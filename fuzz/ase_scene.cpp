// Feeds arbitrary text to the .ase scene reader after meshtext's cleaning. A
// damaged export must be refused with its error; every polygon of an
// accepted one must name points that exist, and the writers must run.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/mesh_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = tools::cleanMeshText(std::string_view(reinterpret_cast<const char*>(data), size));
    tools::SMeshScene scene;
    try {
        tools::readAseScene(text, scene, nullptr);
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
