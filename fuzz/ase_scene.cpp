// Feeds arbitrary text to the .ase scene reader.
#include "mesh_scene_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzMeshScene(data, size, [](const std::string& text, tools::SMeshScene& scene) {
        tools::readAseScene(text, scene, nullptr);
    });
}
