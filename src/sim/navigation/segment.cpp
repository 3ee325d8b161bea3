#include "sim/navigation/segment.h"

#include <cmath>

#include "foundation/math/math_util.h"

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
    const SPolarVector toEnd = position.PolarVectorTo(farEnd);
    return std::sin(WrapRadiansPi(geometry.heading - WrapRadiansPi(toEnd.heading))) * toEnd.range;
}
