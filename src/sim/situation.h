#pragma once
// CSituation: the root of the running simulation, reached through
// gSituation. It owns the registry of everything placed in the world (world
// objects, navaid model objects, airports, simulated objects, airplanes),
// creates and owns the world-wide services (situation_services.h), and holds
// the clocks and the run and frame numbers. The frame, the situation file,
// windows, overlay, key commands and lighting build on this class.
//
// All registry lists are reference lists: the situation deletes world
// objects explicitly, and an object's destructor takes it out of every list
// (through the world objects' situation hooks).
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/objects/event_message.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/time/vrk_time.h"
#include "foundation/text/vrk_str.h"
#include "render/images/packed_bitmap.h"
#include "scenery/objects/world_object.h"
#include "sim/situation_services.h"

class CCamera;
class CControlManager;
class CFloatingWindow;
class CInstance;
class CMainWindow;
class CMouseCursor;
class CNavaid;
struct SGroundRay;
class CModelObject;
class CPackedBitmapSet;
class CStream;
class StringList;

// The visible-object list: the world objects that are drawn.
extern CWorldObjectList gVisibleObjects;
// A second program-wide list of world objects that nothing fills.
extern CWorldObjectList gSpareObjects;
// The scenery's detail level, kept in the settings ("sceneryDetailLevel").
extern int32_t sceneryDetailLevel;
// 1 while simulating, 0 while slewing.
extern int32_t gSimulateFlag;
// "blackbox.txt" while the black-box log is open, else null.
extern FILE* gBlackboxFile;
// The frame time at creation and after every reset: a quarter second in 1/65536 s.
inline constexpr int32_t kInitialFrameTime = 0x4000;
// The frame time of all frames of the run added up, 1/65536 s.
extern int32_t gEngineTime;
// The vehicle's debug keys: the world stands still while the pause is on,
// except for one frame each time a single step is asked for.
extern int32_t gDebugPause;
extern int32_t gDebugSingleStep;
// Frames left to show the brakes notice (an airplane's brake command sets 2).
extern int32_t gBrakesNotice;
// Set while sounds must not start (a run stopped, a load just ended); the
// next frame clears it.
extern int32_t gSoundSuspended;
// The frame time of a frame that ended at timer tick `now` when the previous
// one ended at `last`: the elapsed ticks / 18 (ticks of 1/1179648 s give
// 1/65536 s). A timer that did not move or went back counts as having
// wrapped, and a result above a quarter second or below 1 is a quarter second.
int32_t frameTimeFromTicks(int32_t now, int32_t last);
// The situation file's name for a name given to load or save: ".sit" added
// when the name has no '.', and the folder "<data folder>\world\" put
// before a name without a '\\'.
VRKStr situationFileName(const char* name, const char* dataFolder);

// What the situation asks of airplanes; the airplane class installs these.
// Until then no world object is an airplane.
struct SAirplaneHooks {
    bool (*isAirplane)(const CWorldObject* object) = nullptr;
    // Puts an airplane that nobody flies back to its starting flight state.
    void (*resetFlightState)(CWorldObject* airplane) = nullptr;
};
extern SAirplaneHooks gAirplaneHooks;

// The object as a model object, null when it is none (or null).
CModelObject* asModelObject(CWorldObject* object);

// The column line of the black-box log.
extern const char* const kBlackboxColumns[21];

// The message box of the newest flight event and the status box are drawn
// from three pieces; floating windows mark their corners with four arrows.
enum EMessageBoxPiece { kMessageBoxLeft, kMessageBoxMiddle, kMessageBoxRight, kMessageBoxPieceCount };
enum EWindowArrow { kArrowLowerLeft, kArrowLowerRight, kArrowUpperLeft, kArrowUpperRight, kWindowArrowCount };
// Their art files, in the order of the two lists above.
extern const char* const kMessageBoxPieceFiles[kMessageBoxPieceCount];
extern const char* const kWindowArrowFiles[kWindowArrowCount];

