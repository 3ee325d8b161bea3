#pragma once
// CAirplane: the simulated airplane. Its aerodynamic forces come from its wing
// sections, its control surfaces follow the cockpit systems bound to it by
// role, and it carries the performance figures (stall, approach, cruise and
// never-exceed speeds, climb, G limits), wing icing and the limit warnings.
//
// airplane.cpp holds the data, the vehicle-file items and the flight model;
// airplane_controls.cpp the bound systems, the input axes and the key
// commands; airplane_trim.cpp the trim for level flight.
#include <cstdint>

#include "foundation/math/vector.h"
#include "sim/airplane/aero_center.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/label_value.h"

class CAeroPartManager;
class CAir;
class CAirplaneControlRole;
class CSystemRole;
class CAeroCenterManager;
class CAutopilotPanelRole;
class CAileronControlRole;
class CAileronTrimControlRole;
class CAirBrakeControlRole;
class CBrakeControlRole;
class CElevatorControlRole;
class CElevatorTrimControlRole;
class CFlapControlRole;
class CGearControlRole;
class CGearWarningRole;
class CHighLiftControlRole;
class CRudderControlRole;
class CRudderTrimControlRole;
class CStallWarningRole;

inline constexpr double kKnotsToFeetPerSecond = 1.689;
// Vne + 50 knots: the overspeed clamp.
inline constexpr double kOverspeedMargin = 84.45; // ft/s
// The dynamic pressure of 10 ft/s in sea-level air.
inline constexpr double kMinimumDynamicPressure = 0.11885;
inline constexpr char kOverspeedMessage[] = "Exceeded Maximum allowable airspeed";
inline constexpr char kWingIceMessage[] = "Warning: Wing ice accumulation ";
inline constexpr int kAirplaneKeyCount = 65;

class CAirplane : public CAirVehicle {
public:
    CAirplane();
    ~CAirplane() override;

    // ---- replaced operations
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    CAirplane& operator=(const CAirplane& other);
    void Animate() override;
    void Initialize() override;
    void CreateDefaultCameras() override;
    void BindControls() override;
    void UnbindSlewControls() override;
    void DerivedUpdate() override;
    // The flight-model debug page (airplane_debug.cpp).
    void DrawInfoText() override;
    // The vehicle's AI pilot, then the controller's goals while automatic
    // control is on without one.
    void UpdateController() override;
    void SimulateSimple() override;
    void PreStep() override;
    void PostStep() override;
    void CheckLimits() override;
    void ComputeAppliedForces() override;
    void RecordState(CBlackBoxEntry& entry) override;
    void ApplyRecordedState(const CBlackBoxEntry& entry) override;
    // The vehicle's files, then the controller's goals' in the same pass.
    void AddFiles(StringList& files) override;
    void AddFilesPass2(StringList& files) override;
    void AddFilesPass3(StringList& files) override;

