/*
 * Starts the two taxiway editors and fills the function tables through which the model-set build
 * and the shape export reach the screen and the model files. The shape tools are installed once at
 * start-up and stay, while the build feedback is switched on and off with an editor. The functions
 * in the tables keep no state of their own and pass their settings on through globals such as
 * gColor.
 */
#include "editor/taxiways/taxiway_editor_entry.h"

#include <string>

#include "editor/taxiways/taxiway_editor.h"
#include "editor/taxiways/taxiway_model_set_editor.h"
#include "foundation/errors/vrk_exception.h"
#include "models/parts/part_polygon.h"
#include "models/shape/display_list_writer.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_files.h"
#include "render/images/color_tables.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "scenery/taxiways/taxiway_model_set.h"

namespace {

// The facet kind of the exported taxiway model's polygons.
constexpr int32_t kTaxiwayFacetType = 30;
constexpr uint32_t kCellColour = 4;
constexpr uint32_t kFailedColour = 255;

// Only lower and upper are given for the cell, so the other two corners are put together from them
// at height 0; the modulo joins corner 3 back to corner 0.
void outlineCell(const SVector& lower, const SVector& upper)
{
    gColor = kCellColour;
    const SVector corners[4] = {lower, SVector(upper.x, 0.0, lower.z), upper, SVector(lower.x, 0.0, upper.z)};
    for (int i = 0; i < 4; ++i) drawFrameLine3D(corners[i], corners[(i + 1) % 4]);
    showConsoleFrame();
}

// Keys typed earlier are flushed first, so that the wait ends on a key pressed after the polygon
// is shown.
void showFailedPolygon(const CComplexPolygon& polygon)
{
    gColor = kFailedColour;
    polygon.DrawOutline();
    showConsoleFrame();
    flushKeys();
    getKey();
}

bool loadShapeModel(const char* name) { return loadModelFile(name); }
bool saveShapeText(const char* name) { return saveMdlFile(name); }
bool writeShapeBinary(const char* name)
{
    // The writer is not passed a facet type, so the global must be set before the call; it keeps
    // this value afterwards.
    gDefaultFacetType = kTaxiwayFacetType;
    // Drawn as the model says, unscaled, with its textures.
    return writeDisplayList(name, 'N', 5, true, true);
}

}  // namespace

void runTaxiwayEditor()
{
    CTaxiwayEditor editor;
    editor.Run();
}

void runTaxiwayModelSetEditor()
{
    CTaxiwayModelSetEditor editor;
    editor.Run();
}

void installTaxiwayBuildFeedback(const CTaxiwayEditor* editor)
{
    // The pointer serves only as a switch and is not kept, so the hooks never reach into the
    // editor.
    gTaxiwayBuildHooks.outlineCell = editor ? outlineCell : nullptr;
    gTaxiwayBuildHooks.showFailedPolygon = editor ? showFailedPolygon : nullptr;
}

void installTaxiwayEditor()
{
    gTaxiwayShapeTools.loadModel = loadShapeModel;
    gTaxiwayShapeTools.saveText = saveShapeText;
    gTaxiwayShapeTools.writeBinary = writeShapeBinary;
}
