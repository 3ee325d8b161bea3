// Feeds arbitrary text to the .asc scene reader.
#include "mesh_scene_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzMeshScene(data, size, [](const std::string& text, tools::SMeshScene& scene) {
        tools::readAscScene(text, scene, nullptr);
    });
}
