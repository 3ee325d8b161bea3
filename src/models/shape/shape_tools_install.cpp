/*
 * Binds the shape tools to their main-menu keys and makes the shape model the working model. One
 * table pairs a key character with a command, and installing hands each pair to
 * setShapeMenuCommand.
 */
#include "models/shape/shape_tools_install.h"

#include "models/shape/key_frame_builder.h"
#include "models/shape/shape_editor.h"
#include "models/shape/shape_operations.h"
#include "models/shape/shape_reducers.h"
#include "models/shape/shape_viewer.h"
#include "models/shape/shape_work_adapter.h"

namespace {

constexpr float kMenuVertexTolerance = 0.1f;

void runVertexReducer() { vertexReducer(kMenuVertexTolerance, -1.0f, 1); }

}  // namespace

void installShapeTools()
{
    struct SEntry {
        char key;
        ShapeMenuCommand command;
    };
    static constexpr SEntry kEntries[] = {
        {'1', &runPointEditor},     {'2', &runFacetPartEditor}, {'4', &centreObject},
        {'5', &turnInsideOut},      {'6', &simpleTexture},      {'7', &scaleModel},
        {'8', &runVertexReducer},   {'9', &polygonReducerMenu}, {'A', &groundCentreObject},
        {'B', &buildKeyFrameModel}, {'C', &squashModel},        {'D', &crushModel},
        {'E', &createCentreVertex}, {'F', &globeGen},           {'G', &shellGen},
        {'I', &octantGen},          {'J', &scaleXYZ},           {'K', &sizeOneDimension},
        {'L', &sizeToX},            {'M', &sizeToY},            {'N', &sizeToZ},
        {'O', &sizeStadium},        {'P', &combineTextureMaps}, {'S', &detachFaces},
        {'T', &meshSmooth},         {'U', &bisectMesh},
    };
    for (const SEntry& entry : kEntries) setShapeMenuCommand(entry.key, entry.command);
    installShapeWorkModel();
}
