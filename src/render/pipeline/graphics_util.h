#pragma once
// Drawing and measuring helpers on the 3-D pipeline: wire-frame boxes and
// axes, depth-tested polylines, screen sizes for level-of-detail choices,
// texture coordinates of quads, vertices from double vectors, a segment
// visibility test, the size and copy of MRGL streams, floor and ceiling.
#include <cstdint>

#include "render/pipeline/engine_vertex.h"

// The eight corners of the box spanned by a and b become vertices 0..7; its
// edges are drawn depth-tested in `colour` (-1 keeps the current colour) and
// labelled "min" and "max" at vertices 0 and 6.
void drawBox3D(const SIntVector& a, const SIntVector& b, int32_t colour);
// A record in the MRGL_LINES layout drawn as depth-tested 3-D lines; returns
// the position after the record.
const int32_t* drawDepthPolyline(const int32_t* record);
void drawAxes3D();

int32_t screenScaleAtDistance(int32_t distance, int32_t size);
int32_t projectedSizeAtPoint(int32_t size, int32_t x, int32_t y, int32_t z);
int32_t projectedSizeOfVector(float size, float dx, float dy, float dz);

// u, v of four vertices: the current texture's corners inset by two texels.
void setQuadTextureCoords(int a, int b, int c, int d);
// A vector in feet (doubles) as engine vertex `index`, in 1/256 ft.
void setVertexFromVector(int index, double x, double y, double z);
// 1 when segment a-b, clipped in place to the side planes, remains in view
// with both depths positive; nothing is drawn.
int clipSegment3D(EngineVertex& a, EngineVertex& b);

int32_t mrglListSize(const int32_t* stream);
// A newly allocated copy (free it with delete[]).
int32_t* copyMrgl(const int32_t* stream);

double fastFloor(double value);
double fastCeil(double value);
