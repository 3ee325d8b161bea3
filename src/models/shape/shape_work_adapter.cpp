/*
 * Lets code outside the shape editor work on gShapeModel through vertex and face tables that it
 * may edit freely. A snapshot of what was last read tells a change of the model from an edit of
 * the tables: only the first causes a new read, and that read replaces pending edits. Edits reach
 * gShapeModel only when a reducer is called, which writes the tables in, reduces the model and
 * reads the result back.
 */
#include "models/shape/shape_work_adapter.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "models/parts/part_polygon.h"
#include "models/shape/shape_reducers.h"

// Compares the model with the snapshot, not with mVertices and mFaces, so a caller's own edits do
// not count as a change. Before the first read it is always true.
bool CShapeModelWork::modelChanged() const
{
    const ShapeModel& m = gShapeModel;
    if (!mRead || static_cast<size_t>(m.npoints) != mSeenPoints.size() ||
        static_cast<size_t>(m.npoly) != mSeenCorners.size())
        return true;
    for (size_t i = 0; i < mSeenPoints.size(); ++i) {
        const ShapePoint& a = m.points[i];
        const ShapePoint& b = mSeenPoints[i];
        if (a.x != b.x || a.y != b.y || a.z != b.z || a.u != b.u || a.v != b.v) return true;
    }
    for (size_t i = 0; i < mSeenCorners.size(); ++i) {
        const ShapePolygon& p = m.polys[i];
        if (static_cast<size_t>(p.ncorners) != mSeenCorners[i].size() ||
            !std::equal(mSeenCorners[i].begin(), mSeenCorners[i].end(), p.corners))
            return true;
    }
    return false;
}

void CShapeModelWork::copyOut()
{
    const ShapeModel& m = gShapeModel;
    mVertices.clear();
    mSeenPoints.assign(m.points.begin(), m.points.begin() + m.npoints);
    for (const ShapePoint& p : mSeenPoints) mVertices.push_back({p.x, p.y, p.z, {p.u, p.v}});
    mFaces.clear();
    mSeenCorners.clear();
    mPolygons.assign(m.polys.begin(), m.polys.begin() + m.npoly);
    for (const ShapePolygon& p : mPolygons) {
        SShapeFace face;
        face.texture = p.texture;
        face.vertices.assign(p.corners, p.corners + p.ncorners);
        std::copy(p.normal, p.normal + 3, face.normal);
        face.distance = p.distance;
        mSeenCorners.emplace_back(p.corners, p.corners + p.ncorners);
        mFaces.push_back(std::move(face));
    }
    mRead = true;
}

// Does not renew the snapshot, so copyOut has to follow, as it does in both reducer calls.
void CShapeModelWork::copyIn()
{
    ShapeModel& m = gShapeModel;
    if (mVertices.size() > static_cast<size_t>(MAX_POINTS) || mFaces.size() > static_cast<size_t>(MAX_POLYS))
        VRK_RAISE("Too many vertices or faces for the shape model", gMsgUnexpectedError);
    // All limits are tested before the first write, so a raise leaves gShapeModel whole.
    for (const SShapeFace& face : mFaces)
        if (face.vertices.size() > static_cast<size_t>(kShapeMaxCorners))
            VRK_RAISE("Face has too many vertices for the shape model", gMsgUnexpectedError);
    m.npoints = 0;
    for (const SShapeVertex& v : mVertices) m.addPoint({v.x, v.y, v.z, v.further[0], v.further[1]});
    m.npoly = 0;
    for (size_t i = 0; i < mFaces.size(); ++i) {
        const SShapeFace& face = mFaces[i];
        // An empty face is skipped, so later polygons can get lower numbers than their faces; i
        // and npoly therefore run separately.
        if (face.vertices.empty()) continue;
        // Faces are matched to the polygons read out by position. With 10 read, faces 0 to 9 keep
        // their polygon's other data and face 10 starts from a default one, so new faces belong at
        // the end.
        ShapePolygon p = i < mPolygons.size() ? mPolygons[i] : ShapePolygon{};
        if (i >= mPolygons.size()) p.kind = face.texture.empty() ? kShapeFlat : kShapeTextured;
        p.texture = face.texture;
        p.ncorners = static_cast<int>(face.vertices.size());
        std::copy(face.vertices.begin(), face.vertices.end(), p.corners);
        std::copy(face.normal, face.normal + 3, p.normal);
        p.distance = face.distance;
        // A face of one or two vertices is kept as it is: the reducers'
        // tidying passes drop it.
        m.polys[static_cast<size_t>(m.npoly++)] = p;
    }
}

void CShapeModelWork::refresh()
{
    if (modelChanged()) copyOut();
}

std::vector<SShapeVertex>& CShapeModelWork::Vertices()
{
    refresh();
    return mVertices;
}

std::vector<SShapeFace>& CShapeModelWork::Faces()
{
    refresh();
    return mFaces;
}

// A corner that is missing or out of range counts as a default vertex instead of being read. The
// distance is the normal times the first corner: normal (0,0,1) and corner (4,5,3) give 3.
void CShapeModelWork::ComputePlane(SShapeFace& face)
{
    // Taken from the copies, which may differ from the model by now.
    const auto corner = [&](size_t k) -> SShapeVertex {
        if (k >= face.vertices.size()) return {};
        const int32_t index = face.vertices[k];
        if (index < 0 || static_cast<size_t>(index) >= mVertices.size()) return {};
        return mVertices[static_cast<size_t>(index)];
    };
    const SShapeVertex p0 = corner(0), p1 = corner(1), p2 = corner(2);
    const SPlaneNormal n = planeNormalOf(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
    face.normal[0] = n.x;
    face.normal[1] = n.y;
    face.normal[2] = n.z;
    face.distance = n.x * p0.x + n.y * p0.y + n.z * p0.z;
}

void CShapeModelWork::ReduceVertices(float tolerance, bool nonInteractive)
{
    // Comes first so that copyIn does not write old tables over a model that has changed since.
    refresh();
    copyIn();
    vertexReducer(tolerance, -1.0f, nonInteractive ? -1 : 1);
    copyOut();
}

void CShapeModelWork::MergePolygons(bool nonInteractive)
{
    refresh();
    copyIn();
    polygonReducerFull(nonInteractive ? -1 : 1);
    copyOut();
}

void installShapeWorkModel()
{
    // Made on the first call and kept until the program ends, so the pointer stays good; calling
    // again sets the same one.
    static CShapeModelWork work;
    gShapeWorkModel = &work;
}
