#include "models/shape/shape_model_load.h"

#include <memory>

#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"

bool adoptParsedModel(ShapeParser parse, const std::string& name, const std::string& bytes, bool clearFirst)
{
    // One scratch model for every load: the tables are megabytes, and
    // copying into memory already in use is much cheaper than fresh memory.
    static const std::unique_ptr<ShapeModel> scratch = std::make_unique<ShapeModel>();
    ShapeModel* model = scratch.get();
    *model = gShapeModel;
    SShapeRefusal refusal;
    if (!parse(name, bytes, *model, refusal)) {
        if (clearFirst) {
            shapeClear();
            shapeEmptyKeys();
        }
        shapeMessage(refusal.line, refusal.text);
        return false;
    }
    gShapeModel = *model;
    return true;
}

bool loadTextModelFile(ShapeParser parse, const std::string& name)
{
    std::string text;
    if (!readFolderFile(kModelsFolder, name, text)) {
        shapeMessage(2, "FILE ERROR! Nothing changed!");
        return false;
    }
    return adoptParsedModel(parse, name, text, false);
}
