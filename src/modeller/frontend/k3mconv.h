#pragma once
// k3mconv: the project's own model file (.MDL) to a K3M file, through the
// modeller exporter over an in-memory scene built from the file's parts.
#include <memory>
#include <string>

#include "modeller/host/memory_host.h"

struct ShapeModel;

namespace modeller {

// The scene a modeller would hold for the model: one mesh node per part under
// the root, materials per texture name; points in feet become inches with z
// up.
void BuildHostScene(const ShapeModel& model, CMemoryHost& host);

int k3mconvMain(int argc, char** argv);

}  // namespace modeller
