#include "sim/navigation/segment.h"

#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/math/units.h"

CSegment::CSegment(const SPosition& nearPosition, const SPosition& farPosition)
    : nearEnd(nearPosition)
    , farEnd(farPosition)
    , geometry(nearPosition.PolarVectorTo(farPosition))
{
    geometry.heading = WrapRadiansPi(geometry.heading);
}

CSegment* CSegment::Clone() const { return new CSegment(*this); }

double CSegment::GetSignedCrossTrack(const SPosition& position) const
{
    // The distance from the leg's great circle on the earth's sphere: the
    // course from the near end to the position against the leg's initial
    // course. The bearing from the position to the far end would set that
    // course against a flat earth and read miles off the middle of a long
    // east-west leg that the airplane flies exactly.
    const double fromNear = nearEnd.DistanceTo(position) * kRadiansPerFootOfArc;
    if (!(fromNear > 0.0)) return 0.0;
    const double offCourse = WrapRadiansPi(nearEnd.BearingTo(position) - geometry.heading);
    return SafeAsin(std::sin(fromNear) * std::sin(offCourse)) * kEarthRadiusFeet;
}
