#pragma once
// CAutopilotPanel: the aircraft system ('appl') of an airplane's autopilot
// and flight-director mode panel. It holds the pilot's switches, the targets
// the pilot sets, the segments of the selected navigation source and an
// autopilot manager whose loops the modes engage. Gauges read and set it by
// 'getd' and 'setd' under the switch's data tag, and every switch change is
// published with 'chan' under its tag. As a dependent it turns switches on
// only while it is powered.
//
// This layer is the switches, their messages and streams and the panel's
// bindings; the modes the switches select (ApplyModes, Synchronize and the
// aides) and the frame step belong to the mode logic built on it.
#include <cstdint>
#include <memory>

#include "atc/autopilot/autopilot_manager.h"
#include "sim/airplane/aircraft_systems.h"
#include "systems/network/dependent.h"

class CAeroControl;
class CAeroTrimControl;
class CGPSNavigationSource;
class CRadio;
class CAltimeter;
class CDirectionalGyro;
class CNavigationGage;

class CAutopilotPanel : public CDependent, public CAutopilotPanelRole {
public:
    static constexpr uint32_t kSignature = 'appl';
    static constexpr int kNavigationGages = 4;

    CAutopilotPanel();
    ~CAutopilotPanel() override;
    // Every switch, target and option; the manager assigned; both segments
    // copied.
    CAutopilotPanel& operator=(const CAutopilotPanel& other);

    int ReadTag(STag tag, CStream& stream) override;
    // Into situations also what the modes hold (the altitude held, the
    // selected altitude and rate, VS and the preselect, the IAS targets).
    void WriteTags(CStream& stream) override;
    void AddSoundFiles(StringList& files) override;
    // Finds the six controls by their type tags; sets up the announcers.
    void Initialize() override;
    // Resolves the gyro, altimeter and navigation gauges, binds the manager
    // to the airplane and registers unit 1 with it.
    void Connect() override;
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // ---- the switch operations, each with the requested value
    virtual void SetAutoTrimAide(int32_t v);
    virtual void SetAutoCoordinationAide(int32_t v);
    virtual void SetVerticalRateAide(int32_t v);
    virtual void SetWingLevelerAide(int32_t v);
    virtual void SetAltitudeHold(int32_t v);
    virtual void SetHeadingMode(int32_t v);
    virtual void SetNavMode(int32_t v);
    virtual void SetApproachMode(int32_t v);
    virtual void SetBackCourseMode(int32_t v);
    virtual void SetAutopilot(int32_t v);
    void SetHeadingBug(int32_t degrees) override;
    virtual void SetFCS(int32_t v);
    virtual void SetFlightDirector(int32_t v);
    virtual void SetYawDamper(int32_t v);
    void SetYawDamper(bool on) override { SetYawDamper(static_cast<int32_t>(on)); }
    virtual void SetTest(int32_t v);
    virtual void Up(int32_t v);
    virtual void Down(int32_t v);
    virtual void Left(int32_t v);
    virtual void Right(int32_t v);
    virtual void SetTurbulence(int32_t v);
    virtual void SetHalfBank(int32_t v);
    virtual void SetDescent(int32_t v);
    virtual void SetClimb(int32_t v);
    virtual void SetIAS(int32_t v);
    virtual void SetVNAV(int32_t v);
    virtual void SelectProfile(int32_t v);
    virtual void SetSync(int32_t v);
    void SetSelectedAltitude(double feet) override;
    void SetSelectedVerticalSpeed(double feetPerMinute) override;
    virtual void ArmAltitude(int32_t v);
    virtual void SetVerticalSpeedMode(int32_t v);
    void SetVerticalSpeedMode(bool on) override { SetVerticalSpeedMode(static_cast<int32_t>(on)); }
    void SetAltitudeArm(bool on) override { ArmAltitude(static_cast<int32_t>(on)); }
    virtual void ClearAltitudeAlert();

