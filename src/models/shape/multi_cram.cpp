/*
 * Exports the parts of gShapeModel as separate models while listing its progress on the screen.
 * run() extracts every part into mModels before it writes the first one, because writeModel()
 * replaces gShapeModel with the part being written. Once a part has been written, gShapeModel is
 * left holding the last one stored, not the model the export started from.
 */
#include "models/shape/multi_cram.h"

#include "foundation/archives/keg_manager.h"
#include "models/shape/display_list_writer.h"
#include "models/shape/mdl_file.h"
#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"
#include "platform/path.h"
#include "render/video/frame_buffer.h"

void CMultiCram::list(const std::string& text)
{
    shapeText(mLine, text);
    shapeShow();
    ++mLine;
    if (mLine * shapeLineHeight() > gFrameBuffer.ySize - shapeLineHeight()) {
        shapeClear();
        mLine = 0;
    }
}

void CMultiCram::writeModel(const CMSEModel& model, const std::string& base)
{
    // Neither writer is handed a model, so the part has to be in gShapeModel first.
    model.store();
    saveMdlFile(base + ".mdl");
    writeDisplayList(base + ".bin", 'N', 5, true, true);
}

void CMultiCram::run()
{
    shapeClear();
    mLine = 0;
    mModelCount = gShapeModel.nparts;
    mModels.clear();
    for (int i = 0; i < mModelCount; ++i) {
        auto model = std::make_unique<CMSEModel>();
        model->extractPart(i);
        list(shapeFormat("Found model : %s", model->partName.c_str()));
        mModels.push_back(std::move(model));
    }
    for (const auto& model : mModels) {
        const std::string& name = model->partName;
        // Part names become file names: nothing that leaves the models folder.
        if (!platform::isBareFileName(name)) {
            list(shapeFormat("%s is not a valid file name.", name.c_str()));
            continue;
        }
        if (model->sizeToBinaryModel(name + ".bin"))
            list(shapeFormat("Sizing %s to existing .BIN file", name.c_str()));
        else
            list(shapeFormat("%s is a new model.", name.c_str()));
        writeModel(*model, name);
        for (char c = 'a'; c <= 'z'; ++c) {
            const std::string variant = name + c;
            if (!kegFileExists(kModelsFolder, (variant + ".bin").c_str())) continue;
            // Refitting the same model again does not add up, since each fit scales to absolute
            // extents, whatever size the previous one left.
            model->sizeToBinaryModel(variant + ".bin");
            list(shapeFormat("Found clone of different size : %s", variant.c_str()));
            writeModel(*model, variant);
        }
    }
    mModels.clear();
    list("Press any key...");
    shapeEmptyKeys();
    shapeWaitKey();
}
