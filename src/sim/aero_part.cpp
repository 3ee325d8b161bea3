/*
 * Moves one named part of a model according to two outside values reached through pointers, one
 * for deployment and one for control. ReadTag loads the names, axis and deploy amounts,
 * AttachToModel takes the rest pose from the model, and Update builds the new pose from both. The
 * model must be set before AttachToModel, and that call replaces the rest pose left by ReadTag.
 */
#include "sim/aero_part.h"

#include <numbers>
#include <new>

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "sim/artic_part_model.h"

namespace {

// With the library's pi, not the engine's rounded kPi of units.h.
constexpr double kPartRadiansPerDegree = std::numbers::pi / 180.0;

// The axis names of the file, by axis number.
constexpr const char* kAxisNames[3] = {"LATERAL", "VERTICAL", "LONGITUDINAL"};

double& component(SVector& vector, int32_t axis)
{
    // Any number other than the vertical or longitudinal one selects x.
    return axis == CAeroPart::kVertical ? vector.y : axis == CAeroPart::kLongitudinal ? vector.z : vector.x;
}

} // namespace

int CAeroPart::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'name': stream.ReadString(partName); return kTagHandled;
    case 'dflc': stream.ReadString(controlName); return kTagHandled;
    case 'dply': stream.ReadString(deployName); return kTagHandled;
    // This tag carries no data; its presence alone reverses the control.
    case 'nvrt': controlSign = -1; return kTagHandled;
    case 'axis': {
        VRKStr text;
        stream.ReadString(text);
        for (int32_t i = 0; i < 3; ++i) {
            if (text == kAxisNames[i]) {
                axis = i;
                return kTagHandled;
            }
        }
        // A misspelt axis is reported; the part keeps turning about its axis.
        platform::checkFailed("InvalidAxis", __FILE__, __LINE__);
        return kTagHandled;
    }
    case 'rAng': {
        SVector degrees;
        stream.ReadVector(degrees);
        // The file holds degrees and the part works in radians, so 90 becomes about 1.5708;
        // WriteTags converts back.
        deployRotation = degrees * kPartRadiansPerDegree;
        // This call also sets movesRotation, without which Update and WriteTags would pass over
        // the rotation.
        SetRestAngles(deployRotation);
        return kTagHandled;
    }
    case 'rPos':
        stream.ReadVector(deployTravel);
        SetRestPosition(deployTravel);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CAeroPart::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('name', "-- Model Part Name --");
    stream.WriteString(partName);
    stream.WriteTag('dflc', "-- Control Name --");
    stream.WriteString(controlName);
    stream.WriteTag('dply', "-- Deploy Name --");
    stream.WriteString(deployName);
    stream.WriteTag('axis', "-- Axis --");
    // An axis outside 0 to 2 is written as LATERAL, which keeps the array index in range.
    stream.WriteString(VRKStr(kAxisNames[axis >= 0 && axis < 3 ? axis : 0]));
    if (controlSign < 0) stream.WriteTag('nvrt', "-- Reversed Control --");
    if (movesPosition) {
        stream.WriteTag('rPos', "-- Deploy Travel --");
        stream.WriteVector(deployTravel);
    }
    if (movesRotation) {
        stream.WriteTag('rAng', "-- Deploy Rotation --");
        stream.WriteVector(deployRotation / kPartRadiansPerDegree);
    }
}

CAeroPart* CAeroPart::Clone() const
{
    CAeroPart* copy = new (std::nothrow) CAeroPart(*this);
    if (copy == nullptr)
        raiseException("No memory to clone aero part", gMsgOutOfMemory, "core/AEROPART", __LINE__);
    // The copy does not follow the original's values: its Update does nothing until it is given a
    // control or deploy value of its own.
    copy->controlValue = nullptr;
    copy->deployValue = nullptr;
    return copy;
}

void CAeroPart::AttachToModel()
{
    if (!VRK_CHECK(model)) return;
    restPosition = model->GetPartPosition(partName);
    restAngles = model->GetPartRotation(partName);
}

void CAeroPart::Update()
{
    if (controlValue == nullptr && deployValue == nullptr) return;
    // Without a model there is nothing to move.
    if (!VRK_CHECK(model)) return;
    SVector angles;
    if (deployValue != nullptr) {
        // Deployment scales the travel and the turn: with rest angle 0.1, rotation 0.5 and deploy
        // 0.5, the angle is 0.35.
        const double deploy = *deployValue;
        if (movesPosition) model->SetPartPosition(partName, restPosition + deployTravel * deploy);
        if (movesRotation)
            component(angles, axis) = deploy * component(deployRotation, axis) + component(restAngles, axis);
    }
    if (controlValue != nullptr) {
        float angle = static_cast<float>(component(angles, axis));
        // The control adds to the deployed angle on the same axis: from 0.35, a control value of
        // 0.2 with sign -1 gives 0.15. The sum is made in single precision.
        angle += static_cast<float>(controlSign) * static_cast<float>(*controlValue);
        component(angles, axis) = angle;
    }
    // A part that only travels leaves the model's rotation untouched.
    if (controlValue != nullptr || movesRotation) model->SetPartRotation(partName, angles);
}

void CAeroPart::SetRestPosition(const SVector& position)
{
    restPosition = position;
    // The flag makes Update move the part and WriteTags write its travel, even if that travel is
    // zero.
    movesPosition = 1;
}

void CAeroPart::SetRestAngles(const SVector& angles)
{
    restAngles = angles;
    movesRotation = 1;
}
