/*
 * Walks round the outside of the working model's faces, seen from above, and writes the resulting
 * ring as model source text. savePerimeter prepares the faces and calls tracePerimeter, which
 * checks vertex numbers and runs a CPerimeterTrace. The trace gives the faces one winding, sorts
 * their edges and starts at the westernmost. Where another face's edge crosses, it changes to that
 * edge; at a vertex it takes the sharpest left turn, until it is back at the start. Both entry
 * points change the model behind gShapeWorkModel in place.
 */
#include "scenery/polygons/model_perimeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/pipeline/engine_vertex.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "scenery/objects/model_text.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/polygons/polygon_check.h"
#include "scenery/polygons/whole_file.h"

// Null means there is no model: tracePerimeter then gives an empty outline and savePerimeter
// returns 0 without writing.
CShapeWorkModel* gShapeWorkModel = nullptr;

namespace {

// One edge of a face, from vertex to vertex in the face's order.
struct SPerimeterEdge {
    int32_t face;
    int32_t from;
    int32_t to;
};

constexpr float kModelPerimeterPi = 3.1415926535f;

SFloatVector floatPoint(const SShapeVertex& v) { return SFloatVector(v.x, v.y, v.z); }

// The turn at c coming from p and going on to `to`, in the plane seen from
// above: the sharpest turn to the left is the smallest value.
float turnAt(const SShapeVertex& p, const SShapeVertex& c, const SShapeVertex& to)
{
    // Coming from (0,0) to (1,0) in x and z, going on to (1,1) gives atan2(-1, 0), about -1.57,
    // and going on to (1,-1) gives +1.57. turnAngle in planar_predicates.cpp has the opposite
    // sign, so the two cannot be swapped.
    const float px = c.x - p.x, pz = c.z - p.z;
    const float qx = to.x - c.x, qz = to.z - c.z;
    // Both returns keep coincident points out of the division below. With no incoming direction
    // every way on gets the largest value.
    if (px == 0.0f && pz == 0.0f) return kModelPerimeterPi;
    if (qx == 0.0f && qz == 0.0f) return 0.0f;
    const float lengths = std::sqrt(px * px + pz * pz) * std::sqrt(qx * qx + qz * qz);
    return std::atan2((pz * qx - px * qz) / lengths, (px * qx + pz * qz) / lengths);
}

// Must run before the vertices are flattened or traced, because the later code indexes the vertex
// table without checks.
void checkFaceIndices(CShapeWorkModel& model)
{
    const auto count = static_cast<int32_t>(model.Vertices().size());
    for (const SShapeFace& face : model.Faces())
        for (int32_t index : face.vertices)
            if (index < 0 || index >= count) ZAV_GEOMETRY_RAISE("Face vertex index out of range");
}

class CPerimeterTrace {
public:
    CPerimeterTrace(CShapeWorkModel& model, std::vector<SShapeVertex>& outline, bool display)
        : mModel(model), mVertices(model.Vertices()), mOutline(outline), mDisplay(display)
    {
    }

    bool Run();

private:
    void BuildEdges();
    void SortEdges();
    void AddPoint(const SShapeVertex& point);
    // The first crossing of another face's edge on the way from the current
    // point to the current edge's end; -1 none.
    int32_t FindCrossing(SShapeVertex& point) const;
    int32_t LeastTurnFrom(int32_t vertex, const SShapeVertex& from) const;
    void Draw() const;

