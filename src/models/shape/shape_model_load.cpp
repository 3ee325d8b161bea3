#include "models/shape/shape_model_load.h"

#include <memory>

#include "models/shape/model_folder.h"
#include "models/shape/shape_screen.h"

bool adoptParsedModel(ShapeParser parse, const std::string& name, const std::string& bytes, bool clearFirst)
{
    auto model = std::make_unique<ShapeModel>(gShapeModel);
    SShapeRefusal refusal;
    if (!parse(name, bytes, *model, refusal)) {
        if (clearFirst) {
            shapeClear();
            shapeEmptyKeys();
        }
        shapeMessage(refusal.line, refusal.text);
        return false;
    }
    gShapeModel = std::move(*model);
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
