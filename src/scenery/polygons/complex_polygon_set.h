#pragma once
// CComplexPolygonSet: complex polygons together with the pool of vertices they
// share. The pool is kept in non-decreasing x order and searched with a
// distance tolerance, so that a point near an existing vertex becomes that
// vertex. The set owns its polygons and its vertices; derived sets (ground
// types, roads and rivers, taxiways) override the factories so that every
// polygon they make is of their own class.
//
// Files: the tagged stream (in a data file with the stream tag "pset"), the
// model source text (.MDL) and shapefiles (complex_polygon_set_shapefile.cpp).
// Full shorelines hold millions of points, so the pool and the lists are
// vectors with 0-based 32-bit indices.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "scenery/polygons/complex_polygon.h"
#include "scenery/polygons/complex_vertex_pool.h"

struct SShapePolygon;

class CComplexPolygonSet : public CStreamableObject {
public:
    // What RemoveVertex takes out of the set, handed to the caller.
    struct SRemovedVertex {
        std::unique_ptr<SComplexVertex> vertex;
        std::vector<std::unique_ptr<CComplexPolygon>> polygons;
    };

    CComplexPolygonSet() = default;
    ~CComplexPolygonSet() override;
    CComplexPolygonSet(const CComplexPolygonSet&) = delete;
    CComplexPolygonSet& operator=(const CComplexPolygonSet&) = delete;

    // Sorts the pool when it is not sorted.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Runs Cleanup, then writes the pool and the polygons (nothing into a
    // situation or vehicle stream).
    void WriteTags(CStream& stream) override;

