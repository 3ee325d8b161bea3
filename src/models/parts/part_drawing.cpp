// Drawing parts polygon by polygon through the engine's 3-D primitives, and
// picking vertices, polygons and surface points with the mouse.
#include <cmath>
#include <cstring>

#include "foundation/math/vector.h"
#include "globe/ground_util.h"
#include "models/cad/cad.h"
#include "models/parts/artic_part.h"
#include "models/parts/part_check.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"

// Draws a part through MRGL records and finds what lies under the mouse. CArticPart::Draw first
// puts part vertex i into engine vertex i and then goes through the polygons, whose records name
// engine vertices by those same numbers, so the vertices must be set before a polygon is drawn.
// The picks do not use these engine vertices: they project the corners from feet again with the
// current view. The selection lives in two globals, which Draw tests against the part's counts
// before it indexes with them.
int32_t gSelectedPolygon = -1;
int32_t gSelectedVertex = -1;

namespace {

// Palette indices of the outlines.
constexpr int32_t kFlatColour = 249;
constexpr int32_t kSmoothColour = 252;
constexpr int32_t kSelectedColour = 250;
constexpr int32_t kManyCornersColour = 255;
// From nine corners on, DrawPolygon outlines a polygon in kManyCornersColour, and
// CPartPolygon::Draw leaves it out when it draws textured.
constexpr int kManyCorners = 9;
// Draw flags of textured polygons: flat-shaded, and smooth.
constexpr uint32_t kFlatFlags = 209;
constexpr uint32_t kSmoothFlags = 197;
// Engine vertices of the normal lines: past every part vertex.
constexpr int kNormalStart = kPartMaxVertices;
constexpr int kNormalEnd = kPartMaxVertices + 1;

bool leftButtonHeld() { return (gCadMouse.lastButtons & 1) != 0; }

bool facing(const int32_t plane[4]) { return facetVisible({plane[0], plane[1], plane[2], plane[3]}); }

// A polygon with an inside whose plane faces the viewer.
bool facesViewer(const CPartPolygon& polygon)
{
    int32_t plane[4];
    polygon.FacetPlane(plane);
    // Fewer than three corners enclose nothing, so such a polygon counts as turned away.
    return polygon.n >= 3 && facing(plane);
}

// A line between two engine vertices as a one-record MRGL list, in palette
// index `colour`.
void drawEngineLine(int a, int b, int32_t colour)
{
    gCurrentColour = -colour;
    int32_t list[] = {MRGL_LINES, 2, a, b, MRGL_RETURN};
    drawMrgl(list);
}

// While a whole part is drawn: the texture its polygons selected last.
// Selecting a texture again costs its activation, and a part's polygons
// mostly share theirs.
bool gInPartPass = false;
// Empty means that nothing was selected yet in this pass. Draw empties it at the start, because
// another texture may have been activated since the last pass.
char gPassTexture[kPartNameSize] = {};

void selectTexture(const char* name)
{
    if (gInPartPass) {
        // The second test is for a polygon without a texture name: an empty name equals the
        // emptied buffer and would otherwise count as already selected.
        if (std::strncmp(gPassTexture, name, kPartNameSize - 1) == 0 && gPassTexture[0] != '\0') return;
        std::strncpy(gPassTexture, name, kPartNameSize - 1);
    }
    int32_t list[7] = {MRGL_TEXTURE, 0, 0, 0, 0, 0, MRGL_RETURN};
    std::memcpy(list + 2, name, strnlen(name, kPartNameSize - 1));
    drawMrgl(list);
}

// A textured-layout facet record: kind, corners, plane, then (vertex, u, v)
// a corner in 16.16, and the end of the list behind it.
struct SFacetList {
    // Six head words, three words a corner and one for MRGL_RETURN: a quad uses 6 + 12 + 1 = 19
    // words.
    int32_t words[6 + 3 * kPartMaxCorners + 1];
};

SFacetList facetList(const CPartPolygon& polygon, int32_t kind)
{
    SFacetList list{};
    list.words[0] = kind;
    list.words[1] = polygon.n;
    polygon.FacetPlane(list.words + 2);
    for (int c = 0; c < polygon.n; ++c) {
        ZAV_PART_CHECK(polygon.index[c] >= 0 && polygon.index[c] < kEngineVertexCount, "index < kEngineVertexCount");
        list.words[6 + 3 * c] = polygon.index[c];
        list.words[7 + 3 * c] = truncToInt32(polygon.u[c] * 65536.0);
        list.words[8 + 3 * c] = truncToInt32(polygon.v[c] * 65536.0);
    }
    // The end mark follows the last corner in use, at word 18 for a quad, whatever room the array
    // has left.
    list.words[6 + 3 * polygon.n] = MRGL_RETURN;
    return list;
}

void drawOutline(const CPartPolygon& polygon, int32_t colour)
{
    for (int c = 0; c < polygon.n; ++c) {
        // The modulo closes the outline: in a quad the last edge runs from corner 3 back to corner
        // 0.
        const int a = polygon.index[c], b = polygon.index[(c + 1) % polygon.n];
        drawEngineLine(a, b, colour);
    }
}

// The screen position (pixels) and view depth of a point in feet; false
// when it lies behind the eye.
struct SProjected {
    double x = 0.0, y = 0.0;
    int32_t depth = 0;
};

bool projectFeet(const CPartVertex& vertex, SProjected& out)
{
    EngineVertex v{};
    transformVertex(v, {feetToUnits(vertex.x), feetToUnits(vertex.y), feetToUnits(vertex.z)});
    // This also keeps the divisions below from dividing by zero; `out` is left as it was.
    if (v.z < 1) return false;
    const SProjection p = currentProjection();
    // The projection values are 16.16 pixels. With halfWidth and centreX both 320 * 65536 and v.x
    // half of v.z, x comes to 160 + 320 = 480.
    out.x = (static_cast<double>(v.x) * p.halfWidth / v.z + p.centreX) / 65536.0;
    out.y = (static_cast<double>(v.y) * p.halfHeight / v.z + p.centreY) / 65536.0;
    out.depth = v.z;
    return true;
}

}  // namespace