class CSituation : public CStreamableObject, public CEventHandler {
public:
    // Builds the situation and its first services (construction order of the
    // services is fixed; see the .cpp).
    CSituation();
    // Reset(delete objects), then the services in their fixed order.
    ~CSituation() override;
    CSituation(const CSituation&) = delete;
    CSituation& operator=(const CSituation&) = delete;

    virtual void Initialize();
    // Reset(delete objects), then closes the black-box log.
    virtual void Shutdown();
    virtual void Reset(bool deleteObjects);

    // Registry.
    virtual int GetWorldObjectCount() const;
    virtual void AddNavaidModelObject(CWorldObject* object);
    virtual void AddAirport(CWorldObject* airport);
    virtual void AddWorldObject(CWorldObject* object);
    virtual void RemoveWorldObject(CWorldObject* object, bool deleteObject);
    virtual bool ContainsWorldObject(const CWorldObject* object) const;
    virtual CWorldObject* FindControlled() const;
    virtual CModelObject* FindById(const char* id) const;
    virtual CModelObject* FindByName(const char* name) const;
    virtual CWorldObject* FirstWorldObject() const;
    virtual CWorldObject* LastWorldObject() const;
    virtual CWorldObject* NextWorldObject(const CWorldObject* object) const;
    virtual CWorldObject* PreviousWorldObject(const CWorldObject* object) const;
    virtual CWorldObject* FirstViewable() const;
    virtual CWorldObject* LastViewable() const;
    virtual CWorldObject* NextViewable(const CWorldObject* object) const;
    virtual CWorldObject* PreviousViewable(const CWorldObject* object) const;
    const CWorldObjectList& GetWorldObjects() const { return mWorldObjects; }
    const CWorldObjectList& GetNavaidModelObjectList() const { return mNavaidModelObjects; }
    const CWorldObjectList& GetAirportList() const { return mAirports; }
    const CWorldObjectList& GetSimulatedObjects() const { return mSimulatedObjects; }
    const CWorldObjectList& GetAirplaneList() const { return mAirplanes; }
    virtual int32_t NextSerial();
    // The last serial handed out (situation files keep it).
    int32_t GetIdSerial() const { return mIdSerial; }
    void SetIdSerial(int32_t serial) { mIdSerial = serial; }
    virtual void AssignIdWithParent(CModelObject* parent, CModelObject* object);
    virtual void AssignId(CModelObject* object);
    // Raises "Duplicate ID" on the first pair of model objects with equal ids.
    virtual void CheckDuplicateIds() const;
    virtual bool IsDetailLevelShown(int32_t level) const;
    virtual void RebuildVisibleList();
    virtual void PauseObjects();
    virtual void ResumeObjects();
    virtual void UpdateObjects();
    virtual void DrawObjects();
    // The scene of a view from the camera placed last: the visible objects,
    // the weather and, while simulating, the end of the articulated models'
    // part callbacks. The main view and the camera view windows draw it.
    void DrawSceneObjects();
    virtual void ResetOtherAirplanes();
    virtual bool IsSimulating() const;
    virtual bool IsEditorMode() const;

    // The frame. RunFrame is one pass of the application's frame loop:
    // Simulate, the draw pass (whose Step advances the world), then the frame
    // time of the next frame from the engine timer.
    virtual void RunFrame();
    virtual void Simulate();
    virtual void Step();
    virtual void SimulateObjects();
    // From the application's message pump, before messages are dispatched.
    virtual void PollControls();
    // A run: Start loads the named situation (none: the empty world) unless
    // one was started already; Stop ends the run.
    virtual void Start(const char* fileName);
    virtual void Stop();
    virtual void PreDrawHook() { }
    virtual bool ShouldDrawScene();
    virtual bool ShouldDrawUserObject() { return true; }
    void DrawPass();
    void TogglePause();
    void ToggleSlew();
    bool IsPaused() const { return mPaused != 0; }
    void ClearFrameDrawn() { mFrameDrawn = 0; }
    bool IsFrameDrawn() const { return mFrameDrawn != 0; }
    // One member operation that the next Simulate runs once.
    using DeferredCall = void (CSituation::*)();
    void SetDeferredCall(DeferredCall call) { mDeferredCall = call; }
    bool HasDeferredCall() const { return mDeferredCall != nullptr; }
    // The skip-next-frame flag (set when the application asked to quit).
    bool IsSkippingNextFrame() const { return mSkipNextFrame != 0; }
    int32_t GetLastTick() const { return mLastTick; }

