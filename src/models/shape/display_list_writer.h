#pragma once
// Writes the shape editor's model as a display list: binary (.BIN, MRGL
// records as the engine loads them) or as assembler source (.ASM) for the
// display-list macros; and the point and polygon list input.lst.
#include <string>

#include "models/shape/shape_model.h"

// Drawing modes by their menu letters: N, T, Y, X, Z, R, G, H.
// Scalings by their menu digits: 1 fit, 2..4 normalise x, y or z, 5 none,
// 6 animated (a power of two).
float displayListScale(const ShapeModel& model, int scaleChoice);
// The text or bytes of the display list; sorts the model's polygons by
// texture and leaves its current colour and texture name as the last written.
std::string displayListBytes(ShapeModel& model, char mode, int scaleChoice, bool binary, bool includeTextures);

// Writes MODELS\name from gShapeModel; a failure is reported on the screen.
bool writeDisplayList(const std::string& name, char mode, int scaleChoice, bool binary, bool includeTextures);
// Asks the file name, the drawing mode, the scaling and whether to include
// texture records, then writes the list.
void promptWriteDisplayList(bool binary);

std::string inputListText(const ShapeModel& model);
// Writes MODELS\input.lst; raises when it cannot be written.
void writeInputList();