    // ---- the flight model
    virtual void UpdateWingAirflow();
    CAirplaneControlRole* GetAirplaneControl() const { return mControl; }
    // The control systems bound to the surface and trim roles (null: none).
    CElevatorControlRole* GetElevatorControl() const { return mElevatorControl; }
    CAileronControlRole* GetAileronControl() const { return mAileronControl; }
    CRudderControlRole* GetRudderControl() const { return mRudderControl; }
    CElevatorTrimControlRole* GetElevatorTrimControl() const { return mElevatorTrimControl; }
    CAileronTrimControlRole* GetAileronTrimControl() const { return mAileronTrimControl; }
    CRudderTrimControlRole* GetRudderTrimControl() const { return mRudderTrimControl; }
    CBrakeControlRole* GetBrakeControl() const { return mBrakeControl; }
    // A kinematic airplane's turn indication (-1, 0, +1) and its state
    // (1 while taxiing, 0 after), set by the AI control.
    int32_t GetTurnIndication() const { return mTurnIndication; }
    void SetTurnIndication(int32_t value) { mTurnIndication = value; }
    int32_t GetKinematicState() const { return mKinematicState; }
    void SetKinematicState(int32_t value) { mKinematicState = value; }
    // ---- what a computer pilot commands
    void SetGear(bool down);
    // The brake system's axis on both sides (0 releases).
    void SetBrakes(float value);
    // On the ground with the gear in contact (the ground-contact state, with
    // the gear down).
    bool HasLanded() const;
    // The systems start or stop every engine of the flight model. The simple
    // level keeps its engines stopped from StopEngines until StartEngines,
    // where it would otherwise run them every frame.
    void StartEngines();
    void StopEngines();
    bool AreEnginesHeldStopped() const { return mEnginesHeldStopped; }
    // 0 with nothing on the ground, 2 with all wheels, 3 with some: the
    // wheels' summary, else the hull's contact. A kinematic airplane only
    // knows its height: 2 within 1 ft of the ground (the simple level holds
    // it at 0 there), else 0; the ground probe's contact reaches as far as
    // the airplane is long, where a landing must not end yet.
    virtual int GetGroundContactState();
    // The course selector of a navigation radio (1 or 2) in degrees, kept
    // here when no gauge answers for it.
    double GetKeptCourse(int radio) const { return radio == 2 ? mKeptCourse[1] : mKeptCourse[0]; }
    void SetKeptCourse(int radio, double degrees) { mKeptCourse[radio == 2 ? 1 : 0] = degrees; }
    int32_t GetClassification() const { return mClassification; }
    int32_t GetUsage() const { return mUsage; }
    // Binds a system to the role(s) of its class.
    virtual void Associate(CSystemRole* system);
    // Writes the airplane's vehicle file into the "world" folder.
    virtual void SaveDefinition(const char* fileName);
    double GetDynamicPressureRatio() const { return mDynamicPressureRatio; }
    double GetAngleOfAttack() const;
    double GetSideslip() const;
    double GetApproachSpeed() const { return mApproachSpeed; }
    double GetCruiseSpeed() const { return mCruiseSpeed; }
    double GetBestClimbRate() const { return mBestClimbRate; }
    double GetCeiling() const { return mCeiling; }
    double GetLandingAngleOfAttack() const { return mLandingAOA; }
    double GetClimbAngleOfAttack() const { return mClimbAOA; }
    double GetNeverExceedSpeed() const { return mNeverExceedSpeed; }
    double GetMachNumber() const { return mMach; }
    double GetTotalLift() const { return mTotalLift; }
    double GetTotalDrag() const { return mTotalDrag; }
    double GetWingArea() const { return mWingArea; }
    double GetWingSpan() const { return mWingSpan; }
    double GetMeanChord() const { return mMeanChord; }
    virtual double GetBestGlideAngle();
    // 0 while there is no drag.
    double GetLiftToDrag() const;
    virtual void SetFlightPhase(int32_t phase);
    virtual double GetStallSpeed();
    CAeroCenter* FindWingSection(const VRKStr& name);
    void SetEnginePowerHint(int32_t hint) { mEnginePowerHint = hint; }
    int32_t GetEnginePowerHint() const { return mEnginePowerHint; }
    double GetEnginePowerFraction() const { return mEnginePowerFraction; }
    void SetSuspensionMode(int mode);
    void SetWingDeicing(int on) { mWingDeicing = on; }
    int32_t GetWingDeicing() const { return mWingDeicing; }
    // Raised by the stall identification system: the shaker warns, the
    // pusher lowers the nose.
    void SetStickShaker(int on) { mStickShaker = on; }
    int GetStickShaker() const { return mStickShaker; }
    void SetStickPusher(int on) { mStickPusher = on; }
    int GetStickPusher() const { return mStickPusher; }
    void SetRudderBiasSign(int n) { mAppliedRudderBias = n * mRudderBias; }
    int GetRudderBiasSign() const { return (mAppliedRudderBias > 0.0) - (mAppliedRudderBias < 0.0); }
    double GetPositiveGLimit() const { return mPositiveGLimit; }
    double GetNegativeGLimit() const { return mNegativeGLimit; }
    // Whether the airframe holds its load: the vertical part of the force
    // that is not gravity, over the weight, within the g limits. A touch of
    // the ground beyond them is a crash.
    bool IsLoadWithinLimits() const
    {
        const double weight = GetTotalWeight();
        if (weight <= 0.0) return true;
        const double load = GetNonGravityForce().y / weight;
        return mNegativeGLimit <= load && load <= mPositiveGLimit;
    }
    double GetIceAmount() const { return mIce; }
    void SetIceAmount(double ice) { mIce = ice; }
    double GetAileronDeflection() const { return mAileron; }
    double GetElevatorDeflection() const { return mElevator; }
    double GetRudderDeflection() const { return mRudder; }
    double GetFlapDeflection() const { return mFlap; }
    double GetSpoilerDeflection() const { return mSpoiler; }
    double GetTrailingEdgeDeploy() const { return mTrailingDeploy; }
    double GetFlapDeploy() const { return mFlapDeploy; }
    CAeroCenterManager* GetWingSections() const { return mWings; }
    CAeroPartManager* GetMovableParts() const { return mParts; }
    int32_t GetAxisWindowRequest() const { return mAxisWindowRequest; }
    // Stick springs stiffen with the dynamic pressure.
    void UpdateStickSpring();
    // Puts this airplane where another vehicle is (the AI and ATC use it).
    int CopyState(CVehicle& other);
    // The sound-effect kind of the airplane: 'pden', 'pdjt', 'pdtp', 'psen' or 0.
    uint32_t SoundEffectsKind() const;
    // A new sound-effect set of that kind (null without one).
    CEquipment* CreateSoundEffects() override;

