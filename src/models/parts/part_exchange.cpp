// The exchange of a part with the shape editor's model: the model editors
// load and save their files through the shape editor's readers and writers,
// so a part goes into the shape model and comes back from it.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"
#include "models/parts/artic_part.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_reducers.h"

namespace {

// Points of the shape model one group import may map.
constexpr int kGroupMapSize = 3000;
// Vertices and faces a group import makes at most.
constexpr int kGroupLimit = 3000;

// The first substitute fills in the count and the second the limit, so the messages number their
// places in that order.
[[noreturn]] void raiseLimit(const char* message, int count, int limit)
{
    VRKStr text(message);
    text.substitute(count);
    text.substitute(limit);
    VRK_RAISE(text.getText(), gMsgInternalError);
}

// A polygon is translucent exactly when its original texture's name starts
// with an x.
int32_t translucentByName(const char* original)
{
    return std::toupper(static_cast<unsigned char>(original[0])) == 'X' ? 1 : 0;
}

// Adds the part behind what the shape model already holds. The key is stored with the polygons, so
// that ImportGroupFromShapeEditor can find this part again among several. A null transform copies
// the vertices as they are.
void appendPart(CArticPart& part, const STransform* transform, int key)
{
    ShapeModel& shape = gShapeModel;
    const int base = shape.npoints;
    // Both limits are tested before the first point is added, so a full shape model is refused
    // without being changed.
    if (base + part.vertexCount > MAX_POINTS || shape.npoly + part.polygonCount > MAX_POLYS)
        VRK_RAISE("CArticPart::AppendToShapeEditor - The shape model is full", gMsgUnexpectedError);
    for (int i = 0; i < part.vertexCount; ++i) {
        const CPartVertex& vertex = part.Vertex(i);
        SVector at(vertex.x, vertex.y, vertex.z);
        if (transform) transform->TransformPoint(at, SVector(vertex.x, vertex.y, vertex.z));
        ShapePoint point;
        point.x = static_cast<float>(at.x);
        point.y = static_cast<float>(at.y);
        point.z = static_cast<float>(at.z);
        // The corners below are written as part index plus base, so the points have to land one
        // after another from base on. With 8 points already there, corner 3 becomes 11.
        const int index = shape.addPoint(point);
        for (int k = 0; k < 3; ++k) {
            const size_t from = static_cast<size_t>(i) * 3 + static_cast<size_t>(k);
            // Normals go from 16.16 to float, 65536 becoming 1.0; a vertex without a normal gets
            // zeros.
            shape.normals[static_cast<size_t>(index)][static_cast<size_t>(k)] =
                from < part.normals.size() ? static_cast<float>(part.normals[from]) / 65536.0f : 0.0f;
        }
    }
    for (int f = 0; f < part.polygonCount; ++f) {
        const CPartPolygon& polygon = part.Polygon(f);
        ShapePolygon out;
        out.ncorners = polygon.n;
        out.part = key;
        out.normal[0] = polygon.nx;
        out.normal[1] = polygon.ny;
        out.normal[2] = polygon.nz;
        out.distance = polygon.d;
        out.texture = polygon.texture;
        out.kind = polygon.texture[0] != '\0' ? kShapeTextured : kShapeFlat;
        out.sourceTexture = polygon.originalTexture;
        for (int c = 0; c < polygon.n; ++c) {
            out.corners[c] = polygon.index[c] + base;
            out.u[c] = polygon.u[c];
            out.v[c] = polygon.v[c];
        }
        if (shape.addPolygon(out) < 0)
            VRK_RAISE("CArticPart::AppendToShapeEditor - Bad polygon for the shape model", gMsgUnexpectedError);
    }
    if (shape.nparts < MAX_PARTS) {
        std::string partName(part.name);
        // The name is cut at its first dot, so "wing.mdl" becomes "wing"; without a dot find gives
        // npos and the whole name stays. When the list of names is full the part goes in without
        // one.
        shape.partNames[static_cast<size_t>(shape.nparts++)] = partName.substr(0, partName.find('.'));
    }
}

void emptyShapeModel()
{
    // The counts alone make the model empty; the arrays behind them are not touched.
    gShapeModel.npoints = 0;
    gShapeModel.npoly = 0;
    gShapeModel.nparts = 0;
}

// Texture names, translucency, corners and smooth shading from a shape
// polygon; the polygon's other flags stay.
void takeShapePolygon(CPartPolygon& polygon, const ShapePolygon& in)
{
    setPartName(polygon.texture, in.texture.c_str());
    setPartName(polygon.originalTexture, in.sourceTexture.c_str());
    // Has to follow the copy of the original name, which it reads.
    polygon.translucent = translucentByName(polygon.originalTexture);
    // The drawing code treats a value other than 1 as smooth. SaveMdl and the two reducers read
    // the part back through this function, so flat polygons come out of them smooth.
    polygon.shading = 2;
}

}  // namespace

void CArticPart::AppendToShapeEditor(int key) { appendPart(*this, nullptr, key); }

void CArticPart::AppendToShapeEditorTransformed(const STransform& transform, int key)
{
    appendPart(*this, &transform, key);
}

// Unlike the append form this drops what the shape model held, so the part's vertices start at
// shape point 0 and corner numbers stay the same.
void CArticPart::ExportToShapeEditor(int key)
{
    emptyShapeModel();
    appendPart(*this, nullptr, key);
}

