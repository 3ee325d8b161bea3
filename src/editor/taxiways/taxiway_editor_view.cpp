// The taxiway editor's top view: the camera over the origin, the ground
// point under the mouse, the drawing of the graph, polygons and lights, and
// the mouse modes.
#include <algorithm>
#include <cmath>

#include "editor/taxiways/taxiway_editor.h"
#include "globe/globe.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "sim/situation.h"

namespace {

// Points within this many feet of a polygon vertex snap onto it.
constexpr float kVertexSnap = 10.0f;
// Pitch of the top view: straight down (units of pi/32768).
constexpr int32_t kLookDown = -16384;
constexpr uint32_t kRubberBandColour = 255;
constexpr uint32_t kPathColour = 249;
constexpr uint32_t kCursorColour = 6;
constexpr uint32_t kVertexColour = 4;

// The view-space point of a frame point (feet) in the current model frame.
SIntVector viewOf(const SVector& p)
{
    // Slot 0 of the engine's vertex array is scratch space here and loses what it held. The
    // coordinates are returned by value, so the next call may overwrite the slot.
    setVertexFromVector(0, p.x, p.y, p.z);
    const EngineVertex& v = gEngineVertices[0];
    return {v.x, v.y, v.z};
}

// The screen pixel of a view-space direction (x/z, y/z) as the projection
// maps it: sx = a + b x/z, sy = c + d y/z, measured on two probe points.
struct SScreenMap {
    double a = 0, b = 1, c = 0, d = 1;
};
SScreenMap screenMap()
{
    // The first probe has x = y = 0, so its pixel is a and c alone. The second has x = y = z, so
    // both ratios are 1 and its pixel is a + b and c + d. If the probes land at x pixels 320 and
    // 640, a is 320 and b is 320. Screen coordinates are 16.16 fixed point, hence the division by
    // 65536.
    constexpr int32_t kDepth = 1 << 20;
    EngineVertex probe{};
    probe.z = kDepth;
    projectPointNoClip(probe);
    SScreenMap map;
    map.a = probe.sx / 65536.0;
    map.c = probe.sy / 65536.0;
    probe = EngineVertex{};
    probe.x = kDepth;
    probe.y = kDepth;
    probe.z = kDepth;
    projectPointNoClip(probe);
    map.b = probe.sx / 65536.0 - map.a;
    map.d = probe.sy / 65536.0 - map.c;
    return map;
}

}  // namespace

bool taxiwayGroundPoint(int32_t screenX, int32_t screenY, SVector& point)
{
    // The plane's points are affine in (x, z): V = V0 + x Ex + z Ez, found
    // from three probes 1,000 ft apart; the pixel's view ray is solved
    // against it.
    constexpr double kSpan = 1000.0;
    // View coordinates come back as integers, so the long span keeps the rounding small: an error
    // of one unit over 1,000 ft is only 0.001 in the per-foot vector. The probes go through the
    // current matrices, so the editor's view must be in force when this is called.
    const SIntVector v0 = viewOf(SVector(0, 0, 0));
    const SIntVector vx = viewOf(SVector(kSpan, 0, 0));
    const SIntVector vz = viewOf(SVector(0, 0, kSpan));
    // Rows are view x, y and z; the columns are Ex, Ez and V0.
    const double e[3][3] = {
        {(vx.x - double(v0.x)) / kSpan, (vz.x - double(v0.x)) / kSpan, double(v0.x)},
        {(vx.y - double(v0.y)) / kSpan, (vz.y - double(v0.y)) / kSpan, double(v0.y)},
        {(vx.z - double(v0.z)) / kSpan, (vz.z - double(v0.z)) / kSpan, double(v0.z)},
    };
    const SScreenMap map = screenMap();
    // With a zero scale a pixel cannot be turned back into a direction, and the divisions below
    // would fail.
    if (map.b == 0.0 || map.d == 0.0) return false;
    // Inverts the screen map. With a = 320 and b = 320, pixel 480 gives rx = 0.5, a ray that moves
    // half a unit sideways for each unit of depth.
    const double rx = (screenX - map.a) / map.b;
    const double ry = (screenY - map.c) / map.d;
    // x Ex + z Ez - t r = -V0 with r = (rx, ry, 1): Cramer's rule.
    const double m[3][3] = {{e[0][0], e[0][1], -rx}, {e[1][0], e[1][1], -ry}, {e[2][0], e[2][1], -1.0}};
    const double rhs[3] = {-e[0][2], -e[1][2], -e[2][2]};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    // A determinant near zero means that the ray runs parallel to the plane, as when the ground is
    // seen edge-on, so there is no single meeting point.
    if (std::fabs(d) < 1e-12) return false;
    double solution[3];
    // Each pass puts the right-hand side in place of one column. The results are x, z and t in
    // that order, and t is the view depth because the ray's z component is 1.
    for (int column = 0; column < 3; ++column) {
        double replaced[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) replaced[r][c] = c == column ? rhs[r] : m[r][c];
        solution[column] = det(replaced) / d;
    }
    // Behind the eye the ray never meets the plane.
    if (solution[2] <= 0.0 || !std::isfinite(solution[0]) || !std::isfinite(solution[1])) return false;
    // The output is written only on success; after a false return the caller's point is as it was.
    point = SVector(solution[0], 0.0, solution[1]);
    return true;
}

