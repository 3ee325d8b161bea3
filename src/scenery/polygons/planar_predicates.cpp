/*
 * Works out how points, segments and lines lie to each other in the horizontal plane. orient2D's
 * signed area decides crossing and touching without finding a point, while slopeCrossing computes
 * the meeting point for the intersection functions, and distanceToSegment builds on
 * lineIntersection. The templates hold the shared steps, so the double and float segment
 * intersections differ only in precision. No state is kept between calls; results come back
 * through return values and reference arguments.
 */
#include "scenery/polygons/planar_predicates.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"

namespace {

bool sameXZ(const SVector& a, const SVector& b) { return a.x == b.x && a.z == b.z; }
bool sameVector(const SVector& a, const SVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The ends may come in either order, and touching counts: 0 to 5 overlaps 9 to 5.
template <typename Real>
bool rangesOverlap(Real a0, Real a1, Real b0, Real b1)
{
    return std::max(a0, a1) >= std::min(b0, b1) && std::max(b0, b1) >= std::min(a0, a1);
}

// A point of the plane in the precision a caller works in: SVector carries
// doubles, the perimeter trace of models works in floats throughout.
template <typename Real>
struct SPlanePoint {
    Real x, y, z;
};

template <typename Real, typename Point>
SPlanePoint<Real> planePoint(const Point& p)
{
    return {static_cast<Real>(p.x), static_cast<Real>(p.y), static_cast<Real>(p.z)};
}

// The crossing of line ab with line cd (d anchoring the second line), by the
// slope formulas; false when both are vertical or the slopes are equal.
template <typename Real>
bool slopeCrossing(const SPlanePoint<Real>& a, const SPlanePoint<Real>& b, const SPlanePoint<Real>& c,
                   const SPlanePoint<Real>& d, SPlanePoint<Real>& out)
{
    const bool abVertical = a.x == b.x;
    const bool cdVertical = c.x == d.x;
    // A vertical line has no slope, so the division is skipped; the 0 put in its place is not used
    // below.
    const Real m1 = abVertical ? Real(0) : (b.z - a.z) / (b.x - a.x);
    const Real m2 = cdVertical ? Real(0) : (d.z - c.z) / (d.x - c.x);
    if (abVertical && cdVertical) return false;
    if (abVertical) {
        out.x = a.x;
        out.z = (a.x - d.x) * m2 + d.z;
        return true;
    }
    if (cdVertical) {
        out.x = d.x;
        out.z = (d.x - a.x) * m1 + a.z;
        return true;
    }
    if (m1 == m2) return false;
    // Both lines are set to the same z and solved for x. For (0,0)-(2,2) and (0,2)-(2,0) in x and
    // z the slopes are 1 and -1, so x = 2 / 2 = 1 and z = 2 / 2 = 1. y is left as it came.
    out.x = (m1 * a.x + d.z - m2 * d.x - a.z) / (m1 - m2);
    out.z = ((m2 * a.x + d.z) * m1 - m2 * a.z - m1 * m2 * d.x) / (m1 - m2);
    return true;
}

bool slopeCrossing(const SVector& a, const SVector& b, const SVector& c, const SVector& d, SVector& out)
{
    SPlanePoint<double> point = planePoint<double>(out);
    if (!slopeCrossing(planePoint<double>(a), planePoint<double>(b), planePoint<double>(c), planePoint<double>(d),
                       point))
        return false;
    out.x = point.x;
    out.z = point.z;
    return true;
}

template <typename Real>
Real paramAlongT(const SPlanePoint<Real>& a, const SPlanePoint<Real>& b, const SPlanePoint<Real>& p)
{
    const Real dx = b.x - a.x;
    const Real dz = b.z - a.z;
    if (dx == Real(0) && dz == Real(0)) return Real(0);
    // Dividing by the longer extent avoids a zero or tiny divisor. The result is not clamped: on
    // (0,0)-(10,1) a p with x = 12 gives 1.2.
    if (std::fabs(dx) >= std::fabs(dz)) return (p.x - a.x) / dx;
    return (p.z - a.z) / dz;
}

template <typename Real>
bool segmentIntersectionT(const SPlanePoint<Real>& a, const SPlanePoint<Real>& b, const SPlanePoint<Real>& c,
                          const SPlanePoint<Real>& d, Real& t, SPlanePoint<Real>& point, bool& located)
{
    // The early returns leave these values, so the callers know that no point was computed.
    t = Real(-1);
    located = false;
    if (!rangesOverlap(a.x, b.x, c.x, d.x) || !rangesOverlap(a.z, b.z, c.z, d.z)) return false;
    // The y components of (c - a) x (b - a) and (d - a) x (b - a): both
    // non-zero with one sign puts c and d on the same side of ab.
    const Real abx = b.x - a.x, abz = b.z - a.z;
    // This shows only that cd reaches the line through ab; whether the meeting lies within ab is
    // left to the range of t at the end. A zero goes on, so touching and collinear segments are
    // not lost here.
    const Real s1 = (c.z - a.z) * abx - (c.x - a.x) * abz;
    const Real s2 = (d.z - a.z) * abx - (d.x - a.x) * abz;
    if (s1 != Real(0) && s2 != Real(0) && (s1 > Real(0)) == (s2 > Real(0))) return false;

    located = true;
    point = a;
    const bool abVertical = a.x == b.x;
    const bool cdVertical = c.x == d.x;
    if (abVertical && cdVertical) {
        // Overlapping vertical segments: any point of the overlap will do.
        point.x = std::min(c.x, d.x);
        // The lower end of the overlap: z from 0 to 10 against 4 to 12 gives 4, so t is 0.4, or
        // 0.6 when ab runs from 10 down to 0.
        point.z = std::max(std::min(a.z, b.z), std::min(c.z, d.z));
        point.y = a.y;
    } else if (!slopeCrossing(a, b, c, d, point)) {
        // Equal slopes: a collinear overlap, met at the nearer of c and d.
        point = paramAlongT(a, b, d) < paramAlongT(a, b, c) ? d : c;
    }
    t = paramAlongT(a, b, point);
    // On an ab 10 long the slack reaches 0.1 past either end. t and point stay set when the answer
    // is false.
    return t >= Real(-0.01) && t <= Real(1.01);
}

}  // namespace

double orient2D(const SVector& a, const SVector& b, const SVector& c)
{
    // Twice the signed area of the triangle: (0,0), (1,0), (0,1) in x and z gives 1.
    return a.x * b.z - a.z * b.x + a.z * c.x - a.x * c.z + b.x * c.z - b.z * c.x;
}

bool segmentsCross(const SVector& a, const SVector& b, const SVector& c, const SVector& d)
{
    const double abc = orient2D(a, b, c);
    const double abd = orient2D(a, b, d);
    const double cda = orient2D(c, d, a);
    const double cdb = orient2D(c, d, b);
    // Near-zero orientations are endpoints on the other line: not a crossing.
    if (std::fabs(abc) < 0.001 || std::fabs(abd) < 0.001 || std::fabs(cda) < 0.001 || std::fabs(cdb) < 0.001)
        return false;
    // Values under 0.001 are gone by now, so these comparisons only read signs: c and d must lie
    // on opposite sides of ab, and a and b on opposite sides of cd.
    return ((abc > 0.0001) != (abd > 0.0001)) && ((cda > 0.0001) != (cdb > 0.0001));
}

bool pointOnSegment(const SVector& a, const SVector& b, const SVector& p)
{
    // The tolerance is an area, not a distance: beside an ab 1 long p may be 0.001 off the line,
    // beside one 100 long only 0.00001. The negated test also refuses NaN.
    if (!(std::fabs(orient2D(a, b, p)) < 0.001)) return false;
    if (a.x != b.x) return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x);
    return p.z >= std::min(a.z, b.z) && p.z <= std::max(a.z, b.z);
}