    // Roll mode, NAV armed and its blink, HDG, NAV, APR and BC off; without
    // keepAides also the wing leveler, and the ailerons and rudder back to
    // the pilot.
    virtual void ClearLateralModes(int32_t keepAides);
    // Pitch sync, glide slope coupled and VNAV active off, ALT, VS, climb,
    // descent, IAS and VNAV off; without keepAides also the vertical-rate
    // aide, and the elevator back to the pilot.
    virtual void ClearVerticalModes(int32_t keepAides);

    // ---- the mode logic the switches call
    // Rebuilds the engagement from the switches: segments dropped, the
    // lateral and vertical modes engaged, or every loop released.
    virtual void ApplyModes();
    virtual void Synchronize();
    virtual void IASMode();
    virtual void ClimbMode();
    virtual void ApplyTrimAide();
    virtual void ApplyCoordinationAide();
    virtual void ApplyVerticalRateAide();
    virtual void ApplyWingLeveler();
    // The presses of the up and down buttons, and the present speed made
    // the IAS target.
    virtual void PressUp();
    virtual void PressDown();
    virtual void TakePresentSpeed();

    // Each frame: the modes of a situation just read applied, the frame
    // step, then the modes' update.
    void Update(double dt) override;
    void ApplyModesRead();
    // The variant's own steps, then the base step.
    virtual void FrameStep(double dt) { BaseFrameStep(dt); }
    // Follows the bug, runs the manager and moves the surfaces and the
    // flight director.
    virtual void UpdateModes();

    // ---- lateral modes
    virtual void HeadingMode();
    virtual void FollowBug();
    virtual void RollMode();
    virtual void NavMode();
    virtual void ApproachMode();
    virtual void BackCourseMode();
    virtual void SelectNavSource();
    virtual void BuildNavSegments(CRadio& radio);
    virtual void BuildGpsSegment(CGPSNavigationSource& gps);
    virtual void ArmNav();
    virtual void CaptureNav();
    virtual void CheckNavCapture();
    virtual void CheckGlideSlopeCapture();
    virtual void CheckNavSource();
    virtual void ResetLateral();
    void DeleteSegments();
    // ---- vertical modes
    virtual void AltitudeMode();
    virtual void VerticalSpeedMode();
    virtual void PitchMode();
    virtual void GlideSlopeMode();
    virtual void DescentMode();
    virtual void CheckPreselectCapture();

    // ---- derived values
    double GetIndicatedAltitude() const;
    void UpdateAltimeterCorrection();
    double GetBugHeading() const;    // degrees, [0, 360)
    int32_t GetSelectedCourse();     // degrees of the FCS gauge; 0 without
    double GetCrossTrack();          // feet; 0 without a lateral segment
    double GetGlideDeviation();      // feet; 0 without a glide-slope segment
    // Whether a cross-track distance lies inside the beam's capture width,
    // compared in single precision as the receivers do.
    static bool IsWithinNavCapture(double crossTrack);
    static bool IsWithinGlideSlopeCapture(double deviation);
    // The bank (radians) and the vertical rate (ft/s) the pilot's aileron and
    // elevator inputs ask of a connected aide: 5-degree and 50-fpm steps.
    static double BankForInput(double aileronInput);
    static double VerticalRateForInput(double elevatorInput);
    // The bug as a heading (degrees, [0, 360)): against the gyro's reading
    // when there is a gyro (gyroReading not null), else by the variation.
    static double BugHeading(double airplaneHeading, int32_t bug, const double* gyroReading, double variation);