    // Situation files.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // The sky reloads its star catalogue.
    int EndRead() override;
    void BeginRead() override { }
    // Quiet: no loading screen.
    virtual void LoadSituationFile(const char* name, int quiet);
    virtual void LoadFromStream(CStream* stream, int quiet);
    virtual void SaveSituationFile(const char* name);
    virtual void BeginLoading(int quiet);
    virtual void EndLoading();
    virtual void PrepareWorld();
    virtual void Restart();
    VRKStr GetFileName() const { return mFileName; }
    // The file the situation reloads from (its name without the folder).
    void SetFileName(const VRKStr& name) { mFileName = name; }
    VRKStr GetDescription() const { return mDescription; }
    void SetDescription(const char* text) { mDescription = text; }
    const VRKStr& GetObservationFile() const { return mObservationFile; }
    void SetObservationFile(const char* name) { mObservationFile = name; }
    int32_t GetFogColourIndexValue() const { return mFogColourIndex; }
    const int32_t* GetLightVectorValues() const { return mLightVector; }
    const VRKStr& GetSkyName() const { return mSkyName; }
    int32_t GetSkyValue() const { return mSkyValue; }

    // The situation's date and time as it is, without the light refresh of
    // SetTimeOfDay (situation files, tests).
    const CVRKTime& GetTime() const { return mTime; }
    void SetTime(const CVRKTime& time) { mTime = time; }
    void SetDayPhase(int32_t phase) { mDayPhase = phase; }
    float GetFrameSeconds() const { return mFrameSeconds; }
    // A fixed frame time (tests, fixed-step runs); the next frame measures again.
    void SetFrameSeconds(float seconds) { mFrameSeconds = seconds; }
    bool IsLightningActive() const { return mLightningActive != 0; }
    void SetLightningActive(bool on) { mLightningActive = on ? 1 : 0; }

    // Files for packaging: each object's third pass (as the user's object),
    // the situation's own files and those of its services.
    virtual void CollectFiles(StringList& files);
    virtual void CollectFilesPass2(StringList& files);
    // The first pass, sorted and without duplicates.
    virtual void CollectFilesPass1(StringList& files);

    float GetSlewSpeed() const { return mSlewSpeed; }
    void SetSlewSpeed(float speed) { mSlewSpeed = speed; }
    float GetSlewRotation() const { return mSlewRotation; }
    void SetSlewRotation(float rotation) { mSlewRotation = rotation; }
    void GetRunAndFrame(int32_t& run, int32_t& frame) const
    {
        run = mRunNumber;
        frame = mFrameNumber;
    }
    // The frame's simulation counts one more frame.
    void CountFrame() { ++mFrameNumber; }
    int32_t GetSituationClock() const { return mSituationClock; }
    // A set clock (fixed-step runs and tests); the frames advance it from there.
    void SetSituationClock(int32_t milliseconds) { mSituationClock = milliseconds; }
    int32_t GetState() const { return mState; }
    bool IsLoaded() const { return mLoaded != 0; }
    bool IsStarted() const { return mStarted != 0; }
    bool IsStopped() const { return mStopped != 0; }
    void SetStopped(bool stopped) { mStopped = stopped ? 1 : 0; }
    // The near-object lists start again (the globe paged new ground in).
    void ResetNearObjects() { ResetService(ESituationService::kNearObjects); }
    // The service object, null while absent.
    void* GetService(ESituationService which) const { return mServices[static_cast<int>(which)]; }
    CControlManager* GetControlManager() const { return mControlManager; }
    // The key-set file the key manager reads at construction: the settings'
    // name, else "system\\default.key".
    const VRKStr& GetKeySetFile() const { return mKeySetFile; }
    // Empty when its art file was missing or unreadable.
    const CPackedBitmap& GetMessageBoxPiece(EMessageBoxPiece piece) const { return mMessageBoxPieces[piece]; }
    const CPackedBitmap& GetWindowArrow(EWindowArrow arrow) const { return mWindowArrows[arrow]; }
    CWorldObject* GetLastClickedObject() const { return mLastClickedObject; }
    void SetLastClickedObject(CWorldObject* object) { mLastClickedObject = object; }

