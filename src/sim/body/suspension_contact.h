#pragma once
// What the ground-contact step asks of a vehicle's suspension manager, so
// that wheels and bounding surfaces share the work. The suspension manager
// implements it.
#include "foundation/math/vector.h"

class CBoundingSurfaceManager;
class CScrapePoint;

class CSuspensionContact {
public:
    virtual ~CSuspensionContact() = default;
    // The wheels' drag while nothing touches (body axes).
    virtual void SumDrag(SVector& force, SVector& moment, int flag) = 0;
    // The wheels' forces; non-zero when at least one unit touches the ground.
    virtual int UpdateForces(CBoundingSurfaceManager& surfaces) = 0;
    // Whether a unit's face holds the point.
    virtual bool OwnsCorner(const CScrapePoint* point) = 0;
    // 0 no unit, 2 all units, 3 some units on the ground.
    virtual int GetContactSummary() = 0;
};