// The normal goes to 16.16 and the distance to 1/256 foot times 65536, hence 16777216. A distance
// of 2 feet gives 33554432, and 32 bits hold distances below 128 feet.
void CPartPolygon::FacetPlane(int32_t plane[4]) const
{
    plane[0] = truncToInt32(nx * 65536.0);
    plane[1] = truncToInt32(ny * 65536.0);
    plane[2] = truncToInt32(nz * 65536.0);
    plane[3] = truncToInt32(d * 16777216.0);
}

// The engine vertices named by the corners must be set already. In wireframe a drawColour of 0 or
// more replaces the colour chosen by the shading.
void CPartPolygon::Draw() const
{
    if (!facesViewer(*this)) return;
    const bool flat = shading == 1;
    if (gWireframe) {
        drawOutline(*this, drawColour >= 0 ? drawColour : flat ? kFlatColour : kSmoothColour);
        return;
    }
    if (n >= kManyCorners) return;
    selectTexture(gWhiteTextures ? "white.raw" : texture);
    SFacetList list = facetList(*this, flat ? MRGL_ZFACET_TMAP : 41);
    drawMrgl(list.words);
}

void CArticPart::Draw()
{
    for (int i = 0; i < vertexCount; ++i) {
        const CPartVertex& p = Vertex(i);
        EngineVertex* v = setVertexAt(i, feetToUnits(p.x), feetToUnits(p.y), feetToUnits(p.z));
        SIntVector normal{0, 0, 0};
        // The normal array can be shorter than the vertex list. Vertex 4 needs 15 entries; if they
        // are not there, it is shaded with a zero normal.
        if (normals.size() >= static_cast<size_t>(3 * (i + 1)))
            normal = {normals[3 * static_cast<size_t>(i)], normals[3 * static_cast<size_t>(i) + 1],
                      normals[3 * static_cast<size_t>(i) + 2]};
        v->shade = shadeNormalSpecular(normal);
        v->fog = 0;
    }
    // A guard object clears the pass flag on each way out of Draw, an exception included, so that
    // polygons drawn later by themselves select their texture again.
    struct SPass {
        SPass()
        {
            gInPartPass = true;
            gPassTexture[0] = '\0';
        }
        ~SPass() { gInPartPass = false; }
    } pass;
    for (int f = 0; f < polygonCount; ++f) DrawPolygon(f, f == gSelectedPolygon);

    if (gSelectedVertex >= 0 && gSelectedVertex < vertexCount) {
        const EngineVertex& v = gEngineVertices[gSelectedVertex];
        const int32_t x = v.sx >> 16, y = v.sy >> 16;
        const FrameBufferDesc& frame = gFrameBuffer;
        auto inside = [&](int32_t px, int32_t py) {
            return px >= frame.xMin && px <= frame.xMax && py >= frame.yMin && py <= frame.yMax;
        };
        if (!vertexClipped(v) && inside(x, y)) {
            gColor = 0x01010101u;
            putPixel(x, y);
            // The mark is 2 by 2 pixels. A pixel on the right or bottom edge has neighbours
            // outside the frame, so they are tested one by one.
            if (inside(x + 1, y)) putPixel(x + 1, y);
            if (inside(x, y + 1)) putPixel(x, y + 1);
            if (inside(x + 1, y + 1)) putPixel(x + 1, y + 1);
        }
    }
    // Drawn once more after the others, since polygons sharing its edges may have covered the
    // selection colour with their own.
    if (gSelectedPolygon >= 0 && gSelectedPolygon < polygonCount && gWireframe && leftButtonHeld())
        DrawPolygon(gSelectedPolygon, 1);
}