    // Time, lighting and fog (situation_time.cpp). Times are UTC; seconds
    // are float seconds of simulated time.
    void GetTimeOfDay(CVRKTime& out) const { out = mTime; }
    void SetTimeOfDay(const CVRKTime& time);
    // Local solar time at a longitude (arc-seconds, above 648,000 west) to UTC.
    void SetTimeFromSolar(const CVRKTime& time, double longitude);
    // The editor's time of day, which every load in the editor sets: local
    // solar noon at the user's longitude.
    void SetEditorNoon();
    // Moves the time on; a step not above the second accumulator (the
    // frame's own step) takes its whole seconds out of the accumulator.
    void AdvanceTime(float seconds);
    void MoveTimeBack(float seconds);
    int32_t GetDayPhase() const { return mDayPhase; }
    bool IsLightingValid() const { return mLightingValid != 0; }
    void GetElapsedTimes(SDuration& total, SDuration& day, SDuration& night) const;
    void GetTotalTime(SDuration& total) const { total = mTotalTime; }
    void ResetElapsedTimes();
    float GetSecondAccumulator() const { return mSecondAccumulator; }
    void SetSecondAccumulator(float seconds) { mSecondAccumulator = seconds; }
    // The lighting of the frame: ambient level, light vector and fog colour.
    void UpdateLighting();
    // The lighting, the airports' light state and the airports, after the
    // time was set or a situation loaded.
    void RefreshLight();
    void SetAmbientLevel(float level);
    // The lightning's level while a flash lasts.
    float GetAmbientLevel() const;
    float GetBrightness() const { return mBrightness; }
    // 16.16 fixed point, x east, y up, z north.
    void SetLightVector(int32_t x, int32_t y, int32_t z);
    void GetLightVector(int32_t& x, int32_t& y, int32_t& z) const;
    // The unit vector the light falls along, at least 20 degrees downward.
    void GetLightDirection(SVector& out) const { out = mLightDirection; }
    void SetFogColourIndex(int32_t index);
    int32_t GetFogColourIndex() const { return mFogColourIndex; }
    // 0x00RRGGBB.
    int32_t GetFogColour() const { return mFogColour; }
    void UpdateFogColour();
    void StartLightning(const SPosition& position, float level, bool withThunder);
    void EndLightning();
    // Whether a flash lasts; its position.
    bool GetLightning(SPosition& out) const;
    void SetAirportLightState(int32_t state);
    int32_t GetAirportLightState() const { return mAirportLightState; }
    void UpdateAirports();
    void SetAirportState(const char* identifier, int32_t a, int32_t b);

