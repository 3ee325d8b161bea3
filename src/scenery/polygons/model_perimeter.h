#pragma once
// The footprint of the shape tools' working model seen from above, traced as
// one outline and saved as a one-polygon model source file: the articulated
// model editor's "perimeter" command (shadows and ground footprints).
#include <vector>

#include "scenery/polygons/shape_work_model.h"

// Limits of the trace: edges of all faces, and points of the outline.
inline constexpr int kPerimeterMaxEdges = 50000;
inline constexpr int kPerimeterMaxPoints = 500;

// Flattens the upward faces of gShapeWorkModel, drops the others, welds and
// merges them, traces the outline and writes it to the file `fileName`. With
// `display` each new outline point is shown from above and waits for a key.
// 0 when saved or when there is nothing to trace (no model, no vertex, no
// face, no upward face: no file then); 1 when the user stopped the trace with
// q, nothing saved.
int savePerimeter(const char* fileName, int display);

// The outline of the working model's faces into `outline`; true when the
// user stopped the trace.
bool tracePerimeter(std::vector<SShapeVertex>& outline, bool display = false);