void drawFrameLine3D(const SVector& a, const SVector& b)
{
    setVertexFromVector(kLineScratchA, a.x, a.y, a.z);
    setVertexFromVector(kLineScratchB, b.x, b.y, b.z);
    // The ends are copied because clipping moves them. A cut end has new view coordinates and so
    // must be projected again before its pixel is used; a segment wholly outside the view is
    // dropped.
    EngineVertex p = gEngineVertices[kLineScratchA];
    EngineVertex q = gEngineVertices[kLineScratchB];
    if (vertexClipped(p) || vertexClipped(q)) {
        if (!clipSegment3D(p, q)) return;
        projectPointNoClip(p);
        projectPointNoClip(q);
    }
    drawClippedLine(p.sx >> 16, p.sy >> 16, q.sx >> 16, q.sy >> 16);
}

// ---------------------------------------------------------------- view

void CTaxiwayEditor::SetCamera()
{
    // The top view's camera: x east, y north on the screen, z down toward
    // the ground.
    const SVector eye(cameraX / 256.0, -cameraZ / 256.0, cameraY / 256.0);
    if (gGlobe) {
        // Camera coordinates are in 1/256 ft, and cameraZ is negative above the ground: cameraZ =
        // -256000 puts the viewer 1,000 ft up.
        const SPosition position = origin.OffsetBy(eye);
        gGlobe->SetViewerPosition(position);
        gGlobe->GetElevation(position, true);
    }
    CModelEditor::SetCamera();
}

void CTaxiwayEditor::ResetView()
{
    CModelEditor::ResetView();
    SVector min, max;
    graph.GetBounds(min, max);
    // Centres the camera on the graph in units of 1/256 ft: bounds from 0 to 1,000 ft give 128000.
    // The graph's z, north, goes into the camera's y.
    cameraX = static_cast<int32_t>(std::lround((min.x + max.x) / 2.0 * 256.0));
    cameraY = static_cast<int32_t>(std::lround((min.z + max.z) / 2.0 * 256.0));
    const double extent = std::max(max.x - min.x, max.z - min.z);
    // Without an extent there is no distance to work out, so the view is only centred and the
    // angles and distance stay as the base class reset them.
    if (extent <= 0.0) return;
    pitch = kLookDown;
    heading = 0;
    bank = 0;
    // The distance at which half the extent spans half the screen's height:
    // a view offset y at depth z lands d y / z pixels from the centre, and
    // the view matrix (as each frame starts it) scales y by the zoom.
    buildViewMatrix(0, 0, 0);
    // Pixels per unit of y/z, with the zoom included from the 16.16 matrix element. The absolute
    // value is taken because only the size of the scale matters, not which way screen y runs.
    const double d = std::fabs(screenMap().d * gViewMatrix[4] / 65536.0);
    const double halfHeight = gFrameBuffer.ySize / 2.0;
    if (d <= 0.0 || halfHeight <= 0.0) return;
    // Half the extent in 1/256 ft is extent * 128. With an extent of 2,000 ft and both d and
    // halfHeight at 240, the distance is 256000 units, or 1,000 ft.
    const double distance = extent * 128.0 * d / halfHeight;
    // The cap keeps a huge extent inside the range of int32_t, and the minus sign puts the camera
    // above the ground.
    cameraZ = -static_cast<int32_t>(std::min(distance, 2.0e9));
}

