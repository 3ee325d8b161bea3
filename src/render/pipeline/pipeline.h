#pragma once
// The middle of the software renderer: the drawing state that model handlers
// and other subsystems set, the transformation of model points into engine
// vertices, the lighting that turns normals into shade levels, and the polygon
// stage that hands a facet (a list of vertex indices) to the clipper, the
// rasterisers and the span fillers, or to the renderer library.
#include <cstdint>

#include "render/pipeline/engine_vertex.h"

// Draw flags: what the span fillers do per pixel.
inline constexpr uint32_t kDrawTextured = 1;       // texel colour
inline constexpr uint32_t kDrawKeyed = 2;          // colour-0 texels skipped, the rest weighted by opacity
inline constexpr uint32_t kDrawVertexShade = 4;    // per-vertex shade
inline constexpr uint32_t kDrawFog = 8;            // fog toward the true-colour draw colour
inline constexpr uint32_t kDrawFlatShade = 16;     // flat shade by the facet's level
inline constexpr uint32_t kDrawOverFrame = 32;     // blend with the pixel underneath
inline constexpr uint32_t kDrawDepthTest = 64;
inline constexpr uint32_t kDrawDepthWrite = 128;   // alone: write depth only
inline constexpr uint32_t kDrawVertexOpacity = 256;  // per-vertex opacity from the fog-level word
inline constexpr uint32_t kDrawColouredLight = 512;  // three light channels per vertex

// The drawing state: one instance for the program, set per object and per facet.
extern uint32_t gDrawFlags;
extern int32_t gTextureMode;     // 0..6: how the rasteriser prepares u, v and depth
extern int32_t gShadeLevel;      // 256 + level / 16 of the last lit facet
extern int32_t gTranslucency;    // 0..255, 255 opaque
extern int32_t gBlendMode;       // 0 alpha blend, else additive
extern int32_t gLinearDepth;     // 1: depth keys from 2^31 - 1 - z instead of the reciprocal depth
extern int32_t gCullingMode;     // 0: by plane; 1: by the projected polygon's winding
extern int32_t gFlatShadeFlag;   // the flatShadeFlag setting
extern int32_t gPathSwitch;      // 0: main/alt choices take the coloured-light path; 1: the main path
extern int32_t gObjectFog;       // fog level of the object being drawn, 0..65535
extern int32_t gAmbientLevel;    // 0..65535
extern SIntVector gSavedLightVector;
extern int32_t gSpecular;
extern int32_t gDiffuseWeight;   // 16.16
extern int32_t gSpecularWeight;  // 16.16
extern int32_t gClippingNeeded;  // 0 while the current vertex list lies wholly in view
extern int32_t gFacetCounter;    // facets tested for visibility
extern int32_t gPolygonCounter;  // polygons rasterised, or triangles handed to the library
extern int32_t gCurrentColour;   // model colour 0..15, or minus a fixed palette index
extern int32_t gLibrarySwitch;   // read only by the renderer library

// A facet plane: normal scaled to length 65535 and the distance normal . corner.
struct SFacetPlane {
    int32_t nx, ny, nz, distance;
};

// Transforms a model point relative to the model-relative eye into an engine
// vertex: view position, then clip flags or the projection.
void transformVertex(EngineVertex& out, const SIntVector& point);

// Counts the facet and tells whether its plane faces the model-relative eye.
bool facetVisible(const SFacetPlane& plane);
int32_t shadeFromNormal(const SIntVector& normal);
int32_t shadeNormalSpecular(const SIntVector& normal);
// The flat draw colour (a palette index replicated into four bytes) of a
// colour number at a shade level.
uint32_t shadedColor(int32_t colour, int32_t shade);
// The palette index of a colour number, unshaded (lines, fixed colours).
uint8_t unshadedColorIndex(int32_t colour);
// Palette index of model colour 0..15.
uint8_t modelColorIndex(int32_t colour);

void setAmbientLight(int32_t level);
int32_t getAmbientLight();
void setLightVector(int32_t x, int32_t y, int32_t z);
void setSpecular(int32_t flag);
void setLightingWeights(int32_t diffuse, int32_t specular);
void setTranslucency(int32_t value);
void setBlendMode(int32_t mode);
void setLinearDepth(int32_t flag);
void setReverseWinding(int32_t mode);
void setLibrarySwitch(int32_t flag);

// The polygon stages of the main and the coloured-light path.
void drawPolygon(int count, const int32_t* indices);
void drawPolygonAlt(int count, const int32_t* indices);
// Draws a plain-layout (or textured-layout) facet record with caller-chosen
// draw flags; 0 when the facet faces away.
int drawFacetWithFlags(const int32_t* facet, uint32_t flags, int perspective);
int drawTexturedFacetWithFlags(int32_t* facet, uint32_t flags, int perspective);

// Depth-sorted translucent polygons.
inline constexpr int kSortedListSize = 2500;
void beginSortedPolygons();
bool sortedPolygonsCollecting();
int sortedPolygonCount();
// Collects a visible sorted facet (at most four corners, while collecting and
// the list has room) or draws it at once.
void addSortedPolygon(int count, const int32_t* indices);
void flushSortedPolygons();

// 3-D lines between two engine vertices in the draw colour.
void draw3DLine(const EngineVertex& a, const EngineVertex& b);
void draw3DLineDepth(const EngineVertex& a, const EngineVertex& b);
// Clips a segment against the four side planes in place, as the line drawer
// does; false when nothing of it is in view.
bool clipSegmentToView(EngineVertex& a, EngineVertex& b);
