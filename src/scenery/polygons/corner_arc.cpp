/*
 * Does the plane geometry for offsetting a polyline and rounding its corners. An arc is fitted to
 * a corner by cutting back equal lengths on both segments and intersecting the normals raised
 * there; it is then handed out point by point. Sampling is stateful: a successful fit or a change
 * of radius starts it at the first tangent point, and each call moves it on. The offset functions
 * keep no state and build on one left-hand normal.
 */
#include "scenery/polygons/corner_arc.h"

#include <algorithm>
#include <cmath>

#include "scenery/polygons/planar_predicates.h"

namespace {

// Corners straighter than this get no arc: 5 degrees.
constexpr double kStraightCorner = 0.0872664625972222;

// Exact comparison, with y ignored, since all directions here are taken in the x-z plane.
bool samePlanePoint(const SVector& a, const SVector& b) { return a.x == b.x && a.z == b.z; }

SVector scaledTo(SVector v, double length)
{
    v.SetLength(length);
    return v;
}

}  // namespace

void SCornerArc::Clear()
{
    firstTangent = SVector();
    centre = SVector();
    secondTangent = SVector();
    valid = 0;
}

// Clears valid first and sets it only at the end. A false return can leave other fields partly
// updated, so check valid or the result before using them.
bool SCornerArc::Set(const SVector& a, const SVector& b, const SVector& c, float maxLength, int count)
{
    valid = 0;
    // Repeated points in taxiway data: no direction to round, and sampling
    // divides by count - 1.
    if (count < 2 || samePlanePoint(a, b) || samePlanePoint(b, c)) return false;
    angle = static_cast<float>(turnAngle(a, b, c));
    if (std::fabs(angle) < kStraightCorner) return false;
    // Neither tangent point may pass the far end of its segment: with maxLength 20 and segments of
    // 12 and 30, both lie 12 from b.
    tangentLength = std::min({maxLength, static_cast<float>((a - b).Length()), static_cast<float>((b - c).Length())});
    pointCount = count;
    firstTangent = b + scaledTo(a - b, tangentLength);
    secondTangent = b + scaledTo(c - b, tangentLength);
    SVector meeting;
    if (!lineIntersection(firstTangent, firstTangent + perpendicular(a, b, 1.0), secondTangent,
                          secondTangent + perpendicular(b, c, 1.0), meeting))
        return false;
    centre = meeting;
    radius = static_cast<float>((centre - firstTangent).Length());
    // Overwrites the corner's angle, so after a successful Set the angle field already belongs to
    // the first sample.
    StartSampling();
    valid = 1;
    return true;
}

void SCornerArc::StartSampling()
{
    nextIndex = 0;
    angle = static_cast<float>(turnAngle(secondTangent, centre, firstTangent));
    // rotateAboutCentre starts from the point opposite secondTangent, so half a turn lands on
    // secondTangent itself. The sweep is what remains from the start angle to half a turn of the
    // same sign: a start of 90 degrees with 4 points gives steps of 30.
    const double sweep = angle > 0.0f ? kPolygonPi - angle : -kPolygonPi - angle;
    angleStep = static_cast<float>(sweep / (pointCount - 1));
}

void SCornerArc::NextPoint(SVector& point)
{
    // Both ends are returned as stored, not computed, so rounding in the angle cannot open a gap
    // to the adjoining segments.
    if (nextIndex == 0)
        point = firstTangent;
    else if (nextIndex == pointCount - 1)
        point = secondTangent;
    else
        point = rotateAboutCentre(secondTangent, centre, angle, radius);
    ++nextIndex;
    angle += angleStep;
}

void SCornerArc::SetRadius(float newRadius)
{
    const double delta = static_cast<double>(newRadius) - radius;
    firstTangent += scaledTo(firstTangent - centre, delta);
    secondTangent += scaledTo(secondTangent - centre, delta);
    radius = newRadius;
    StartSampling();
}

// Swaps the ends only. The angle and step still belong to the old direction until StartSampling or
// SetRadius runs.
void SCornerArc::Reverse() { std::swap(firstTangent, secondTangent); }

SVector perpendicular(const SVector& a, const SVector& b, double length)
{
    const SVector d = b - a;
    // Turns the direction a quarter left: east (1, 0) in x and z becomes north (0, 1).
    return scaledTo(SVector(-d.z, 0.0, d.x), length);
}

SVector negPerpendicular(const SVector& a, const SVector& b, double length) { return -perpendicular(a, b, length); }

void offsetSegmentLeft(const SVector& a, const SVector& b, double distance, SVector& aOut, SVector& bOut)
{
    const SVector v = perpendicular(a, b, distance);
    aOut = a + v;
    bOut = b + v;
}

void offsetSegmentRight(const SVector& a, const SVector& b, double distance, SVector& aOut, SVector& bOut)
{
    const SVector v = negPerpendicular(a, b, distance);
    aOut = a + v;
    bOut = b + v;
}

void offsetCorner(SVector& out, const SVector& a, const SVector& b, const SVector& c, double d1, double d2)
{
    // A repeated point leaves ab without a direction: the corner is the
    // offset of bc alone (or b itself when bc has none either). A zero-length
    // bc falls to the collinear rule below.
    if (samePlanePoint(a, b)) {
        out = samePlanePoint(b, c) ? b : b + negPerpendicular(b, c, d2);
        return;
    }
    const SVector v1 = negPerpendicular(a, b, d1);
    const SVector a1 = a + v1;
    const SVector b1 = b + v1;
    // On a nearly straight corner the two offset lines almost coincide and their meeting point
    // would be unstable, so the end of the first offset segment is used and d2 plays no part.
    if (std::fabs(orient2D(a, b, c)) < 0.001) {
        out = b1;
        return;
    }
    const SVector v2 = negPerpendicular(b, c, d2);
    const SVector b2 = b + v2;
    const SVector c2 = c + v2;
    SVector meeting;
    // For a = (0, 0), b = (10, 0), c = (10, 10) in x and z and both distances 1, the lines z = -1
    // and x = 11 meet at (11, -1).
    out = lineIntersection(a1, b1, c2, b2, meeting) ? meeting : b1;
}

void offsetCornerReversed(SVector& out, const SVector& a, const SVector& b, const SVector& c, double d1, double d2)
{
    // Walking the line backwards puts the right-hand offset on the left of a, b, c. The distances
    // are swapped along with the points, so d1 still belongs to ab.
    offsetCorner(out, c, b, a, d2, d1);
}

SVector rotateAboutCentre(const SVector& p, const SVector& centre, double angle, double radius)
{
    const SVector u = scaledTo(centre - p, radius);
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const float x = static_cast<float>(cosine * u.x - sine * u.z);
    const float z = static_cast<float>(sine * u.x + cosine * u.z);
    return SVector(centre.x + x, 0.0, centre.z + z);
}
