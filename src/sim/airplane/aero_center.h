#pragma once
// CAeroCenter: one wing section of a blade-element airframe. Each section is an
// aerodynamic centre with its own position, orientation, area and airfoil and
// optionally a control surface and a spoiler. Every frame it takes the local
// airflow at its centre, works out its angle of attack, its lift and drag
// coefficients (control deflection, spoiler, ground effect, ice, efficiency)
// and from them a force and a moment in body axes.
//
// CAeroCenterManager owns the sections and the airfoils they use, binds each
// section to its airfoil after reading, hands the sections the vehicle's air
// data and sums their forces for the airplane.
//
// Body axes: x right, y up, z forward; feet, ft/s, radians (degrees only in the
// 'bAng' item), slug/ft³, pounds.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "sim/aero_cf.h"
#include "sim/airfoil.h"

class CAeroCenter : public CStreamableObject {
public:
    enum Orientation : int32_t { kHorizontal = 0, kVertical = 1 };

    CAeroCenter() = default;
    ~CAeroCenter() override;
    CAeroCenter(const CAeroCenter&) = delete;
    CAeroCenter& operator=(const CAeroCenter&) = delete;

    // After reading, the geometry is set from the area and span read.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Only into vehicle streams ('sveh').
    void WriteTags(CStream& stream) override;
    // A copy with its own lift and drag curves.
    virtual CAeroCenter* Clone() const;
    virtual void Prepare();
    virtual void DrawDebug(int* x, int* y);
    virtual SVector GetForceCoefficients();
    virtual void ComputeAngleOfAttack();
    virtual void SetGeometry(double area, double span);
    virtual void ComputeForces(double density);
    virtual void ComputeCoefficients(double heightAboveGround);
    virtual double GroundEffectFactor(double heightAboveGround);
    virtual double DragFromAOA(double aoa);
    virtual double LiftFromAOA(double aoa);
    virtual void SetHorizontal() { orientation = kHorizontal; }
    virtual void SetVertical() { orientation = kVertical; }
    virtual const SVector& GetForce() const { return force; }
    virtual const SVector& GetMoment() const { return moment; }
    virtual double GetLift() const { return lift; }
    virtual double GetDrag() const { return drag; }
    virtual double GetLiftCoefficient() const { return liftCoefficient; }
    virtual double GetDragCoefficient() const { return dragCoefficient; }
    virtual double GetAngleOfAttack() const { return angleOfAttack; }
    virtual double GetMaxStallAngle() const { return maxStallAngle; }
    virtual void SetGroundEffect(int on) { useGroundEffect = on; }
    // The maximum lift coefficient with the present control deflection.
    virtual double GetMaxLiftCoefficient();

    // The manager's side.
    void BindAirfoil(const CAirfoil& airfoil);
    void SetControl(const double* value) { controlDeflection = value; }
    void SetSpoiler(const double* value) { spoilerDeflection = value; }
    void SetAngleOfAttack(double angle) { angleOfAttack = angle; }
    void SetIceAmount(double amount) { iceAmount = amount; }
    void SetFrozen(int on) { frozen = on; }
    void SetLocalAirflow(const SVector& velocity) { localAirflow = velocity; }
    const SMatrix& GetOrientationMatrix() const { return orientationMatrix; }

    STag GetControlTag() const { return controlTag; }
    STag GetSpoilerTag() const { return spoilerTag; }
    const VRKStr& GetName() const { return name; }
    const VRKStr& GetAirfoilName() const { return airfoilName; }
    const SVector& GetPosition() const { return position; }
    const SVector& GetLocalAirflow() const { return localAirflow; }
    const SVector& GetOrientationAngles() const { return orientationAngles; }
    int32_t GetOrientation() const { return orientation; }
    double GetArea() const { return area; }
    double GetSpan() const { return span; }
    double GetHingeMoment() const { return hingeMoment; }
    double GetIceAmount() const { return iceAmount; }
    double GetLastGroundEffect() const { return lastGroundEffect; }
    const CAeroCf* GetLiftCurve() const { return liftCurve; }
    const CAeroCf* GetDragCurve() const { return dragCurve; }
    CAeroCf& FlapLift() { return flapLift; }
    CAeroCf& FlapDrag() { return flapDrag; }
    CAeroCf& SpoilerLift() { return spoilerLift; }
    CAeroCf& SpoilerDrag() { return spoilerDrag; }

private:
    // A curve at an angle folded into -90° … 90°; 0 without the curve.
    double FoldedCurve(CAeroCf* curve, double aoa, const char* missing);
    // The lift and drag increments of one deflection (same sign flip, stall
    // window and dropped negative drag for the control and the spoiler).
    double AddIncrements(const double* deflection, CAeroCf& liftTable, CAeroCf& dragTable, double& cl, double& cd);