void CTaxiwayEditor::Draw()
{
    graph.Validate();
    if (showGlobe && gGlobe) {
        gGlobe->SetFlags(32);
        gGlobe->SetVisibility(26400.0);
        if (gSituation) gSituation->SetAmbientLevel(0.9f);
        gGlobe->Draw();
        // Puts the editor's own camera in force again after the globe has been drawn, for
        // everything that follows.
        SetCamera();
    }
    drawAxes3D();
    polygons.showMarkings = gTaxiwaySelection.showMarkings;
    polygons.selectedPolygon = gTaxiwaySelection.polygon;
    polygons.Draw();
    gColor = kRubberBandColour;
    // Consecutive points are joined and the outline stays open; DrawModeFeedback adds the piece
    // from the last point to the mouse. The points are stored as latitude and longitude and
    // converted on each draw, so they follow a change of origin. Heights are dropped to keep the
    // lines on the plane y = 0.
    for (size_t i = 1; i < padPoints.size(); ++i) {
        const SVector a = SPosition(padPoints[i - 1].x, padPoints[i - 1].y, 0.0).VectorFrom(origin);
        const SVector b = SPosition(padPoints[i].x, padPoints[i].y, 0.0).VectorFrom(origin);
        drawFrameLine3D(SVector(a.x, 0, a.z), SVector(b.x, 0, b.z));
    }
    graph.DrawMap(gTaxiwaySelection.node, gTaxiwaySelection.edge);
    if (gTaxiwaySelection.showLights) lights.DrawPreview();
    gColor = kPathColour;
    // Shows the results of the two path modes until they are replaced or cleared; a list of fewer
    // than two entries draws nothing.
    for (size_t i = 1; i < pathNodes.size(); ++i) drawFrameLine3D(pathNodes[i - 1]->loc, pathNodes[i]->loc);
    for (size_t i = 1; i < pathPoints.size(); ++i) drawFrameLine3D(pathPoints[i - 1].loc, pathPoints[i].loc);
    int32_t x = 0, y = 0;
    // Leaves x and y untouched and returns false when the point is clipped, so both marks below
    // are drawn only at a pixel just computed.
    auto project = [&](const SVector& p) {
        setVertexFromVector(0, p.x, p.y, p.z);
        if (vertexClipped(gEngineVertices[0])) return false;
        x = gEngineVertices[0].sx >> 16;
        y = gEngineVertices[0].sy >> 16;
        return true;
    };
    if (gTaxiwaySelection.cursorValid && project(gTaxiwaySelection.cursor)) {
        // The arms are measured in pixels, so the cross keeps its size at every zoom.
        gColor = kCursorColour;
        drawClippedLine(x - 5, y, x + 5, y);
        drawClippedLine(x, y - 5, x, y + 5);
    }
    if (gTaxiwaySelection.vertex && project(*gTaxiwaySelection.vertex)) {
        gColor = kVertexColour;
        drawClippedLine(x, y, x + 1, y);
        drawClippedLine(x, y + 1, x + 1, y + 1);
    }
}

// ---------------------------------------------------------------- mouse