    // ---- trim (airplane_trim.cpp)
    // Sets the airplane up in straight and level flight through the air at
    // `airspeed` (ft/s) along its present heading, wings level and turning
    // about no axis: pitch attitude, sideslip, the elevator, aileron and
    // rudder trims and the throttle are solved so that the flight model's
    // own forces and moments balance, every engine running at the speed it
    // holds there. No time passes for the airplane; its engines alone run
    // until they settle. An airplane of the simple level is only levelled
    // at that airspeed. False when no balance was found: the airplane is
    // then left at the nearest one.
    bool TrimLevelFlight(double airspeed);
    // Runs the engines alone, the airplane held where it is, until their
    // force holds still: each at the speed it keeps at its settings there.
    void SettleEngines();

    // ---- controls (airplane_controls.cpp)
    double GetAileronTrimStep();
    double GetElevatorTrimStep();
    double GetRudderTrimStep();
    void SetAileronTrimStep(double step);
    void SetElevatorTrimStep(double step);
    void SetRudderTrimStep(double step);
    double GetAileronExponential();
    double GetElevatorExponential();
    double GetRudderExponential();
    void SetAileronExponential(double value);
    void SetElevatorExponential(double value);
    void SetRudderExponential(double value);
    void SetBrakeMode(int32_t mode);
    double GetAirBrakeAngle();
    double GetFlapFraction();
    double GetFlapAngle();
    double GetAileronTrim();
    double GetElevatorTrim();
    double GetRudderTrim();
    double GetAileron();
    double GetElevator();
    double GetRudder();
    int IsStallWarningActive(double* level);
    int GetStallWarningLevel(double* level);
    int GetFlapDeflectionFraction(double* fraction);
    int GetGearPosition(double* position);
    int IsGearWarningActive();
    void SetAileronTrim(const double* degrees);
    void SetElevatorTrim(const double* degrees);
    void SetRudderTrim(const double* degrees);
    void SetAileron(const double* degrees);
    void SetElevator(const double* degrees);
    void SetRudder(const double* degrees);
    void UnlockThrottles() override;
    void LockThrottles() override;
    void SuspensionKey();
    // The vehicle's history items, then the preferences.
    void WriteHistory(CStream& stream) override;
    int ReadHistoryTag(STag tag, CStream& stream);

    // The key commands, by the key table's tags.
    struct SKeyCommand {
        uint32_t tag;
        void (CAirplane::*command)();
        // Held keys act every frame (the step keys through their limiter).
        bool releases;
    };
    static const SKeyCommand kKeyCommands[kAirplaneKeyCount];
    // Four key-repeat accumulators (1/65536 s), shared by all airplanes:
    // elevator, aileron, rudder, trims.
    static int32_t sRepeat[4];

