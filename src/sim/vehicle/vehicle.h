#pragma once
// CVehicle: a simulated object that carries the equipment of a vehicle
// (cockpit, suspension, fuel, engines, systems, variable loads, pitot-static
// ports, gear, lights, radios, sound effects), its identity, a flight plan,
// an AI pilot and, for the user's vehicle, a black-box recorder. Equipment is
// read from vehicle files ('sveh' streams) and its state saved in situation
// files ('levl'). The wheels, the variable loads and the pitot-static ports
// are held by their own classes; what every other item does is its owner's,
// reached through gVehicleEquipmentHooks.
//
// vehicle.cpp holds the data, streams and life cycle; vehicle_frame.cpp the
// frame; vehicle_navigation.cpp the navigation and radio services.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/vrk_str.h"
#include "sim/body/simulated_object.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle_equipment.h"

class CBlackBoxEntry;
class CPortManager;
class CSuspensionManager;
class CVariableLoadManager;
class CObjectWeatherBase;
class CBlackBoxRecorder;
class CBasicNavaid;
class CILS;

inline constexpr uint32_t kVehicleStream = 'sveh';
// The user's vehicle's engine-time history: AIRCRAFT\<tail number>.HST.
inline constexpr uint32_t kHistoryStream = 'hist';
inline constexpr char kHistoryFolder[] = "AIRCRAFT";
// The user's vehicle keeps this many bytes of flight for replay.
inline constexpr int32_t kVehicleRecorderBytes = 100000;
inline constexpr double kTakeoffLandingHeight = 100.0; // ft above ground
inline constexpr double kMaximumAltitude = 99500.0;    // ft
inline constexpr double kNearViewerDistance = 30380.0; // ft, 5 nautical miles
inline constexpr double kSpeedKeyStep = 10.0;          // ft/s
inline constexpr float kVariationPeriod = 60.0f;       // s
inline constexpr double kVariationSearchRadius = 607600.0; // ft, 100 nautical miles
inline constexpr int32_t kVariationNavaidMask = 9;
inline constexpr int kPlotListLength = 5;
// From this drawing radius on (1/256 ft) a model is drawn with its winding
// reversed.
inline constexpr int32_t kLargeVehicleRadius = 32513;

inline constexpr char kAltitudeLimitMessage[] = "Exceeded Maximum allowable altitude";
inline constexpr char kIcingMessage[] = "Warning: Icing Conditions";

// A cloud layer and the precipitation at a place, as the icing check reads
// them from the weather.
struct SIcingLayer {
    int32_t type = 0;
    double base = 0.0;      // ft
    double thickness = 0.0; // ft
    bool present = false;
};
struct SIcingWeather {
    int32_t precipitation = 0; // 0x4000, 0x2000 or another kind
    int32_t subKind = 0;
    std::vector<SIcingLayer> layers;
};

// What the vehicle asks of subsystems above it; the owners install them.
struct SVehicleHooks {
    // The weather that an object's weather data gives at a position; false
    // when there is none (no icing then).
    bool (*weatherAt)(CObjectWeatherBase* data, const SPosition& position, SIcingWeather& weather) = nullptr;
    // Whether a solid object is near the position (the vehicle left out).
    int (*isNearSolidObject)(const SPosition& position, CWorldObject* vehicle) = nullptr;
};
// The sound system's handler of objects that concern every listener; unset
// while the program has no sound system.
struct SVehicleSoundHooks {
    void (*globalEvent)(void* object) = nullptr;
};
extern SVehicleHooks gVehicleHooks;
extern SVehicleSoundHooks gVehicleSoundHooks;

class CVehicle : public CSimulatedObject {
public:
    // One image of the weight or fuel page: its name and its place.
    struct SUIImage {
        VRKStr name;
        int32_t x = 0;
        int32_t y = 0;
    };
    using SUIImagesList = std::vector<std::unique_ptr<SUIImage>>;
    using SUIImagesIter = SUIImagesList::const_iterator;

    CVehicle();
    ~CVehicle() override;
    CVehicle(const CVehicle&) = delete;

