#pragma once
// Reads a binary display list (.BIN, MRGL records of little-endian 32-bit
// words) back into the shape editor's model.
#include <string>

#include "models/shape/shape_model.h"
#include "models/shape/shape_model_load.h"
#include "render/mrgl/mrgl.h"

// Parses the records into `model`; false with the refusal for an unknown
// record kind or a corrupt list.
bool parseBinaryModel(const std::string& name, const std::string& bytes, ShapeModel& model, SShapeRefusal& refusal);

// The bounds of MODELS\name as the engine's model loader measures them;
// false when the loader or the measuring refuses the file.
bool engineModelBounds(const std::string& name, SModelBounds& bounds);

// Reads MODELS\name into gShapeModel and shows the model's extents as the
// engine's loader measures them. A refused file leaves the model as it was.
bool loadBinary(const std::string& name);