    // ---- floating windows (situation_windows.cpp). The list is kept bottom
    // first; the last window is the topmost.
    void AddWindow(CFloatingWindow* window, bool place, bool deactivateOthers);
    void RemoveWindow(CFloatingWindow* window, bool activateNext);
    void CloseWindow(CFloatingWindow* window, bool activateNext);
    void CloseWindowsByTag(STag tag);
    // Closes the windows the situation made for an object (its toggles'
    // subjects): they read the object while they are open.
    void CloseWindowsOfSubject(const CWorldObject* subject);
    CFloatingWindow* FindWindowByTag(STag tag) const;
    int CountWindowsByTag(STag tag) const;
    bool HasWindow(const CFloatingWindow* window) const;
    void NumberRadioWindows();
    void BringWindowToTop(CFloatingWindow* window);
    void SendWindowToBottom(CFloatingWindow* window);
    // The first active window in list order, else the main window.
    CFloatingWindow* GetActiveWindow() const;
    void SetActiveWindow(CFloatingWindow* window);
    CFloatingWindow* GetDragWindow() const { return mDragWindow; }
    CMainWindow* GetMainWindow() const;
    void RefreshMainWindow(bool applyViewport);
    void AddWindowAndDrag(CFloatingWindow* window);
    void ShowAirportInfo(CWorldObject* airport);
    void ShowNavaidInfo(CWorldObject* navaidModel);
    // The same for a navaid of the navigation lists (the moving map's pick);
    // the window keeps its own copy.
    void ShowNavaidInfo(const CNavaid& navaid);
    void ActivateMenuBar();
    void ShowMenuBar();
    void HideMenuBar();
    CFloatingWindow* GetMenuBar() const { return mMenuBar; }
    const std::vector<CFloatingWindow*>& GetWindows() const { return mWindows; }
    // Each floating window draws itself, bottom first; then the windows that
    // asked to go are closed.
    void DrawFloatingWindows();
    // Closes (and deletes) the window once the floating windows have drawn:
    // a window may ask for it from its own drawing or key handler, which
    // must not delete the object it runs in.
    void CloseWindowAfterDrawing(CFloatingWindow* window);
    // The window whose view is being drawn (the main window's draw pass).
    CFloatingWindow* GetDrawingWindow() const { return mDrawingWindow; }
    void SetDrawingWindow(CFloatingWindow* window) { mDrawingWindow = window; }