    // ---- replaced operations
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    CVehicle& operator=(const CVehicle& other);
    void UpdateUser() override;
    void DrawModel() override;
    void DrawInfoText() override;
    void DrawOverlay3D() override { DrawCockpit3D(); }
    void DrawOverlay2D(int32_t flag) override { DrawCockpit2D(flag); }
    void Simulate() override;
    void PostSimulate() override;
    int SetUserControlled(int on) override;
    void SetRunning(int running) override;
    void Initialize() override;
    void SetReady() override;
    void Shutdown() override;
    void CreateDefaultCameras() override;
    void ReloadBitmaps() override;
    void AddFiles(StringList& files) override;
    void AddFilesPass2(StringList& files) override;
    void AddFilesPass3(StringList& files) override;
    void BindControls() override;
    void UnbindSlewControls() override;
    int ActivateControls(int on) override;
    void RenderShadow() override;
    void PublishCamera() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    void PlacementChanged() override;
    void PreSimulateSimple() override;
    void BuildBoundingSurfaces(int flag) override;
    void ComputeMassProperties() override;
    void UpdateController() override;
    void PreStep() override;
    void PostStep() override;
    void UpdateWeather() override;
    void CheckLimits() override;
    void InvalidateControls() override;
    void ComputeAppliedForces() override;
    void ComputeContactForces() override;

    // ---- added operations
    void RemoveAIPilot();
    void AlignCursor();
    void SelectPanel(int32_t n);
    int CheckIcingConditions(int32_t& code);
    bool IsRecording() const;
    bool IsReplaying() const;
    int32_t GetEngineState(int32_t n) const;
    double GetMagneticVariation() const { return mMagneticVariation; }
    void SetMagneticVariation(double degrees) { mMagneticVariation = degrees; }
    void UpdateMagneticVariation();
    double GetMagneticHeading() const;
    bool TestVehicleFlags(int32_t bits) const { return (mVehicleFlags & bits) == bits; }
    void SetVehicleFlags(int32_t bits) { mVehicleFlags |= bits; }
    bool ToggleVehicleFlags(int32_t bits);
    void ClearVehicleFlags(int32_t bits);
    // Kinds of vehicle that steer by their own control systems hand those
    // over too.
    virtual void UnlockThrottles();
    virtual void LockThrottles();
    double IndicatedToTrue(double speed) const;
    double TrueToIndicated(double speed) const;
    double GetWindComponent(double heading) const;
    int32_t GetBrakeState() const;
    int IsOnGround() const;
    int IsGearDown() const;
    int IsGearUp() const;
    bool HasGear() const { return mGearManager != nullptr; }
    void ToggleGear();
    int SetEnginesRunning(int flag);
    // The call sign and the engine-time history (vehicle_history.cpp). The
    // hours live in the engine-time instruments, reached through the
    // vehicle's own messages; a query nobody answers gives -1.
    virtual void AssignCallSign();
    virtual void LoadHistory();
    virtual void SaveHistory();
    virtual void SetHobbsTime(double hours);
    virtual double GetHobbsTime();
    virtual void SetTachTime(double hours);
    virtual double GetTachTime();
    // The history items between the file's begin and end lines.
    virtual void WriteHistory(CStream& stream);
    void SetTailNumber(const char* text) { mTailNumber = text; }
    const VRKStr& GetTailNumber() const { return mTailNumber; }
    const VRKStr& GetCallSign() const { return mCallSign; }
    const VRKStr& GetMake() const { return mMake; }
    void* FindRadio(uint32_t unit, uint32_t hardware, int flag) const;
    void* GetRadio(int32_t kind, int32_t index) const;
    void* GetNavRadio(int32_t selector) const;
    void* FindSubsystemHandler(uint32_t unit, uint32_t hardware, int flag) const;
    int RadioQuery(int32_t a, int32_t b) const;
    void SetRadioValue(int32_t a, int32_t b, int32_t kind, int32_t index);
    CEquipment* GetRadioManager() const { return mRadio; }
    int32_t RadioManagerCount() const;
    bool AreEnginesAllRunning() const;
    int CopyState(CVehicle& other);
    // With the cockpit camera current: the cockpit manager's answer, else 0.
    int CockpitQuery();
    int CockpitCommand(int32_t a, int32_t b);
    // The mini panel's name; true when there is one.
    bool HasMiniPanel(VRKStr& name) const;
    CBlackBoxRecorder* GetBlackBoxRecorder() const { return mRecorder.get(); }
    int SoundEffectsEvent(int32_t a);
    void GlobalEvent(void* object);
    void LogTakeoffAndLanding();
    void ComputeNavIndications(const CBasicNavaid* navaid, const CILS* localizer, const CILS* glideSlope,
        int32_t course, double& distance, double& bearingTo, double& bearingFrom, int32_t& flag,
        double& glideDeflection, int32_t& glideFlag, double& courseDeflection, int32_t& courseFlag) const;
    void ComputeCourseIndications(const SPosition& target, double courseOffset, double course, double& distance,
        double& bearingTo, double& bearingFrom, int32_t& flag, double& deflection, double fullScale) const;
    // The key commands (each first releases its binding's key state).
    int CockpitViewKey(CKey* key, int32_t value);
    int CockpitToggleKey(CKey* key, int32_t value);
    int KeyCommand1(CKey* key, int32_t value);
    int KeyCommand2(CKey* key, int32_t value);
    void ToggleAIPilot();
    void CycleDisplayMode();
    void ToggleDisplayA();
    void ToggleDisplayB();
    void SpeedUp();
    void SlowDown();
    void SuspensionKey();
    void DrawCockpit2D(int flag);
    void DrawCockpit3D();
    virtual void RecordState(CBlackBoxEntry& entry);
    virtual void ApplyRecordedState(const CBlackBoxEntry& entry);
    // A new sound-effect set for this vehicle (null without one); the kinds
    // of vehicle choose their own sounds.
    virtual CEquipment* CreateSoundEffects();
    bool IsNearViewer() const;
    void UpdateSound() override;
    void PauseSounds() override;
    void ResumeSounds() override;
    void AddPlotValue(float value, float scale);
    void PlotValues();
    int32_t GetPlotCount() const { return mPlotCount; }
    // Empties the plot list for the next frame's values.
    void ClearPlot() { mPlotCount = 0; }
    double GetGroundTurnRadius() const;
    void* GetSystemsChecklists() const;