    CShapeWorkModel& mModel;
    std::vector<SShapeVertex>& mVertices;
    std::vector<SShapeVertex>& mOutline;
    bool mDisplay;
    std::vector<SPerimeterEdge> mEdges;
    SShapeVertex mStart;
    SShapeVertex mCurrent;
    // The edge being walked, as an index into the sorted mEdges; the part still ahead runs from
    // mCurrent to its `to`.
    int32_t mEdge = 0;
    // The vertex whose number the display shows with its neighbours.
    int32_t mCurrentVertex = 0;
    bool mQuit = false;
};

void CPerimeterTrace::BuildEdges()
{
    // The tables are taken once: a working model may check them on each
    // request.
    const std::vector<SShapeFace>& faces = mModel.Faces();
    for (size_t f = 0; f < faces.size(); ++f) {
        const std::vector<int32_t>& face = faces[f].vertices;
        for (size_t k = 0; k < face.size(); ++k) {
            if (mEdges.size() == kPerimeterMaxEdges) ZAV_GEOMETRY_RAISE("Too many edges");
            // The modulo closes the face: vertices 7, 8, 9 give the edges 7-8, 8-9 and 9-7. A face
            // emptied by savePerimeter adds none.
            mEdges.push_back({static_cast<int32_t>(f), face[k], face[(k + 1) % face.size()]});
        }
    }
}

void CPerimeterTrace::SortEdges()
{
    // By the smaller x of the two ends; on equal x the edge whose direction
    // from its western end turns furthest anticlockwise comes first.
    struct SKey {
        float x;
        float angle;
    };
    std::vector<SKey> keys;
    keys.reserve(mEdges.size());
    for (const SPerimeterEdge& edge : mEdges) {
        const SShapeVertex& a = mVertices[static_cast<size_t>(edge.from)];
        const SShapeVertex& b = mVertices[static_cast<size_t>(edge.to)];
        // On equal x the `from` end counts as western, so a vertical edge gets pi/2 when it runs
        // towards larger z and -pi/2 when it runs back. The first kind sorts ahead.
        const bool fromWest = a.x <= b.x;
        const SShapeVertex& west = fromWest ? a : b;
        const SShapeVertex& east = fromWest ? b : a;
        keys.push_back({west.x, std::atan2(east.z - west.z, east.x - west.x)});
    }
    auto before = [&keys](size_t i, size_t j) {
        return keys[i].x < keys[j].x || (keys[i].x == keys[j].x && keys[i].angle > keys[j].angle);
    };
    // An exchange sort: edges of equal keys take the order it leaves them in.
    for (size_t i = 0; i < mEdges.size(); ++i)
        for (size_t j = i + 1; j < mEdges.size(); ++j)
            if (before(j, i)) {
                // keys runs parallel to mEdges, so both are swapped together. The order matters
                // beyond the first edge: FindCrossing and LeastTurnFrom scan in it and keep the
                // earlier edge on a full tie.
                std::swap(mEdges[i], mEdges[j]);
                std::swap(keys[i], keys[j]);
            }
}

void CPerimeterTrace::AddPoint(const SShapeVertex& point)
{
    // The start is added again when the walk closes, so a finished outline has at most 499 points.
    // The limit also ends a walk that never returns to its start.
    if (mOutline.size() == kPerimeterMaxPoints) ZAV_GEOMETRY_RAISE("max output verteces exceeded");
    mOutline.push_back(point);
    if (!mDisplay) return;
    Draw();
    const int key = getKey();
    if (key == 'q' || key == 'Q') mQuit = true;
}

int32_t CPerimeterTrace::FindCrossing(SShapeVertex& point) const
{
    const SPerimeterEdge& current = mEdges[static_cast<size_t>(mEdge)];
    const SFloatVector a = floatPoint(mCurrent);
    const SFloatVector b = floatPoint(mVertices[static_cast<size_t>(current.to)]);
    const SShapeVertex& origin = mVertices[static_cast<size_t>(current.from)];
    int32_t winner = -1;
    float best = 1.0f;
    float bestAngle = 0.0f;
    for (size_t e = 0; e < mEdges.size(); ++e) {
        const SPerimeterEdge& other = mEdges[e];
        // Edges that touch the current edge's start vertex, or end at its end vertex, share a
        // vertex with it rather than cross it.
        if (static_cast<int32_t>(e) == mEdge || other.face == current.face || other.from == current.from ||
            other.to == current.from || other.to == current.to)
            continue;
        const SShapeVertex& d = mVertices[static_cast<size_t>(other.to)];
        float t = -1.0f;
        SFloatVector meeting;
        if (!segmentIntersectionFloat(a, b, floatPoint(mVertices[static_cast<size_t>(other.from)]), floatPoint(d), t,
                                      meeting))
            continue;
        // t runs from mCurrent to the edge's end, not over the whole edge. After a change of edges
        // the old one still meets the new at t near 0, and the lower bound keeps the walk from
        // changing back there. Meetings near the end are left to the turn choice at the vertex.
        if (t < 0.001f || t > 0.9999f) continue;
        SShapeVertex crossing;
        crossing.x = meeting.x;
        crossing.z = meeting.z;
        const float angle = turnAt(origin, crossing, d);
        // The nearest crossing wins; at exactly equal t the sharper left turn does.
        if (t < best || (t == best && winner >= 0 && angle < bestAngle)) {
            best = t;
            bestAngle = angle;
            winner = static_cast<int32_t>(e);
            point = crossing;
        }
    }
    return winner;
}

int32_t CPerimeterTrace::LeastTurnFrom(int32_t vertex, const SShapeVertex& from) const
{
    const SShapeVertex& c = mVertices[static_cast<size_t>(vertex)];
    int32_t chosen = -1;
    float least = 10.0f;
    for (size_t e = 0; e < mEdges.size(); ++e) {
        // Edges are matched by vertex number, not position, so two vertices at one place under
        // different numbers are not joined. savePerimeter therefore reduces the vertices before
        // tracing.
        if (mEdges[e].from != vertex) continue;
        const float turn = turnAt(from, c, mVertices[static_cast<size_t>(mEdges[e].to)]);
        if (turn < least) {
            least = turn;
            chosen = static_cast<int32_t>(e);
        }
    }
    return chosen;
}

bool CPerimeterTrace::Run()
{
    mOutline.clear();
    for (SShapeFace& face : mModel.Faces()) {
        if (face.vertices.size() < 3) continue;
        mModel.ComputePlane(face);
        // ComputePlane must come first, as its normal decides the reversal. The walk depends on a
        // common winding: with faces clockwise in x and z, the sharpest left turn at each vertex
        // keeps to the outside.
        if (face.normal[1] < 0.0f) std::reverse(face.vertices.begin(), face.vertices.end());
    }
    BuildEdges();
    // A model with no face left has no outline.
    if (mEdges.empty()) return false;
    SortEdges();
    // Edge 0 now has the smallest x of all edges, so the walk starts on the outside. For the
    // square (0,0), (0,1), (1,1), (1,0) in x and z, the edge from (0,0) to (0,1) sorts first and
    // (0,0) is the start.
    mEdge = 0;
    mCurrentVertex = mEdges[0].from;
    mStart = mVertices[static_cast<size_t>(mCurrentVertex)];
    mCurrent = mStart;
    AddPoint(mStart);
    while (!mQuit) {
        SShapeVertex crossing;
        const int32_t crossed = FindCrossing(crossing);
        if (crossed >= 0) {
            mCurrent = crossing;
            mEdge = crossed;
            mCurrentVertex = mEdges[static_cast<size_t>(crossed)].from;
        } else {
            const SShapeVertex from = mCurrent;
            mCurrentVertex = mEdges[static_cast<size_t>(mEdge)].to;
            mCurrent = mVertices[static_cast<size_t>(mCurrentVertex)];
            // The turn is measured from the previous point, which may be a crossing, so it was
            // saved before mCurrent moved.
            mEdge = LeastTurnFrom(mCurrentVertex, from);
            // Every face is closed, so only a broken face table leaves a
            // vertex with no way on.
            if (mEdge < 0) ZAV_GEOMETRY_RAISE("Perimeter trace found no edge leaving a vertex");
        }
        AddPoint(mCurrent);
        // The exact comparison works because reaching the start vertex again copies the same
        // stored coordinates.
        if (mCurrent.x == mStart.x && mCurrent.z == mStart.z) break;
    }
    if (mQuit) return true;
    mOutline.pop_back();  // the start again
    return false;
}

void CPerimeterTrace::Draw() const
{
    clearFrameBuffer();
    // Straight down over the middle of the model, high enough to see it whole.
    float minX = mVertices.empty() ? 0.0f : mVertices[0].x, maxX = minX;
    float minZ = mVertices.empty() ? 0.0f : mVertices[0].z, maxZ = minZ;
    for (const SShapeVertex& v : mVertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    // The view position has 256 units per model unit, so 128 times the sum of two limits is their
    // midpoint: x from -10 to 30 gives 20 * 128 = 2560, which is 10 * 256. If that is the wider
    // side, the height is 2 * 40 + 10 = 90.
    const double height = 2.0 * std::max(maxX - minX, maxZ - minZ) + 10.0;
    setViewPosition(static_cast<int32_t>((minX + maxX) * 128.0), static_cast<int32_t>(height * 256.0),
                    static_cast<int32_t>((minZ + maxZ) * 128.0));
    setViewAngles(-16384, 0, 0);

    auto drawLine = [](const SShapeVertex& a, const SShapeVertex& b) {
        setVertexFromVector(0, a.x, a.y, a.z);
        setVertexFromVector(1, b.x, b.y, b.z);
        int32_t stream[] = {MRGL_LINES, 2, 0, 1, MRGL_RETURN};
        drawMrgl(stream);
    };
    gCurrentColour = -4;
    for (const SPerimeterEdge& edge : mEdges)
        drawLine(mVertices[static_cast<size_t>(edge.from)], mVertices[static_cast<size_t>(edge.to)]);

    auto label = [this](int32_t index) {
        const SShapeVertex& v = mVertices[static_cast<size_t>(index)];
        setVertexFromVector(0, v.x, v.y, v.z);
        const EngineVertex& projected = gEngineVertices[0];
        if (projected.sx < 0) return;  // not projected: the word holds clip flags
        char text[16];
        std::snprintf(text, sizeof text, "%d", index);
        drawConsoleText(projected.sx >> 16, projected.sy >> 16, text);
    };
    label(mCurrentVertex);
    for (const SPerimeterEdge& edge : mEdges) {
        if (edge.from == mCurrentVertex) label(edge.to);
        if (edge.to == mCurrentVertex) label(edge.from);
    }

    gCurrentColour = -249;
    for (size_t i = 1; i < mOutline.size(); ++i) drawLine(mOutline[i - 1], mOutline[i]);
    showConsoleFrame();
}

}  // namespace

// False also comes back with an empty outline, when there is no model or no edge. After a stop the
// outline holds the points found so far.
bool tracePerimeter(std::vector<SShapeVertex>& outline, bool display)
{
    outline.clear();
    if (!gShapeWorkModel) return false;
    checkFaceIndices(*gShapeWorkModel);
    CPerimeterTrace trace(*gShapeWorkModel, outline, display);
    return trace.Run();
}

int savePerimeter(const char* fileName, int display)
{
    CShapeWorkModel* model = gShapeWorkModel;
    if (!model || model->Vertices().empty() || model->Faces().empty()) return 0;
    checkFaceIndices(*model);
    // The footprint: upward faces laid flat, every other face dropped.
    bool upward = false;
    std::vector<SShapeVertex>& vertices = model->Vertices();
    for (SShapeFace& face : model->Faces()) {
        // The normals must be up to date when savePerimeter is called, since they are read here
        // before anything computes them. Vertices shared with a dropped face are flattened too.
        if (face.normal[1] > 0.0f) {
            upward = true;
            for (int32_t index : face.vertices) vertices[static_cast<size_t>(index)].y = 0.0f;
            face.texture = "shadow.raw";
            face.normal[0] = 0.0f;
            face.normal[1] = 1.0f;
            face.normal[2] = 0.0f;
            face.distance = 0.0f;
        } else {
            face.vertices.clear();
        }
    }
    if (!upward) return 0;
    model->ReduceVertices(-1.0f, true);
    model->MergePolygons(true);
    std::vector<SShapeVertex> outline;
    // A stop returns before the model is replaced by its outline, but the flattening and merging
    // stay.
    if (tracePerimeter(outline, display != 0)) return 1;

    model->Vertices() = outline;
    model->Faces().clear();
    const int count = static_cast<int>(outline.size());
    std::string text;
    appendModelLine(text, "%d\n", count);
    for (const SShapeVertex& point : outline) appendModelLine(text, "%lf,0.0,%lf\n", point.x, point.z);
    appendModelLine(text, "%d\n", 1);
    appendModelLine(text, "1,%d,x\n", count);
    for (int i = 0; i < count; ++i) appendModelLine(text, "%d,0.0,255.0\n", i);
    appendModelLine(text, "%d\n", 0);
    appendModelLine(text, "%d\n", 0);
    // The file is touched only now, with the text complete, so a trace that raises or is stopped
    // leaves an earlier file as it was.
    if (!platform::replaceFileContents(platform::resolvePath(fileName), withCrLf(text)))
        ZAV_GEOMETRY_RAISE("Can't open file for saving");
    return 0;
}
