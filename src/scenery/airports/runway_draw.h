#pragma once
// Runway drawing support shared by the surface, marking and light code:
// the fog hook, the log of bad runway data, the program-wide blink state of
// the pulsating indicators, the observer tests hang on the indicator boxes,
// the drawing of an indicator box and its light squares, and the conversions
// between the feet the runway code reckons in and the engine's 1/256 ft.
#include <cmath>
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "render/pipeline/matrix_stack.h"

// The distance fog (0..65535) at a position: the globe's fog of positions
// (ground_polygon.h, set by the globe's visibility); tests replace it.
using RunwayFogFn = int32_t (*)(const SPosition& position);
extern RunwayFogFn gRunwayFogAtPosition;

// One line about bad runway data (stderr unless replaced).
using RunwayLogFn = void (*)(const char* line);
extern RunwayLogFn gRunwayLog;
void runwayLog(const char* line);

// Blink of every pulsating indicator of the program; 1/65536 s.
struct SIndicatorBlink {
    int32_t flag = 0;
    int32_t timer = 0;
};
extern SIndicatorBlink gIndicatorBlink;
void resetIndicatorBlink();

// Called with each indicator box (corner x, z in the end's frame, colour).
using IndicatorObserverFn = void (*)(double x, double z, int32_t color);
extern IndicatorObserverFn gIndicatorObserver;

// Called with each paint rectangle and arrowhead drawn (corner x, z, width,
// length in the end's frame; an arrowhead reports its bounding box).
using PaintObserverFn = void (*)(double x, double z, double w, double l);
extern PaintObserverFn gRunwayPaintObserver;

// The last stage of every runway polygon (engine-vertex slots); tests
// replace it with a recorder.
using RunwayPolygonFn = void (*)(int count, const int32_t* slots);
extern RunwayPolygonFn gRunwayDrawPolygon;

// In the box frame (corner at the origin): the six faces of a box with the
// given fog, and one light square of half-size h (1/256 ft) at a point.
void drawIndicatorSolid(int32_t fog);
void drawIndicatorSquare(const SVector& at, int32_t halfSize);

// The eye of the frame: the globe's viewer.
using RunwayViewerFn = SPosition (*)();
extern RunwayViewerFn gRunwayViewer;

// Draws one designator figure by its model tag with its corner at (x, z)
// of the current frame, at a translucency; null draws nothing.
using RunwayFigureFn = void (*)(const char* tag, double x, double z, int32_t translucency);
extern RunwayFigureFn gRunwayDrawFigure;

// Figure tags and sizes (width x length, ft) by character; false for a
// character without a figure.
bool runwayFigure(char c, bool singleOne, const char*& tag, double& width, double& length);

// The eye of the current model frame in feet (gModelEye holds 1/256 ft).
inline SVector modelEyeFeet() { return {gModelEye.x / 256.0, gModelEye.y / 256.0, gModelEye.z / 256.0}; }

// Feet to the engine's units of 1/256 ft, rounded to the nearest.
inline int32_t feetToEngine(double feet) { return static_cast<int32_t>(std::lround(feet * 256)); }
