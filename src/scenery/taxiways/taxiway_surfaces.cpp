// Surface generation: every node of a tidied graph emits the pieces that
// meet at it (bends, filleted aprons in junction corners, half-edge pavement,
// painted lines 3 ft inside the pavement edges and on the centreline with
// lead lines onto runways, blue edge lights 4 ft outside and green
// centreline lights). Runway edges only shape the taxiway pieces meeting them.
#include <algorithm>
#include <cmath>

#include "platform/assertion.h"
#include "scenery/polygons/corner_arc.h"
#include "scenery/polygons/planar_predicates.h"
#include "scenery/taxiways/taxiway_geometry.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_polygon.h"

namespace {

constexpr double kStraight = 0.0872664626;  // 5 degrees
constexpr double kMarkingInset = 3.0;       // painted lines inside the pavement edge
constexpr double kLightOutset = 4.0;        // edge lights outside it
constexpr double kLeadOff = 200.0;          // lead line along a runway the taxiway comes from
constexpr double kLeadOn = 250.0;           // lead line along a runway the taxiway goes onto
constexpr int kArcPoints = 5;

enum : int32_t { kPartPavement = 1, kPartMarkings = 2, kPartCentreline = 4, kPartLights = 8 };

// The geometry of one pair of edges E, F meeting at P: E from its far end Q,
// F to its far end R.
struct SCorner {
    const CTaxiwayNode* p;
    const CTaxiwayEdge* e;
    const CTaxiwayEdge* f;
    // Each node builds its half of an edge, out to the midpoints mE and mF, and the node at the
    // far end builds the other half up to the same midpoint. wE and wF are half widths.
    SVector P, Q, R, mE, mF;
    double wE, wF;

    SCorner(const CTaxiwayNode* node, const CTaxiwayEdge* edgeE, const CTaxiwayEdge* edgeF)
        : p(node), e(edgeE), f(edgeF)
    {
        P = node->loc;
        Q = node->OtherEnd(edgeE)->loc;
        R = node->OtherEnd(edgeF)->loc;
        mE = (P + Q) / 2.0;
        mF = (P + R) / 2.0;
        wE = edgeE->thickness / 2.0;
        wF = edgeF->thickness / 2.0;
    }
    // Sides are taken along the path Q to P to R, so E is followed toward the node and F away from
    // it. That puts rightE, rightCorner and rightF on one continuous side of the pair.
    SVector rightE(double d) const { return mE + rightNormal(P - mE) * d; }
    SVector leftE(double d) const { return mE - rightNormal(P - mE) * d; }
    SVector rightF(double d) const { return mF + rightNormal(mF - P) * d; }
    SVector leftF(double d) const { return mF - rightNormal(mF - P) * d; }
    SVector rightCorner(double dE, double dF) const
    {
        SVector out;
        offsetCorner(out, mE, P, mF, dE, dF);
        return out;
    }
    SVector leftCorner(double dE, double dF) const
    {
        SVector out;
        offsetCornerReversed(out, mE, P, mF, dE, dF);
        return out;
    }
    double turn() const { return turnAngle(Q, P, R); }
    // The fillet's tangent length; false when the pair gets no fillet.
    bool tangent(double& t) const
    {
        // Two runways are never rounded into each other, and a turn under 5 degrees counts as
        // straight. The half lengths stop the arc from starting beyond an edge's midpoint: half
        // widths of 25 and 20 with edges 300 and 30 ft long give min(25, 20, 150, 15) = 15. When
        // false is returned, t is left untouched.
        if (e->IsRunway() && f->IsRunway()) return false;
        if (std::fabs(turn()) < kStraight) return false;
        t = std::min({wE, wF, e->length / 2.0, f->length / 2.0});
        return true;
    }
};

SVector along(const SVector& from, const SVector& toward, double distance)
{
    SVector d = toward - from;
    d.SetLength(distance);
    return from + d;
}

}  // namespace

