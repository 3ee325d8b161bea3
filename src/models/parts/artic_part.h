#pragma once
// CArticPart: the editable polygon mesh from which articulated-model pieces,
// BSP models and runway or shadow models are made. Coordinates are floats in
// feet; the normal list holds one 16.16 unit normal per vertex.
#include <cstdint>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "models/parts/part_polygon.h"

class StringList;
struct STransform;
struct SModelHit;
struct SVector;

// Whether the BSP tree maker writes normals (initially 1).
extern int32_t gWriteNormals;
// The factor of the last CArticPart::Scale, read by the scene import.
extern float gLastScaleFactor;
// Texture names of the K3M model a part is being assembled from (1-based).
extern StringList gK3MTextureNames;

// The part editor's selection: a polygon index and a vertex index, -1 for none.
extern int32_t gSelectedPolygon;
extern int32_t gSelectedVertex;

// Widens the box (minimum, maximum) by another.
void BoxUnion(int32_t minimum[3], int32_t maximum[3], const int32_t otherMinimum[3],
              const int32_t otherMaximum[3]);
// Rewrites two corners as the minimum and maximum corner of their box.
void BoxOrder(int32_t a[3], int32_t b[3]);

class CArticPart : public CStreamableObject {
public:
    char name[kPartNameSize] = {};
    int32_t vertexCount = 0;
    int32_t polygonCount = 0;
    CPartVertexTable vertices;              // kPartMaxVertices entries
    std::vector<CPartPolygon> polygons;     // kPartMaxPolygons entries
    std::vector<int32_t> normals;           // vertexCount x 3, 16.16

    CArticPart();

    CPartVertex& Vertex(int i);
    CPartPolygon& Polygon(int i);

    // Drawing through the engine's vertex table (vertex i becomes engine
    // vertex i) with the console's display options and the editor's
    // selection shown.
    void Draw();
    void DrawPolygon(int polygon, int selected);
    void DrawNormals();
    // Picking at a screen position (pixels) in the view of the last Draw:
    // the vertex nearest the mouse (-1: none), the front-facing polygon under
    // the mouse nearest the eye (-1: none), and the surface point in feet
    // under the mouse (1 when there is one).
    int PickVertex(int32_t x, int32_t y);
    int PickPolygon(int32_t x, int32_t y);
    int PolygonContainsPoint(int polygon, int32_t x, int32_t y) const;
    int PickSurfacePoint(int32_t x, int32_t y, SVector& point) const;

    // Every polygon against the segment (feet); 1 when any was hit. With the
    // record's first-hit-only flag the first hit ends the scan.
    int IntersectSegment(const SVector& start, const SVector& end, SModelHit& record) const;

    void ComputePlanes();
    void ComputeIntensities();
    void SplitByCreaseAngle(float angle);
    void UnshareVertex(int vertex);
    void UnsharePolygon(int polygon);
    void FlatShadeByAngle(float angle);
    void MergeIfCoplanar(int a, int b, float angle);
    void MergePolygons(int a, int b);
    void DeletePolygon(int polygon);
    void RemoveUnusedVertices();
    // The angle in degrees at corner between the edges to its neighbours.
    float CornerAngle(int corner, int previous, int next) const;

    void Ground();
    void Center();
    void Scale(float factor);
    void ScaleToFit(int axis, float size);
    void GetIntBounds(int32_t minimum[3], int32_t maximum[3]) const;
    void GetIntSize(int32_t& dx, int32_t& dy, int32_t& dz) const;
    int32_t GetDiagonal() const;
    void Transform(const STransform& transform);
    void SortByTexture();
    void CollectTextures(StringList& files) const;
    void SetName(const char* text);

    static void ClearTextureNames();
    static void AddTextureName(const char* textureName);
    void AddVertex(float x, float y, float z);
    void AddTriangle(int textureNumber, int i0, float u0, float v0, int i1, float u1, float v1,
                     int i2, float u2, float v2);

private:
    // The polygons that use vertex v, in polygon order, each once.
    std::vector<int> PolygonsUsing(int vertex) const;
    // Appends a copy of vertex v (limit 2000) and returns its index.
    int CopyVertex(int vertex);
};
