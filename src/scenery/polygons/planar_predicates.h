#pragma once
// Predicates of the horizontal plane on which polygon geometry builds:
// orientation, segment crossing and touching, intersection points, distance to
// a segment, turning angle and rectangle tests. Only x and z of the points are
// used (y is carried along). The tolerances are absolute and unit-free: the
// same numbers serve feet, arc-seconds and degrees.
#include <cstdint>

#include "foundation/math/vector.h"

// pi as the angle code uses it.
inline constexpr double kPolygonPi = 3.1415926535;

// (b - a) x (c - a) in the x-z plane: positive when a, b, c turn counter-clockwise.
double orient2D(const SVector& a, const SVector& b, const SVector& c);
// A proper crossing: endpoints on the other segment and collinear overlaps do not count.
bool segmentsCross(const SVector& a, const SVector& b, const SVector& c, const SVector& d);
bool pointOnSegment(const SVector& a, const SVector& b, const SVector& p);
// A crossing, or an endpoint of either segment on the other.
bool segmentsTouch(const SVector& a, const SVector& b, const SVector& c, const SVector& d);
// Where p lies along ab, measured on the segment's longer axis; 0 for a point segment.
double paramAlong(const SVector& a, const SVector& b, const SVector& p);
// Whether cd meets ab, with the point and its parameter along ab (-1 when the
// ranges do not overlap); a meeting up to 1% beyond either end of ab counts.
bool segmentIntersection(const SVector& a, const SVector& b, const SVector& c, const SVector& d,
                         double& t, SVector& point);
// The same steps in single precision (the perimeter trace of models).
bool segmentIntersectionFloat(const SFloatVector& a, const SFloatVector& b, const SFloatVector& c,
                              const SFloatVector& d, float& t, SFloatVector& point);
// The crossing of the two infinite lines p1p2 and p3p4 (y = 0); false when
// they are parallel within about 0.8 degrees or both vertical.
bool lineIntersection(const SVector& p1, const SVector& p2, const SVector& p3, const SVector& p4,
                      SVector& point);
// The perpendicular distance of c from ab, when its foot lies on the segment
// (1% slack at either end).
bool distanceToSegment(const SVector& a, const SVector& b, const SVector& c, double& distance);
// Signed turn in radians from b - a to c - b, positive counter-clockwise.
double turnAngle(const SVector& a, const SVector& b, const SVector& c);
// Cohen-Sutherland region code: 1 above max.z, 2 below min.z, 4 right of
// max.x, 8 left of min.x.
int32_t outCode(const SVector& p, const SVector& min, const SVector& max);
bool segmentMeetsRectangle(const SVector& a, const SVector& b, const SVector& min, const SVector& max);
// Grows the box min..max to hold p (all three axes).
void extendBox(SVector& min, SVector& max, const SVector& p);
