// The graph on the editor's map: picking nodes and edges under a pixel and
// drawing edges, nodes and the runway table through the current 3-D window.
#include <cmath>

#include "render/images/color_tables.h"
#include "render/draw2d/draw2d.h"
#include "render/input/console_input.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "scenery/taxiways/taxiway_geometry.h"
#include "scenery/taxiways/taxiway_graph.h"

// Turns frame points into pixels through the renderer's first vertex slot, then either measures
// pixel distances to find what was clicked or draws lines in the current colour. The 3-D window
// must be set up before a call, since picking and drawing both depend on its projection. DrawMap
// paints edges, then nodes, then runway outlines, so later items cover earlier ones. Picking
// leaves the graph alone, but projection overwrites the shared vertex slot and drawing changes the
// global colour.
bool gTaxiwayStepDrawing = false;

namespace {

// Starting distance in pixels, not a click tolerance: the nearest candidate wins however far it is
// from the pixel, so a caller wanting a limit must test it.
constexpr double kNoPick = 1000000.0;

// The screen pixel of a frame point; false when it does not project.
bool project(const SVector& p, int32_t& x, int32_t& y)
{
    // Slot 0 is reused by each call, so the pixel is copied out before the next point is
    // projected.
    setVertexFromVector(0, p.x, p.y, p.z);
    const EngineVertex& v = gEngineVertices[0];
    if (v.sx < 0) return false;  // the word holds clip flags
    // Screen coordinates are fixed point with 16 fraction bits: 6553600 becomes pixel 100.
    x = v.sx >> 16;
    y = v.sy >> 16;
    return true;
}

// Distance from a pixel to a screen segment when its foot falls on it.
bool pixelToSegment(double px, double py, double x0, double y0, double x1, double y1, double& distance)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    // Both ends on one pixel would divide by zero below; such an edge cannot be picked.
    if (lengthSquared == 0.0) return false;
    // The foot's place along the segment, 0 at the first end and 1 at the second. For (0,0) to
    // (10,0) and pixel (4,3), t is 40 / 100 = 0.4, the foot is (4,0) and the distance 3.
    const double t = ((px - x0) * dx + (py - y0) * dy) / lengthSquared;
    if (t < 0.0 || t > 1.0) return false;
    distance = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
    return true;
}

void drawFrameLine(const SVector& a, const SVector& b)
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A line is dropped whole when either end does not project; clipping only handles ends that
    // have a pixel.
    if (!project(a, x0, y0) || !project(b, x1, y1)) return;
    drawClippedLine(x0, y0, x1, y1);
}

}  // namespace

CTaxiwayNode* CTaxiwayGraph::PickNode(int32_t screenX, int32_t screenY) const
{
    CTaxiwayNode* best = nullptr;
    double bestDistance = kNoPick;
    for (CTaxiwayNode* node : nodeList) {
        int32_t x = 0, y = 0;
        if (!project(node->loc, x, y)) continue;
        const double distance = std::hypot(double(x - screenX), double(y - screenY));
        // The strict comparison leaves a tie with the node earlier in the list.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = node;
        }
    }
    return best;
}

CTaxiwayEdge* CTaxiwayGraph::PickEdge(int32_t screenX, int32_t screenY) const
{
    CTaxiwayEdge* best = nullptr;
    double bestDistance = kNoPick;
    for (CTaxiwayEdge* edge : edgeList) {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!project(edge->node1->loc, x0, y0) || !project(edge->node2->loc, x1, y1)) continue;
        // The ends are passed by address and the distance is measured to them after clipping, so
        // the foot has to fall on the clipped part of the edge.
        if (!clipLine(&x0, &y0, &x1, &y1)) continue;
        double distance = 0.0;
        if (!pixelToSegment(screenX, screenY, x0, y0, x1, y1, distance)) continue;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = edge;
        }
    }
    return best;
}

void CTaxiwayGraph::DrawMap(const CTaxiwayNode* selectedNode, const CTaxiwayEdge* selectedEdge) const
{
    for (const CTaxiwayEdge* edge : edgeList) {
        // Selection outranks the runway colour, which outranks the colour validation wrote; 0
        // there means none was set and gives 3.
        if (edge == selectedEdge) gColor = 255;
        else if (edge->IsRunway()) gColor = 7;
        else gColor = static_cast<uint32_t>(edge->colour ? edge->colour : 3);
        drawFrameLine(edge->node1->loc, edge->node2->loc);
        if (gTaxiwayStepDrawing) showConsoleFrame();
    }
    for (const CTaxiwayNode* node : nodeList) {
        // The flow colours come before the validation colour, so a source or sink does not show
        // what validation wrote to it.
        if (node == selectedNode) gColor = 252;
        else if (node->flow == kTaxiwayFlowSource) gColor = 250;
        else if (node->flow == kTaxiwayFlowSink) gColor = 249;
        else gColor = static_cast<uint32_t>(node->colour ? node->colour : 4);
        int32_t x = 0, y = 0;
        if (!project(node->loc, x, y)) continue;
        // A 2 x 2 dot, each row clipped to the window.
        drawClippedLine(x, y, x + 1, y);
        drawClippedLine(x, y + 1, x + 1, y + 1);
    }
    gColor = 255;
    for (int32_t i = 0; i < runwayCount; ++i) {
        const STaxiwayRunway& runway = runways[i];
        const SVector side = rightNormal(runway.end - runway.start) * (runway.width / 2.0);
        // The corners run around the outline, up the right side and back down the left, so joining
        // each to the next draws the rectangle; the modulo closes it from corner 3 to corner 0.
        const SVector corners[4] = {runway.start + side, runway.end + side, runway.end - side, runway.start - side};
        for (int k = 0; k < 4; ++k) drawFrameLine(corners[k], corners[(k + 1) % 4]);
    }
}
