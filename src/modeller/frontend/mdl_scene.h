#pragma once
// The project's own model (.MDL) and a modeller scene, each way: a model's
// parts as mesh nodes for the exporter, and the mesh nodes of a scene the
// importer filled as a model the .MDL reader takes back unchanged.
#include <string>
#include <vector>

#include "modeller/host/memory_host.h"

struct ShapeModel;

namespace modeller {

// The scene a modeller would hold for the model: one mesh node per part under
// the root, materials per texture name; points in feet become inches with z
// up.
void BuildHostScene(const ShapeModel& model, CMemoryHost& host);
// The first point whose inches lie beyond a float's range (a finite number of
// feet can), -1 when none does: such a model is refused before it is built.
int FirstPointBeyondInches(const ShapeModel& model);

// What an import did to the file's coordinates, undone on the way to .MDL.
struct SImportedScale {
    float scale = 1;
    bool rotate = false;
};

// The part names as a .MDL keeps them: its reader takes one word of at most
// 19 characters, so blanks become '_', a longer name is cut, and a name met
// before (letter case ignored) ends in "_2", "_3" ... within the 19.
std::vector<std::string> FitMdlPartNames(const std::vector<std::string>& names);

struct SMdlFromScene {
    std::string error;                  // a limit of the format; nothing to write
    std::vector<std::string> warnings;  // each name or value the .MDL could not hold as it was
    int lights = 0, cameras = 0;        // left out: a .MDL holds neither
};

// The scene's mesh nodes as .MDL parts: world vertices back in feet with y
// up and the import's scale and half turn undone, corners in file order.
// Names and texture coordinates the .MDL reader would change are made ones
// it keeps, each change with its warning.
SMdlFromScene BuildMdlModel(IHostInterface& host, const SImportedScale& imported, ShapeModel& model);

}  // namespace modeller