    // ---- the mouse (situation_mouse.cpp)
    void ProcessMouse();
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& target) override;
    int OnMouseDrag(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseMove(int32_t x, int32_t y) override;
    int OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
    int DispatchMouseMove(int32_t x, int32_t y);
    void ShowCursor();
    void HideCursor();
    void DrawCursor();
    void SetCursor(CMouseCursor* cursor);
    void SetDefaultCursor();
    void ChooseCursor(CMouseCursor* cursor, const void* object);
    bool IsMouseBusy() const;
    bool IsMouseTarget(const void* object) const;
    bool IsCursorShown() const;
    void GetMousePosition(int32_t& x, int32_t& y) const
    {
        x = mMouseX;
        y = mMouseY;
    }
    uint32_t GetMouseButtons() const { return mMouseButtons; }
    void SetCursorHold(bool hold) { mCursorHold = hold ? 1 : 0; }
    bool GetCursorHold() const { return mCursorHold != 0; }
    int32_t GetCursorHideCountdown() const { return mCursorHideCountdown; }
    CEventHandler* GetCaptureObject() const { return mCaptureObject; }
    bool IsPressHandled() const { return mPressHandled != 0; }
    // Ends a press in progress, deletes the mouse device and closes the menu bar.
    void ReleaseMouse();
    // After a change of screen mode: a new mouse device, the windows kept on
    // the new screen.
    void ReinitDisplay();
    // A device of the kind the screen mode asks for when there is none.
    static void CreateMouseDevice();
    // Whether the device reads the mouse itself (full screen through the flip chain).
    static bool IsDirectInputInUse();
    CMouseCursor* GetArrowCursor() const;
    CMouseCursor* GetCrossCursor() const;
    CMouseCursor* GetRangeCursor() const;
    bool IsRangeFinderOn() const { return mRangeFinder != 0; }
    uint32_t GetLastClickTime() const { return mLastClickTime; }

    // ---- picking and the camera (situation_picking.cpp). Hits are recorded
    // in a ground ray: the hit position, fraction and normal, and the object
    // hit (none when the terrain was nearest).
    // The line of sight through a point of the 3-D view, from the camera out
    // to 105,600 ft.
    void ScreenRay(int32_t x, int32_t y, SPosition& start, SPosition& end) const;
    // The segment against the terrain (mask 0x1), ordinary model objects
    // (0x2) and solid ones (0x4), leaving out `ignore`; with the near list,
    // only the objects near `ignore` are tested, which are none unless it is
    // the user's object.
    int Pick(const SPosition& from, const SPosition& to, int32_t mask, SGroundRay& hit, CWorldObject* ignore,
        bool useNearList);
    int PickInList(const SPosition& from, const SPosition& to, int32_t mask, const CWorldObjectList& list,
        SGroundRay& hit);
    // Whether the position lies inside the radius of a solid object near the object.
    int IsNearSolidObject(const SPosition& position, CWorldObject* object);
    // The terrain point under a point of the 3-D view; 0 over a window, the
    // cockpit or the sky.
    int ScreenToGround(int32_t x, int32_t y, SPosition& out);
    // The objects near the user's object; empty for any other object and
    // without the near-object lists.
    const CWorldObjectList& GetNearObjects(CWorldObject* object);
    // The camera of the main view reports its eye once a frame.
    void UpdateCamera(CCamera* camera, const SPosition& listener, const SVector& cameraVector, CWorldObject* viewed);
    void GetCameraPosition(SPosition& position, SVector& vector) const
    {
        position = mCameraPosition;
        vector = mCameraVector;
    }
    void GetCameraGeoPosition(SPosition& position) const { position = mCameraPosition; }
    void GetCameraVector(SVector& vector) const { vector = mCameraVector; }
    const SVector& GetCameraVelocity() const { return mCameraVelocity; }
    bool IsCurrentCamera(const CCamera* camera) const { return camera && camera == mCurrentCamera; }
    void GetViewVelocity(SVector& out) const;
    bool ViewObjectCheck(STag tag) const;
    bool ViewObjectModelHasTag(STag tag) const;
    void ViewObjectNotify(STag tag);

    // ---- overlay, messages and the loading screen (situation_overlay.cpp)
    void AddMessage(const char* text, int32_t time);
    void ClearMessages();
    int GetMessageCount() const { return static_cast<int>(mMessages.size()); }
    void DrawOverlay();
    void DrawMessageBox();
    void DrawStatusBox(const char* text);
    // The status word of the moment ("PAUSED", "Slew Mode" ...), null for none.
    const char* StatusWord() const;
    void ShowProgress(int32_t maximum);
    void UpdateProgress(const char* text);
    void HideProgress();
    bool IsProgressVisible() const { return mProgressVisible != 0; }
    int32_t GetProgressStep() const { return mProgressCurrent; }
    int32_t GetLastGaugeFrame() const { return mLastGaugeFrame; }
    int SetColourMode(int32_t mode);
    int32_t GetColourMode() const { return mColourMode; }
    void ToggleRangeFinder();
    // What lies under the mouse, named and measured next to it, while the
    // range finder is on.
    void DrawRangeFinder();
    // The range finder's three lines for a point of the 3-D view (each
    // kRangeLineSize bytes); false when the point shows nothing to name.
    static constexpr size_t kRangeLineSize = 128;
    bool DescribePoint(int32_t x, int32_t y, char* a, char* b, char* c);
    // Up to three lines in a box beside the mouse at (x, y); empty lines are
    // left out, and nothing is drawn when all are empty.
    void DrawInfoBox(int32_t x, int32_t y, const char* a, const char* b, const char* c);

    // ---- key commands and settings (situation_keys.cpp)
    void LoadSettings();
    void SaveSettings();
    void LoadKeySet(const char* name);
    void BindKeyCommands();
    void UnbindKeyCommands();
    void SwitchViewObject(CWorldObject* object);
    void TimeForward();
    void TimeBackward();
    void CycleStatusBar();
    void ReloadSituation();
    void ToggleCameraWindow();
    void CloseTopWindow();
    void CycleWindows();
    void ToggleMapWindow();
    void ToggleVectorWindow();
    void ToggleGPSWindow();
    void ToggleChecklistWindow();
    void ScreenShot();
    void ToggleCockpitWindow();
    void ToggleAxisWindow();
    void MemoryReport();
    void ToggleMenuBar();
    void NextVehicle();
    void PreviousVehicle();
    void HomeVehicle();
    void CloneUserObject();
    void KillUserObject();
    // The user's simulated object covers more (or less again) ground a frame.
    void CompressDistance();
    void DecompressDistance();
    void ToggleReplayWindow();
    // ATC for the user's vehicle in view: its menu, or tuning its com radio.
    void ATCMenu();
    void AutoTuneComm();
    // A bound key runs its command.
    int InvokeBinding(CControlEvent& binding) override;

private:
    // After a time step: the lighting, the airports' light state when the
    // day phase changed, and the airports for steps of whole quarter hours.
    void FinishTimeStep(int32_t wholeSeconds);
    // Creates the service when its entry can; raises the out-of-memory
    // exception with the message when the entry's create gives nothing.
    void CreateService(ESituationService which, const char* noMemoryMessage);
    void DestroyService(ESituationService which);
    void ResetService(ESituationService which);
    void StartService(ESituationService which);
    void CreateGlobe();
    void OpenBlackbox();
    void CollectOwnFiles(StringList& files);
    void UpdateService(ESituationService which);
    // Step's share of the simulated time: the counters, then the time itself.
    void CountSimulatedTime();
    // The seconds of the frame being run: its frame time, measured at the end
    // of the frame before.
    static float CurrentFrameSeconds();
    // Reset, telling the add-ons of it only when tellAddOns is set.
    void ResetSituation(bool deleteObjects, bool tellAddOns);
    void ClearScreenOnce();
    void SetBindingGroupsForMode();
    void ReadWorldObject(CStream& stream);
    void LoadKeySetFile();
    void LoadScreenArt();
    // A world object leaves: the mouse forgets it.
    void ForgetMouseObject(const CWorldObject* object);
    void AcknowledgeCommand(uint32_t command);
    // Closes the window of the tag when one is open, else opens one through
    // the window-class table (nothing when the table has no class for it).
    void ToggleWindow(uint32_t tag, CWorldObject* subject, bool place, bool activate);
    // The open window of the tag is told and closed; false when none is open.
    bool CloseToggledWindow(uint32_t tag);
    void StepNextVehicle();
    void StepPreviousVehicle();
    void StepHomeVehicle();
    void PostSwitchingEvent();
    void DrawProgressFrame();
    void DeleteLoadingArt();
    void StartDrag(CFloatingWindow* window, int32_t x, int32_t y, int32_t mode);
    void DeactivateAllWindows();
    int DragWindowTo(int32_t x, int32_t y, int32_t buttons);
    // A click in the 3-D view: an object selects or opens its info window,
    // the terrain moves the selection.
    void ClickInView(int32_t x, int32_t y);
    // A vehicle's cockpit in view takes this screen point.
    static bool CockpitTakesPoint(int32_t x, int32_t y);
    // Rays from an interior view leave out the object the view is in.
    static CWorldObject* RayIgnoredObject();
    int PickAlong(const SPosition& from, const SPosition& to, int32_t mask, const CWorldObjectList& list,
        SGroundRay& hit, const CWorldObject* ignore);

    CWorldObjectList mWorldObjects;
    CWorldObjectList mNavaidModelObjects;
    CWorldObjectList mAirports;
    CWorldObjectList mSimulatedObjects;
    CWorldObjectList mAirplanes;
    void* mServices[kSituationServiceCount] = {};
    CInstance* mFactory = nullptr;
    CControlManager* mControlManager = nullptr;
    int32_t mSituationClock = 1;
    int32_t mRunNumber = 0;
    int32_t mFrameNumber = 0;
    VRKStr mTitle;
    VRKStr mFileName;
    VRKStr mDescription;
    VRKStr mKeySetFile;
    VRKStr mSkyName;
    int32_t mLoaded = 0;
    int32_t mStarted = 0;
    int32_t mStopped = 1;
    int32_t mSkipNextFrame = 0;
    int32_t mPaused = 0;
    int32_t mCursorHold = 0;
    int32_t mRangeFinder = 0;
    float mSlewSpeed = 10.0f;
    float mSlewRotation = 15.0f;
    int32_t mIdSerial = 0;
    float mFrameSeconds = 0.0f;
    CWorldObject* mLastClickedObject = nullptr;
    int32_t mFogColourIndex = 230;
    int32_t mLightVector[3] = {};
    float mAmbientLevel = 1.0f;
    float mBrightness = -1.0f;
    int32_t mLightningActive = 0;
    int32_t mColourMode = 1;
    int32_t mState = 0;
    CVRKTime mTime;
    DeferredCall mDeferredCall = nullptr;
    int32_t mLastTick = 0;
    int32_t mFrameDrawn = 0;
    VRKStr mObservationFile;
    int32_t mSkyValue = 0;
    SDuration mDayTime;
    SDuration mNightTime;
    SDuration mTotalTime;
    float mSecondAccumulator = 0.0f;
    // Set by Shutdown: the add-ons have heard the situation's last reset.
    bool mShutDown = false;
    int32_t mDayPhase = 1;
    int32_t mLightingValid = 0;
    SVector mLightDirection;
    int32_t mFogColour = 0;
    float mLightningLevel = 0.0f;
    SPosition mLightningPosition;
    int32_t mAirportLightState = 0;
    int32_t mSkyState[3] = {-1, 0, 0};
    CPackedBitmap mMessageBoxPieces[kMessageBoxPieceCount];
    CPackedBitmap mWindowArrows[kWindowArrowCount];

    // Windows and the mouse.
    std::vector<CFloatingWindow*> mWindows;
    // Windows to close after the next drawing of the floating windows.
    std::vector<CFloatingWindow*> mWindowsToClose;
    // The object each window made by a toggle shows, while it is listed.
    std::vector<std::pair<CFloatingWindow*, const CWorldObject*>> mWindowSubjects;
    CFloatingWindow* mDragWindow = nullptr;
    CFloatingWindow* mDrawingWindow = nullptr;
    // The start loaded the windows' frame pictures: they go with the situation.
    int32_t mLoadedWindowArt = 0;
    CFloatingWindow* mMenuBar = nullptr;
    int32_t mDragOffsetX = 0;
    int32_t mDragOffsetY = 0;
    int32_t mDragMode = 0;
    CEventHandler* mCaptureObject = nullptr;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    uint32_t mMouseButtons = 0;
    int32_t mPressHandled = 0;
    int32_t mCursorHideCountdown = 0;
    uint32_t mLastClickTime = 0;
    // The main view's camera as it last reported.
    SPosition mCameraPosition;
    SVector mCameraVector;
    SVector mCameraVelocity;
    CCamera* mCurrentCamera = nullptr;
    // Messages over the view: text and remaining display time (1/65536 s).
    struct SMessage {
        VRKStr text;
        int32_t time = 0;
    };
    std::vector<SMessage> mMessages;
    // The loading screen.
    int32_t mProgressVisible = 0;
    int32_t mProgressCurrent = 0;
    int32_t mProgressMaximum = 0;
    int32_t mLastGaugeFrame = 0;
    int32_t mProgressStepSize = 3;
    char mProgressText[256] = {};
    CPackedBitmap* mLoadingPicture = nullptr;
    CPackedBitmapSet* mLoadingGauge = nullptr;
};

extern CSituation* gSituation;

// Engine start-up: the situation is built, published as gSituation and
// initialized. The optional add-on library of the original program is not
// loaded: nothing ever called into it.
void CreateSituation();
// Engine shut-down: Shutdown and delete the situation when there is one.
void DestroySituation();

// The texture cache stamps use with the situation's millisecond clock while
// the situation lives (situation_time.cpp); null puts its own counter back.
void setSituationTextureClock(const CSituation* situation);
