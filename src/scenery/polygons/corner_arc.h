#pragma once
// Corner arcs and offset lines of the x-z plane: the taxiway code offsets a
// centre line by half its width to either side and rounds each corner with a
// circular arc sampled into a fixed number of points. Results have y = 0
// unless a sum carries a y along. Angles and the arc's lengths are kept in
// single precision, as the sampled points are.
#include "foundation/math/vector.h"

struct SCornerArc {
    // Where the arc leaves the incoming segment.
    SVector firstTangent;
    SVector centre;
    // Where the arc meets the outgoing segment.
    SVector secondTangent;
    // Distance from the centre to the first tangent point.
    float radius = 0.0f;
    // Distance from the corner to either tangent point.
    float tangentLength = 0.0f;
    // The corner's turning angle after Set; while sampling, the angle of the
    // next point.
    float angle = 0.0f;
    float angleStep = 0.0f;
    int nextIndex = 0;
    // Points the arc is sampled into, both tangent points included.
    int pointCount = 0;
    // 1 when Set produced an arc.
    int valid = 0;

    void Clear();
    // The arc rounding the corner at b between ab and bc, its tangent points
    // at most `maxLength` from b. False (no arc) for a corner within 5 degrees
    // of straight, for a zero-length segment, for fewer than 2 points, and
    // when the two radii do not meet.
    bool Set(const SVector& a, const SVector& b, const SVector& c, float maxLength, int count);
    void StartSampling();
    // The next of the `pointCount` points from the first tangent point round
    // the centre to the second.
    void NextPoint(SVector& point);
    // Moves both tangent points along their radii to the new radius (an arc
    // of an offset line), then restarts the sampling.
    void SetRadius(float newRadius);
    void AddToRadius(float difference) { SetRadius(radius + difference); }
    void Reverse();
};

// The left-hand normal of the direction a -> b (x east, z north), scaled to
// the length; zero when a and b share x and z.
SVector perpendicular(const SVector& a, const SVector& b, double length);
// The right-hand normal.
SVector negPerpendicular(const SVector& a, const SVector& b, double length);
void offsetSegmentLeft(const SVector& a, const SVector& b, double distance, SVector& aOut, SVector& bOut);
void offsetSegmentRight(const SVector& a, const SVector& b, double distance, SVector& aOut, SVector& bOut);
// The corner point of the polyline a, b, c offset to the right by d1 along ab
// and by d2 along bc.
void offsetCorner(SVector& out, const SVector& a, const SVector& b, const SVector& c, double d1, double d2);
// The same corner seen from the other end.
void offsetCornerReversed(SVector& out, const SVector& a, const SVector& b, const SVector& c, double d1, double d2);
// centre + R(angle)·u with u = centre − p scaled to the radius; the rotated
// components are rounded to single precision; y is 0.
SVector rotateAboutCentre(const SVector& p, const SVector& centre, double angle, double radius);
