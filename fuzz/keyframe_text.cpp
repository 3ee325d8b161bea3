// Key-frame text with its ASCII scene from arbitrary input: the text up to a
// line "@@scene" is the key-frame file, the rest (when there is such a line)
// the scene, else a fixed scene naming two parts. A refused pair raises the
// engine's error and leaves nothing behind; an accepted tree keeps every
// triangle inside its part's vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/errors/vrk_exception.h"
#include "models/artic/artic_importers.h"
#include "models/artic/artic_model.h"
#include "models/parts/artic_part.h"
#include "scratch_folder.h"

namespace {

constexpr std::string_view kSceneMark = "\n@@scene\n";

constexpr std::string_view kFixedScene =
    "Named object: \"a\"\nTri-mesh, Vertices: 3 Faces: 1\nMapped\nVertex list:\n"
    "Vertex 0: X:0 Y:0 Z:0 U:0.1 V:0.2\nVertex 1: X:1 Y:0 Z:0 U:0.3 V:0.4\nVertex 2: X:0 Y:1 Z:0 U:0.5 V:0.6\n"
    "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"wall\"\n"
    "Named object: \"b\"\nTri-mesh, Vertices: 3 Faces: 1\nMapped\nVertex list:\n"
    "Vertex 0: X:0 Y:0 Z:0 U:0.7 V:0.8\nVertex 1: X:1 Y:0 Z:0 U:0.9 V:0.1\nVertex 2: X:0 Y:1 Z:0 U:0.2 V:0.3\n"
    "Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"roof\"\n";

void checkKeyframeTree(CArticModel& node)
{
    if (CArticPart* part = node.GetPart()) {
        if (part->vertexCount < 0 || part->vertexCount > kPartMaxVertices) std::abort();
        if (part->polygonCount < 0 || part->polygonCount > kPartMaxPolygons) std::abort();
        for (int f = 0; f < part->polygonCount; ++f) {
            const CPartPolygon& polygon = part->Polygon(f);
            for (int c = 0; c < polygon.n; ++c)
                if (polygon.index[c] < 0 || polygon.index[c] >= part->vertexCount) std::abort();
        }
    }
    for (int i = 0; i < node.GetChildCount(); ++i) checkKeyframeTree(*node.GetChild(i));
}

void writeKeyframeText(const char* path, std::string_view text)
{
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScratchFolder scratch("keyframe");
    std::filesystem::create_directories("models");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t mark = input.find(kSceneMark);
    writeKeyframeText("models/keyframe.txt", input.substr(0, mark));
    writeKeyframeText("models/scene.asc",
                      mark == std::string_view::npos ? kFixedScene : input.substr(mark + kSceneMark.size()));
    std::unique_ptr<CArticModel> tree;
    try {
        tree.reset(LoadKeyframeText("keyframe.txt", "scene.asc"));
    } catch (const VRK_WinException&) {
        return 0;
    }
    if (!tree) std::abort();
    checkKeyframeTree(*tree);
    try {
        tree->RotateGeometry(100, 200, 300);
    } catch (const VRK_WinException&) {
    }
    return 0;
}
