/*
 * Carries out the editor's file commands on gShapeModel. Typed names are completed with .MDL, put
 * in capitals for loading and handed to the reader their extension selects. The texture check runs
 * over the loaded polygons, looks up each texture's file size and clears the names that fail, so
 * it changes the model as well as reporting.
 */
#include "models/shape/model_files.h"

#include <algorithm>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "models/shape/binary_model_reader.h"
#include "models/shape/k3m_reader.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_screen.h"

namespace {

// Names listed by one texture check, at most.
constexpr size_t kMaxListedTextures = 200;

std::string withExtension(const std::string& name, const char* extension)
{
    // Replaces what follows the last dot, or appends when there is none: both "WALL.RAW" and
    // "WALL" give "WALL.TGA".
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

}  // namespace

bool isValidTextureSize(int32_t size)
{
    return size == 256 || size == 1024 || size == 4096 || size == 16384 || size == 65536;
}

bool loadModelFile(const std::string& typed)
{
    shapeText(0, "Loading model...");
    shapeShow();
    // Capitals make the extension test below independent of how the name was typed; the reader
    // receives the capitalised name too.
    const std::string name = upperName(typed);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (extension == "BIN" || extension == "K3M") {
        // A failed load returns before the model's name and reducer passes are touched here.
        if (!(extension == "BIN" ? loadBinary(name) : loadK3mFile(name))) return false;
        gShapeModel.modelName = fitName(name, kShapeNameLength);
        gShapeModel.reducerPasses[0] = gShapeModel.reducerPasses[1] = 0;
        return true;
    }
    return loadMdlFile(name);
}

bool promptLoadModel()
{
    const std::string name = shapeInput("Model name to load : ", 40, 0);
    if (name.empty()) return false;
    return loadModelFile(completeExtension(name, ".MDL"));
}

void promptSaveModel()
{
    const std::string name = shapeInput("Model name to save : ", 40, 0);
    if (name.empty()) return;
    saveMdlFile(completeExtension(name, ".MDL"));
}

int checkTextures(const char* folder, int mode)
{
    if (mode != 0 && mode != 1) return -1;
    shapeClear();
    shapeText(0, "Checking texture files...");
    shapeShow();
    std::vector<std::string> listed;
    int lines = 0;
    for (int i = 0; i < gShapeModel.npoly; ++i) {
        ShapePolygon& polygon = gShapeModel.polys[static_cast<size_t>(i)];
        std::string text;
        // Untextured polygons are not merged: each one takes a line of its own and adds to the
        // result.
        if (polygon.texture.empty()) {
            text = "  NO TEXTURE    (object not mapped)";
        } else {
            const std::string file = mode == 1 ? withExtension(polygon.texture, ".TGA") : polygon.texture;
            const int32_t size = kegGetFileSize(folder, file.c_str());
            // A size of -1 means the file was not found. In mode 1 being found is enough, so the
            // size is not judged.
            if (size != -1 && (mode == 1 || isValidTextureSize(size))) continue;
            const char* why = size == -1 ? "  %-12s  (texture not found)" : "  %-12s  (invalid texture size)";
            // A bad texture is listed once, at its first polygon; later polygons with the same
            // name are cleared without a line. The comparison is case-sensitive.
            if (std::find(listed.begin(), listed.end(), polygon.texture) != listed.end()) {
                polygon.texture.clear();
                continue;
            }
            if (listed.size() < kMaxListedTextures) listed.push_back(polygon.texture);
            text = shapeFormat(why, polygon.texture.c_str());
        }
        // The name is cleared only after it has gone into the text above.
        polygon.texture.clear();
        // The first problem replaces the progress message with the heading.
        if (lines == 0) {
            shapeClear();
            shapeText(0, "WARNING: The following textures were invalid:");
        }
        shapeText(2 + lines, text);
        ++lines;
    }
    if (lines > 0) shapeMessage(2 + lines + 1, "Hit a key...");
    return lines;
}