void CArticPart::ExportToShapeEditorTransformed(const STransform& transform, int key)
{
    emptyShapeModel();
    appendPart(*this, &transform, key);
}

// Limits and corners are checked in full before the part is touched, so a refused shape model
// leaves the part as it was. The part's name is not taken from the shape model.
void CArticPart::ImportFromShapeEditor()
{
    const ShapeModel& shape = gShapeModel;
    if (shape.npoints > kPartMaxVertices) raiseLimit("<<1>> vertices exceeds limit of <<2>>", shape.npoints, kPartMaxVertices);
    if (shape.npoly > kPartMaxPolygons) raiseLimit("<<1>> faces exceeds limit of <<2>>", shape.npoly, kPartMaxPolygons);
    for (int f = 0; f < shape.npoly; ++f) {
        const ShapePolygon& in = shape.polys[static_cast<size_t>(f)];
        for (int c = 0; c < in.ncorners; ++c)
            if (in.corners[c] < 0 || in.corners[c] >= shape.npoints)
                VRK_RAISE_F(gMsgUnexpectedError, "CArticPart::ImportFromShapeEditor - face %d refers to point %d of %d",
                    f, in.corners[c], shape.npoints);
    }
    normals.clear();
    vertexCount = shape.npoints;
    polygonCount = shape.npoly;
    for (int i = 0; i < vertexCount; ++i) {
        const ShapePoint& point = shape.points[static_cast<size_t>(i)];
        CPartVertex& vertex = Vertex(i);
        vertex.x = point.x;
        vertex.y = point.y;
        vertex.z = point.z;
    }
    for (int f = 0; f < polygonCount; ++f) {
        const ShapePolygon& in = shape.polys[static_cast<size_t>(f)];
        CPartPolygon& polygon = Polygon(f);
        takeShapePolygon(polygon, in);
        polygon.n = in.ncorners;
        for (int c = 0; c < in.ncorners; ++c) {
            polygon.index[c] = in.corners[c];
            polygon.u[c] = in.u[c];
            polygon.v[c] = in.v[c];
        }
    }
    // The planes are worked out anew from the corners; the normal and distance stored in the shape
    // polygons are not taken over.
    ComputePlanes();
    ComputeIntensities();
}

void CArticPart::ImportGroupFromShapeEditor(const STransform& transform, int key)
{
    const ShapeModel& shape = gShapeModel;
    // Maps a shape point to its part vertex, -1 while it has none. Two quads of the group that
    // share an edge thus get 6 vertices and not 8.
    std::vector<int> map(kGroupMapSize, -1);
    // The part is emptied before the group is checked, so an import that raises leaves it with the
    // polygons finished until then.
    Clear();
    normals.clear();
    for (int f = 0; f < shape.npoly; ++f) {
        const ShapePolygon& in = shape.polys[static_cast<size_t>(f)];
        if (in.part != key) continue;
        if (polygonCount + 1 > kGroupLimit) raiseLimit("<<1>> faces exceeds limit of <<2>>", polygonCount + 1, kGroupLimit);
        CPartPolygon& polygon = Polygon(polygonCount);
        // AddCorner adds behind the corners already there, and the slot may still hold an older
        // polygon.
        polygon.n = 0;
        for (int c = 0; c < in.ncorners; ++c) {
            const int point = in.corners[c];
            if (point < 0 || point >= kGroupMapSize || point >= shape.npoints)
                VRK_RAISE_F(gMsgUnexpectedError,
                    "CArticPart::ImportGroupFromShapeEditor - point %d is beyond the map of %d", point, kGroupMapSize);
            // A reference, so that the assignment below records the new vertex for later corners
            // on the same point.
            int& mapped = map[static_cast<size_t>(point)];
            if (mapped < 0) {
                if (vertexCount + 1 > kGroupLimit)
                    raiseLimit("<<1>> vertices exceeds limit of <<2>>", vertexCount + 1, kGroupLimit);
                const ShapePoint& p = shape.points[static_cast<size_t>(point)];
                SVector at;
                transform.TransformPoint(at, SVector(p.x, p.y, p.z));
                CPartVertex& vertex = Vertex(vertexCount);
                vertex.x = static_cast<float>(at.x);
                vertex.y = static_cast<float>(at.y);
                vertex.z = static_cast<float>(at.z);
                mapped = vertexCount++;
            }
            polygon.AddCorner(mapped, in.u[c], in.v[c]);
        }
        takeShapePolygon(polygon, in);
        // Counted last, so a polygon that raises halfway through its corners stays outside the
        // count.
        ++polygonCount;
    }
    SetName(key >= 0 && key < MAX_PARTS ? shape.partNames[static_cast<size_t>(key)].c_str() : "");
    ComputePlanes();
    ComputeIntensities();
}

// Works in the shared shape model, whose former contents are lost, and reads the result back.
// Vertex and polygon numbers kept from before, such as the selection, may name something else
// afterwards.
void CArticPart::ReduceVertices(float tolerance, float angle)
{
    ExportToShapeEditor(0);
    vertexReducer(tolerance, angle, 0);
    ImportFromShapeEditor();
}

void CArticPart::ReducePolygons(float tolerance)
{
    ExportToShapeEditor(0);
    mergeCoplanarTriangles(tolerance, true, 1);
    ImportFromShapeEditor();
}