void CTaxiwayEditor::SelectAt(const SVector& ground, bool groundValid)
{
    const int32_t mx = gCadMouse.x, my = gCadMouse.y;
    // Clearing first means that a click on empty ground deselects. kSelectPoint has no case below,
    // so with it a click does no more than this.
    ClearSelection();
    switch (selectionKind) {
        case kSelectNode:
            gTaxiwaySelection.node = graph.PickNode(mx, my);
            break;
        case kSelectEdge:
            gTaxiwaySelection.edge = graph.PickEdge(mx, my);
            break;
        case kSelectPolygon: {
            // The smallest polygon under the mouse.
            double best = 0.0;
            // Polygons are tested against the ground point, not the pixel, so without a valid one
            // the loop does not run and nothing is selected.
            for (int32_t i = 0; groundValid && i < polygons.GetPolygonCount(); ++i) {
                CComplexPolygon* polygon = polygons.GetPolygon(i);
                if (!polygon->ContainsPoint(ground)) continue;
                const double area = polygon->Area();
                // The first hit is taken whatever its area, then only a smaller one replaces it:
                // areas 5000, 800 and 3000 leave the 800 one. A small polygon lying on a large one
                // can thus still be picked.
                if (!gTaxiwaySelection.polygon || area < best) {
                    gTaxiwaySelection.polygon = polygon;
                    best = area;
                }
            }
            break;
        }
        case kSelectVertex:
            gTaxiwaySelection.vertex = polygons.PickVertex(mx, my);
            break;
        default:
            break;
    }
}

CTaxiwayNode* CTaxiwayEditor::PickSecondNode()
{
    CTaxiwayNode* node = graph.PickNode(gCadMouse.x, gCadMouse.y);
    if (!node) return nullptr;
    // A click that misses every node returns before this point, so the step changes only once a
    // first node is held.
    if (step == 0) {
        firstNode = node;
        step = 1;
        return nullptr;
    }
    // A second click on the first node counts as no choice, which keeps an edge or a merge from
    // having the same node at both ends; the mode goes on waiting.
    return node == firstNode ? nullptr : node;
}

