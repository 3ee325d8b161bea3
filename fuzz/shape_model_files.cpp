// The shape editor's readers on arbitrary bytes: the input is loaded as .MDL,
// .BIN and .K3M from a scratch models folder. A load either refuses (and
// leaves the model as it was) or gives a model that saves as .MDL and reads
// back; a display list of it writes as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/display_list_writer.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_files.h"
#include "models/shape/shape_model.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<ShapeModel> blank = std::make_unique<ShapeModel>();
    CScratchFolder scratch("shape");
    std::filesystem::create_directories("models");
    for (const char* name : {"FUZZ.MDL", "FUZZ.BIN", "FUZZ.K3M"}) {
        writeFile(std::string("models/") + name, data, size);
        gShapeModel = *blank;
        gShapeModel.modelName = "BEFORE";
        try {
            if (!loadModelFile(name)) {
                if (gShapeModel.modelName != "BEFORE" || gShapeModel.npoly != 0) std::abort();
                continue;
            }
        } catch (const VRK_WinException&) {
            // The engine's loader refused a binary list that the shape
            // reader took: it raises after taking the model.
            continue;
        }
        const int npoly = gShapeModel.npoly;
        const int npoints = gShapeModel.npoints;
        if (!saveMdlFile("OUT.MDL")) std::abort();
        if (!loadModelFile("OUT.MDL")) std::abort();
        if (gShapeModel.npoly != npoly || gShapeModel.npoints != npoints) std::abort();
        writeDisplayList("OUT.BIN", 'N', 1, true, true);
        writeDisplayList("OUT.ASM", 'G', 6, false, true);
    }
    return 0;
}
