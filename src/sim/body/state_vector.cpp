/*
 * Takes a snapshot of a simulated object's motion by copying its members, so later changes to the
 * object don't reach it; the quaternion is written only when a component differs.
 */
#include "sim/body/state_vector.h"

#include "sim/body/simulated_object.h"

void CStateVector::CaptureState(const CSimulatedObject& object)
{
    position = object.mCGPosition;
    const SQuaternion& q = object.mQuaternion;
    if (orientation.w != q.w || orientation.x != q.x || orientation.y != q.y || orientation.z != q.z) {
        orientation.w = q.w;
        orientation.x = q.x;
        orientation.y = q.y;
        orientation.z = q.z;
    }
    inertial = object.mInertialAirVelocity;
    body = object.mBodyAirVelocity;
    bodyAngular = object.mBodyAngularVelocity;
}