void CArticPart::DrawPolygon(int polygon, int selected)
{
    const CPartPolygon& p = Polygon(polygon);
    if (!facesViewer(p)) return;
    const bool flat = p.shading == 1;
    if (gWireframe) {
        int32_t colour = kManyCornersColour;
        // The corner count is tested before the selection, so a polygon of nine or more corners
        // keeps its colour even when selected.
        if (p.n < kManyCorners) colour = selected ? kSelectedColour : flat ? kFlatColour : kSmoothColour;
        drawOutline(p, colour);
        return;
    }
    // Kind 0 is a placeholder; the branches below set word 0 before they draw the list.
    SFacetList list = facetList(p, 0);
    // The selection shows through while the left button is held.
    if (selected && leftButtonHeld()) return;
    if (gWhiteTextures) {
        selectTexture("white.raw");
        list.words[0] = flat ? MRGL_ZFACET_TMAP : 41;
        drawMrgl(list.words);
        return;
    }
    selectTexture(p.texture);
    if (p.translucent) {
        list.words[0] = MRGL_SORTED_TMAP;
        drawMrgl(list.words);
        return;
    }
    list.words[0] = flat ? MRGL_ZFACET_TMAP : 41;
    drawTexturedFacetWithFlags(list.words, flat ? kFlatFlags : kSmoothFlags, 0);
}