bool segmentsTouch(const SVector& a, const SVector& b, const SVector& c, const SVector& d)
{
    return segmentsCross(a, b, c, d) || pointOnSegment(a, b, c) || pointOnSegment(a, b, d) ||
           pointOnSegment(c, d, a) || pointOnSegment(c, d, b);
}

double paramAlong(const SVector& a, const SVector& b, const SVector& p)
{
    return paramAlongT(planePoint<double>(a), planePoint<double>(b), planePoint<double>(p));
}

bool segmentIntersection(const SVector& a, const SVector& b, const SVector& c, const SVector& d,
                         double& t, SVector& point)
{
    SPlanePoint<double> meeting{};
    bool located = false;
    const bool met = segmentIntersectionT(planePoint<double>(a), planePoint<double>(b), planePoint<double>(c),
                                          planePoint<double>(d), t, meeting, located);
    // Set even when the answer is false, provided a meeting was computed; otherwise the caller's
    // point is unchanged.
    if (located) point = SVector(meeting.x, meeting.y, meeting.z);
    return met;
}

bool segmentIntersectionFloat(const SFloatVector& a, const SFloatVector& b, const SFloatVector& c,
                              const SFloatVector& d, float& t, SFloatVector& point)
{
    SPlanePoint<float> meeting{};
    bool located = false;
    const bool met = segmentIntersectionT(planePoint<float>(a), planePoint<float>(b), planePoint<float>(c),
                                          planePoint<float>(d), t, meeting, located);
    if (located) point = SFloatVector(meeting.x, meeting.y, meeting.z);
    return met;
}