    // ---- the equipment and the identity
    CEquipment* GetCockpitManager() const { return mCockpit; }
    // The cockpit manager while its panel takes the mouse: the user's
    // vehicle looking through the cockpit camera; null otherwise.
    CEquipment* GetMouseCockpit() const;
    CSuspensionManager* GetSuspensionManager() const { return mSuspension; }
    CEquipment* GetFuelManager() const { return mFuel; }
    CEquipment* GetEngineManager() const { return mEngine; }
    CEquipment* GetSystems() const { return mSystems; }
    CVariableLoadManager* GetVariableLoads() const { return mLoads; }
    CPortManager* GetPorts() const { return mPorts; }
    CEquipment* GetGearManager() const { return mGearManager; }
    CEquipment* GetLightManager() const { return mLights; }
    CEquipment* GetSoundEffects() const { return mSoundEffects; }
    CEquipment* GetFlightPlan() const { return mFlightPlan; }
    // The vehicle takes the plan over (null: none); the one it had is deleted.
    void SetFlightPlan(CEquipment* plan);
    CEquipment* GetAIPilotObject() const { return mAIPilotObject; }
    // The vehicle takes the pilot over (null: none); the one it had is deleted.
    void SetAIPilotObject(CEquipment* pilot);
    const VRKStr& GetSoundEffectsFile() const { return mSoundFile; }
    STag GetSoundEffectsType() const { return mSoundType; }
    const VRKStr& GetMiniPanel() const { return mMiniPanel; }
    double GetMaximumMass() const { return mMaximumMass; }
    int32_t GetEnginesRunning() const { return mEnginesRunning; }
    int32_t GetGearUpRequest() const { return mGearUp; }
    int32_t GetIcing() const { return mIcing; }
    int32_t GetTakeoffState() const { return mTakeoffState; }
    int32_t GetLandingState() const { return mLandingState; }
    const SUIImagesList& GetWeightImages() const { return mWeightImages; }
    const SUIImagesList& GetFuelImages() const { return mFuelImages; }
    int32_t GetCockpitSwitchRequest() const { return mCockpitSwitch; }
    int32_t GetCockpitToggleRequest() const { return mCockpitToggle; }

private:
    void DeleteEquipment();
    // The equipment's files of one pass of the file list.
    void AddEquipmentFiles(StringList& files, int pass);
    // Reading a managed item: the checks for its stream kind, a new item
    // where the vehicle stream brings one; false when nothing reads it.
    bool ReadManaged(CEquipment*& item, const SEquipmentEntry& entry, const char* absent, const char* present,
        CStream& stream, STag type = STag());
    void ReadFlightPlan(CStream& stream);
    void WriteFlightPlanFile(CStream& stream) const;
    void ReadUIImage(SUIImagesList& list, CStream& stream);
    void ReadSoundEffects();
    bool CockpitCameraCurrent() const;
    // The user's panel takes the mouse while the cockpit camera is current.
    int CockpitMouse(int kind, int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture);
    void RadioExchange();
    void WriteBlackboxRow(const CBlackBoxEntry& entry);
    // A 'getd' or 'setd' of an engine-time instrument ('HOBS', 'TAKT'): true
    // when one answered, with its hours.
    bool EngineTimeMessage(uint32_t action, uint32_t instrument, double& hours);

