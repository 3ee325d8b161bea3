#pragma once
// CSegment: a directed straight leg from a near end to a far end, with the
// polar vector from one to the other cached. Guidance reads its course, the
// signed distance of a position off the leg and its ends; the GPS receivers
// build one between their active waypoints and the autopilot steers along a
// copy.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"

class CSegment {
public:
    CSegment() = default;
    // The geometry from near to far; the heading kept in [-pi, pi].
    CSegment(const SPosition& nearEnd, const SPosition& farEnd);
    virtual ~CSegment() = default;
    CSegment(const CSegment&) = default;
    CSegment& operator=(const CSegment&) = default;

    // A new segment with every field copied; the caller owns it.
    virtual CSegment* Clone() const;
    // True course of the leg, radians in [-pi, pi].
    virtual double GetHeading() const { return geometry.heading; }
    virtual double GetPitch() const { return geometry.pitch; }
    // Feet from the near end to the far end.
    virtual double GetRange() const { return geometry.range; }
    // Feet off the leg's great circle on the earth's sphere: positive when
    // the position lies right of the leg, negative left of it.
    virtual double GetSignedCrossTrack(const SPosition& position) const;
    // End 1 is the far end, any other value the near end.
    virtual SPosition GetEndPoint(int32_t end) const { return end == 1 ? farEnd : nearEnd; }

private:
    SPosition nearEnd;
    SPosition farEnd;
    SPolarVector geometry;
};