void CTaxiwayEditor::HandleClick(const SVector& ground, bool groundValid)
{
    const int32_t mx = gCadMouse.x, my = gCadMouse.y;
    auto done = [&] { SetMode(kTaxiSelect); };
    switch (mode) {
        case kTaxiSelect:
            SelectAt(ground, groundValid);
            break;
        case kTaxiMoveNode:
            // The first click grabs the node and notes where it stood. Interact then moves it with
            // the mouse on each pass, so the second click has only to end the mode.
            if (step == 0) {
                gTaxiwaySelection.node = graph.PickNode(mx, my);
                if (!gTaxiwaySelection.node) break;
                anchor = gTaxiwaySelection.node->loc;
                step = 1;
            } else {
                done();
            }
            break;
        case kTaxiAddEdge:
            if (CTaxiwayNode* node = PickSecondNode()) {
                graph.AddEdge(firstNode, node, defaultThickness, kTaxiwayEdgeTaxiway);
                done();
            }
            break;
        case kTaxiAddNode:
            if (!groundValid) break;
            graph.FindOrAddNode(ground);
            done();
            break;
        case kTaxiAddPolygon:
            if (!groundValid) break;
            // Near an existing vertex the point takes that vertex's exact position, so adjoining
            // polygons can meet without a gap. The mode stays open for more points until
            // HandleRightClick makes the polygon.
            if (const SComplexVertex* near = polygons.FindVertexNear(ground, kVertexSnap)) AddPadPoint(*near);
            else AddPadPoint(ground);
            break;
        case kTaxiSnapEdge: {
            CTaxiwayEdge* edge = graph.PickEdge(mx, my);
            if (!edge) break;
            if (step == 0) {
                firstEdge = edge;
                step = 1;
            } else if (edge != firstEdge) {
                // The first edge picked is the first argument. Both the held edge and the
                // selection are dropped afterwards, so that neither goes on pointing at an edge
                // the join may have replaced.
                graph.JoinEdges(firstEdge, edge);
                firstEdge = nullptr;
                ClearSelection();
                done();
            }
            break;
        }
        case kTaxiCombine:
            if (CTaxiwayNode* node = PickSecondNode()) {
                // The node clicked first stays and the second goes. The merge has to come before
                // the removal because it still needs the second node, and the selection is cleared
                // in case it pointed there.
                graph.MergeNodePair(firstNode, node);
                graph.RemoveNode(node);
                ClearSelection();
                done();
            }
            break;
        case kTaxiAddLine: {
            if (!groundValid) break;
            // Each click ends one edge and begins the next: clicks at A, B and C give the edges
            // A-B and B-C. The first click only sets the starting node, and a click that finds the
            // same node again adds no edge.
            CTaxiwayNode* node = graph.FindOrAddNode(ground);
            if (step > 0 && firstNode && firstNode != node)
                graph.AddEdge(firstNode, node, defaultThickness, kTaxiwayEdgeTaxiway);
            firstNode = node;
            step = 1;
            break;
        }
        case kTaxiMouseThickness:
        case kTaxiOffset:
            if (!groundValid) break;
            // Both modes measure from a first ground click to a second. Clicks 75 ft apart give a
            // thickness of 75, while the offset mode uses the direction of the difference as well.
            if (step == 0) {
                anchor = ground;
                step = 1;
            } else if (mode == kTaxiMouseThickness) {
                ApplyThickness(static_cast<float>((ground - anchor).Length()));
                done();
            } else {
                const SVector offset = ground - anchor;
                // The polygons are moved by the same offset as the graph's taxiways, so that
                // pavement and centre lines stay together.
                graph.TranslateTaxiways(offset);
                for (int32_t i = 0; i < polygons.GetPolygonCount(); ++i) polygons.GetPolygon(i)->Translate(offset);
                polygons.Sort();
                done();
            }
            break;
        case kTaxiChangeThickness:
            // A click on an edge gives it the default thickness, a miss changes nothing, and the
            // mode stays open for further edges.
            if (CTaxiwayEdge* edge = graph.PickEdge(mx, my)) edge->thickness = defaultThickness;
            break;
        case kTaxiMoveVertex:
            if (step == 0) {
                gTaxiwaySelection.vertex = polygons.PickVertex(mx, my);
                if (!gTaxiwaySelection.vertex) break;
                anchor = *gTaxiwaySelection.vertex;
                step = 1;
            } else {
                // Sorting waits for the last click, when the vertex has reached its final place.
                polygons.Sort();
                done();
            }
            break;
        case kTaxiPathNode:
            if (CTaxiwayNode* node = PickSecondNode()) {
                double cost = 0.0;
                pathNodes.clear();
                graph.SearchPath(firstNode, node, pathNodes, cost);
                done();
            }
            break;
        case kTaxiPathPoint:
            if (!groundValid) break;
            // Three clicks are needed: the start, a point that gives the heading there, and the
            // destination. For a second point due east of the start, atan2(100, 0) gives about
            // 1.57 radians; headings west of north come out negative.
            if (step == 0) {
                anchor = ground;
                step = 1;
            } else if (step == 1) {
                // 0 north, growing toward east.
                pathHeading = static_cast<float>(std::atan2(ground.x - anchor.x, ground.z - anchor.z));
                step = 2;
            } else {
                double length = 0.0;
                pathPoints.clear();
                // The route search takes geographic positions, so both frame points are converted
                // through the origin.
                graph.FindRoute(origin.OffsetBy(anchor), origin.OffsetBy(ground), pathHeading, pathPoints, length);
                done();
            }
            break;
        case kTaxiPlaceSource:
        case kTaxiPlaceSink:
            // A node holds one flow value, so placing a sink on a source replaces it. The mode
            // stays open for more nodes.
            if (CTaxiwayNode* node = graph.PickNode(mx, my))
                node->flow = mode == kTaxiPlaceSource ? kTaxiwayFlowSource : kTaxiwayFlowSink;
            break;
        case kTaxiMovePolygon:
            if (step == 0) {
                if (!groundValid) break;
                // SelectAt goes by selectionKind, so the user's choice is set aside for the call
                // and put back, whether or not a polygon was hit.
                const int32_t kind = selectionKind;
                selectionKind = kSelectPolygon;
                SelectAt(ground, groundValid);
                selectionKind = kind;
                if (!gTaxiwaySelection.polygon) break;
                // anchor keeps the starting point while polygonAnchor follows the mouse, so their
                // difference is the distance moved so far.
                anchor = ground;
                polygonAnchor = ground;
                step = 1;
            } else {
                polygons.Sort();
                done();
            }
            break;
        default:
            break;
    }
}

