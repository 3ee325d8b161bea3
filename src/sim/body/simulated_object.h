#pragma once
// CSimulatedObject: the base of every body that moves under the simulation.
// It adds to the model object a rigid body (mass properties, velocities, an
// attitude quaternion and the time derivative of the state), a tree of child
// objects that ride on it, its own input controls, a hull of bounding
// surfaces for ground contact, the weather at its centre of gravity and the
// frame step.
//
// Units: feet, seconds, slugs, pounds force, radians. Body axes x right, y up,
// z forward; inertial axes x east, y up, z north. Weight = mass × 32.174.
//
// Two simulation levels: the user's vehicle (gestalt 0x80) runs the full
// level with forces, sub-steps and ground contact; every other object runs
// the simple, kinematic one. The frame step lives in simulated_object_step.cpp,
// the ground query, collision rays and weather in simulated_object_ground.cpp.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/matrix.h"
#include "foundation/math/gravity.h"
#include "foundation/math/vector.h"
#include "scenery/objects/model_object.h"
#include "sim/body/simulation_hooks.h"
#include "sim/body/state_vector.h"

class CAir;
class CBoundingSurfaceManager;
class CObjectWeatherBase;
class CSimulatedObject;

inline constexpr double kMaxAngularVelocity = 12.566; // rad/s, two turns a second
inline constexpr double kDefaultMaxStep = 0.04;       // s
// Sub-steps of one frame never exceed this, whatever the data asks.
inline constexpr int32_t kMaxSubsteps = 1000;
// Children nested deeper than this in a stream are skipped.
inline constexpr int32_t kMaxChildDepth = 32;

class CSimulatedObjectList : public DSTypedList<CSimulatedObject> {
public:
    explicit CSimulatedObjectList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using CSimulatedObjectIter = DSTypedIterator<CSimulatedObject>;

// The hits of one sub-step's collision rays.
class SRayCollisionList : public DSTypedList<SPickHit> {
public:
    explicit SRayCollisionList(bool referenceList = false) : DSTypedList(referenceList) { }
};
using SRayCollisionIter = DSTypedIterator<SPickHit>;

class CSimulatedObject : public CModelObject {
public:
    CSimulatedObject();
    ~CSimulatedObject() override;

    // ---- operations of the model object replaced
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    void DrawModel() override;
    void PreSimulate() override;
    void Simulate() override;
    void PostSimulate() override;
    void Initialize() override;
    void CreateDefaultCameras() override;
    void AddFiles(StringList& files) override;
    void AddFilesPass2(StringList& files) override;
    void AddFilesPass3(StringList& files) override;
    void SnapToGround() override;
    SVector GetModelOffset() const override;
    void PlacementChanged() override;
    double GetHeightAboveGround() const override;
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override;
    CSimulatedObject& operator=(const CSimulatedObject& other);

    // ---- the frame (simulated_object_step.cpp)
    virtual void SimulateFull();
    virtual void PreSimulateFull();
    virtual void PostSimulateFull();
    virtual void SimulateSimple();
    virtual void PreSimulateSimple() { }
    virtual void PostSimulateSimple();

    // ---- the tree of children
    CSimulatedObject* GetParent() const { return mParent; }
    void SetParent(CSimulatedObject* parent) { mParent = parent; }
    virtual void AddChild(CSimulatedObject* child);
    // 1-based place in the list; 0 when absent or without children.
    int IndexOfChild(const CSimulatedObject* child) const;
    virtual void DeleteChildren();
    const CSimulatedObjectList* GetChildren() const { return mChildren; }
    void SetChildPlacement(int32_t pitch, int32_t heading, int32_t bank, int32_t x, int32_t y, int32_t z);
    void SetChildPlacementReal(double pitch, double heading, double bank, double x, double y, double z);
    void GetChildPlacement(int32_t& pitch, int32_t& heading, int32_t& bank, int32_t& x, int32_t& y, int32_t& z) const;
    void GetChildPlacementReal(double& pitch, double& heading, double& bank, double& x, double& y, double& z) const;
    void MoveChildOffset(int32_t dx, int32_t dy, int32_t dz);
    // This object when its identifier is the key, else the first match among
    // the children, depth first.
    CSimulatedObject* FindObject(const char* key);
    // The same search by the descriptive name (case counts).
    CSimulatedObject* FindByName(const char* name);
    // Takes a child out of the list (not deleted); it has no parent afterwards.
    void RemoveChild(CSimulatedObject* child);
    // The own or the hierarchy box (ComputeBoundingBox first) in the
    // attachment frame, then the children's, as wire frames.
    void DrawOwnBounds();
    void DrawHierarchyBounds();