    // ---- CAutopilotPanelRole
    void AltitudeHoldOn() override { SetAltitudeHold(1); }
    void HeadingHoldOn() override { SetHeadingMode(1); }
    double GetFlightDirectorPitch() override { return mFlightDirectorPitch; }
    double GetFlightDirectorRoll() override { return mFlightDirectorBank; }
    bool IsFlightDirectorEngaged() override { return mFlightDirector != 0; }
    int32_t GetNavSource() override { return mFCS < 0 ? -1 : 1; }
    void SetFCSSource(int32_t value) override { SetFCS(value); }
    bool IsYdOn() override { return mYawDamper != 0; }
    bool BelongsTo(const CVehicle* vehicle) override { return IsOwner(vehicle); }
    int32_t GetHeadingBug() override { return mHeadingBug; }
    double GetSelectedAltitude() override { return mSelectedAltitude; }
    double GetSelectedVerticalSpeed() override { return mSelectedVerticalSpeed; }
    int32_t GetModeState(STag item) override;
    bool IsPanelActive() override { return IsOn() != 0; }
    double GetTargetSpeed() override { return mIASTarget / 1.689; }
    void SetTargetSpeed(double knots) override { mIASTarget = static_cast<int32_t>(knots * 1.689); }
    bool IsRollMode() override { return mRollMode != 0; }
    bool IsPitchMode() override { return mPitchSync != 0; }
    bool IsAltitudeCapture() override { return mAltitudeHold != 0 && mVNAVActive != 0; }
    bool HasGlideSlopeReceiver() override { return mGlideSlopeSegment != nullptr; }
    int32_t GetLateralHoldKind() override { return mLateralSegment ? mLateralSegment->GetKind() : 0; }
    int32_t GetNavMode() override { return mNavMode; }
    int32_t GetAprMode() override { return mApproachMode; }
    int32_t GetBcMode() override { return mBackCourseMode; }
    bool IsHdgAnnunciated() override { return mHeadingMode != 0 || mManager.IsEngaged('ahdg'); }
    bool IsAuxLamp1Lit() override { return mLateralCoupled != 0; }
    bool IsAuxLamp2Lit() override { return mGoAround != 0; }
    bool IsTrimLit() override { return mTrimLight != 0; }
    int32_t GetTestStep() override { return mTestState; }
    bool IsBlinkOff() override;
    int32_t GetKnobMode() override { return mKnobMode; }
    void SetKnobMode(int32_t mode) override { mKnobMode = mode; }
    bool IsAltitudeArmed() override { return mAltitudeArmed != 0; }
    bool IsVerticalSpeedMode() override { return mVerticalSpeedMode != 0; }

    CAirplaneAutopilotManager& GetManager() { return mManager; }
    const CSegment* GetLateralSegment() const { return mLateralSegment.get(); }
    const CSegment* GetGlideSlopeSegment() const { return mGlideSlopeSegment.get(); }
    int32_t GetFCS() const { return mFCS; }
    int32_t GetTestState() const { return mTestState; }
    int32_t GetTestMachineStep() const { return mTestStep; }
    int32_t GetTrimLight() const { return mTrimLight; }
    int32_t GetAlertLight() const { return mAlertLight; }
    int32_t GetAlertMonitor() const { return mAlertMonitor; }
    float GetAlertBlinkTime() const { return mAlertBlinkTime; }
    double GetHeldAltitude() const { return mHeldAltitude; }
    int32_t GetIASTarget() const { return mIASTarget; }
    double GetMachTarget() const { return mMachTarget; }
    int32_t GetVNAVActive() const { return mVNAVActive; }
    int32_t GetNavArmed() const { return mNavArmed; }
    int32_t GetLateralCoupled() const { return mLateralCoupled; }
    int32_t GetAutopilot() const { return mAutopilot; }
    int32_t GetTurnCommand() const { return mTurnCommand; }
    int32_t GetDisplayState() const { return mDisplayState; }
    float GetDisplayTimer() const { return mDisplayTimer; }
    double GetCaptureConstant() const { return mCaptureConstant; }
    int32_t GetDescentLimit() const { return mDescentLimit; }
    int32_t GetClimbLimit() const { return mClimbLimit; }
    CNavigationGage* GetNavigationGage(int index) const
    {
        return index >= 1 && index <= kNavigationGages ? mNavigationGages[index - 1] : nullptr;
    }
    CDirectionalGyro* GetDirectionalGyro() const { return mGyro; }
    CAltimeter* GetAltimeter() const { return mAltimeter; }
    CAeroControl* GetAileronControl() const { return mAileron; }
    // Configuration the panel variants set.
    void SetFlightDirectorOption(int32_t option) { mFlightDirectorOption = option; }
    void SetOptionWords(int32_t first, int32_t second)
    {
        mOptions[0] = first;
        mOptions[1] = second;
    }
    // The panel's switch values by 'getd' data tag; false for a tag the
    // panel does not answer. Integers and doubles alike as a double.
    bool GetData(STag item, double& value) const;

protected:
    // A unit's panel under its own type.
    explicit CAutopilotPanel(STag signature);
    // The value stored and, when it changed and the panel has its own
    // message, published with 'chan' under the tag.
    void SetSwitch(STag tag, int32_t* field, int32_t value);
    // v when the panel is powered, else 0.
    int32_t IfActive(int32_t v) const { return IsOn() ? v : 0; }
    // The FD on with a mode selection, when the second option word asks.
    void FlightDirectorWithMode();
    // Whether the autopilot engages only with the flight director on.
    virtual bool AutopilotNeedsFlightDirector() const { return true; }
    // The loop the pitch mode AP engages with holds.
    virtual STag PitchModeLoop() const { return STag('apit'); }
    // Whether the manager holds the loop of a mode; when not, the pilot is
    // told (once for the unit) that the mode is refused.
    bool HasLoopFor(STag loop, const char* mode);
    // Whether AP has the loops of the unit's axes to fly with.
    bool HasAxisLoops();
    void TellMissingLoop(STag loop, const char* mode);
    // Whether a test machine of the variant holds the trim light in flight
    // now.
    virtual bool TestMachineOwnsTrimLight() const { return false; }
    // The steps every panel runs each frame after its variant's.
    void BaseFrameStep(double dt);
    // Without power: AP, FD, modes and aides off, the loops stopped and the
    // surfaces released.
    void PowerLostStep();
    bool IsAnySurfaceHeld() const;
    void EngagementDelayStep(double dt);
    void PilotInputTargets();
    // Text for the pilot.
    void ShowMessage(const char* text);
    // The lateral segment replaced (null: none); the remembered cross-track
    // distance belongs to the old one and is dropped.
    void SetLateralSegment(CSegment* segment);
    void SetGlideSlopeSegment(CSegment* segment);
    // The airplane the panel belongs to, or null.
    CAirplane* Airplane() const;
    int32_t SetRequest(STag item, const EventMessage& message);