// Smooth polygons show a normal at each corner, flat ones a single normal at the centre. The same
// two spare engine vertices serve for each line, which works because a line is drawn before they
// are set again.
void CArticPart::DrawNormals()
{
    for (int f = 0; f < polygonCount; ++f) {
        const CPartPolygon& p = Polygon(f);
        if (p.n < 3) continue;
        if (p.shading != 1) {
            for (int c = 0; c < p.n; ++c) {
                const int i = p.index[c];
                ZAV_PART_CHECK(i >= 0 && i < vertexCount, "index < vertexCount");
                if (normals.size() < static_cast<size_t>(3 * (i + 1))) continue;
                const CPartVertex& vertex = Vertex(i);
                const int32_t* normal = &normals[3 * static_cast<size_t>(i)];
                const int32_t at[3] = {feetToUnits(vertex.x), feetToUnits(vertex.y), feetToUnits(vertex.z)};
                // The vertex normal as a plane through the vertex, in the
                // units of the polygon planes.
                const double distance = (normal[0] * double(vertex.x) + normal[1] * double(vertex.y) +
                                         normal[2] * double(vertex.z)) * 256.0;
                // With a normal of 65536 along x and x = 2 feet the distance is 65536 * 2 * 256 =
                // 33554432, the same as FacetPlane gives for 2 feet.
                const int32_t plane[4] = {normal[0], normal[1], normal[2], truncToInt32(distance)};
                // The plane of the vertex normal decides, so a corner of a polygon that is turned
                // away can still show its normal.
                if (!facing(plane)) continue;
                setVertex(kNormalStart, {at[0], at[1], at[2]});
                // A normal of length 65536 ends gNormalSize units away. The doubles keep the
                // product from overflowing 32 bits.
                setVertex(kNormalEnd,
                          {truncToInt32(at[0] + double(normal[0]) * gNormalSize / 65536.0),
                           truncToInt32(at[1] + double(normal[1]) * gNormalSize / 65536.0),
                           truncToInt32(at[2] + double(normal[2]) * gNormalSize / 65536.0)});
                drawEngineLine(kNormalStart, kNormalEnd, kSelectedColour);
            }
            continue;
        }
        if (!facesViewer(p)) continue;
        double mean[3] = {0.0, 0.0, 0.0};
        for (int c = 0; c < p.n; ++c) {
            const CPartVertex& vertex = p.Corner(vertices, c);
            mean[0] += vertex.x;
            mean[1] += vertex.y;
            mean[2] += vertex.z;
        }
        // From the sum in feet to the average in engine units: corner x values 0, 4, 4, 0 give 2
        // feet, or 512.
        for (double& m : mean) m = m / p.n * 256.0;
        const double length = std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz);
        // Dividing by the length gives flat normals nearly the length gNormalSize whatever the
        // plane normal's own length. A zero normal gives scale 0 instead of a division by zero.
        const double scale = length > 0.0 ? 65535.0 / length * gNormalSize / 65536.0 : 0.0;
        setVertex(kNormalStart, {truncToInt32(mean[0]), truncToInt32(mean[1]), truncToInt32(mean[2])});
        setVertex(kNormalEnd, {truncToInt32(mean[0] + p.nx * scale), truncToInt32(mean[1] + p.ny * scale),
                               truncToInt32(mean[2] + p.nz * scale)});
        drawEngineLine(kNormalStart, kNormalEnd, kFlatColour);
    }
}

// Takes the corner with the least pixel distance among the polygons facing the viewer. There is no
// small cut-off radius, so a click well beside the part still picks a vertex. Depth plays no role,
// and of equally near corners the first found stays. The result is -1 when no facing corner can be
// projected.
int CArticPart::PickVertex(int32_t x, int32_t y)
{
    double best = 1000000.0;
    int found = -1;
    for (int f = 0; f < polygonCount; ++f) {
        const CPartPolygon& p = Polygon(f);
        if (!facesViewer(p)) continue;
        for (int c = 0; c < p.n; ++c) {
            SProjected s;
            if (!projectFeet(p.Corner(vertices, c), s)) continue;
            const double distance = std::sqrt((s.x - x) * (s.x - x) + (s.y - y) * (s.y - y));
            if (distance < best) {
                best = distance;
                found = p.index[c];
            }
        }
    }
    return found;
}

