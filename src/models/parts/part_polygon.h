#pragma once
// The editable polygon mesh's pieces: CPartVertex (a point in feet) and
// CPartPolygon (up to 16 corners with their texture coordinates, plane and
// drawing flags), with the polygon geometry the BSP tree maker relies on:
// planes, classification against a plane, splitting, triangulation and the
// MRGL facet kind by which a polygon is drawn.
#include <cstdint>
#include <vector>

#include "foundation/streams/streamable_object.h"

struct SModelHit;
struct SVector;

inline constexpr int kPartMaxCorners = 16;
inline constexpr int kPartMaxVertices = 5000;
inline constexpr int kPartMaxPolygons = 5000;
inline constexpr int kPartNameSize = 16;  // 15 characters and the NUL

// The MRGL kind of polygons drawn with the global default (initially 41).
extern int32_t gDefaultFacetType;

// Feet to the engine's 1/256 ft, truncated toward zero; NaN gives 0 and
// values beyond the 32-bit range take its nearest end.
int32_t feetToUnits(double feet);
// The same truncation and saturation of a value already in integer units.
int32_t truncToInt32(double value);

// The unit normal of the plane through three corners, (P1 - P0) x (P2 - P1)
// over its length; collinear corners give the zero normal.
struct SPlaneNormal {
    float x, y, z;
};
SPlaneNormal planeNormalOf(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2);

class CPartVertex : public CStreamableObject {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;  // feet
    int32_t used = 1;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
};

using CPartVertexTable = std::vector<CPartVertex>;

class CPartPolygon : public CStreamableObject {
public:
    char originalTexture[kPartNameSize] = {};
    int32_t n = 0;
    // A point p is in front when normal . p > d.
    float nx = 0.0f, ny = 0.0f, nz = 0.0f, d = 0.0f;
    char texture[kPartNameSize] = {};
    int32_t index[kPartMaxCorners] = {};
    // Texture column and row: 256 spans the whole texture.
    float u[kPartMaxCorners] = {};
    float v[kPartMaxCorners] = {};
    int32_t useDefaultFacet = 1;
    int32_t facetType = -1;  // the kind last chosen when written
    int32_t shading = 2;     // 1 flat (lambert), 2 smooth (gouraud)
    int32_t textured = 1;
    int32_t depthTested = 1;
    int32_t translucent = 0;
    int32_t drawColour = -1;  // -1: none

    CPartPolygon() = default;
    CPartPolygon(const CPartPolygon&) = default;
    CPartPolygon& operator=(const CPartPolygon&) = default;
    CPartPolygon* Clone() const { return new CPartPolygon(*this); }

    // Appends a corner; a 17th corner raises an internal error.
    void AddCorner(int vertex, float cu, float cv);
    // The same corner list emptied, everything else kept.
    void ClearCorners() { n = 0; }

    void ComputePlane(const CPartVertexTable& vertices);
    // Signed test of one point against this polygon's plane: normal . p.
    float PlaneDot(const CPartVertex& p) const { return nx * p.x + ny * p.y + nz * p.z; }

    // 1 when every corner lies on the plane polygon's front side or within
    // 0.01 ft of its plane (no corners: 1).
    int IsInFront(const CPartVertexTable& vertices, const CPartPolygon& plane) const;
    // 1 when every corner lies behind or within 0.01 ft (no corners: 1).
    int IsBehind(const CPartVertexTable& vertices, const CPartPolygon& plane) const;
    // 1 when some edge leaving a corner off the plane crosses it.
    int Spans(const CPartVertexTable& vertices, const CPartPolygon& plane) const;
    // Spans, else IsInFront, else behind, with each corner measured against
    // the plane once: the splitter choice asks this of every polygon of a
    // list for every candidate, and a long list made it the slow part of a
    // build.
    enum class ESide { kSpans, kInFront, kBehind };
    ESide SideOf(const CPartVertexTable& vertices, const CPartPolygon& plane) const;
    // The same from each point's normal . p, indexed as the vertex table (the
    // corners checked against the table beforehand), for polygons that share
    // their points.
    ESide SideOf(const std::vector<float>& distances, const CPartPolygon& plane) const;
    // Cuts this polygon by the plane polygon's plane into the front and back
    // pieces; crossing points are appended to the vertex table at
    // vertexCount. Raises "Max temp vertices exceeded" when the table fills.
    void Split(CPartVertexTable& vertices, int& vertexCount, const CPartPolygon& plane,
               CPartPolygon& front, CPartPolygon& back) const;
    // A fan from corner 0 into out[0 .. n - 3]; room is the size of out.
    void Triangulate(CPartPolygon* out, int room, int& count) const;
    // The MRGL record kind, -1 when the flags give none.
    int GetFacetType() const;

    // Draws this polygon of a tree under construction; its corners name
    // engine vertices the caller has set.
    void Draw() const;
    // The plane as the engine's visibility test takes it: normal x 65536 and
    // distance x 16777216.
    void FacetPlane(int32_t plane[4]) const;

    // The segment (feet) against this polygon; on a hit nearer than the
    // record's, the record takes it (fraction 0..65535, point in 1/256 ft,
    // normal 65535 long) and the answer is 1.
    int IntersectSegment(const SVector& start, const SVector& end, const CPartVertexTable& vertices,
                         SModelHit& record) const;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The polygon's records inside a BSP node, raw into the stream: the
    // texture record (when asked), the facet head (with the plane when asked)
    // and the corners. Refused for a polygon whose flags give no facet kind.
    void WriteMrgl(CStream& stream, int withTexture, int withPlane) const;

    // The vertex of corner i, checked against the table.
    const CPartVertex& Corner(const CPartVertexTable& vertices, int i) const;
};

// Copies at most 15 characters of text into a 16-character name field.
void setPartName(char (&field)[kPartNameSize], const char* text);
