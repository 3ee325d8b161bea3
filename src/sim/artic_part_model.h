#pragma once
// What the movable aerodynamic parts use of a vehicle's articulated model: the
// position (feet) and rotation (radians) of a named model part, read and set
// in every level of detail. The articulated model manager implements it.
#include "foundation/math/vector.h"

class VRKStr;

class CArticPartModel {
public:
    virtual ~CArticPartModel() = default;
    virtual SVector GetPartPosition(const VRKStr& partName) = 0;
    virtual SVector GetPartRotation(const VRKStr& partName) = 0;
    virtual void SetPartPosition(const VRKStr& partName, const SVector& position) = 0;
    virtual void SetPartRotation(const VRKStr& partName, const SVector& angles) = 0;
};
