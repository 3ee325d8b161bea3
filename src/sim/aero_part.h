#pragma once
// CAeroPart: a movable aerodynamic part animating one named part of the
// vehicle's articulated model: a control surface turned by a control value
// about one axis, or a device (flap, slat, reverser bucket, door) that slides
// and turns as its deploy value goes from 0 to 1. Both values are doubles
// owned by the airplane or engine, bound by name through the manager.
//
// Stream items: 'name' the model part, 'dflc' the control name, 'dply' the
// deploy name, 'rPos' the deploy travel (ft per unit deploy), 'rAng' the deploy
// rotation (degrees in the file), 'nvrt' a bare tag that reverses the control,
// 'axis' one of "LATERAL", "VERTICAL", "LONGITUDINAL".
#include <cstdint>

#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"

class CArticPartModel;

class CAeroPart : public CStreamableObject {
public:
    // The angle component the part turns: x, y or z of the model's angles.
    enum Axis : int32_t { kLateral = 0, kVertical = 1, kLongitudinal = 2 };

    CAeroPart() = default;

    int ReadTag(STag tag, CStream& stream) override;
    // Every item ReadTag takes, so that a part written back reads back equal.
    void WriteTags(CStream& stream) override;
    // A copy with the same names and settings and no bound values.
    virtual CAeroPart* Clone() const;
    // Takes the rest position and angles from the named model part.
    virtual void AttachToModel();
    // Moves and turns the model part from the bound values.
    virtual void Update();
    virtual void SetRestPosition(const SVector& position);
    virtual void SetRestAngles(const SVector& angles);

    CArticPartModel* model = nullptr; // not owned
    VRKStr partName;
    const double* controlValue = nullptr; // not owned
    const double* deployValue = nullptr;  // not owned
    VRKStr controlName;
    VRKStr deployName;
    SVector restPosition;
    SVector deployTravel;   // ft per unit deploy
    SVector restAngles;     // rad
    SVector deployRotation; // rad per unit deploy
    int32_t controlSign = 1;
    int32_t axis = kLateral;
    int32_t movesPosition = 0;
    int32_t movesRotation = 0;
};
