#pragma once
// CStateVector: either a captured state of a simulated object or, as the
// object's timeDrtv, the time derivative of its state (the quaternion rate,
// the position rate, the inertial and body accelerations and the body angular
// acceleration; the position is then unused).
#include "foundation/geodesy/position.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

class CSimulatedObject;

class CStateVector {
public:
    CStateVector() = default;
    CStateVector(const CStateVector&) = default;
    CStateVector& operator=(const CStateVector&) = default;
    virtual ~CStateVector() = default;

    // Takes the object's centre-of-gravity position, orientation, air-relative
    // velocities and body angular velocity; iPos stays.
    virtual void CaptureState(const CSimulatedObject& object);

    SQuaternion orientation;
    SVector iPos;
    SVector inertial;
    SVector body;
    SVector bodyAngular;
    SPosition position;
};