    virtual int32_t GetPolygonCount() const;
    virtual int32_t GetVertexCount() const;
    // 0-based pool index, -1 when the vertex is not in the pool.
    virtual int32_t GetVertexIndex(const SComplexVertex* vertex) const;
    virtual void SetTolerance(double value);
    virtual double GetTolerance() const;
    virtual CComplexPolygon* GetPolygon(int32_t index) const;
    virtual SComplexVertex* GetVertex(int32_t index) const;
    // Binary search of the sorted pool for a vertex within the tolerance of
    // the point; `index` receives the 0-based position after which a new
    // vertex for the point belongs (-1: at the front).
    virtual SComplexVertex* FindVertex(const SVector& point, int32_t& index) const;
    virtual SComplexVertex* LookUpVertex(const SVector& point) const;
    virtual CComplexPolygon* FindPolygonContainingRectangle(const SVector& min, const SVector& max) const;
    // Over the pool; zero vectors for an empty pool.
    virtual void GetBoundingBox(SVector& min, SVector& max) const;
    virtual bool FindPolygonContaining(const SVector& point, int32_t& index) const;
    virtual bool ContainsPoint(const SVector& point) const;
    virtual SComplexVertex* FindVertexNear(const SVector& point, float distance) const;
    // The smallest polygon under a screen pixel; null when none.
    virtual CComplexPolygon* PickPolygon(int32_t screenX, int32_t screenY) const;
    // The pool vertex projected nearest to a screen pixel; null for an empty pool.
    virtual SComplexVertex* PickVertex(int32_t screenX, int32_t screenY) const;
    virtual void Draw() const;
    // A copy of the polygon re-resolved against this pool, in its own order.
    virtual void AddPolygonUnchecked(const CComplexPolygon& polygon);
    // A counter-clockwise copy of the polygon, re-resolved against this pool;
    // false (nothing added) when a polygon of fewer than `vertexLimit`
    // vertices intersects itself. The caller keeps the polygon.
    virtual bool AddPolygon(const CComplexPolygon& polygon, int32_t vertexLimit);
    // AddPolygon of a copy made by this set's factory, so that the set holds
    // only polygons of its own class whatever class the polygon is of.
    bool AddPolygonOfOwnClass(const CComplexPolygon& polygon, int32_t vertexLimit);
    // Take the polygon out of the list (null when it is not there).
    virtual std::unique_ptr<CComplexPolygon> RemovePolygon(const CComplexPolygon* polygon);
    virtual std::unique_ptr<CComplexPolygon> RemovePolygonAt(int32_t index);
    // Takes the vertex out of every outline and out of the pool; polygons left
    // with fewer than three vertices leave the set.
    virtual SRemovedVertex RemoveVertex(SComplexVertex* vertex);
    // The pool vertex for the point: found (unless `append`), or created and
    // put in sorted place (at the end with `append`).
    virtual SComplexVertex* AddVertex(const SVector& point, bool append);
    virtual SComplexVertex* AddVertexCopy(const SComplexVertex& vertex, bool append);
    virtual void AppendPolygons(const CComplexPolygonSet& other);
    virtual void Translate(const SVector& offset);
    virtual void Sort();
    // Welds vertices within `distance` of each other, then Cleanup.
    virtual void ReduceVertices(float distance);
    virtual void Scale(float factor);
    virtual void ArcSecondsToDegrees();
    virtual void DegreesToArcSeconds();
    virtual void Assign(const CComplexPolygonSet& other);
    // A plain set (not the derived class) holding copies of the polygons.
    virtual std::unique_ptr<CComplexPolygonSet> Clone() const;
    // The data file "data\<name>" (tagged stream "pset").
    virtual void LoadData(const char* name);
    // The model source text "models\<name>".
    virtual void LoadModel(const char* name);
    virtual void ImportShapefile(const char* name);
    virtual void SaveData(const char* name);
    // The .shp and .shx files, and with `attributes` the one-column .dbf.
    virtual void ExportShapefile(const char* name, bool attributes);
    // A .dbf whose records are the source table's records of the polygons.
    virtual void ExportAttributes(const char* sourceName, const char* name);
    virtual void SaveAsModel(const char* name);
    // Every ring of the record becomes a polygon with the record's number.
    virtual void AddShapePolygon(const SShapePolygon& record, int32_t recordNumber);
    virtual void Cleanup();
    virtual void RemoveUnusedVertices();
    virtual void MergeCoincidentVertices();
    virtual void RemoveEmptyPolygons();
    virtual void RemoveDegeneratePolygons();
    virtual std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner) const;
    // Also takes the model's record index.
    virtual std::unique_ptr<CComplexPolygon> NewPolygon(CComplexPolygonSet* owner,
                                                        const CComplexPolygon& model) const;
    virtual std::unique_ptr<CComplexPolygonSet> NewPolygonSet() const;

    // Clipping (polygon_clip.h): the pieces of every polygon on the inside of
    // an axis line (kinds 0 to 3), a rectangle diagonal (4 to 7) or a side of
    // the 0/360 degree seam (8, 9) go into the output set.
    void ClipToLine(int32_t kind, double value, CComplexPolygonSet& out) const;
    void ClipToDiagonal(int32_t kind, const SVector& P, const SVector& Q, CComplexPolygonSet& out) const;
    void SplitAtPrimeMeridian(int32_t kind, CComplexPolygonSet& out) const;
    // Every polygon cut to the rectangle; the output set is then merged,
    // rid of degenerate pieces and drawn in the 3-D view.
    void ClipToRectangle(const SVector& min, const SVector& max, CComplexPolygonSet& out) const;
    // Every polygon into the output set, cut apart at its bridges.
    void TransferPolygonsTo(CComplexPolygonSet& out) const;
    void AddSplitAtBridges(const CComplexPolygon& polygon);
    // The outline of `source` from index a to b into `target`, loops that a
    // bridge (two overlapping axis-parallel edges running opposite ways)
    // closes off becoming polygons of their own; `target` is added when it
    // has more than two vertices.
    void SplitAtBridges(const CComplexPolygon& source, CComplexPolygon& target, int32_t a, int32_t b);
    void SplitIntoSmallConvex(CComplexPolygonSet& out);
    void SplitIntoTriangles(CComplexPolygonSet& out) const;

    // Destroys every polygon and every pool vertex.
    void DeleteAll();
    // The two sets trade their polygons, pools and tolerances (a set read
    // aside becomes the set in use only once it was read whole).
    void SwapContents(CComplexPolygonSet& other) noexcept;
    // The pool's x values never decrease.
    bool Sorted() const;
    // A new vertex at the point put in sorted place, even when a vertex lies
    // within the tolerance (the first point of a shapefile record).
    SComplexVertex* InsertNewVertex(const SVector& point);

    // The file being read, named by content errors ("" when not from a file).
    const std::string& GetSourceName() const { return mSourceName; }
    // Refuses the content being read: a VRK_WinException naming the file.
    [[noreturn]] void RaiseBadContent(const char* what) const;

protected:
    using PolygonList = std::vector<std::unique_ptr<CComplexPolygon>>;

    // Adopts a clone: re-resolves it against this pool (without append) when
    // it belongs to another set, then appends it.
    void Adopt(std::unique_ptr<CComplexPolygon> polygon);
    template <typename Predicate>
    void ErasePolygons(Predicate pick);
    // Puts a created vertex into the pool at a 0-based position.
    SComplexVertex* InsertVertexAt(std::unique_ptr<SComplexVertex> vertex, size_t position);

    // The pool: every vertex the polygons use, in non-decreasing x order.
    CComplexVertexPool vertexList;
    // The polygons, in insertion order.
    PolygonList polygonList;
    // Distance within which two vertices are the same vertex.
    double tolerance = 0.2;
    std::string mSourceName;
};

// The point on the plane y = 0 under a screen pixel of the current 3-D
// window, in feet; false when the view ray does not reach the plane.
bool screenToGroundPoint(int32_t screenX, int32_t screenY, SVector& point);