    // ---- bounding boxes and surfaces
    virtual void ComputeBoundingBox();
    virtual void ComputeOwnBoundingBox();
    virtual void BuildBoundingSurfaces(int flag);
    CBoundingSurfaceManager* GetBoundingSurfaces() const { return mBoundingSurfaces; }
    // The largest extent of the own box, 1/256 ft.
    int32_t GetBoundingBoxMaxExtent() const;
    virtual void LiftOutOfGround();

    // ---- level
    void SetFullSimulation() { mSimulationLevel = 0; }
    void SetSimpleSimulation() { mSimulationLevel = 1; }
    bool IsFullSimulation() const { return mSimulationLevel == 0; }
    bool IsLoFidelitySim() const { return mSimulationLevel == 1; }

    virtual void DrawStatus();
    virtual void ComputeMassProperties();
    virtual void StepOnce();
    virtual void UpdateController();
    virtual void PreStep();
    virtual void PostStep();
    virtual void UpdateWeather();
    virtual void CheckLimits() { }
    // Asks the controls to be worked out again (a vehicle's engine manager).
    virtual void InvalidateControls() { }

    // ---- distance compression
    int32_t SetDistanceCompression(int32_t factor);
    int32_t GetDistanceCompression() const { return mCompression; }
    void ShowDistanceCompressionReport();

    // ---- velocities and accelerations
    void SetBodyAirVelocity(const SVector& velocity);
    void SetInertialAirVelocity(const SVector& velocity);
    void SetAirspeed(double speed) { SetBodyAirVelocity(SVector(0.0, 0.0, speed)); }
    void SetBodyAngularVelocity(const SVector& velocity) { mBodyAngularVelocity = velocity; }
    void AddBodyAirVelocity(const SVector& delta);
    void AddBodyAngularVelocity(const SVector& delta);
    const SVector& GetBodyAirVelocity() const { return mBodyAirVelocity; }
    const SVector& GetInertialAirVelocity() const { return mInertialAirVelocity; }
    const SVector& GetInertialVelocity() const { return mInertialVelocity; }
    const SVector& GetBodyVelocity() const { return mBodyVelocity; }
    void SetBodyVelocity(const SVector& velocity) { mBodyVelocity = velocity; }
    double GetSpeed() const { return mAirspeed; }
    const SVector& GetBodyAngularVelocity() const { return mBodyAngularVelocity; }
    double GetVerticalAirVelocity() const { return mInertialAirVelocity.y; }
    const SVector& GetInertialAcceleration() const { return mInertialAcceleration; }
    const SVector& GetBodyAcceleration() const { return mBodyAcceleration; }
    double GetVerticalAcceleration() const { return mInertialAcceleration.y; }
    SVector GetNonGravityForce() const { return mBodyAcceleration * mTotalMass - mGravityForce; }
    const SVector& GetGravityForce() const { return mGravityForce; }
    double GetLateralAcceleration() const;
    const SPosition& GetPreviousPosition() const { return mPreviousPosition; }
    const SPosition& GetCGPosition() const { return mCGPosition; }
    double GetCGAltitude() const { return mCGPosition.altitude; }
    const SQuaternion& GetQuaternion() const { return mQuaternion; }

    // ---- mass
    double GetEmptyMass() const { return mEmptyMass; }
    double GetEmptyWeight() const { return mEmptyWeight; }
    double GetTotalMass() const { return mTotalMass; }
    double GetTotalWeight() const { return mTotalWeight; }
    void SetEmptyMass(double mass);
    void SetInertia(const SVector& moments, const SVector& products);
    const SVector& GetDesignCG() const { return mDesignCG; }
    void SetDesignCG(const SVector& cg) { mDesignCG = cg; }
    SVector GetCGLimitFraction() const;