    void KeyEngines();
    void KeyElevatorDown();
    void KeyElevatorUp();
    void KeyAileronRight();
    void KeyAileronLeft();
    void KeyRudderLeft();
    void KeyRudderRight();
    void KeyCenterPartial();
    void KeyCenterAll();
    void KeyFlapsFullUp();
    void KeyFlapsExtend();
    void KeyFlapsRetract();
    void KeyFlapsFullDown();
    void KeyTrimElevatorDown();
    void KeyTrimElevatorUp();
    void KeyTrimAileronLeft();
    void KeyTrimAileronRight();
    void KeyTrimRudderLeft();
    void KeyTrimRudderRight();
    void KeyNothing() { }
    void KeyPitchTrim();
    void KeyHoldAGL();
    void KeyHoldAltitude();
    void KeyHoldHeading();
    void KeyHoldPitch();
    void KeyHoldBank();
    void KeyHoldSpeed();
    void KeyHoldVerticalRate();
    void KeyAGLBumpUp() { Bump('aagl', 100); }
    void KeyAGLBumpDown() { Bump('aagl', -100); }
    void KeyAltitudeBumpUp() { Bump('aalt', 500); }
    void KeyAltitudeBumpDown() { Bump('aalt', -500); }
    void KeyHeadingBumpUp() { Bump('ahdg', 10); }
    void KeyHeadingBumpDown() { Bump('ahdg', -10); }
    void KeyPitchBumpUp() { Bump('apit', -1); }
    void KeyPitchBumpDown() { Bump('apit', 1); }
    void KeyBankBumpUp() { Bump('ayaw', 10); }
    void KeyBankBumpDown() { Bump('ayaw', -10); }
    void KeySpeedBumpUp() { Bump('mach', 1); }
    void KeySpeedBumpDown() { Bump('mach', -1); }
    void KeyVerticalRateBumpUp();
    void KeyVerticalRateBumpDown();
    void KeyGearToggle();
    void KeyGearForced();
    void KeyPitotHeat();
    void KeyBrakeLeft();
    void KeyBrakeRight();
    void KeyParkingBrake();
    void KeyHighLift();
    void KeyLandingLights();
    void KeyNavigationLights();
    void KeyAutoLand() { EngageCopilot(); }
    void KeyCopilotAbort() { AbortCopilot(); }
    void KeyAutopilotEnable();
    void KeyAutopilotHeading() { ToggleSystemItem('gHdg'); }
    void KeyAutopilotAltitude() { ToggleSystemItem('gAlt'); }
    void KeyAutopilotSync();
    void KeyMixture();
    void KeySimFrameRate();
    void KeyAirBrake();
    void KeyAirBrakeMax();

    // The co-pilot (airplane_copilot.cpp).
    virtual void StartAIPilot();
    virtual void EngageCopilot();
    virtual void AbortCopilot();
    // +1 automatic take-off, -1 automatic landing, 0 none; shared by all
    // airplanes, it only words the message that ends the co-pilot.
    static int32_t sCopilotMode;

protected:
    // For airplanes that compute their own flight state.
    void SetDynamicPressureRatio(double ratio) { mDynamicPressureRatio = ratio; }
    // The input axes of the airplane's controls (kAxisNotSet where none).
    virtual void GetAxisValues(float* values);
    // Whether ice builds on the wings: the vehicle's icing flag.
    virtual bool InIcingConditions() const;
    int AirplaneKey(CKey* key, int32_t value);
    // A bump of an autopilot target in the unit it is shown in.
    void Bump(uint32_t loop, int32_t step);
    // Asks the systems for an item and sets its inverse when answered.
    void ToggleSystemItem(uint32_t item);
    // The repeat limiter of a held step key: true when it may act now.
    bool RepeatAllows(int accumulator);
    void WheelBrake(int32_t side);
    static constexpr int32_t kWheelBrakeKey = 1;
    static constexpr int32_t kParkingBrakeKey = 2;
    // True with a brake system bound; without one, reports it once for the key.
    bool HasBrakeControl(int32_t key);
    void PostLimitEvent(const char* text, uint32_t key);
    // For flight models of their own that work out the air data.
    void SetMachNumber(double mach) { mMach = mach; }

