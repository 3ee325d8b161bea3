/*
 * Picks polygons of gShapeModel with the mouse and edits them in place by merging, welding or
 * splitting corners. The picker projects the points and finds the nearest facing polygon; a new
 * left press hands its index to the reducer or to the chosen tool, which rewrites corner indices.
 * Both modes test the press against gLastButtons, which only wheelReducerMode brings up to date,
 * so mousePolygonTools has to run before it in a frame to see the same press. Deleting polygons
 * renumbers the others, so the functions return the index to select afterwards.
 */
#include "models/shape/shape_wheel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "models/parts/part_polygon.h"
#include "models/shape/point_editing.h"
#include "models/shape/shape_keys.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_reducers.h"
#include "models/shape/shape_screen.h"
#include "render/draw2d/console_font.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/mouse_state.h"

namespace {

constexpr float kWheelNormalScale = 256.0f;
constexpr int kWheelNormalTolerance = 8;
// Degrees by which the merged polygon's angle sum may fall short, so that rounding does not refuse
// a polygon that is just convex.
constexpr double kConvexSlack = 0.1;
constexpr double kShapeWheelPi = 3.14159265358979323846;
constexpr double kMergerDegrees = 0.2;
// Limit on the difference along each axis for two points to count as one place; the attacher and
// both welders use it.
constexpr float kWeldUnits = 0.01f;
// Tool 0 only selects; tools 1 to 5 act on a click.
constexpr int kTools = 6;

ShapeModel& shapeWheelModel() { return gShapeModel; }
ShapePolygon& shapeWheelPolyAt(int i) { return gShapeModel.polys[static_cast<size_t>(i)]; }

void failWith(const char* message)
{
    shapeClear();
    shapeMessage(0, message);
}

// The corners each chain member gives to the merged polygon, and the two
// more of the last member that close an open strip, by link pattern.
struct SPattern {
    std::vector<int> picks;
    std::vector<int> closing;
};
// Pattern 0 is a closed fan, so nothing closes it: triangles (11,9,10), (12,9,11), (10,9,12) each
// give corner 2, making 10,11,12 without the hub 9. Patterns 1 and 2 are open runs of triangles, 3
// and 4 of quads. With pattern 1, (9,10,11) and (9,11,12) give 10,11 and then the closing 12,9.
const SPattern kPatterns[5] = {
    {{2}, {}}, {{1}, {2, 0}}, {{0}, {1, 2}}, {{1, 2}, {3, 0}}, {{3, 0}, {1, 2}},
};

// The link has a direction: b must follow a. Both polygons share a hub corner, and one outer
// corner of a is the matching outer corner of b. The order of the cases must agree with the rows
// of kPatterns.
bool linked(int pattern, const ShapePolygon& a, const ShapePolygon& b)
{
    switch (pattern) {
    case 0: return a.corners[0] == b.corners[2] && a.corners[1] == b.corners[1];
    case 1: return a.ncorners == 3 && a.corners[2] == b.corners[1] && a.corners[0] == b.corners[0];
    case 2: return a.ncorners == 3 && a.corners[1] == b.corners[0] && a.corners[2] == b.corners[2];
    case 3: return a.ncorners == 4 && a.corners[3] == b.corners[1] && a.corners[0] == b.corners[0];
    case 4: return a.ncorners == 4 && a.corners[1] == b.corners[3] && a.corners[2] == b.corners[2];
    default: return false;
    }
}

// The candidate a links to under the pattern; -1 for none.
int nextOf(int pattern, int a, const std::vector<int>& candidates)
{
    for (int b : candidates)
        if (b != a && linked(pattern, shapeWheelPolyAt(a), shapeWheelPolyAt(b))) return b;
    return -1;
}

// Tests the link with the arguments the other way round from nextOf, so repeated calls walk back
// to the head of an open strip.
int previousOf(int pattern, int a, const std::vector<int>& candidates)
{
    for (int b : candidates)
        if (b != a && linked(pattern, shapeWheelPolyAt(b), shapeWheelPolyAt(a))) return b;
    return -1;
}

// Model name and counts noted when a mode was switched on.
struct SModeNote {
    bool on = false;
    std::string name;
    int npoints = 0, npoly = 0;
    void note()
    {
        name = shapeWheelModel().modelName;
        npoints = shapeWheelModel().npoints;
        npoly = shapeWheelModel().npoly;
    }
    // Switches off when another model came or a table grew past the note.
    bool stillValid()
    {
        // Fewer points or polygons than noted keep the mode on, since the reducer and the tools
        // remove them. A model without a name gives false but does not switch the mode off.
        if (!on) return false;
        if (shapeWheelModel().modelName != name || shapeWheelModel().npoints > npoints || shapeWheelModel().npoly > npoly) on = false;
        return on && !shapeWheelModel().modelName.empty();
    }
};

SModeNote gWheel;
// The tables as they stood before the last click of the wheel reducer, one level deep. An empty
// gUndoPolys means there is nothing to restore.
std::vector<ShapePoint> gUndoPoints;
std::vector<ShapePolygon> gUndoPolys;
int gUndoNpoints = 0, gUndoNpoly = 0;

SModeNote gTools;
int gTool = 0;
// The first polygon of a merge pair, or -1 while the first click is awaited.
int gFirstMerged = -1;
// Buttons at the previous wheelReducerMode call; a press counts only where this still shows the
// button up.
uint32_t gLastButtons = 0;

// True only on the change from up to down: with buttons 1 and last buttons 0 it holds, and once
// the last buttons are 1 it no longer does.
bool leftPressedNow()
{
    const bool pressed = (gMouseState.buttons & 1u) && !(gLastButtons & 1u);
    return pressed;
}

int32_t shapeWheelFromBottom(int lines) { return gFrameBuffer.ySize - lines * shapeLineHeight(); }

// Tests each axis by itself and strictly, so the reach is a cube around b, and a difference equal
// to the tolerance is outside.
bool within(const ShapePoint& a, const ShapePoint& b, float tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// Gives degrees and expects unit normals, as the dot product is taken directly as the cosine. The
// clamp matters because rounding can push it just past 1, where acos returns NaN.
double normalAngle(const ShapePolygon& a, const ShapePolygon& b)
{
    double dot = double(a.normal[0]) * b.normal[0] + double(a.normal[1]) * b.normal[1] + double(a.normal[2]) * b.normal[2];
    dot = std::clamp(dot, -1.0, 1.0);
    return std::acos(dot) * 180.0 / kShapeWheelPi;
}

// Moves each corner to the highest-numbered point at the same place, so that polygons with their
// own copies of a point come to share one. The corner's own point matches itself, so the search
// never settles on a lower index.
void attachPolygon(int index)
{
    ShapePolygon& p = shapeWheelPolyAt(index);
    for (int k = 0; k < p.ncorners; ++k) {
        const ShapePoint& own = shapeWheelModel().points[static_cast<size_t>(p.corners[k])];
        for (int q = shapeWheelModel().npoints - 1; q >= 0; --q)
            if (within(shapeWheelModel().points[static_cast<size_t>(q)], own, kWeldUnits)) {
                p.corners[k] = q;
                break;
            }
    }
    removeUnusedVertices();
}

// Gives the polygon private copies of the points it shares, so moving them no longer moves its
// neighbours. A corner used by no other polygon keeps its point.
void detachPolygon(int index)
{
    ShapeModel& m = shapeWheelModel();
    ShapePolygon& p = shapeWheelPolyAt(index);
    // Positions within the polygon, not point numbers.
    std::vector<int> shared;
    for (int k = 0; k < p.ncorners; ++k) {
        bool elsewhere = false;
        for (int i = 0; i < m.npoly && !elsewhere; ++i)
            if (i != index)
                elsewhere = std::find(shapeWheelPolyAt(i).corners, shapeWheelPolyAt(i).corners + shapeWheelPolyAt(i).ncorners, p.corners[k]) !=
                            shapeWheelPolyAt(i).corners + shapeWheelPolyAt(i).ncorners;
        if (elsewhere) shared.push_back(k);
    }
    // Checked for all the copies together before the first is added, so a full table raises with
    // the polygon unchanged.
    if (m.npoints + static_cast<int>(shared.size()) > MAX_POINTS)
        VRK_RAISE("Cannot add any more points!", gMsgUnexpectedError);
    for (int k : shared) p.corners[k] = m.addPoint(m.points[static_cast<size_t>(p.corners[k])]);
}

// Redirects a single corner of this polygon from a to b; other polygons that use a keep it, and a
// is dropped only if none does.
void weldPolygonVertex(int index)
{
    ShapeModel& m = shapeWheelModel();
    shapeClear();
    const std::vector<int> ab = readIntList(shapeInput("Enter weld points a,b (weld a -> b) : ", 20, 0), 2);
    if (ab.size() < 2) return;
    const int a = ab[0], b = ab[1];
    if (a < 0 || a >= m.npoints || b < 0 || b >= m.npoints) {
        shapeMessage(2, "Invalid point.");
        return;
    }
    ShapePolygon& p = shapeWheelPolyAt(index);
    int* at = std::find(p.corners, p.corners + p.ncorners, a);
    if (at == p.corners + p.ncorners) {
        shapeMessage(2, "Point not on polygon.");
        return;
    }
    // Points that do not coincide are left unwelded without a message, because moving the corner
    // would change the polygon's shape.
    if (!within(m.points[static_cast<size_t>(a)], m.points[static_cast<size_t>(b)], kWeldUnits)) return;
    *at = b;
    removeUnusedVertices();
}

// Works on the whole model, whatever polygon was clicked: every corner lying at the entered
// point's place is made to use that point. An empty answer cancels.
void weldVertex()
{
    ShapeModel& m = shapeWheelModel();
    shapeClear();
    const std::string answer = shapeInput("Enter weld point : ", 20, 0);
    if (answer.empty()) return;
    const int w = std::atoi(answer.c_str());
    if (w < 0 || w >= m.npoints) {
        shapeMessage(2, "Invalid point.");
        return;
    }
    const ShapePoint target = m.points[static_cast<size_t>(w)];
    for (int i = 0; i < m.npoly; ++i) {
        ShapePolygon& p = shapeWheelPolyAt(i);
        for (int k = 0; k < p.ncorners; ++k)
            if (within(m.points[static_cast<size_t>(p.corners[k])], target, kWeldUnits)) p.corners[k] = w;
    }
    removeUnusedVertices();
}

// Needs two clicks: the first only remembers its polygon, the second tries the merge. A remembered
// index beyond the table is replaced by the new click.
void mergeOnClick(int picked)
{
    if (gFirstMerged < 0 || gFirstMerged >= shapeWheelModel().npoly) {
        gFirstMerged = picked;
        return;
    }
    const int first = gFirstMerged;
    // Forgotten before the tests, so a refused pair, or a second click on the same polygon, starts
    // again from nothing.
    gFirstMerged = -1;
    if (first == picked) return;
    const ShapePolygon& a = shapeWheelPolyAt(first);
    const ShapePolygon& b = shapeWheelPolyAt(picked);
    if (normalAngle(a, b) > kMergerDegrees || !sharesTwoPoints(a, b) || !drawnWithSameTexture(a, b)) return;
    if (mergePolygonPair(first, picked)) removeUnusedVertices();
}

}  // namespace

// Finds which link pattern the neighbours of s follow, collects them into an ordered chain, and
// builds the merged polygon aside. It overwrites s only when all tests have passed, so a refusal
// leaves the corners and the tables' sizes as they were. An index out of range gives -1, a refusal
// gives s.
int wheelPolygonReducer(int s)
{
    ShapeModel& m = shapeWheelModel();
    if (s < 0 || s >= m.npoly) return -1;
    const ShapePolygon& selected = shapeWheelPolyAt(s);
    if (selected.ncorners != 3 && selected.ncorners != 4) {
        failWith("The wheel polygon reducer only handles polys with 3 or 4 sides.");
        return s;
    }
    // The comparison below reads the stored normals, so they are brought up to date with the
    // points first.
    for (int i = 0; i < m.npoly; ++i) computePolygonPlane(m, shapeWheelPolyAt(i));
    // Only normals and corner counts are compared here, not plane distances. Parallel polygons
    // elsewhere do get in, but a link needs two common points, which keeps the chain on one plane.
    // The selected polygon goes first so that its own links are tried first.
    std::vector<int> candidates{s};
    for (int i = 0; i < m.npoly; ++i)
        if (i != s && shapeWheelPolyAt(i).ncorners == selected.ncorners &&
            sameNormal(shapeWheelPolyAt(i), selected, kWheelNormalScale, kWheelNormalTolerance))
            candidates.push_back(i);

    // The first link found decides the pattern for the whole chain. If s is the tail of a strip it
    // links to nothing itself, and the pattern then comes from another candidate.
    int pattern = -1;
    for (size_t i = 0; i < candidates.size() && pattern < 0; ++i)
        for (int p = 0; p < 5 && pattern < 0; ++p)
            for (int b : candidates)
                if (b != candidates[i] && linked(p, shapeWheelPolyAt(candidates[i]), shapeWheelPolyAt(b))) {
                    pattern = p;
                    break;
                }
    const char* invalid = "Invalid polygon selected in wheel polygon reducer!";
    if (pattern < 0) {
        failWith(invalid);
        return s;
    }
    std::vector<int> chain;
    const bool fan = pattern == 0;
    int start = s;
    if (!fan) {
        // A strip is collected from its head, so walk back from s; the list of visited polygons
        // ends the walk if the links run in a ring. A closed fan can start anywhere.
        std::vector<int> seen{s};
        for (int prev = previousOf(pattern, start, candidates); prev >= 0;
             prev = previousOf(pattern, start, candidates)) {
            if (std::find(seen.begin(), seen.end(), prev) != seen.end()) break;
            seen.push_back(prev);
            start = prev;
        }
    }
    for (int at = start; at >= 0;) {
        chain.push_back(at);
        const int next = nextOf(pattern, at, candidates);
        // Coming back to s is the one good end for a fan. If it runs out or loops elsewhere the
        // chain is emptied, and the size test below refuses it.
        if (fan && next == s) break;
        if (next < 0 || std::find(chain.begin(), chain.end(), next) != chain.end()) {
            if (fan) chain.clear();
            break;
        }
        at = next;
    }
    if (chain.size() < 2) {
        failWith(invalid);
        return s;
    }
    const SPattern& picks = kPatterns[pattern];
    // Counted before anything is copied, since the corner arrays have a fixed size. Five quads
    // give 5 * 2 + 2 = 12 corners, a closed fan of six triangles gives 6.
    const size_t corners = chain.size() * picks.picks.size() + (fan ? 0 : 2);
    if (corners > static_cast<size_t>(kShapeMaxCorners)) {
        failWith("Max points exceeded in wheel polygon reducer!");
        return s;
    }
    // Starting from the selected polygon keeps its texture and other attributes; only the corners
    // and their texture coordinates are refilled.
    ShapePolygon merged = selected;
    merged.ncorners = 0;
    auto take = [&](const ShapePolygon& from, int k) {
        merged.corners[merged.ncorners] = from.corners[k];
        merged.u[merged.ncorners] = from.u[k];
        merged.v[merged.ncorners] = from.v[k];
        ++merged.ncorners;
    };
    for (int member : chain)
        for (int k : picks.picks) take(shapeWheelPolyAt(member), k);
    if (!fan)
        for (int k : picks.closing) take(shapeWheelPolyAt(chain.back()), k);
    // The angles of a convex polygon with n corners add up to n * 180 - 360: five corners need 540
    // degrees, and less than 539.9 is refused.
    if (angleSum(merged) < (merged.ncorners * 180.0 - 360.0) - kConvexSlack) {
        failWith("All polys on selected plane must form a convex polygon.");
        return s;
    }
    computePolygonPlane(m, merged);
    shapeWheelPolyAt(s) = merged;
    std::vector<int> doomed(chain.begin(), chain.end());
    doomed.erase(std::remove(doomed.begin(), doomed.end(), s), doomed.end());
    // Highest index first, so that a deletion does not shift the indices still to be deleted. For
    // s = 5 and a chain of 2, 5 and 7, polygon 7 goes, then 2, and the merged polygon ends at
    // index 4.
    std::sort(doomed.rbegin(), doomed.rend());
    int result = s;
    for (int d : doomed) {
        deleteShapePolygon(d);
        if (d < s) --result;
    }
    // Corners inside the merged outline, such as the hub of a closed fan, may now belong to no
    // polygon.
    removeUnusedVertices();
    return result;
}

// Compares the average of each polygon's projected corners with the mouse. There is no limit on
// the distance and no test for being inside, so a click on empty background still picks the
// nearest one.
int pickPolygonUnderMouse()
{
    ShapeModel& m = shapeWheelModel();
    std::vector<std::pair<double, double>> screen(static_cast<size_t>(m.npoints));
    std::vector<char> behind(static_cast<size_t>(m.npoints), 0);
    for (int i = 0; i < m.npoints && i < kEngineVertexCount; ++i) {
        const ShapePoint& p = m.points[static_cast<size_t>(i)];
        // The engine takes coordinates in 1/256 units, so 1.5 becomes 384. This writes over the
        // engine's vertices from index 0 up.
        setVertex(i, {static_cast<int32_t>(p.x * 256.0f), static_cast<int32_t>(p.y * 256.0f),
                      static_cast<int32_t>(p.z * 256.0f)});
        const EngineVertex& v = gEngineVertices[i];
        behind[static_cast<size_t>(i)] = v.z < 1;
        // Screen positions are 16.16 fixed point: 20971520 / 65536 is pixel 320.
        screen[static_cast<size_t>(i)] = {v.sx / 65536.0, v.sy / 65536.0};
    }
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < m.npoly; ++i) {
        const ShapePolygon& p = shapeWheelPolyAt(i);
        if (p.ncorners < 1) continue;
        double x = 0.0, y = 0.0;
        bool off = false;
        for (int k = 0; k < p.ncorners; ++k) {
            const int c = p.corners[k];
            if (c < 0 || c >= m.npoints || behind[static_cast<size_t>(c)]) {
                off = true;
                break;
            }
            x += screen[static_cast<size_t>(c)].first;
            y += screen[static_cast<size_t>(c)].second;
        }
        // A polygon reaching behind the eye is placed far off the screen.
        if (off) x = y = 1e9;
        else {
            x /= p.ncorners;
            y /= p.ncorners;
        }
        // A plane over 128 feet from the origin is beyond the distance's
        // 32 bits and is held at the end of the range, on its own side.
        const SFacetPlane plane{truncToInt32(p.normal[0] * kMrglNormalScale),
                                truncToInt32(p.normal[1] * kMrglNormalScale),
                                truncToInt32(p.normal[2] * kMrglNormalScale),
                                truncToInt32(p.distance * kMrglDistanceScale)};
        if (!facetVisible(plane)) continue;
        const double dx = x - gMouseState.x, dy = y - gMouseState.y;
        const double d = dx * dx + dy * dy;
        // Squared distances order the same way as real ones, so no root is needed. On a tie the
        // lower index stays.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void toggleWheelReducer()
{
    gWheel.on = !gWheel.on;
    if (gWheel.on) {
        gWheel.note();
    } else {
        gUndoPoints.clear();
        gUndoPolys.clear();
    }
}

// Switching off drops a half-finished merge but keeps the chosen tool for the next time.
void toggleMouseTools()
{
    gTools.on = !gTools.on;
    if (gTools.on)
        gTools.note();
    else
        gFirstMerged = -1;
}

void cycleMouseTool() { gTool = (gTool + 1) % kTools; }
bool wheelReducerOn() { return gWheel.on; }
bool mouseToolsOn() { return gTools.on; }
int currentMouseTool() { return gTool; }

// The undo counts may stay as they are, because they are read only when gUndoPolys is filled.
void resetMouseModes()
{
    gWheel = SModeNote{};
    gTools = SModeNote{};
    gTool = 0;
    gFirstMerged = -1;
    gLastButtons = 0;
    gUndoPoints.clear();
    gUndoPolys.clear();
}

int wheelReducerMode(int selected)
{
    const bool pressed = leftPressedNow();
    // Stored before the early return, so the buttons are followed even while the mode is off, and
    // a button already held when it is switched on is not taken for a new press.
    gLastButtons = gMouseState.buttons;
    if (!gWheel.stillValid()) return selected;
    ShapeModel& m = shapeWheelModel();
    shapeStatusText(0, shapeWheelFromBottom(7), "Wheel polygon reducer on");
    // Copies the saved entries over the front of the tables and sets the old counts. The selection
    // is cleared because polygon indices may have changed. The key is taken even when there is
    // nothing to undo.
    if (shapeTakeKey(shape_keys::kU) && !gUndoPolys.empty()) {
        std::copy(gUndoPoints.begin(), gUndoPoints.end(), m.points.begin());
        std::copy(gUndoPolys.begin(), gUndoPolys.end(), m.polys.begin());
        m.npoints = gUndoNpoints;
        m.npoly = gUndoNpoly;
        return -1;
    }
    if (!pressed) return selected;
    const int picked = pickPolygonUnderMouse();
    if (picked < 0) return selected;
    // Saved before the reducer touches the model. A click the reducer then refuses also replaces
    // the earlier copy.
    gUndoPoints.assign(m.points.begin(), m.points.begin() + m.npoints);
    gUndoPolys.assign(m.polys.begin(), m.polys.begin() + m.npoly);
    gUndoNpoints = m.npoints;
    gUndoNpoly = m.npoly;
    const int result = wheelPolygonReducer(picked);
    // The counts are noted afresh, so that later growth is measured from the reduced model.
    gWheel.note();
    return result;
}

// The selection follows the mouse even without a press; a press also runs the tool on the polygon
// found.
int mousePolygonTools(int selected)
{
    const bool pressed = leftPressedNow();
    if (!gTools.stillValid()) return selected;
    static const char* const kToolTexts[kTools] = {"",
                                                   " - Polygon merger (tol = %4.2f degs)",
                                                   " - Polygon attacher (tol = %4.2f units)",
                                                   " - Polygon detacher",
                                                   " - Polygon vertex welder (tol = %4.2f units)",
                                                   " - Vertex welder (tol = %4.2f units)"};
    // The merger's tolerance is in degrees, the welders' and the attacher's in model units. The
    // texts of tools 0 and 3 show none.
    const double tolerance = gTool == 1 ? kMergerDegrees : kWeldUnits;
    std::string line = "Mouse polygon selection on";
    if (gTool > 0) line += shapeFormat(kToolTexts[gTool], tolerance);
    shapeStatusText(0, shapeWheelFromBottom(6), line);
    shapeStatusText(0, shapeWheelFromBottom(5), shapeFormat("mX: %d  mY: %d", gMouseState.x, gMouseState.y));
    const int picked = pickPolygonUnderMouse();
    // Between the two clicks of a merge, shows the angle to the polygon under the mouse, which
    // must not exceed kMergerDegrees.
    if (gTool == 1 && gFirstMerged >= 0 && gFirstMerged < shapeWheelModel().npoly && picked >= 0)
        shapeStatusText(0, shapeWheelFromBottom(8), shapeFormat("Angle between polygon normals : %8.6lf",
                                                      normalAngle(shapeWheelPolyAt(gFirstMerged), shapeWheelPolyAt(picked))));
    if (!pressed || picked < 0) return picked;
    switch (gTool) {
    case 1: mergeOnClick(picked); break;
    case 2: attachPolygon(picked); break;
    case 3: detachPolygon(picked); break;
    case 4: weldPolygonVertex(picked); break;
    case 5: weldVertex(); break;
    default: break;
    }
    // A merge can shorten the table, so an index now past its end becomes no selection.
    return picked < shapeWheelModel().npoly ? picked : -1;
}