    CEquipment* mCockpit = nullptr;
    VRKStr mMiniPanel;
    CSuspensionManager* mSuspension = nullptr;
    CEquipment* mFuel = nullptr;
    CEquipment* mEngine = nullptr;
    CEquipment* mSystems = nullptr;
    CVariableLoadManager* mLoads = nullptr;
    CPortManager* mPorts = nullptr;
    CEquipment* mGearManager = nullptr;
    CEquipment* mLights = nullptr;
    CEquipment* mRadio = nullptr;
    CEquipment* mSoundEffects = nullptr;
    VRKStr mSoundFile;
    STag mSoundType;
    int32_t mCockpitSwitch = 0;
    int32_t mCockpitToggle = 0;
    double mMagneticVariation = 0.0;
    int32_t mEnginesRunning = 0;
    int32_t mGearUp = 0;
    double mMaximumMass = 0.0;
    int32_t mIcing = 0;
    int32_t mLandingState = -1;
    int32_t mTakeoffState = -1;
    float mVariationCountdown = 0.0f;
    std::unique_ptr<CBlackBoxRecorder> mRecorder;
    VRKStr mTailNumber;
    // The tail number before the make took its 'N' off: what a situation
    // saves, so that the load makes the same tail number and call sign.
    VRKStr mGivenTailNumber;
    VRKStr mCallSign;
    VRKStr mMake;
    CEquipment* mFlightPlan = nullptr;
    // The flight plan file that did not open, told at the end of the read.
    std::string mMissingFlightPlan;
    // The plan's file as read, and the kind of stream that named it.
    VRKStr mFlightPlanFile;
    uint32_t mFlightPlanStream = 0;
    CEquipment* mAIPilotObject = nullptr;
    SUIImagesList mWeightImages;
    SUIImagesList mFuelImages;
    int32_t mVehicleFlags = 0;
    float mPlotValues[kPlotListLength][2] = {};
    int32_t mPlotCount = 0;
    CModelObject* mCursor = nullptr;
};

// Process-wide switches the vehicle's keys change: the cockpit display, the
// two debug display flags, and the panel selection (0 none, else n + 1).
extern int32_t gCockpitDisplay;
extern int32_t gDisplayFlagA;
extern int32_t gDisplayFlagB;
extern int32_t gPanelSelection;

// The vehicle's debug keys: "Debug Pause" toggles gDebugPause, "Debug Single
// Step" asks for one frame.
inline constexpr uint32_t kDebugPauseKey = 'dbps';
inline constexpr uint32_t kDebugSingleStepKey = 'dbss';

// How a message about a file of a vehicle's equipment names the vehicle: its
// name with its description file ("plane (plane.air)"), whichever of the two
// it has, or "a vehicle" (also for none).
std::string vehicleLabel(const CVehicle* vehicle);

// Installs what vehicles give the program: the flight bar's values, the
// vehicle's idle hook. The situation calls it at creation.
void installVehicles();
// The flight bar's values of a vehicle (false for anything else).
bool vehicleFlightBarValues(CWorldObject* object, SFlightBarValues& values);
