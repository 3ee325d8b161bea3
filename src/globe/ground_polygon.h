#pragma once
// The pipeline that turns a ground tile's or detail cell's corners into
// renderer polygons: one quadrilateral when the tile is flat, else two
// triangles along the parity diagonal; each polygon cut at the ground-fog
// band, lit per vertex and, while its fog varies across it and it is large
// against the fog range, subdivided so that the fog can be interpolated
// linearly. Also the distance fog of a vertex or a position and the drawing
// of one display-list item.
//
// Vertices are engine vertices (gEngineVertices): the cell's four corners in
// slots 0..3, the vertices made by cutting from slot 16 upward (at most slot
// 31), and the corners of each polygon handed to the renderer in slots 32..39.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "globe/globe_draw_state.h"

// A polygon of engine-vertex slots: 3 or 4 from a cell, up to 8 once cut;
// 0 means nothing to draw. The normal is a 16.16 unit vector.
struct SGroundPolygon {
  static constexpr int kMaxVertices = 8;
  int32_t count = 0;
  int32_t normal[3] = {0, 0, 0};
  int32_t vertices[kMaxVertices] = {};
};

// How the polygons of one pass are drawn. Kind 0 draws nothing.
struct SGroundPolygonTemplate {
  int32_t kind = 1;
  bool textured = true;
  bool blend = false;  // the night-texture overlay
};

// Working slots.
inline constexpr int kGroundSplitFirstSlot = 16;
inline constexpr int kGroundWorkingSlots = 32;
inline constexpr int kGroundOutputSlot = 32;
// The ground-fog band is 300 ft thick (1/256 ft).
inline constexpr int32_t kGroundFogBand = 76800;

// Altitude (1/256 ft) of each working slot, as the fog band cut stored it.
extern int32_t gGroundVertexAltitudes[kGroundWorkingSlots];

// The last stage, which hands a polygon to the renderer; tests replace it with
// a recorder. The polygon's slots are engine vertices.
using DrawPolygonByKindFn = void (*)(const SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate);
extern DrawPolygonByKindFn gDrawPolygonByKind;

// Submits a tile or cell: corner slots SW, SE, NE, NW; normals [0] of the
// triangle with the north edge, [1] of the one with the south edge; corner
// altitudes in feet in the same order as the slots; side length 1/256 ft.
void drawGroundCell(int32_t xParity, int32_t zParity, const int32_t slots[4], const int32_t normals[2][3],
                    const SGroundPolygonTemplate& drawTemplate, const float altitudes[4], int32_t sideLength);
// Cuts the polygon at the ground-fog band and draws the part on the viewer's
// side; leaves the polygon empty. Returns at once, leaving it whole, while the
// ground fog is off.
void splitAtFogBand(SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate, const float* altitudes,
                    int32_t sideLength);
// Splits a polygon at an altitude (1/256 ft) into the parts above and at or
// below it; crossing vertices get full fog when fullFog is set, else the fog
// of their place. nextSlot is the next free working slot and moves on.
void splitPolygonAtAltitude(const SGroundPolygon& polygon, int32_t altitude, SGroundPolygon& upper,
                            SGroundPolygon& lower, bool fullFog, int32_t& nextSlot);
// The vertex where the edge d (altitude a) to e (altitude b) crosses c, made
// in slot f.
void makeSplitVertex(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, bool fullFog);
// Sets the vertices' light, then draws, subdividing for fog where needed.
void shadeAndDrawPolygon(SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate, int32_t sideLength);
// The renderer stage behind gDrawPolygonByKind.
void drawPolygonByKind(const SGroundPolygon& polygon, const SGroundPolygonTemplate& drawTemplate);
void subdivideQuad(const EngineVertex corners[4], const int32_t normal[3], const SGroundPolygonTemplate& drawTemplate,
                   int32_t sideLength, int32_t maxSideLength);
void subdivideTriangle(const EngineVertex corners[3], const int32_t normal[3],
                       const SGroundPolygonTemplate& drawTemplate, int32_t sideLength, int32_t maxSideLength);
int needsFogSubdivision(int count, const EngineVertex* corners, int32_t sideLength, int32_t maxSideLength);

// Distance fog 0..65535 of a flat offset from the eye in feet.
int32_t fogLevelAtOffset(double dx, double dz);
// Whether ground facets take the light in all three colour channels: drawn
// by the renderer library, or at 16 bits and more with smooth shading on.
bool groundSmoothShading();
int32_t fogLevelAtEyeOffset(const SPosition& position);
// With the fog layer applied.
int32_t fogLevelAtPosition(const SPosition& position);
int32_t fogLevelAtVertex(int slot);
// The fast square root of the fog distance: half the float's bit pattern
// plus half that of 1.0.
float fastSquareRoot(float value);

// Draws one display-list item once a frame.
void drawDisplayListEntry(SDisplayListItem& entry);

// Selects a texture of the cache by its record and path; false when it cannot
// be (no cache, not loaded while loading is off, or a file that is missing or
// not a texture).
bool selectGroundTexture(uint8_t* record, const char* path);
// Selects the globe's default ground texture ("tilegrn.raw"); false when even
// that cannot be.
bool selectDefaultGroundTexture();
