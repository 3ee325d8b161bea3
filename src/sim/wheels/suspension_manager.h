#pragma once
// CSuspensionManager: a vehicle's wheels (its stream item 'sspm'). It reads
// and writes the units, hands them the brake and steering commands, splits the
// vehicle's weight between them (tricycle, tail-dragger or four wheels) so
// that each strut's spring and damper follow, and in every sub-step sums the
// units' forces into the vehicle's accumulators, never letting the horizontal
// ones reverse a vehicle at rest, and lifts the vehicle out of the ground when
// a wheel sinks too deep.
#include <cstdint>

#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "sim/body/suspension_contact.h"
#include "sim/wheels/suspension.h"

class CBoundingSurfaceManager;
class CScrapePoint;
class CVehicle;

enum ESuspensionType : int32_t { kTricycle = 0, kTailDragger = 1, kFourWheeler = 2 };
inline constexpr const char* kSuspensionTypeNames[3] = {"TRICYCLE", "TAIL_DRAGGER", "FOUR_WHEELER"};
// Below this airspeed (40 knots) a vehicle set on the ground is levelled.
inline constexpr double kLevelOnGroundSpeed = 67.56; // ft/s

class CSuspensionManager : public CStreamableObject, public CSuspensionContact {
public:
    explicit CSuspensionManager(CVehicle* owner = nullptr);
    ~CSuspensionManager() override;
    CSuspensionManager(const CSuspensionManager&) = delete;
    CSuspensionManager& operator=(const CSuspensionManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    virtual CSuspensionManager* Clone() const;
    virtual void DeleteAll();
    virtual int32_t GetCount() const { return units.count(); }
    virtual void Clear() { units.removeAll(); }
    virtual bool IsEmpty() const { return units.isEmpty(); }
    virtual CSuspension* AddSuspension(CSuspension* unit);
    virtual void WriteUnits(CStream& stream);
    virtual void SetOwner(CVehicle* vehicle);
    virtual void SetSteering(double input);
    virtual void SetBrake(double input, int32_t side);
    virtual void ToggleParkingBrake();
    virtual void ApplyBrake(int32_t side);
    virtual void UpdateBrakes();
    virtual bool AnyBrakeApplied() const;
    virtual bool AnyParkingBrake() const;
    bool OwnsCorner(const CScrapePoint* point) override;
    int GetContactSummary() override;
    virtual int32_t CountTouchdowns() const;
    virtual int SetWheelEnabled(int32_t index, int flag);
    virtual void Prepare();
    virtual void UpdateModelParts();
    int UpdateForces(CBoundingSurfaceManager& surfaces) override;
    virtual void AttachSurfaces(CBoundingSurfaceManager& surfaces, int flag);
    void SumDrag(SVector& outForce, SVector& outMoment, int flag) override;
    virtual void PrintDebug(int& x, int& y);
    virtual void SetRunwayCondition(int32_t code);
    virtual double GetSteeringForceLimit() const;
    virtual bool IsPrepared() const { return prepared != 0; }
    virtual void PlaceOnGround();
    virtual void SetForced(int flag) { forced = flag; }
    virtual void DistributeTricycle();
    virtual void DistributeFourWheeler();
    virtual void DistributeTailDragger();

    CSuspension* GetUnit(int32_t index) const;
    CVehicle* GetOwner() const { return owner; }

    CSuspensionList units;
    CVehicle* owner = nullptr;
    int32_t wheelsOnGround = 0;
    int32_t type = kTricycle;
    int32_t prepared = 0;
    int32_t forced = 0;
    double cgForceScalar = 0.0;
    double momentArm = 0.0;
    SVector appliedForce;
    SVector appliedMoment;
    SVector forceSum;
    SVector momentSum;
    SVector staticHoldSum;

private:
    // The units' surface centres' z, and the centre of gravity's; throws when
    // a unit has no surface.
    void CheckSurfaces() const;
    double UnitZ(const CSuspension& unit) const;
    CSuspension* Extreme(bool byZ, bool largest) const;
    // At rest: adds the wanted body z force, up to what the wheels' static
    // hold forces allow, with its moment.
    void HoldWithParkedBrakes(double wanted);
};
