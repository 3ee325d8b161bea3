#pragma once
// How the shape model readers replace the model: each parses into a copy of
// the program's model and the copy is adopted only when the whole file was
// taken, so a refused file never costs the user the model they had.
#include <string>

#include "models/shape/shape_model.h"

// Why a reader refused a file: the message and the screen line it goes to.
struct SShapeRefusal {
    int line = 0;
    std::string text;
};

using ShapeParser = bool (*)(const std::string& name, const std::string& bytes, ShapeModel& model,
                             SShapeRefusal& refusal);

// Parses into a copy of gShapeModel and adopts it on success. A refusal is
// shown (on a cleared screen when asked), a key awaited, and the model stays.
bool adoptParsedModel(ShapeParser parse, const std::string& name, const std::string& bytes, bool clearFirst);

// Reads MODELS\name and adopts what the parser makes of it; a file that does
// not open changes nothing ("FILE ERROR! Nothing changed!").
bool loadTextModelFile(ShapeParser parse, const std::string& name);