// Of the facing polygons under the mouse the one with the nearest single corner wins, not the one
// nearest at the mouse itself: corner depths 500 and 900 beat 600 and 600. On a tie the lower
// index stays; -1 means none.
int CArticPart::PickPolygon(int32_t x, int32_t y)
{
    int32_t best = 0x40000000;
    int found = -1;
    for (int f = 0; f < polygonCount; ++f) {
        const CPartPolygon& p = Polygon(f);
        if (!facesViewer(p) || !PolygonContainsPoint(f, x, y)) continue;
        int32_t nearest = 0x40000000;
        for (int c = 0; c < p.n; ++c) {
            SProjected s;
            if (projectFeet(p.Corner(vertices, c), s) && s.depth < nearest) nearest = s.depth;
        }
        if (nearest < best) {
            best = nearest;
            found = f;
        }
    }
    return found;
}

int CArticPart::PolygonContainsPoint(int polygon, int32_t x, int32_t y) const
{
    ZAV_PART_CHECK(polygon >= 0 && polygon < polygonCount, "polygon < polygonCount");
    const CPartPolygon& p = polygons[static_cast<size_t>(polygon)];
    SProjected corners[kPartMaxCorners];
    for (int c = 0; c < p.n; ++c) {
        // One corner behind the eye rules out the whole polygon, because its outline on the screen
        // cannot be closed.
        if (!projectFeet(p.Corner(vertices, c), corners[c])) return 0;
        corners[c].x -= x;
        corners[c].y -= y;
    }
    // Crossings of the mouse's horizontal line to the right of the mouse.
    int crossings = 0;
    for (int k = 1; k <= p.n; ++k) {
        const SProjected& a = corners[k - 1];
        const SProjected& b = corners[k % p.n];
        // An edge counts when just one of its ends has y above zero. A corner exactly on the line
        // therefore belongs to one side, and a horizontal edge is skipped before it could cause a
        // division by zero.
        if ((a.y > 0.0) == (b.y > 0.0)) continue;
        // From (2, -1) to (4, 1) this gives 2 + 1 * 2 / 2 = 3, to the right of the mouse.
        const double crossing = a.x + (0.0 - a.y) * (b.x - a.x) / (b.y - a.y);
        if (crossing > 0.0) ++crossings;
    }
    // An odd number of crossings means inside, for concave polygons too.
    return crossings % 2;
}

int CArticPart::PickSurfacePoint(int32_t x, int32_t y, SVector& point) const
{
    const SProjection p = currentProjection();
    const double dx = x - p.centreX / 65536.0;
    const double dy = p.centreY / 65536.0 - y;
    // With a frame 640 pixels wide, its centre at 320 and x = 480 this is 0.5; the frame's edges
    // are at -1 and 1.
    const double fx = 2.0 * dx / gFrameBuffer.xSize;
    const double fy = 2.0 * dy / gFrameBuffer.ySize;
    // The ray ends 128000 units deep, which is 500 feet at 256 units a foot.
    const double view[3] = {fx * 128000.0, fy * 128000.0, 128000.0};
    // View space back to the model: the inverse of the view matrix, whose
    // columns make the view coordinates.
    const int32_t* m = gInverseViewMatrix;
    double direction[3];
    for (int k = 0; k < 3; ++k)
        direction[k] = (m[k] * view[0] + m[3 + k] * view[1] + m[6 + k] * view[2]) / 65536.0;
    const SVector eye(gViewPosition.x / 256.0, gViewPosition.y / 256.0, gViewPosition.z / 256.0);
    const SVector end(eye.x + direction[0] / 256.0, eye.y + direction[1] / 256.0, eye.z + direction[2] / 256.0);
    SModelHit record;
    record.fraction = 65536;
    // On a miss `point` keeps its old value.
    if (!IntersectSegment(eye, end, record)) return 0;
    point = SVector(record.point[0] / 256.0, record.point[1] / 256.0, record.point[2] / 256.0);
    return 1;
}
