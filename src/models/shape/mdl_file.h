#pragma once
// The model source text .MDL: points, polygons with their corner lines, part
// names, part indices, colours and the BSP tree text, one item a line.
#include <string>

#include "models/shape/shape_model.h"
#include "models/shape/shape_model_load.h"

// A polygon's head line "kind,corners,texture[,source]" holds at most 80
// characters: a texture name of at most 76 after "2,3,".
inline constexpr size_t kMdlHeadLineLength = 80;
inline constexpr size_t kMdlLongestTextureName = 76;

// Orders the polygons by texture name without regard to case, untextured
// ones last; polygons of equal names keep their order.
void sortPolygonsByTexture(ShapeModel& model);

// The points as "x,y,z" lines, as .MDL files and input.lst hold them.
void appendPointLines(std::string& out, const ShapeModel& model);

// The file's text; sorts the polygons first.
std::string mdlText(ShapeModel& model);
// Parses .MDL text named `name` into `model` (which the caller then adopts);
// false with the refusal when the text is refused. A number that is not
// finite and a polygon line longer than the format holds are refused with
// the file's name and the line.
bool parseMdl(const std::string& name, const std::string& text, ShapeModel& model, SShapeRefusal& refusal);

// Reads MODELS\name into gShapeModel, reporting a refusal on the screen; a
// refused file leaves the model as it was.
bool loadMdlFile(const std::string& name);
// Writes gShapeModel as MODELS\name; a failure is reported on the screen.
bool saveMdlFile(const std::string& name);