    // ---- the ground
    double GetModelHeightAboveGround() const { return mPosition.altitude - groundHeight; }
    double GetTimeStep() const { return mTimeStep; }
    // Simulated seconds per real second (1 = real time); the path steering
    // aims straight at its end point while time runs faster.
    double GetTimeRate() const { return mTimeRate; }
    void SetTimeRate(double rate) { mTimeRate = rate; }
    double GetMaxStep() const { return mMaxStep; }
    int32_t GetSubstepCount() const { return mSubstepCount; }
    double GetGroundHeight() const { return groundHeight; }
    const SVector& GetGroundNormal() const { return mGroundNormal; }
    int32_t GetGroundType() const { return mGroundType; }
    int32_t GetGroundContact() const { return mGroundContact; }

    // ---- wind and air
    const SVector& GetWind() const { return mWind; }
    const SVector& GetBodyWind() const { return mBodyWind; }
    double GetWindSpeed() const { return mWindSpeed; }
    double GetWindDirection() const { return mWindDirection; }
    // Positive from ahead: the wind vector points where the wind comes from,
    // so the body wind's forward part is already the headwind.
    double GetHeadwind() const { return mBodyWind.z; }
    double GetBodyWindZ() const { return mBodyWind.z; }
    SVector GetGroundVelocity() const { return mInertialAirVelocity - mWind; }
    SVector GetBodyGroundVelocity() const { return mBodyAirVelocity - mBodyWind; }
    double GetGroundSpeed() const { return GetBodyGroundVelocity().Length(); }
    double GetPressureAltitude() const;
    double GetDensityAltitude() const;
    double GetAirTemperature() const;
    // The static pressure at the centre of gravity in inches of mercury,
    // 29.92 without weather data.
    double GetAirPressure() const;
    // The same pressure in pounds per square foot, the unit the ports sense
    // and the instruments read.
    double GetStaticAirPressure() const;
    // The altimeter setting of the weather at the object (inches of
    // mercury); 29.92 without weather data.
    double GetAltimeterSetting() const;
    double GetTotalAirTemperature() const;
    double GetMachNumber() const;
    CAir* Air() const;
    CObjectWeatherBase* GetWeatherData() const { return weatherData; }
    void SetAIPilot(int32_t on) { mAIPilot = on; }
    int32_t GetAIPilot() const { return mAIPilot; }

    // ---- the step (simulated_object_step.cpp)
    virtual double ProbeGround();
    virtual void ClampAngularVelocity();
    virtual void ComputeAngularAccelerationProducts();
    virtual void ComputeAngularAccelerationPrincipal();
    virtual SVector GetAngularMomentum() const;
    virtual SVector GetAngularMomentumPrincipal() const;
    virtual void UpdateAttitude();
    virtual void IntegrateFrom(const CStateVector&, double) { }
    virtual void Integrate(double dt);
    virtual void ComputeDerivatives();
    virtual void ComputeAppliedForces() { }
    virtual void ComputeGravity();
    virtual void ComputeForces();
    virtual void ComputeContactForces();
    virtual void StepMidpoint();
    virtual void Step();
    virtual void StepDefault() { Step(); }
    virtual void SelectVelocityAxes() { mVelocityAxes = 0; }
    virtual void ComputeBodyAxisSystem();
    virtual int32_t ComputeSubstepCount(double frameTime);
    virtual void GetInverseInertia(SVector& row0, SVector& row1, SVector& row2) const;
    void ResolvePenetration();
    void SetVelocityAxes(int32_t axes) { mVelocityAxes = axes; }
    void SetBodyAxisSystem(int32_t system) { mBodyAxisSystem = system; }
    void SetTimeStep(double dt) { mTimeStep = dt; }
    const CStateVector& GetTimeDerivative() const { return timeDrtv; }
    const SVector& GetForceSum() const { return mForceSum; }
    const SVector& GetMomentSum() const { return mMomentSum; }
    void SetAdditionalForces(const SVector& force, const SVector& moment)
    {
        mAdditionalForce = force;
        mAdditionalMoment = moment;
    }
    // The stand-in for the situation's pick of the collision rays.
    void CastCollisionRays();

protected:
    friend class CBoundingSurfaceManager;
    friend class CStateVector;
    // The wheels read and move the body as the contact step does.
    friend class CSuspension;
    friend class CSuspensionManager;

