#pragma once
// The project's own model (.MDL) as the second modeller would hold it, for
// its exporter: one object item a part, its polygons with their texture
// images and coordinates, and the images the texture export copies.
#include <functional>
#include <memory>
#include <string>

#include "modeller/importer/raw_act_reader.h"
#include "modeller/layout/memory_layout_host.h"

struct ShapeModel;

namespace modeller {

// Finds a texture name's file, and loads a file as an image (nothing when it
// does not load).
struct SLayoutSceneFiles {
    std::function<std::string(const std::string&)> resolve;
    std::function<std::unique_ptr<SRawImage>(const std::string&)> load;
};

// The model into the host: points in feet become the modeller's metres (the
// exporter writes them back in feet), each textured polygon's corners keep
// their texel coordinates, and every texture file that loads is in the
// host's image files under its path.
void BuildLayoutScene(const ShapeModel& model, CMemoryLayoutHost& host, const SLayoutSceneFiles& files);

}  // namespace modeller
