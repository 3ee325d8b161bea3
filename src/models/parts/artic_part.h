#pragma once
// CArticPart: the editable polygon mesh from which articulated-model pieces,
// BSP models and runway or shadow models are made. Coordinates are floats in
// feet; the normal list holds one 16.16 unit normal per vertex.
#include <cstdint>
#include <cstdio>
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

// The angle in degrees between the normals of two polygons, the cosine
// clamped to -1..1.
double degreesBetweenNormals(const CPartPolygon& a, const CPartPolygon& b);

// Widens the box (minimum, maximum) by another.
void BoxUnion(int32_t minimum[3], int32_t maximum[3], const int32_t otherMinimum[3],
              const int32_t otherMaximum[3]);
// Rewrites two corners as the minimum and maximum corner of their box.
void BoxOrder(int32_t a[3], int32_t b[3]);
// Makes unit normals of summed ones (three int32 a vertex, 16.16): each
// vertex counted at least once is normalised, a length below 0.001 giving
// the zero vector; the others keep their zeros.
void NormalizeIntensities(std::vector<int32_t>& list, const std::vector<int32_t>& counter);

class CArticPart : public CStreamableObject {
public:
    char name[kPartNameSize] = {};
    int32_t vertexCount = 0;
    int32_t polygonCount = 0;
    CPartVertexTable vertices;              // kPartMaxVertices entries
    std::vector<CPartPolygon> polygons;     // kPartMaxPolygons entries
    std::vector<int32_t> normals;           // vertexCount x 3, 16.16

    CArticPart();

    // The tagged-stream form (text or binary as the stream says).
    void BeginRead() override { Clear(); }
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Both counts 0.
    void Clear();

    // Files of a part under the models folder (part_files.cpp).
    // By extension: ".mdl" model source, ".bin" MRGL, anything else the
    // text stream.
    void Save(const char* fileName);
    // The MRGL model file with vertex indices from b; 0 when the file cannot
    // be written.
    int WriteBin(const char* fileName, int32_t b);
    // The shadow variant (".bin" put in place of the extension).
    int WriteShadowBin(const char* fileName);
    void SaveMdl(const char* fileName);
    // A new part from a .bin, .k3m or .mdl file through the shape editor's
    // loader; null when the loader refuses the file.
    static CArticPart* CreateFromFile(const char* fileName);

    // The exchange with the shape editor's model (part_exchange.cpp); the key
    // is the shape polygons' part index.
    void AppendToShapeEditor(int key);
    void AppendToShapeEditorTransformed(const STransform& transform, int key);
    void ExportToShapeEditor(int key);
    void ExportToShapeEditorTransformed(const STransform& transform, int key);
    void ImportFromShapeEditor();
    void ImportGroupFromShapeEditor(const STransform& transform, int key);

    // The key-frame importer's text readers (part_text_readers.cpp).
    void ReadMeshText(FILE* file);
    void ReadAsciiMapping(FILE* file);
    // Every corner takes the mapping (u, v x 256) of its vertex.
    void ApplyVertexUV(const std::vector<float>& u, const std::vector<float>& v);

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
    // The part through the shape editor's reducers and back: the vertex
    // reducer merges vertices within the tolerance (feet), comparing normals
    // when the angle (degrees) is not negative; the polygon reducer merges
    // coplanar triangle pairs within the tolerance (degrees) into quads.
    void ReduceVertices(float tolerance, float angle);
    void ReducePolygons(float tolerance);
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

// Makes the runway models: each of the fourteen rwy*.mdl sources written as
// the .bin of the same base name, every polygon of the default kind 62. A
// source that does not load stops the run with an error naming it.
void ConvertRunwayModels();
