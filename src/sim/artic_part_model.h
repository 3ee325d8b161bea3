#pragma once
// What the movable parts of a vehicle (aerodynamic surfaces, gear) use of its
// articulated model: the position (feet) and rotation (radians) of a named
// model part, read and set in every level of detail, and hiding a part and
// showing it again. The articulated model manager implements it.
#include "foundation/math/vector.h"

class VRKStr;

class CArticPartModel {
public:
    virtual ~CArticPartModel() = default;
    virtual SVector GetPartPosition(const VRKStr& partName) = 0;
    virtual SVector GetPartRotation(const VRKStr& partName) = 0;
    virtual void SetPartPosition(const VRKStr& partName, const SVector& position) = 0;
    virtual void SetPartRotation(const VRKStr& partName, const SVector& angles) = 0;
    virtual void HidePart(const VRKStr& partName) = 0;
    virtual void ShowPart(const VRKStr& partName) = 0;
};

class CBoundingSurfaceManager;
class CScrapePointList;

// What a simulated object uses of its articulated model for ground contact and
// collision rays: whether any part carries a damage region; the walk over the
// part tree that hands every damage region of every part, with the part's
// accumulated transform, to the manager's AddDamageRegionBox; and the scrape
// points of all parts. The listing appends copies in body axes (feet and
// 1/256 ft) to the caller's list, so that the model's stored points never move.
// The articulated model manager implements it.
class CArticDamageModel {
public:
    virtual ~CArticDamageModel() = default;
    virtual bool HasBoundingSurfaces() const = 0;
    virtual void AddDamageRegionBoxes(CBoundingSurfaceManager& manager) = 0;
    virtual void ListScrapePoints(CScrapePointList& points) const = 0;
};