// Decides whether a line may be led along this runway edge. The runway record is found by
// geometry: of those running within about 26 degrees of the edge, in either sense, the one closest
// to the node is used. Without a match the line is allowed.
bool CTaxiwayGraph::LeadLineAllowed(const CTaxiwayNode* node, const CTaxiwayEdge* edge) const
{
    const SVector far = node->OtherEnd(edge)->loc;
    const SVector direction = (far - node->loc).GetNormalized();
    const STaxiwayRunway* nearest = nullptr;
    double nearestDistance = 0.0;
    for (int32_t i = 0; i < runwayCount; ++i) {
        const STaxiwayRunway& runway = runways[i];
        const SVector runwayDirection = (runway.end - runway.start).GetNormalized();
        if (std::fabs(runwayDirection.Dot(direction)) <= 0.9) continue;
        double distance = 0.0;
        if (!distanceToSegment(runway.start, runway.end, node->loc, distance)) continue;
        if (!nearest || distance < nearestDistance) {
            nearest = &runway;
            nearestDistance = distance;
        }
    }
    if (!nearest) return true;
    const SVector axis = nearest->end - nearest->start;
    const double lengthSquared = axis.Dot(axis);
    if (lengthSquared == 0.0) return true;
    // t and m place the node and the edge's far end along the runway, 0 at its start and 1 at its
    // end. A node at 0.7 gets false when the far end lies at 0.9 and true when it lies at 0.4; for
    // a node at 0.3 a far end at 0.1 gives false.
    const double t = (node->loc - nearest->start).Dot(axis) / lengthSquared;
    const double m = (far - nearest->start).Dot(axis) / lengthSquared;
    // The lead line runs toward the nearer runway end only.
    return !((t > 0.5 && m > t) || (t <= 0.5 && m < t));
}