    STag controlTag;
    const double* controlDeflection = nullptr;
    STag spoilerTag;
    const double* spoilerDeflection = nullptr;
    VRKStr name;
    VRKStr airfoilName;
    double liftCoefficient = 0.0;
    double dragCoefficient = 0.0;
    double angleOfAttack = 0.0;
    double span = 0.0;
    double area = 0.0;
    CAeroCf* liftCurve = nullptr; // owned
    CAeroCf* dragCurve = nullptr; // owned
    CAeroCf flapLift;
    CAeroCf flapDrag;
    CAeroCf spoilerLift;
    CAeroCf spoilerDrag;
    SVector position;
    SVector localAirflow;
    SVector orientationAngles;
    SVector force;
    SVector moment;
    SMatrix orientationMatrix;
    int32_t orientation = kHorizontal;
    double lift = 0.0;
    double drag = 0.0;
    int32_t useGroundEffect = 0;
    double maxLift = 0.0;
    double minLift = 0.0;
    double maxStallAngle = 0.0;
    double minStallAngle = 0.0;
    int32_t debug = 0;
    double liftEfficiency = 1.0;
    double dragEfficiency = 1.0;
    double iceDrag = 0.0;
    double iceAmount = 0.0;
    int32_t frozen = 0;
    double hingeMoment = 0.0;
    double hingeGain = 0.0;
    double effectiveDeflection = 0.0;
    double groundEffectHeight = 0.0;
    double groundEffectFactor = 1.0;
    double lastGroundEffect = 0.0;
};

class CAeroCenterList : public DSTypedList<CAeroCenter> {
public:
    explicit CAeroCenterList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CAeroCenterIter = DSTypedIterator<CAeroCenter>;

class CAeroCenterManager : public CStreamableObject {
public:
    CAeroCenterManager() = default;
    ~CAeroCenterManager() override;
    CAeroCenterManager(const CAeroCenterManager&) = delete;
    CAeroCenterManager& operator=(const CAeroCenterManager&) = delete;

    // Binds every section to its airfoil; a section whose airfoil is missing
    // is an error naming both.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual CAeroCenterManager* Clone() const;
    // Both take the object over; null is ignored and returned.
    virtual CAirfoil* AddAirfoil(CAirfoil* airfoil);
    virtual CAeroCenter* AddWingSection(CAeroCenter* section);
    virtual void Prepare();
    virtual void DrawDebug(int* x, int* y);
    virtual void BindFlap(const double* value) { BindControl('flap', value); }
    virtual void BindRudder(const double* value) { BindControl('rudr', value); }
    virtual void BindAileron(const double* value) { BindControl('ailr', value); }
    virtual void BindElevator(const double* value) { BindControl('elvr', value); }
    virtual void BindSpoiler(const double* value) { BindControl('splr', value); }
    virtual double GetFlapHingeMoment() { return SumHingeMoments('flap'); }
    virtual double GetRudderHingeMoment() { return SumHingeMoments('rudr'); }
    virtual double GetAileronHingeMoment() { return SumHingeMoments('ailr'); }
    virtual double GetElevatorHingeMoment() { return SumHingeMoments('elvr'); }
    virtual void ComputeAirflow();
    virtual void ComputeForces();
    virtual void ComputeCoefficients();
    virtual SVector GetTotalForce();
    virtual SVector GetTotalMoment();
    // Horizontal sections only.
    virtual double GetTotalLift();
    virtual double GetTotalDrag();
    virtual void SetAngleOfAttack(double angle);
    virtual void SetAirDensity(double value) { airDensity = value; }
    virtual void SetHeightAboveGround(double value) { heightAboveGround = value; }
    virtual void SetAirMotion(const SVector& velocity, const SVector& angularVelocity);
    virtual void ClearAirflow();
    virtual CAeroCenter* FindWingSection(const VRKStr& name);
    virtual void SetIceAmount(double amount);
    virtual void FreezeAngleOfAttack(int on);
    // ½ρ Σ CLmax·S over the horizontal sections: the lift per speed squared
    // at the edge of the stall.
    virtual double GetMaxLiftPerSpeedSquared();
    // False when no airfoil has the section's airfoil name.
    virtual bool BindAirfoil(CAeroCenter* section);
    // 'splr' binds the spoilers; any other tag the sections of that control.
    virtual void BindControl(STag tag, const double* value);
    virtual double SumHingeMoments(STag tag);

    int GetSectionCount() const;
    int GetAirfoilCount() const;
    double GetAirDensity() const { return airDensity; }
    const CAeroCenterList* GetSections() const { return sections; }
    const CAirfoilList* GetAirfoils() const { return airfoils; }

private:
    template <class Call> void ForEachSection(Call call) const
    {
        if (!sections) return;
        CAeroCenterIter walk(sections);
        while (CAeroCenter* section = walk.next()) call(*section);
    }

    CAeroCenterList* sections = nullptr; // owned, with its sections
    CAirfoilList* airfoils = nullptr;    // owned, with its airfoils
    double airDensity = 0.002377;
    double heightAboveGround = 0.0;
    SVector bodyAirVelocity;
    SVector bodyAngularVelocity;
};
