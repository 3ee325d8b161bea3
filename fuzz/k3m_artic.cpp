// K3M text models from arbitrary text through the articulated importer: a
// refused file raises the engine's error and leaves nothing behind (the
// leak checker sees every node and part); an accepted tree keeps every
// triangle inside its part's vertices and survives the tree operations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "models/artic/artic_importers.h"
#include "models/artic/artic_model.h"
#include "models/parts/artic_part.h"
#include "scratch_folder.h"

namespace {

void checkArticTree(CArticModel& node)
{
    if (CArticPart* part = node.GetPart()) {
        if (part->vertexCount < 0 || part->vertexCount > kPartMaxVertices) std::abort();
        if (part->polygonCount < 0 || part->polygonCount >= kPartMaxPolygons) std::abort();
        for (int f = 0; f < part->polygonCount; ++f) {
            const CPartPolygon& polygon = part->Polygon(f);
            for (int c = 0; c < polygon.n; ++c)
                if (polygon.index[c] < 0 || polygon.index[c] >= part->vertexCount) std::abort();
        }
    }
    for (int i = 0; i < node.GetChildCount(); ++i) checkArticTree(*node.GetChild(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScratchFolder scratch("k3m-artic");
    std::filesystem::create_directories("models");
    writeFile("models/fuzz.k3m", data, size);
    std::unique_ptr<CArticModel> tree;
    try {
        tree.reset(LoadK3MModel("fuzz.k3m"));
    } catch (const VRK_WinException&) {
        return 0;
    }
    if (!tree) std::abort();
    checkArticTree(*tree);
    try {
        tree->RenumberParts();
        tree->ApplyPivots();
        tree->Reorient(1000, -2000, 3000);
        tree->RotateGeometry(0, 0, 16384);
        tree->RotatePartGeometry(1, 8192, 0, 0);
    } catch (const VRK_WinException&) {
    }
    return 0;
}