// Works node by node and appends to polygons and lights, neither of which is emptied here. A plain
// bend of two taxiways is made as one rounded piece; other nodes are taken one corner at a time
// and get half-edges of pavement. The set's current kind is switched before each group of pieces,
// because AddPolygon stamps it, and is put back to pavement after each node.
void CTaxiwayGraph::BuildSurfaces(CTaxiwayPolygonSet& polygons, CTaxiwayLightList& lights, int32_t parts)
{
    ClearNodeFlags();
    ClearEdgeFlags();
    // visited marks nodes already emitted in this run, which is why the flags are cleared first.
    // Two nodes share the midpoint of their edge: the one handled first passes true for !farDone,
    // the second false.
    auto farDone = [](const CTaxiwayNode* p, const CTaxiwayEdge* edge) { return p->OtherEnd(edge)->visited != 0; };
    for (CTaxiwayNode* node : nodeList) {
        node->SortAdjacency();
        const auto& adjacency = node->adjacencyList;
        const size_t n = adjacency.size();
        bool bend = false;
        if (n == 2 && !node->TouchesRunway()) {
            const SCorner probe(node, adjacency[0], adjacency[1]);
            bend = std::fabs(probe.turn()) > kStraight;
        }
        if (bend) {
            const SVector Q0 = node->OtherEnd(adjacency[0])->loc;
            const SVector R0 = node->OtherEnd(adjacency[1])->loc;
            const SVector P0 = node->loc;
            // Twice the signed area of Q0, P0, R0 in x and z. From (0, 0) to (0, 100) and on to
            // (100, 100) it is -10000 and the order stays; with (-100, 100) as the last point it
            // is 10000 and the edges are exchanged, so that the right side of the pair is the
            // inner side below.
            const double twiceArea = Q0.x * P0.z - Q0.z * P0.x + Q0.z * R0.x - Q0.x * R0.z + P0.x * R0.z - P0.z * R0.x;
            // Built for a right turn; a left turn is the same pair seen from the other end.
            const bool swapped = twiceArea > 0.0001;
            const SCorner c(node, adjacency[swapped ? 1 : 0], adjacency[swapped ? 0 : 1]);
            double t = 0.0;
            const bool hasTangent = c.tangent(t);
            // This holds because the bend test already asked for more than 5 degrees at a node
            // without a runway, and exchanging the edges changes only the sign of the turn.
            VRK_ASSERT(hasTangent);
            if (parts & kPartPavement) {
                polygons.SetCurrentKind(kTaxiwayPavement);
                CTaxiwayPolygon pavement(&polygons);
                pavement.automated = 1;
                // The outline runs along the right side from E to F, crosses to the left and comes
                // back. With a valid arc that makes 1 + 5 + 2 + 5 + 1 = 14 vertices, without one
                // it makes 5.
                pavement.AddVertex(c.rightE(c.wE));
                SCornerArc fillet;
                const double pavementTangent = std::min(c.e->thickness, c.f->thickness) / 2.0;
                const SVector corner = c.rightCorner(c.wE, c.wF);
                if (fillet.Set(c.rightE(c.wE), corner, c.rightF(c.wF), static_cast<float>(pavementTangent), kArcPoints)) {
                    for (const SVector& p : filletPoints(fillet)) pavement.AddVertex(p);
                } else {
                    pavement.AddVertex(corner);
                }
                pavement.AddVertex(c.rightF(c.wF));
                pavement.AddVertex(c.leftF(c.wF));
                if (fillet.valid) {
                    // Growing the inner radius by the full width turns the same arc into the outer
                    // edge, so the inner points have to be taken before this. The points still run
                    // from E to F and are reversed because the outline is now on its way back.
                    fillet.AddToRadius(c.e->thickness);
                    std::vector<SVector> outer = filletPoints(fillet);
                    std::reverse(outer.begin(), outer.end());
                    for (const SVector& p : outer) pavement.AddVertex(p);
                }
                pavement.AddVertex(c.leftE(c.wE));
                if (swapped) pavement.Reverse();
                polygons.AddPolygon(pavement);
            }
            if (parts & kPartMarkings) {
                polygons.SetCurrentKind(kTaxiwayEdgeMarking);
                const double dE = c.wE - kMarkingInset;
                const double dF = c.wF - kMarkingInset;
                SCornerArc fillet = polygons.AddStripeThroughFillet(c.rightE(dE), c.rightCorner(dE, dF), c.rightF(dF), t,
                                                                    1.0, kArcPoints, 255);
                if (fillet.valid) {
                    // The two painted lines lie a full width less both insets apart: 50 - 6 = 44
                    // ft, the same as from 22 ft right to 22 ft left of the centreline.
                    fillet.AddToRadius(static_cast<float>(c.e->thickness - 2.0 * kMarkingInset));
                    polygons.AddStripeFromFillet(c.leftE(dE), c.leftF(dF), fillet, 1.0);
                }
            }
            // Set on the inner pavement edge and widened by half the width, this arc follows the
            // centreline. It is worked out whatever the parts, since both the centreline stripe
            // and the centreline lights use it.
            SCornerArc centre;
            centre.Set(c.rightE(c.wE), c.rightCorner(c.wE, c.wF), c.rightF(c.wF), static_cast<float>(t), kArcPoints);
            if (centre.valid) centre.AddToRadius(static_cast<float>(c.wE));
            if ((parts & kPartCentreline) && centre.valid) {
                polygons.SetCurrentKind(kTaxiwayCentreline);
                polygons.AddStripeFromFillet(c.mE, c.mF, centre, 1.0);
            }
            if (parts & kPartLights) {
                const double dE = c.wE + kLightOutset;
                const double dF = c.wF + kLightOutset;
                const SVector k = c.rightCorner(dE, dF);
                SCornerArc edgeArc = lights.AddFilletLights(kTaxiwayEdgeLight, c.rightE(dE), k, c.rightF(dF), t,
                                                            kTaxiwayLightBlue, kArcPoints);
                lights.AddLightLine(kTaxiwayEdgeLight, k, c.rightE(dE), kTaxiwayLightBlue, !farDone(node, c.e));
                lights.AddLightLine(kTaxiwayEdgeLight, k, c.rightF(dF), kTaxiwayLightBlue, !farDone(node, c.f));
                if (edgeArc.valid) {
                    edgeArc.AddToRadius(static_cast<float>(c.e->thickness + 2.0 * kLightOutset));
                    lights.AddFilletLightRun(kTaxiwayEdgeLight, c.leftE(dE), c.leftF(dF), edgeArc, kTaxiwayLightBlue);
                }
                if (centre.valid)
                    lights.AddFilletLightRun(kTaxiwayCentrelineLight, c.mE, c.mF, centre, kTaxiwayLightGreen);
            }
            polygons.SetCurrentKind(kTaxiwayPavement);
            node->visited = 1;
            continue;
        }
        // Each pass handles the corner between edge e and the next one, f, on the right side of
        // the path from e to f; g is the previous edge. At a node of two edges the pair comes up
        // twice, once for each side, so its centreline is made on the first pass only. A single
        // edge has no corner and goes straight to the pavement step.
        for (size_t i = 0; i < n; ++i) {
            const CTaxiwayEdge* e = adjacency[i];
            const CTaxiwayEdge* f = adjacency[(i + 1) % n];
            const CTaxiwayEdge* g = adjacency[(i + n - 1) % n];
            if (n > 1) {
                const SCorner c(node, e, f);
                double t = 0.0;
                const bool fillet = c.tangent(t);
                const bool eRunway = e->IsRunway();
                const bool fRunway = f->IsRunway();
                if ((parts & kPartPavement) && fillet && turnAngle(c.mE, c.P, c.mF) < 0.0) {
                    polygons.SetCurrentKind(kTaxiwayPavement);
                    polygons.AddFilletPolygon(c.rightE(c.wE), c.rightCorner(c.wE, c.wF), c.rightF(c.wF), t, kArcPoints);
                }
                if ((parts & kPartMarkings) && !(eRunway && fRunway)) {
                    polygons.SetCurrentKind(kTaxiwayEdgeMarking);
                    const double dE = c.wE - kMarkingInset;
                    const double dF = c.wF - kMarkingInset;
                    const SVector start = c.rightE(dE);
                    const SVector corner = c.rightCorner(dE, dF);
                    const SVector end = c.rightF(dF);
                    if (fillet) {
                        // 3 keeps the start point and the arc, 6 the arc and the end point, so
                        // that no edge line is painted along the runway side of the corner; 255
                        // keeps all three.
                        const int32_t stripeParts = fRunway ? 3 : eRunway ? 6 : 255;
                        polygons.AddStripeThroughFillet(start, corner, end, t, 1.0, kArcPoints, stripeParts);
                    } else if (eRunway) {
                        polygons.AddStripe2(corner, end, 1.0);
                    } else if (fRunway) {
                        polygons.AddStripe2(start, corner, 1.0);
                    } else {
                        polygons.AddStripe3(start, corner, end, 1.0);
                    }
                }
                const bool centreHere = n > 2 || i == 0;
                if ((parts & kPartCentreline) && centreHere) {
                    polygons.SetCurrentKind(kTaxiwayCentreline);
                    if (eRunway && !fRunway && LeadLineAllowed(node, e)) {
                        // The lead line is moved 3 ft to the right of the direction of travel, so
                        // it runs beside the runway edge's centre rather than on it. The corner
                        // point moves by the same amount to keep the line parallel to the runway;
                        // without a fillet there is no shift.
                        const SVector shift = fillet ? rightNormal(c.P - c.mE) * kMarkingInset : SVector();
                        const SVector a = along(c.P, c.mE, kLeadOff) + shift;
                        if (fillet)
                            polygons.AddStripeThroughFillet(a, c.P + shift, c.mF, t, 1.0, kArcPoints, 255);
                        else
                            polygons.AddStripe3(a, c.P, c.mF, 1.0);
                    } else if (fRunway && !eRunway && LeadLineAllowed(node, f)) {
                        const SVector shift = fillet ? rightNormal(c.mF - c.P) * kMarkingInset : SVector();
                        const SVector b = along(c.P, c.mF, kLeadOn) + shift;
                        if (fillet)
                            polygons.AddStripeThroughFillet(c.mE, c.P + shift, b, t, 1.0, kArcPoints, 255);
                        else
                            polygons.AddStripe3(c.mE, c.P, b, 1.0);
                    } else if (!eRunway && !fRunway && !node->TouchesRunway() && fillet) {
                        polygons.AddStripeThroughFillet(c.mE, c.P, c.mF, t, 1.0, kArcPoints, 255);
                    }
                }
                if ((parts & kPartLights) && centreHere) {
                    const int32_t kind = kTaxiwayCentrelineLight;
                    const int32_t colour = kTaxiwayLightGreen;
                    if (fillet) {
                        if (eRunway && !fRunway) {
                            if (LeadLineAllowed(node, e)) {
                                const SVector shift = rightNormal(c.P - c.mE) * kMarkingInset;
                                const SVector a = along(c.P, c.mE, kLeadOff) + shift;
                                const SVector centre = c.P + shift;
                                lights.AddFilletLights(kind, a, centre, c.mF, t, colour, kArcPoints);
                                lights.AddLightLine(kind, centre, c.mF, colour, !farDone(node, f));
                                lights.AddLightLine(kind, centre, a, colour, true);
                            }
                        } else if (fRunway && !eRunway) {
                            if (LeadLineAllowed(node, f)) {
                                const SVector shift = rightNormal(c.mF - c.P) * kMarkingInset;
                                const SVector centre = c.P + shift;
                                const SVector b = along(c.P, c.mF, kLeadOn) + shift;
                                lights.AddFilletLights(kind, c.mE, centre, b, t, colour, kArcPoints);
                                lights.AddLightLine(kind, centre, c.mE, colour, !farDone(node, e));
                                lights.AddLightLine(kind, centre, b, colour, true);
                            }
                        } else if (!eRunway && !fRunway && !node->TouchesRunway()) {
                            lights.AddFilletLights(kind, c.mE, c.P, c.mF, t, colour, kArcPoints);
                            lights.AddLightLine(kind, c.P, c.mE, colour, !farDone(node, e));
                            lights.AddLightLine(kind, c.P, c.mF, colour, !farDone(node, f));
                        }
                    } else if (!eRunway && !fRunway && !node->TouchesRunway()) {
                        lights.AddLightLine(kind, c.P, c.mE, colour, !farDone(node, e));
                        lights.AddLightLine(kind, c.P, c.mF, colour, !farDone(node, f));
                    }
                }
                if ((parts & kPartLights) && !(eRunway && fRunway)) {
                    const double dE = c.wE + kLightOutset;
                    const double dF = c.wF + kLightOutset;
                    const SVector s = c.rightE(dE);
                    const SVector k = c.rightCorner(dE, dF);
                    const SVector tt = c.rightF(dF);
                    if (fillet) lights.AddFilletLights(kTaxiwayEdgeLight, s, k, tt, t, kTaxiwayLightBlue, kArcPoints);
                    // No run of lights is laid along a runway edge. The two flags go with the two
                    // ends of each run: the corner k gets false in both calls, the midpoint end
                    // gets true from the first of the edge's two nodes.
                    if (!fRunway)
                        lights.AddLightLine2(kTaxiwayEdgeLight, k, tt, kTaxiwayLightBlue, false, !farDone(node, f));
                    if (!eRunway)
                        lights.AddLightLine2(kTaxiwayEdgeLight, s, k, kTaxiwayLightBlue, !farDone(node, e), false);
                }
            }
            if ((parts & kPartPavement) && e->IsTaxiway() && !e->noPolygon) {
                polygons.SetCurrentKind(kTaxiwayPavement);
                const SCorner c(node, e, n > 1 ? f : e);
                CTaxiwayPolygon half(&polygons);
                half.automated = 1;
                half.AddVertex(c.leftE(c.wE));
                half.AddVertex(c.rightE(c.wE));
                if (n == 1) {
                    // An edge that ends here is closed square across the node: a 100 ft edge 50 ft
                    // wide adds a 50 by 50 ft piece. The corner was built with e on both sides, so
                    // only its E side is of use.
                    const SVector right = rightNormal(c.P - c.mE) * c.wE;
                    half.AddVertex(c.P + right);
                    half.AddVertex(c.P - right);
                } else {
                    half.AddVertex(c.rightCorner(c.wE, c.wF));
                    half.AddVertex(c.P);
                    // The left corner is formed with the previous edge. It falls on the point that
                    // edge uses as its right corner, and both pieces include P, so neighbouring
                    // pieces meet along the line between the two.
                    const SCorner left(node, e, g);
                    half.AddVertex(left.leftCorner(left.wE, left.wF));
                }
                polygons.AddPolygon(half);
            }
        }
        polygons.SetCurrentKind(kTaxiwayPavement);
        node->visited = 1;
    }
    Validate();
}