bool lineIntersection(const SVector& p1, const SVector& p2, const SVector& p3, const SVector& p4,
                      SVector& point)
{
    if (sameVector(p1, p2)) platform::assertionFailed("p2 != p1", __FILE__, __LINE__);
    if (sameVector(p3, p4)) platform::assertionFailed("p3 != p4", __FILE__, __LINE__);
    const SVector u = (p2 - p1).GetNormalized();
    const SVector w = (p4 - p3).GetNormalized();
    if (std::fabs(u.Dot(w)) > 0.9999) return false;
    // A local result, so the caller's point changes only on success.
    SVector out;
    if (!slopeCrossing(p1, p2, p3, p4, out)) return false;
    out.y = 0.0;
    point = out;
    return true;
}

bool distanceToSegment(const SVector& a, const SVector& b, const SVector& c, double& distance)
{
    if (sameVector(a, b)) return false;
    // A horizontal unit vector at right angles to ab, so the line from c along it meets ab at the
    // foot. For a (0,0), b (10,0) and c (3,4) in x and z the foot is (3,0), t is 0.3 and the
    // distance is 4.
    const SVector q = (a - b).Cross(SVector(0.0, 1.0, 0.0)).GetNormalized();
    SVector foot;
    // q is tested first because lineIntersection asserts that the two points of each line differ.
    if (sameXZ(q, SVector()) || !lineIntersection(c, c + q, a, b, foot))
        VRK_RAISE("Intersection expected", gMsgInternalError);
    const double t = paramAlong(a, b, foot);
    if (t < -0.01 || t > 1.01) return false;
    distance = std::fabs((a - c).Dot(q));
    return true;
}

double turnAngle(const SVector& a, const SVector& b, const SVector& c)
{
    if (sameVector(a, b)) return kPolygonPi;
    if (sameVector(b, c)) return 0.0;
    const SVector d1 = b - a;
    const SVector d2 = c - b;
    const double lengths = d1.Length() * d2.Length();
    // Going east and then towards larger z gives +pi/2. Dividing both arguments by the same
    // positive length leaves the angle unchanged.
    const double u = (d1.x * d2.z - d1.z * d2.x) / lengths;
    const double v = d1.Dot(d2) / lengths;
    return std::atan2(u, v);
}

// The strict comparisons make the border part of the inside, with code 0.
int32_t outCode(const SVector& p, const SVector& min, const SVector& max)
{
    int32_t code = 0;
    if (p.z > max.z) code |= 1;
    if (p.z < min.z) code |= 2;
    if (p.x > max.x) code |= 4;
    if (p.x < min.x) code |= 8;
    return code;
}

bool segmentMeetsRectangle(const SVector& a, const SVector& b, const SVector& min, const SVector& max)
{
    SVector p[2] = {a, b};
    int32_t code[2] = {outCode(a, min, max), outCode(b, min, max)};
    for (int step = 0; step < 8; ++step) {
        if (code[0] == 0 && code[1] == 0) return true;
        // Both ends lie beyond the same border, so the segment misses the rectangle. Past this
        // test the two ends are never beyond one border together, so the dz or dx divided by below
        // is not zero.
        if ((code[0] & code[1]) != 0) return false;
        const int k = code[0] != 0 ? 0 : 1;
        // Picks the lowest set bit: code 5, above and to the right, gives 1, so the upper border
        // is cut first.
        const int32_t bit = code[k] & -code[k];
        SVector& q = p[k];
        const double dx = p[1].x - p[0].x;
        const double dz = p[1].z - p[0].z;
        if (bit == 1 || bit == 2) {
            const double z = bit == 1 ? max.z : min.z;
            // Must come before q.z is stored: q may be p[0], whose old z the formula uses. Storing
            // the border value exactly then clears this bit in the new code.
            q.x = p[0].x + dx * (z - p[0].z) / dz;
            q.z = z;
        } else {
            const double x = bit == 4 ? max.x : min.x;
            q.z = p[0].z + dz * (x - p[0].x) / dx;
            q.x = x;
        }
        code[k] = outCode(q, min, max);
    }
    VRK_RAISE("CComplexPolygon:: 2d line clipping exceeded max iterations", gMsgUnexpectedError);
}

// The box only grows, so the caller must start it at a first point or inverted; one started at
// zero would always contain the origin.
void extendBox(SVector& min, SVector& max, const SVector& p)
{
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    min.z = std::min(min.z, p.z);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
    max.z = std::max(max.z, p.z);
}