    // Each child in list order.
    template <class F> void ForEachChild(F&& call)
    {
        if (!mChildren) return;
        CSimulatedObjectIter walk(mChildren);
        while (CSimulatedObject* child = walk.next()) call(*child);
    }
    // The ground velocities and the airspeed after an air velocity was set.
    void GroundVelocityFromAir();
    // Model position from the centre-of-gravity position, and back.
    void PlaceModelAtCG();
    void PlaceCGAtModel();
    // Offset of the centre of gravity from the model origin, inertial axes.
    SVector CGOffset() const;
    // Moves both positions (feet, inertial axes).
    void MoveBy(const SVector& offset);
    // The weather data leaves the global weather and goes.
    void DeleteWeatherData();
    void CreateWeatherData();
    void AccumulateDistanceCompression();
    // Field 5's corners after the object's own placement.
    void PlacedCombinedBox(int32_t minimum[3], int32_t maximum[3]) const;
    [[noreturn]] static void RaiseUnexpected(const char* internal);
    // A non-finite state (a NaN velocity, force or moment carried into the
    // integration) would stay non-finite for good: the object goes back to
    // the last finite position and attitude and stands still.
    bool IsStateFinite() const;
    void RememberFiniteState();
    void RecoverFiniteState();

    int32_t mAIPilot = 0;
    int32_t mSimulationLevel = 1;
    int32_t mPlacement[6] = {0, 0, 0, 0, 0, 0}; // x, y, z (1/256 ft), pitch, heading, bank (π/32768)
    int32_t mOwnBoxMin[3] = {0, 0, 0};
    int32_t mOwnBoxMax[3] = {0, 0, 0};
    int32_t mBoxMin[3] = {0, 0, 0};
    int32_t mBoxMax[3] = {0, 0, 0};
    CSimulatedObject* mParent = nullptr;
    CSimulatedObjectList* mChildren = nullptr;
    SVector mInertialAirVelocity;
    SVector mBodyAirVelocity;
    SVector mBodyAngularVelocity;
    double mAirspeed = 0.0;
    double mEmptyWeight = 0.0;
    double mTotalWeight = 0.0;
    double mEmptyMass = 0.0;
    double mTotalMass = 0.0;
    SVector mInertialVelocity;
    SVector mBodyVelocity;
    SQuaternion mQuaternion;
    CBoundingSurfaceManager* mBoundingSurfaces = nullptr;
    SVector momentOfInertia;
    SVector productOfInertia;
    SVector mInertialAcceleration;
    SVector mBodyAcceleration;
    SPosition mPreviousPosition;
    SVector mForceSum;
    SVector mMomentSum;
    SVector mAdditionalForce;
    SVector mAdditionalMoment;
    int32_t mGroundContact = 0;
    SVector mGroundNormal{0.0, 1.0, 0.0};
    double groundHeight = 0.0;
    int32_t mGroundType = 0;
    double mMaxStep = 0.0;
    double mTimeStep = 0.0;
    double mTimeRate = 1.0;
    CStateVector timeDrtv;
    int32_t mVelocityAxes = 1;
    int32_t mBodyAxisSystem = 0;
    CObjectWeatherBase* weatherData = nullptr;
    SVector mGravityForce;
    SPolarVector mPolarAirVelocity;
    SVector mWind;
    SVector mBodyWind;
    double mWindSpeed = 0.0;
    double mWindDirection = 0.0;
    SVector mDesignCG;
    SVector mRelativeCG;
    SVector mCombinedInertia;
    SVector mLoadFirstMoment;
    SVector mLoadInertia;
    SVector mCGLimit;
    int32_t mCompression = 1;
    SVector mCompressionDisplacement;
    double mCompressionDistance = 0.0;
    double mCompressionTime = 0.0;
    double mCompressionSpeed = 0.0;
    int32_t mSubstepCount = 0;
    SPosition mCGPosition;
    // The state at the start of the last integration step that began finite.
    bool mHasFiniteState = false;
    // The non-finite state of the current fault has been reported.
    bool mNonFiniteReported = false;
    SPosition mFinitePosition;
    SPosition mFiniteCGPosition;
    SQuaternion mFiniteQuaternion;
};

// The frame time of the running situation, seconds (0 without one).
double simulationFrameSeconds();
