#pragma once
// Complex polygons: closed outlines in the x-z plane whose vertices live in
// the pool of the polygon set that owns them (CComplexPolygonSet), so that
// polygons sharing a corner share one vertex and move together. The base of
// ground-type, road and river, taxiway and quad-tree polygons.
//
// Geometry is in the owner's unit (feet, arc-seconds or degrees); y is carried
// along but ignored by the plane queries; distances between vertices are full
// three-dimensional lengths.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"

class CComplexPolygonSet;
class CModelTextReader;
struct SShapePolygon;

// A pool vertex; created and destroyed only by its polygon set.
struct SComplexVertex : SVector {
    // Scratch of the set's passes: the "referenced" flag of
    // RemoveUnusedVertices, or the pool index a vertex is welded into (-1 none)
    // in ReduceVertices.
    int32_t link = 0;
    // Scratch of MergeCoincidentVertices: pool index of the earlier identical
    // vertex, -1 none.
    int32_t deleteMe = -1;

    SComplexVertex() = default;
    explicit SComplexVertex(const SVector& point) : SVector(point) {}
};

class CComplexPolygon : public CStreamableObject {
public:
    // The polygon's outline: pool vertices in order, the closing edge from the
    // last back to the first; one pool vertex may appear in many polygons.
    using VertexList = std::vector<SComplexVertex*>;

    CComplexPolygon() = default;
    explicit CComplexPolygon(CComplexPolygonSet* owner) : polygonSet(owner) {}
    ~CComplexPolygon() override;
    CComplexPolygon(const CComplexPolygon&) = delete;
    CComplexPolygon& operator=(const CComplexPolygon&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Empties the outline; the vertices stay in the pool.
    virtual void RemoveAllVertices();
    virtual void Copy(const CComplexPolygon& other);
    virtual std::unique_ptr<CComplexPolygon> Clone() const;
    // One polygon of a model source text, by pool index, last vertex first.
    virtual void WriteModelPolygon(std::string& out) const;
    virtual void ReadModelPolygon(CModelTextReader& in);
    // Writes the polygon alone as the model file "models\<name>".
    virtual void SaveAsModel(const char* name);
    // One shapefile polygon record: a single ring, clockwise as the published
    // format wants outer rings, closed by repeating its first point.
    virtual void ToShapePolygon(SShapePolygon& record) const;

    // The owner's pool vertex at the point (found within its tolerance, or
    // created), appended to the outline.
    SComplexVertex* AddVertex(const SVector& point);
    SComplexVertex* AddPoint(double x, double z) { return AddVertex(SVector(x, 0.0, z)); }
    void Reverse();
    // Reverses a clockwise outline; a degenerate one is left alone.
    void MakeCounterClockwise();
    // Drops vertices within the owner's tolerance of their predecessor, and a
    // last vertex within it of the first.
    void RemoveCloseVertices();
    void RemoveVertexAt(int32_t position);
    // Moves the outline's pool vertices: polygons sharing them move too.
    void Translate(const SVector& offset);

    double SignedArea() const;
    double Area() const;
    // 1 counter-clockwise (positive area), 2 degenerate, 0 clockwise.
    int32_t GetOrientation() const;
    void GetBoundingBox(SVector& min, SVector& max) const;
    // Crossing-number test; points on the boundary fall either way.
    bool ContainsPoint(const SVector& point) const;
    bool ContainsRectangle(const SVector& min, const SVector& max) const;
    bool RectangleEdgesCross(const SVector& min, const SVector& max) const;
    bool SegmentCrossesEdge(const SVector& a, const SVector& b) const;
    bool IsConvex(int32_t& reflexIndex) const;
    bool SelfIntersects() const;
    bool IsValidCounterClockwise() const;
    // The outline as 3-D lines in the current colour.
    void DrawOutline() const;

    // Crossings of the outline with a clip line (polygon_clip.h), paired
    // along the line: partner[t] is the crossing that closes the stretch of
    // line crossing t opens, by traversal number.
    struct STransitions {
        int32_t count = 0;
        bool anyInside = false;
        std::vector<int32_t> partner;
    };
    STransitions FindTransitions(int32_t kind, const SVector& P, const SVector& Q, double value) const;
    // The pieces of the polygon on the inside of the line, into the output
    // set (its class, its pool; the record index kept).
    void ClipToLine(int32_t kind, const SVector& P, const SVector& Q, double value, CComplexPolygonSet& out) const;
    void ClipToRectangle(const SVector& min, const SVector& max, CComplexPolygonSet& out) const;
    // Convex pieces of at most eight vertices; a failing piece leaves model
    // files in "models" (stack%d.mdl per level, order*.mdl or broke.mdl).
    void SplitIntoSmallConvex(CComplexPolygonSet& out, int32_t depth);
    // Ear clipping, the first ear from vertex 0 each time.
    void SplitIntoTriangles(CComplexPolygonSet& out) const;
    bool IsDiagonal(int32_t i, int32_t j) const;
    bool DiagonalInCone(int32_t i, int32_t j) const;
    bool DiagonalCrossesNoEdge(int32_t i, int32_t j) const;
    // Vertices up to i and from j on go to `first`, i to j to `second`.
    void SplitAtDiagonal(int32_t i, int32_t j, CComplexPolygon& first, CComplexPolygon& second) const;

    CComplexPolygonSet* GetPolygonSet() const { return polygonSet; }
    const VertexList& GetVertices() const { return vertexList; }
    int32_t GetVertexCount() const { return static_cast<int32_t>(vertexList.size()); }
    SComplexVertex* GetVertex(int32_t position) const { return vertexList[static_cast<size_t>(position)]; }
    int32_t GetUserIndex() const { return userIndex; }
    void SetUserIndex(int32_t value) { userIndex = value; }
    int32_t GetRecordIndex() const { return recordIndex; }
    void SetRecordIndex(int32_t value) { recordIndex = value; }

protected:
    // Appends a pool vertex as it is (readers that resolve indices themselves).
    void AppendVertex(SComplexVertex* vertex) { vertexList.push_back(vertex); }
    // The 0-based pool index of an outline vertex, checked to be in the pool.
    int32_t PoolIndexOf(const SComplexVertex* vertex) const;

    CComplexPolygonSet* polygonSet = nullptr;
    VertexList vertexList;
    // The road set keeps the polygon's place in its list here.
    int32_t userIndex = 0;
    // 1-based number of the attribute record the polygon came from (the
    // shapefile record it was imported from); -1 none.
    int32_t recordIndex = -1;

    friend class CComplexPolygonSet;
};
