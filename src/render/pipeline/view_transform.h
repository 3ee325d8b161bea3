#pragma once
// The fixed-point view: sine and cosine tables of 16-bit angles (65536 to the
// turn), the view matrix built from pitch, bank and heading with the viewport's
// aspect and zoom corrections, its inverse, the world-to-view transform and the
// projection of engine vertices with their clip flags.
#include <cstdint>

#include "foundation/math/vector.h"
#include "render/pipeline/engine_vertex.h"

// 257 entries each, entry i = trunc(sin or cos of i x 2 pi / 256 x 65536).
extern int32_t gSinTable[257];
extern int32_t gCosTable[257];

// The view matrix, nine 16.16 entries m0..m8 row by row; view x takes the
// column m0, m3, m6, view y m1, m4, m7 and the depth m2, m5, m8.
extern int32_t gViewMatrix[9];
extern int32_t gInverseViewMatrix[9];
extern int32_t gZoom;         // 16.16, 1.0 at start
extern int32_t gAspectScale;  // 16.16 by frame height: 4/3 at 200 rows, 2/3 at 400, else 1.0

void buildSinCosTables();
// 16.16 sine and cosine of a 16-bit angle, interpolated between table entries.
int32_t fixedSin(int32_t angle);
int32_t fixedCos(int32_t angle);

// Builds the view matrix from pitch, bank and heading, corrects it for the
// viewport's aspect and the zoom, and inverts it.
void buildViewMatrix(int32_t pitch, int32_t bank, int32_t heading);
void invertViewMatrix();

// point minus the model-relative eye, rotated into view space; each product
// is shifted before the sum (setVertex sums first, through transformVertex).
SIntVector transformToView(const SIntVector& point);

// Fills engine vertex i from a model point (transformVertex of the pipeline).
void setVertex(int index, const SIntVector& point);
// setVertex, returning the vertex filled.
EngineVertex* setVertexAt(int index, int32_t x, int32_t y, int32_t z);
void projectVertex(int index);
// Sets the clip flags of a view-space vertex or, when it is in view, its
// reciprocal depth and screen position.
void projectPoint(EngineVertex& v);
// The reciprocal depth and screen position alone, for a vertex known to be in
// view; a depth below 1 is taken as 1.
void projectPointNoClip(EngineVertex& v);
// The clip codes of the four side planes: x > z, x < -z, y > z, y < -z.
uint32_t sideClipCodes(const EngineVertex& v);

// The line of sight through a screen point in world axes, `length` long: the
// eye-space vector of the point (relative to the projection centre, over a
// view of width x height pixels, at a depth of 3,840,000) turned by the
// inverse view matrix with 16.16 products, as the renderer turns view
// directions. False when the view has no size or the vector no length.
bool screenRayDirection(int32_t x, int32_t y, int32_t width, int32_t height, double length, SVector& out);
