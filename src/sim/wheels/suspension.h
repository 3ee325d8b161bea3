#pragma once
// CSuspension: one wheel of a vehicle's landing gear, a spring-damper strut
// below the bounding surface that marks where the wheel is attached. Each
// sub-step it probes the ground under the wheel and turns the compression into
// a normal force, rolling resistance, braking, a cornering force and a static
// holding force, in body axes, with their moment about the centre of gravity.
//
// Axes and units: body axes x right, y up, z forward; feet, seconds,
// pounds-force, slugs, radians.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CBoundingSurface;
class CVehicle;

// The friction tables hold the 14 ground types four times over.
inline constexpr int kWheelFrictionEntries = 56;
extern const float kWheelRollingFriction[kWheelFrictionEntries];
extern const float kWheelGrip[kWheelFrictionEntries];

inline constexpr double kWheelPi = 3.1415926535898;
inline constexpr double kWheelFourPiSquared = 39.478417604357609976;
inline constexpr double kWheelRadiansPerDegree = 0.017453292519943334;
inline constexpr double kWheelDegreesPerRadian = 57.295779513082195;
inline constexpr double kWheelGravity = 32.174;        // ft/s²
inline constexpr double kWheelProbeMargin = 5.0;       // ft above and below the box
inline constexpr double kWheelResidualLimit = 0.05;    // ft
inline constexpr double kWheelMaxSlip = 5.0 * 0.017453292519943334; // rad
inline constexpr double kWheelSlipSpeedFloor = 10.0;   // ft/s
inline constexpr double kWheelStoppedSpeed = 0.1;      // ft/s
inline constexpr double kBrakeApplyRate = 0.3333;      // per second
inline constexpr double kBrakeReleaseRate = 1.0;       // per second

class CSuspension : public CStreamableObject {
public:
    explicit CSuspension(CVehicle* owner = nullptr);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    virtual void Prepare();
    virtual void Animate() { UpdateModelPart(); }
    virtual void UpdateModelPart();
    virtual int ComputeForces();
    virtual void SetOwner(CVehicle* vehicle) { owner = vehicle; }
    virtual void SetSteering(double input);
    virtual void SetBrake(double input, int32_t side);
    virtual double GetSteeringAngle() const { return maxSteering * steeringInput; }
    virtual void ToggleParkingBrake();
    virtual void ApplyBrake(int32_t side);
    virtual void UpdateBrake();
    virtual bool GetContactPosition(SPosition& out) const;
    virtual bool JustTouched() const { return contactCount == 1; }
    virtual int SetEnabled(int flag) { return enabled = flag != 0; }
    virtual void ClearSurfaceMaterial();
    virtual double GetRollingFriction(int32_t surfaceType) const;
    virtual double GetGrip(int32_t surfaceType) const;
    virtual void ComputeSpringAndDamper();
    virtual void ProbeGround(double& height, SVector& normal);
    virtual void ComputeDrag(SVector& outForce, SVector& outMoment);
    virtual double GetSteeringForceLimit() const;

    void CopyFrom(const CSuspension& other);
    CSuspension* Clone() const;

    CVehicle* owner = nullptr;
    CBoundingSurface* surface = nullptr;
    double brakeInput = 0.0;
    double steeringInput = 0.0;
    double maxSteering = 0.0; // rad
    int32_t steerable = 0;    // -1 turns against the input
    int32_t brake = 0;        // 0 none, else the side (-1 or 1)
    SVector force;
    SVector moment;
    SVector contactPoint;
    SVector brakeForce;
    SVector rollingForce;
    SVector sideForce;
    SVector normalForce;
    SVector staticHoldForce;
    SVector partRestPosition;
    VRKStr partName;
    VRKStr surfaceName;
    double compression = 0.0;     // ft
    double maxCompression = 1.0;  // ft
    double springConstant = 0.0;  // lbf/ft
    double damperConstant = 0.0;  // lbf·s/ft, negative
    double loadShare = 0.0;
    double dampingRatio = 1.0;
    double residualPenetration = 0.0; // ft
    SVector groundVelocity;
    SVector attachPoint;
    double heightAdjustment = 0.0; // ft
    int32_t brakeHold = 0;         // -1 parked, 0 released, else calls since the command
    int32_t contactCount = 0;
    SPosition contactPosition;
    int32_t enabled = 1;
    int32_t action = 0; // 0 slides, 1 swings on its arm
    SVector arm;
    double brakeFactor = 1.0;
    double dragConstant = 0.0; // ft²
    double slickness = 1.0;
    double sideForceGain = 0.2 * kWheelDegreesPerRadian;

private:
    // Whether a brake command for the side reaches this unit.
    bool TakesBrakeSide(int32_t side) const { return brake != 0 && (side == 0 || side == brake); }
    double SlipAngle(const SVector& tangential) const;
};

class CSuspensionList : public DSTypedList<CSuspension> {
public:
    explicit CSuspensionList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CSuspensionIter = DSTypedIterator<CSuspension>;
