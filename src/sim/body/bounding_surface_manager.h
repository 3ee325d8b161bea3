#pragma once
// CBoundingSurfaceManager: the coarse collision hull of a simulated object,
// one box of eight corner scrape points and six faces for each damage region
// of each model part, and the ground-contact step that uses it: the lowest
// corners of the faces that look at the ground decide the contact state, the
// object is pushed out of the ground, four spring-damper probes and friction
// act on it, or on water a drag and an angular damping.
//
// Vectors are in the owner's body axes (feet) unless named inertial; heights
// and distances are measured along the ground normal.
#include <cstdint>

#include "foundation/math/vector.h"
#include "sim/body/bounding_surface.h"
#include "sim/damage_region.h"

class CSimulatedObject;
class CSuspensionContact;
struct STransform;

// Contact states.
enum EContactState : int32_t { kContactNot = 0, kContactPart = 1, kContactAll = 2, kContactSome = 3, kContactWater = 4 };
// The ground-type index that makes an object float.
inline constexpr int32_t kWaterSurface = 8;

struct SContactProbe {
    SVector offset;
    double height = 0.0;
    double force = 0.0; // the last spring force, after the factor 0.25
};

class CBoundingSurfaceManager {
public:
    CBoundingSurfaceManager();
    virtual ~CBoundingSurfaceManager();
    CBoundingSurfaceManager(const CBoundingSurfaceManager&) = delete;
    CBoundingSurfaceManager& operator=(const CBoundingSurfaceManager&) = delete;

    // A new manager in its default state: nothing is copied.
    virtual CBoundingSurfaceManager* Clone() const;
    virtual int AddSurface(const CBoundingSurface& surface);
    virtual void SetNextSurface(const CBoundingSurface& surface);
    virtual void AddDamageRegionBox(const CDamageRegion& region, const STransform& transform);
    virtual void UpdateGroundContact(CSuspensionContact* suspension);
    virtual void SetOwner(CSimulatedObject* owner) { mOwner = owner; }
    virtual void LiftOutOfGround();
    virtual void PlaceOnGround();
    virtual void BeginRebuild();
    virtual void EndRebuild();
    virtual int HasDuplicateRegionNames() const;
    virtual int TellQuellToFixHisEditor() const { return HasDuplicateRegionNames(); }
    virtual int32_t GetContactState() const { return mContactState; }
    virtual void DrawDebugText() const;
    virtual double GetLowestPointHeight() const;
    virtual CBoundingSurface* FindSurface(const char* regionName, const SVector& direction) const;
    virtual void SetProbeDistance(double distance);
    virtual void SetSurfaceCondition(int32_t code);
    virtual void RemoveAllSurfaces();

    const CBoundingSurfaceList& GetSurfaces() const { return mSurfaces; }
    const CDamageRegionList& GetRegions() const { return mRegions; }
    const SContactProbe& GetProbe(int index) const { return mProbes[index]; }
    const CScrapePoint* GetLowestPoint() const { return mLowest; }
    double GetClearance() const { return mClearance; }
    double GetStiffness() const { return mStiffness; }
    double GetDamping() const { return mDamping; }
    double GetSubmersion() const { return mSubmersion; }

private:
    void UpdateSpringConstants();
    void AdvanceStamp();
    void RankContactPoint(int kind, CScrapePoint* point, CScrapePoint*& slot);
    CScrapePoint* FindLowestPoint();
    void SurfaceBranch(CSuspensionContact* suspension, double distance);
    void GearBranch(CSuspensionContact* suspension, double distance, double altitude);
    int32_t WaterBranch(double distance);
    void ComputeContactPlane();
    void ApplyProbeSpring(SContactProbe& probe);
    void ApplyFriction();
    // The contact's moments never more than stop a rotation within the step.
    void LimitContactMoment();
    int ApplyPointFriction(const CBoundingSurface& surface, const CScrapePoint& point);
    // The clearance of the lowest ground-facing corner, for the placement.
    double MeasureClearance();
    void PushAlongGroundNormal(double amount);

    CSimulatedObject* mOwner = nullptr;
    CBoundingSurfaceList mSurfaces;
    int mSurfaceCursor = 0; // surfaces before the cursor are reused
    CDamageRegionList mRegions;
    int mRegionCursor = 0;
    int32_t mStamp = 0;
    CScrapePoint* mLowest = nullptr;
    CScrapePoint* mQuadrants[4] = {nullptr, nullptr, nullptr, nullptr};
    SVector mGroundNormal;
    SVector mContactNormal;
    double mClearance = 0.0;
    SContactProbe mProbes[4];
    double mStiffness = 0.0;
    double mDamping = 0.0;
    SVector mAppliedForce;
    SVector mAppliedMoment;
    SVector mFrictionForce;
    SVector mFrictionMoment;
    int32_t mContactState = kContactNot;
    // How deep the object sits in water, kept between steps.
    double mSubmersion = 1.0;
};