    // ---- manager and segments
    CAirplaneAutopilotManager mManager;
    std::unique_ptr<CSegment> mLateralSegment;
    std::unique_ptr<CSegment> mGlideSlopeSegment;
    CSubsystem* mNavigationSource = nullptr;
    // ---- aides and buttons
    int32_t mVerticalRateAide = 0;  // gAlt
    int32_t mWingLeveler = 0;       // gHdg
    int32_t mAutoTrimAide = 0;      // gTrm
    int32_t mCoordinationAide = 0;  // gCrd
    int32_t mUp = 0, mDown = 0, mLeft = 0, mRight = 0;
    // ---- mode switches
    int32_t mAltitudeHold = 0;   // _Alt
    int32_t mHeadingMode = 0;    // _Hdg
    int32_t mNavMode = 0;        // _Nav: 1 armed behind HDG, 2 without
    int32_t mApproachMode = 0;   // _Apr
    int32_t mBackCourseMode = 0; // __BC
    int32_t mAutopilot = 0;      // apOn
    int32_t mFCS = 1;            // 1, 2 NAV radios; -1, -2 GPS; 0 none
    int32_t mFlightDirector = 0; // __FD
    int32_t mYawDamper = 0;      // __YD
    int32_t mTurbulence = 0;     // Turb
    int32_t mTestSwitch = 0;     // test
    int32_t mHalfBank = 0;       // __12
    int32_t mDescent = 0;        // _Dsc
    int32_t mIAS = 0;            // _IAS: 1 airspeed, 2 Mach
    int32_t mClimb = 0;          // clmb: 1 low, 2 mid, 3 high schedule
    int32_t mVNAV = 0;           // Vnav
    int32_t mProfile = 0;        // psel
    // ---- mode state
    int32_t mRollMode = 0;
    int32_t mNavArmed = 0;
    int32_t mNavArmBlink = 0;
    int32_t mLateralCoupled = 0;
    int32_t mGlideSlopeCoupled = 0;
    int32_t mGoAround = 0;
    int32_t mPitchSync = 0;
    int32_t mTrimLight = 0;
    int32_t mTestState = 0;
    float mBlinkTimer = 0.0f; // seconds into the blink; dark in its second half
    int32_t mTestStep = 1;    // the self-test machine's step; 1 idle
    // The last cross-track distance and glide-path deviation with the
    // position they were computed at.
    struct SDistanceCache {
        bool valid = false;
        SPosition at;
        double value = 0.0;
    } mCrossTrackCache, mGlideCache;
    // ---- controls and systems
    CAeroControl* mAileron = nullptr;
    CAeroControl* mElevator = nullptr;
    CAeroControl* mRudder = nullptr;
    CAeroTrimControl* mAileronTrim = nullptr;
    CAeroTrimControl* mElevatorTrim = nullptr;
    CAeroTrimControl* mRudderTrim = nullptr;
    CDirectionalGyro* mGyro = nullptr;
    CNavigationGage* mNavigationGages[kNavigationGages] = {};
    CAltimeter* mAltimeter = nullptr;
    EventMessage* mGyroReference = nullptr;
    EventMessage* mNavigationReferences[kNavigationGages] = {};
    EventMessage* mAltimeterReference = nullptr;
    // ---- targets
    int32_t mDescentLimit = -2000; // fpm
    int32_t mClimbLimit = 2000;    // fpm
    int32_t mHeadingBug = 0;       // degrees
    double mFlightDirectorPitch = 0.0; // degrees
    double mFlightDirectorBank = 0.0;  // degrees
    double mSelectedAltitude = 10000.0; // feet
    double mSelectedVerticalSpeed = 500.0; // fpm
    int32_t mAltitudeArmed = 0;     // altA
    int32_t mVerticalSpeedMode = 0; // vsOn
    int32_t mDisplayState = 0;
    int32_t mAlertLight = 0;
    int32_t mAlertMonitor = 0;
    int32_t mVNAVActive = 0;
    double mCaptureConstant = 5.0; // seconds of vertical speed (ft/s) as capture lead
    double mHeldAltitude = 0.0;    // feet, indicated
    int32_t mTurnCommand = 0;      // degrees
    double mAltimeterCorrection = 0.0; // airplane altitude - indicated, feet
    int32_t mIASTarget = 0;        // ft/s of equivalent airspeed
    double mMachTarget = 0.0;
    int32_t mTransitionAltitude = 28000; // feet
    struct SClimbSchedule {
        int32_t knots = 0;
        double mach = 0.0;
    } mClimbSchedule[3];
    // ---- configuration the variants set
    int32_t mPitchAxis = 0;
    int32_t mRollAxis = 0;
    int32_t mInterceptMode = 1;
    int32_t mFlightDirectorOption = 1;
    int32_t mOptions[2] = {0, 0};
    // ---- timers, seconds
    float mTestTimer = 0.0f;
    float mUnarmedTimeout = 0.0f;
    float mDisplayTimer = 0.0f;
    float mAlertBlinkTime = 0.0f;
    float mSelectionTimer = 0.0f;
    float mEngagementDelay = 0.0f;
    // ---- announcers of the annunciator gauges
    CAnnouncer* mAutopilotAnnouncer = nullptr;
    CAnnouncer* mYawDamperAnnouncer = nullptr;
    CAnnouncer* mTrimAnnouncer = nullptr;
    CAnnouncer* mAltitudeAlertAnnouncer = nullptr;
    // Unstreamed: what the alerter knob sets.
    int32_t mKnobMode = 0;
    // A situation's modes read and not yet applied to the airplane; whether
    // the object read gave the altitude held.
    bool mModesRead = false;
    bool mHeldAltitudeRead = false;
    // Unstreamed: whether a mode refused for a loop the file lacks was told.
    bool mMissingLoopTold = false;

private:
    void ReadReference(CStream& stream, EventMessage** reference);
    // A double of the stream into the field; refused, the field kept, when it
    // is not a number. True when taken.
    static bool ReadFinite(CStream& stream, const char* item, double& field);
    // Answers 'getd' and 'setd' under a data tag; 0 for other tags.
    int AnswerData(int32_t id, STag item, EventMessage& message);
};

// Gives the 'appl' subsystem type, the five units and the master panel
// their creators.
void installAutopilotPanels();