    // An event of the airplane (number 5), its text through the message table.
    void PostAirplaneEvent(const char* text, int32_t kind, uint32_t key);

    CElevatorControlRole* mElevatorControl = nullptr;
    CAileronControlRole* mAileronControl = nullptr;
    CRudderControlRole* mRudderControl = nullptr;
    CElevatorTrimControlRole* mElevatorTrimControl = nullptr;
    CAileronTrimControlRole* mAileronTrimControl = nullptr;
    CRudderTrimControlRole* mRudderTrimControl = nullptr;
    CAirBrakeControlRole* mAirBrakeControl = nullptr;
    CFlapControlRole* mFlapControl = nullptr;
    CHighLiftControlRole* mHighLiftControl = nullptr;
    CGearControlRole* mGearControl = nullptr;
    CBrakeControlRole* mBrakeControl = nullptr;
    int32_t mTurnIndication = 0;
    int32_t mKinematicState = 0;
    bool mEnginesHeldStopped = false;
    double mKeptCourse[2] = {0.0, 0.0};
    // Bits of the brake keys whose missing brake system has been reported.
    int32_t mMissingBrakeReported = 0;
    CAutopilotPanelRole* mAutopilotPanel = nullptr;
    CStallWarningRole* mStallWarning = nullptr;
    CGearWarningRole* mGearWarning = nullptr;
    CSystemRole* mLandingLight = nullptr;
    CSystemRole* mNavigationLight = nullptr;

private:
    void UpdateWingIce(double dt);
    // The surfaces' deflections from the controls and trims bound to them.
    void MixControlSurfaces();
    void DeleteManagers();

    int mStickShaker = 0;
    int mStickPusher = 0;
    double mWingArea = 0.0;
    double mWingSpan = 0.0;
    double mMeanChord = 0.0;
    double mCeiling = 0.0;
    double mCruiseSpeed = 0.0;
    double mApproachSpeed = 0.0;
    double mNeverExceedSpeed = 0.0;
    double mBestClimbRate = 0.0;
    double mClimbAOA;
    double mLandingAOA;
    double mStallSpeed = 0.0;
    double mMach = 0.0;
    double mTotalLift = 0.0;
    double mTotalDrag = 0.0;
    CAeroCenterManager* mWings = nullptr; // owned
    CAeroPartManager* mParts = nullptr;   // owned
    double mAileron = 0.0;
    double mRudder = 0.0;
    double mElevator = 0.0;
    double mFlap = 0.0;
    double mSpoiler = 0.0;
    double mAppliedRudderBias = 0.0;
    double mRudderBias = 0.0;
    double mDynamicPressureRatio = 0.0;
    double mNeverExceedPressure = 0.0;
    CAirplaneControlRole* mControl = nullptr; // counted reference
    int32_t mSteerOnlyOnGround = 1;
    double mReactionArm = 0.0;
    double mIce = 0.0;
    double mIceRate = 0.0;
    int32_t mWingDeicing = 0;
    double mPositiveGLimit = 0.0;
    double mNegativeGLimit = 0.0;
    double mLeadingDeploy = 0.0;
    double mTrailingDeploy = 0.0;
    double mFlapDeploy = 0.0;
    int32_t mClassification = 0;
    int32_t mUsage = 0;
    int32_t mEnginePowerHint = 0;
    double mEnginePowerFraction = 0.0;
    SLabelValue mIceWarning;
    int32_t mLastIcePercent = 0;
    int32_t mAxisWindowRequest = 0;
};

// The atmosphere at the object: its weather's, else the standard day there.
CAir airAt(const CSimulatedObject& object);

// The sound-effect sets of airplanes by kind; unset until the sound
// subsystem installs it.
struct SAirplaneSoundHooks {
    CEquipment* (*create)(CAirplane& airplane, uint32_t kind) = nullptr;
};
extern SAirplaneSoundHooks gAirplaneSoundHooks;

// Installs the airplane: its object creators ('plan', 'aveh', and the
// variants 'tpln' and 'jmbo'), its controller, and the situation's airplane
// hooks.
void installAirplanes();