void CTaxiwayEditor::HandleRightClick()
{
    // The modes handled here are ones that HandleClick keeps open after every click. Edges,
    // thicknesses and flows were already applied click by click and stay; only the pad polygon is
    // still to be made.
    switch (mode) {
        case kTaxiAddPolygon:
            MakePadPolygon();
            SetMode(kTaxiSelect);
            break;
        case kTaxiAddLine:
        case kTaxiChangeThickness:
        case kTaxiPlaceSource:
        case kTaxiPlaceSink:
            // Forgets the end of the last line, so that a new line does not continue from it.
            firstNode = nullptr;
            SetMode(kTaxiSelect);
            break;
        default:
            break;
    }
}

void CTaxiwayEditor::DrawModeFeedback(bool groundValid, const SVector& ground)
{
    gColor = kRubberBandColour;
    if (mode == kTaxiAddEdge && step == 1 && firstNode) {
        // The preview appears only with the mouse over a node, since an edge can end nowhere else.
        if (const CTaxiwayNode* node = graph.PickNode(gCadMouse.x, gCadMouse.y))
            drawFrameLine3D(firstNode->loc, node->loc);
    } else if (mode == kTaxiAddPolygon && !padPoints.empty() && groundValid) {
        const SPadCoord& last = padPoints.back();
        const SVector a = SPosition(last.x, last.y, 0.0).VectorFrom(origin);
        drawFrameLine3D(SVector(a.x, 0, a.z), ground);
    }
}

void CTaxiwayEditor::Interact()
{
    SVector ground;
    const bool groundValid = taxiwayGroundPoint(gCadMouse.x, gCadMouse.y, ground);
    // When the ray misses the ground, the cursor mark stays at the last point that was valid.
    if (groundValid) {
        gTaxiwaySelection.cursor = ground;
        gTaxiwaySelection.cursorValid = true;
    }
    // What follows the mouse while a move is under way.
    if (groundValid && step == 1) {
        // Step 1 means that the first click has grabbed something. The move is done before the
        // buttons are looked at, so the closing click leaves the object at the point clicked.
        if (mode == kTaxiMoveNode && gTaxiwaySelection.node) {
            graph.MoveNode(gTaxiwaySelection.node, SVector(ground.x, 0.0, ground.z));
        } else if (mode == kTaxiMoveVertex && gTaxiwaySelection.vertex) {
            // The cast assigns the position alone and leaves the vertex's other fields as they
            // are.
            static_cast<SVector&>(*gTaxiwaySelection.vertex) = ground;
        } else if (mode == kTaxiMovePolygon && gTaxiwaySelection.polygon) {
            // Translate adds to the present position, so only the movement since the last pass may
            // be given. With the mouse at 0, 10 and 15 ft the steps are 10 and 5; without moving
            // polygonAnchor along they would be 10 and 15.
            gTaxiwaySelection.polygon->Translate(ground - polygonAnchor);
            polygonAnchor = ground;
        }
    }
    DrawModeFeedback(groundValid, ground);
    if (IsLeftButtonPressed()) {
        // The press is cleared before it is handled, so that one press acts once and not again on
        // the next pass.
        ClearLeftButton();
        HandleClick(ground, groundValid);
    }
    if (IsRightButtonPressed()) {
        ClearRightButton();
        HandleRightClick();
    }
}
