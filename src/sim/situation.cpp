/*
 * Holds the running situation: the registry of world objects, the services made through a table of
 * functions, and the state of the current run. The constructor makes the services that loading
 * needs, Initialize adds those still missing, a reset destroys and remakes many of them, and the
 * destructor resets once more before taking everything down. An object enters mWorldObjects and,
 * by its kind, further lists, and RemoveWorldObject takes it out of them together. World objects
 * call back through hooks that use gHookedSituation, which is set during construction, while
 * gSituation is set only after it.
 */
#include "sim/situation.h"

#include <cstdio>
#include <new>
#include <string>

#include "foundation/objects/instance.h"
#include "foundation/text/string_list.h"
#include "foundation/objects/type_registry.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/airports/runway_figure_set.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/taxiways/taxiway_model_set.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/devices/mouse_device.h"
#include "shell/windows/floating_window.h"
#include "shell/startup/engine_globals.h"
#include "shell/controls/key_manager.h"
#include "shell/startup/settings.h"
#include "sim/body/simulation_hooks.h"
#include "sim/ground_type_service.h"
#include "sim/nav_data_service.h"
#include "sim/situation_hooks.h"
#include "sim/vehicle/vehicle.h"

CSituation* gSituation = nullptr;
CWorldObjectList gVisibleObjects;
CWorldObjectList gSpareObjects;
int32_t gSimulateFlag = 1;
FILE* gBlackboxFile = nullptr;
SAirplaneHooks gAirplaneHooks;
// Every situation makes the ground-type database; tests replace the table.
SSituationServiceHooks gSituationServiceHooks = [] {
    SSituationServiceHooks hooks;
    installGroundTypeService(hooks);
    return hooks;
}();

const char* const kMessageBoxPieceFiles[kMessageBoxPieceCount] = {"msgwinl.pbm", "msgwinc.pbm", "msgwinr.pbm"};
const char* const kWindowArrowFiles[kWindowArrowCount] = {"arrowll.pbm", "arrowlr.pbm", "arrowul.pbm", "arrowur.pbm"};

const char* const kBlackboxColumns[21] = {"Session", "Frame", "TimeDelta", "Latitude", "Longitude", "Altitude",
    "Pitch", "Yaw", "Roll", "Body Velocity (Pitch)", "Body Velocity (Yaw)", "Body Velocity (Roll)",
    "Angular Velocity (Pitch)", "Angular Velocity (Yaw)", "Angular Velocity (Roll)", "Ailerons", "Rudder",
    "Elevator", "Flaps", "Throttle", "WheelsOnGround"};

namespace {

using S = ESituationService;

constexpr double kPiRadians = 3.14159265358979323846;
// The day phase of night (day time and night time are counted apart by it).
constexpr int32_t kNightPhase = 3;

// The light from the south-east and above at the start of a run, 16.16.
constexpr int32_t kInitialLight = -46333;

// The files every situation needs besides those of its objects and services
// (and the screen art it loads at construction, listed after these).
const char* const kArtFiles[] = {"horzaxis.pbm", "horztrim.pbm", "horzstik.pbm", "vertaxis.pbm", "verttrim.pbm",
    "vertstik.pbm", "load480.pbm", "load600.pbm", "load624.pbm", "load768.pbm", "lgage480.pbg", "lgage600.pbg",
    "lgage624.pbg", "lgage768.pbg"};
const char* const kSoundFiles[] = {"light1i.wav", "light2i.wav", "light3i.wav", "light4i.wav", "light1e.wav",
    "light2e.wav", "light3e.wav", "light4e.wav"};

bool isModelObject(const CWorldObject* object) { return object && object->TestGestalt(kGestaltModelObject); }

// Comparing with the mask demands all the bits; a bare TestGestalt in a condition is content with
// one of them.
bool hasAll(const CWorldObject* object, uint32_t bits) { return object->TestGestalt(bits) == bits; }

bool isAirplane(const CWorldObject* object)
{
    // Without the hook no object counts as an airplane, so mAirplanes stays empty.
    return gAirplaneHooks.isAirplane && gAirplaneHooks.isAirplane(object);
}

// The situation whose registry world objects report to: the one alive
// (whether or not it is published yet).
CSituation* gHookedSituation = nullptr;

void removeFromSituation(CWorldObject* object)
{
    // Passes false because an object reports here while it is being deleted; deleting it from here
    // would free it twice.
    if (gHookedSituation) gHookedSituation->RemoveWorldObject(object, false);
}

bool detailLevelShown(int32_t level) { return !gHookedSituation || gHookedSituation->IsDetailLevelShown(level); }

double slewRotation() { return gHookedSituation ? gHookedSituation->GetSlewRotation() : 15.0; }

// The heading of the view: the current camera of the view object, in
// radians (the camera keeps pi/32768 units).
double viewHeading()
{
    if (!isModelObject(gCameraObject)) return 0.0;
    const CCamera* camera = static_cast<CModelObject*>(gCameraObject)->GetCurrentCamera();
    // A camera heading of 16384 gives 16384 * pi / 32768 = pi / 2, a quarter turn. Without a model
    // object as view object, or without a camera on it, the heading is 0.
    return camera ? camera->GetViewHeading() * (kPiRadians / 32768.0) : 0.0;
}

// Night models show only in the night phase of the day.
bool dayMode() { return !gHookedSituation || gHookedSituation->GetDayPhase() != kNightPhase; }

bool shadowsOn() { return airShadowFlag != 0; }

} // namespace

CModelObject* asModelObject(CWorldObject* object)
{
    return object && object->TestGestalt(kGestaltModelObject) ? static_cast<CModelObject*>(object) : nullptr;
}

// ---------------------------------------------------------------- services

void CSituation::CreateService(ESituationService which, const char* noMemoryMessage)
{
    // An entry without a create function leaves the slot alone, so such a service is simply
    // absent. A null result raises only when a message was given. The slot is overwritten without
    // a look at its old content, so a filled one has to go through DestroyService first.
    const SSituationService& entry = gSituationServiceHooks[which];
    if (!entry.create) return;
    void* service = entry.create();
    if (!service && noMemoryMessage) VRK_RAISE(noMemoryMessage, gMsgOutOfMemory);
    mServices[static_cast<int>(which)] = service;
}

void CSituation::StartService(ESituationService which)
{
    void* service = GetService(which);
    if (service && gSituationServiceHooks[which].start) gSituationServiceHooks[which].start(service);
}

void CSituation::ResetService(ESituationService which)
{
    void* service = GetService(which);
    if (service && gSituationServiceHooks[which].reset) gSituationServiceHooks[which].reset(service);
}

void CSituation::DestroyService(ESituationService which)
{
    // A reference to the slot itself, so that clearing it below changes the table. An empty slot
    // is left alone, which lets the reset and the destructor call this without testing first.
    void*& service = mServices[static_cast<int>(which)];
    if (!service) return;
    // Cleared first: a failure while the replacement is made leaves no
    // pointer to the deleted service behind.
    void* old = service;
    service = nullptr;
    if (gSituationServiceHooks[which].destroy) gSituationServiceHooks[which].destroy(old);
}

// The globe starts right away; its start clears the display flags that the
// end of loading sets again.
void CSituation::CreateGlobe()
{
    CreateService(S::kGlobe, nullptr);
    StartService(S::kGlobe);
}

// ---------------------------------------------------------------- life

CSituation::CSituation()
{
    // The strings, the time and the message list are members.
    CreateService(S::kNavigationData, nullptr);
    CreateService(S::kNeedleManager, nullptr);
    CreateService(S::kBitmapManager, nullptr);
    registerWorldObjectTypes();
    installSimulatedObjects();
    installVehicles();
    mFactory = new CZavInstance;
    // Resets run the init functions through this pointer. The destructor clears it only while it
    // still names this situation's factory.
    gInstance = mFactory;
    mFactory->Initialize();
    // The five registry lists are members.
    CreateService(S::kNearObjects, nullptr);
    // The designator figures are one set for the program: a later situation
    // finds them loaded.
    LoadRunwayModels();
    gSimulateFlag = 1;
    gFrameTime = kInitialFrameTime;
    mControlManager = new CControlManager;
    mControlManager->SetOwner(this);
    mControlManager->AddDevice('keyb');
    LoadKeySetFile();
    mControlManager->SetActive(true);
    // World objects report to the situation from here on.
    gHookedSituation = this;
    gWorldSituationHooks.removeWorldObject = &removeFromSituation;
    gWorldSituationHooks.isDetailLevelShown = &detailLevelShown;
    gWorldSituationHooks.getSlewRotation = &slewRotation;
    gWorldSituationHooks.getViewHeading = &viewHeading;
    gWorldSituationHooks.isDayMode = &dayMode;
    gWorldSituationHooks.areShadowsOn = &shadowsOn;
    setSituationTextureClock(this);
    CreateService(S::kWeather, "No memory for new weather object");
    mSkyName = "SKY";
    gUserObject = nullptr;
    gCameraObject = nullptr;
    CreateService(S::kCursors, nullptr);
    CreateService(S::kMainWindow, nullptr);
    LoadScreenArt();
    CreateService(S::kMapViewer, nullptr);
}

void CSituation::LoadKeySetFile()
{
    // The default name is stored in the member, so a later load without another name reads the
    // same file.
    if (mKeySetFile.getLength() == 0) mKeySetFile = kKeyFileName;
    gKeyManager.Load(mKeySetFile.getText());
}

// The boxes and windows draw without a missing piece; the data folder's
// fault is told once, not at every new situation.
void CSituation::LoadScreenArt()
{
    // Shared by all situations. It is set only after both loops, so the first situation with
    // faults lists each missing piece and later ones stay silent.
    static bool told = false;
    auto load = [](CPackedBitmap& bitmap, const char* name) {
        try {
            bitmap.loadPBM(name, true);
        } catch (const VRK_BasicException& error) {
            bitmap.free();
            if (!told) std::fprintf(stderr, "%s\n", error.getMessage());
            return false;
        }
        return true;
    };
    bool all = true;
    // The load stands before the && on purpose: with the operands swapped, the first missing piece
    // would keep the remaining ones from being loaded.
    for (int i = 0; i < kMessageBoxPieceCount; ++i) all = load(mMessageBoxPieces[i], kMessageBoxPieceFiles[i]) && all;
    for (int i = 0; i < kWindowArrowCount; ++i) all = load(mWindowArrows[i], kWindowArrowFiles[i]) && all;
    if (!all) told = true;
}

void CSituation::Initialize()
{
    // Services already in their slots are kept, so a second call adds only what is missing; the
    // ground types are the exception and are remade each time. The scenery manager comes before
    // the globe, which starts as soon as it is made and whose scenery hooks do nothing without a
    // manager.
    if (!GetService(S::kSceneryManager)) CreateService(S::kSceneryManager, nullptr);
    if (!GetService(S::kGlobe)) CreateGlobe();
    if (!GetService(S::kFrequencySpectrum)) CreateService(S::kFrequencySpectrum, nullptr);
    if (!GetService(S::kATC)) CreateService(S::kATC, nullptr);
    if (!GetService(S::kSceneWeather)) CreateService(S::kSceneWeather, nullptr);
    DestroyService(S::kGroundTypes);
    CreateService(S::kGroundTypes, "No memory for new ground type database");
    mTime.SetToNow();
    if (!GetService(S::kPhrases)) CreateService(S::kPhrases, "No memory for phrases");
    StartService(S::kSceneryManager);
    // An open log is carried on by later calls. After a failed open the pointer stays null, so the
    // next Initialize tries again.
    if (logBlackBoxToDisk && !gBlackboxFile) OpenBlackbox();
    if (!GetService(S::kDLLManager)) {
        CreateService(S::kDLLManager, nullptr);
        StartService(S::kDLLManager);
    }
}

void CSituation::OpenBlackbox()
{
    gBlackboxFile = std::fopen("blackbox.txt", "wt");
    if (!gBlackboxFile) return;
    // Twenty names end in a tab and the last, index 20, in a newline, so the heading row has no
    // empty column at its end. The loop bound and that index must follow the size of
    // kBlackboxColumns.
    for (int i = 0; i < 20; ++i) std::fprintf(gBlackboxFile, "%s\t", kBlackboxColumns[i]);
    std::fprintf(gBlackboxFile, "%s\n", kBlackboxColumns[20]);
}

void CSituation::Shutdown()
{
    Reset(true);
    // Set after the reset, which clears it. The destructor reads it to know that the add-ons have
    // already been told.
    mShutDown = true;
    if (logBlackBoxToDisk && gBlackboxFile) {
        std::fclose(gBlackboxFile);
        gBlackboxFile = nullptr;
    }
}

void CSituation::Reset(bool deleteObjects) { ResetSituation(deleteObjects, true); }

void CSituation::ResetSituation(bool deleteObjects, bool tellAddOns)
{
    mShutDown = false;
    if (gInstance) gInstance->RunInitFunctions();
    // Every floating window closes; a drag in progress ends with them.
    while (!mWindows.empty()) CloseWindow(mWindows.back(), false);
    mDragWindow = nullptr;
    mCaptureObject = nullptr;
    mPressHandled = 0;
    ResetService(S::kSceneryManager);
    if (deleteObjects) {
        // Each deletion takes the object out of every list, the walked one
        // included: the iterator is told and neither skips nor repeats.
        CWorldObjectIter walk(mWorldObjects);
        while (CWorldObject* object = walk.next()) {
            // Shutdown comes before the delete, the same order as in RemoveWorldObject, while the
            // object is still whole and registered.
            object->Shutdown();
            delete object;
        }
        mNavaidModelObjects.removeAll();
        mAirports.removeAll();
        mWorldObjects.removeAll();
        mAirplanes.removeAll();
        mSimulatedObjects.removeAll();
    }
    // Emptied even when the objects are kept. After such a reset nothing is drawn until
    // RebuildVisibleList or new additions fill the list again.
    gVisibleObjects.removeAll();
    // Remade only if there was one: a situation reset before Initialize stays without a globe,
    // while the services below are made in either case.
    if (GetService(S::kGlobe)) {
        DestroyService(S::kGlobe);
        CreateGlobe();
    }
    DestroyService(S::kFrequencySpectrum);
    CreateService(S::kFrequencySpectrum, "No memory for new frequency spectrum object");
    DestroyService(S::kATC);
    CreateService(S::kATC, "No memory for new atc manager object");
    gUserObject = nullptr;
    gCameraObject = nullptr;
    mLastClickedObject = nullptr;
    mLastClickTime = 0;
    DestroyService(S::kSceneWeather);
    CreateService(S::kSceneWeather, "No memory for new scene object");
    ResetService(S::kNearObjects);
    DestroyService(S::kGroundTypes);
    CreateService(S::kGroundTypes, "No memory for new ground type database");
    DestroyService(S::kWeather);
    CreateService(S::kWeather, "No memory for new weather object");
    mBrightness = -1.0f;
    // Both reach the renderer too: a darkened scene must not outlive the reset.
    SetAmbientLevel(1.0f);
    // In 16.16 the value -46333 is -46333 / 65536, about -0.707, so two equal components and a
    // zero make a vector of length about 1.
    SetLightVector(kInitialLight, kInitialLight, 0);
    mFogColourIndex = 0;
    mLightningActive = 0;
    mTime.SetToNow();
    mLoaded = 0;
    mStarted = 0;
    gSimulateFlag = 1;
    mPaused = 0;
    mCursorHold = 0;
    mRangeFinder = 0;
    gFrameTime = kInitialFrameTime;
    // The run number goes on counting while the frame number starts over, so frame 5 of one run
    // can be told from frame 5 of the next.
    ++mRunNumber;
    mFrameNumber = 0;
    mDeferredCall = nullptr;
    ResetElapsedTimes();
    ResetService(S::kNavigationData);
    if (tellAddOns) ResetService(S::kDLLManager);
}

CSituation::~CSituation()
{
    // After Shutdown the add-ons have heard the end already.
    ResetSituation(true, !mShutDown);
    // The reset above has just made fresh services, so the calls from here on free those new ones
    // and not the ones the run was using.
    DestroyService(S::kDLLManager);
    if (mLoadedWindowArt) callHook(gSituationHooks.releaseWindowArt);
    if (gInstance == mFactory) gInstance = nullptr;
    delete mFactory;
    mFactory = nullptr;
    if (mControlManager) mControlManager->SetActive(false);
    DestroyService(S::kSceneryManager);
    DestroyService(S::kGlobe);
    DestroyService(S::kFrequencySpectrum);
    DestroyService(S::kATC);
    DestroyService(S::kSceneWeather);
    DestroyService(S::kWeather);
    DestroyService(S::kGroundTypes);
    delete gMouseInputDevice;
    gMouseInputDevice = nullptr;
    DeleteLoadingArt();
    DestroyService(S::kMainWindow);
    if (gSituation == this) gSituation = nullptr;
    // A situation constructed later has put itself into gHookedSituation, and its hooks must then
    // stay. Only the situation that still holds them clears them.
    if (gHookedSituation == this) {
        gHookedSituation = nullptr;
        gWorldSituationHooks = SWorldSituationHooks();
        setSituationTextureClock(nullptr);
    }
    DestroyService(S::kMapViewer);
    DestroyService(S::kPhrases);
    delete mControlManager;
    mControlManager = nullptr;
    DestroyService(S::kNearObjects);
    DestroyService(S::kNavigationData);
    DestroyService(S::kNeedleManager);
    DestroyService(S::kBitmapManager);
    DestroyService(S::kCursors);
}

void CreateSituation()
{
    // Has to come before the construction, because the constructor makes the navigation data
    // service first of all and CreateService skips an entry that is not filled. gSituation itself
    // is still unset while the constructor runs.
    installNavDataService();
    gSituation = new CSituation;
    // The key bindings act through the keyboard and joystick controls, made
    // by the situation's factory; the bindings made from here on register
    // with them.
    if (gControlEventManager) gControlEventManager->SetUpDevices();
    gSituation->Initialize();
}

void DestroySituation()
{
    if (!gSituation) return;
    // Runs while gSituation still names the situation, so hooks that look it up during the reset
    // find it. The destructor then resets a second time without telling the add-ons.
    gSituation->Shutdown();
    delete gSituation;
    gSituation = nullptr;
}

// ---------------------------------------------------------------- registry

int CSituation::GetWorldObjectCount() const { return mWorldObjects.count(); }
// The level is ignored and each one is shown, so for now the visible list takes in whatever is
// registered.
bool CSituation::IsDetailLevelShown(int32_t) const { return true; }
bool CSituation::IsEditorMode() const { return gEditorMode != 0; }
bool CSituation::IsSimulating() const { return gSimulateFlag != 0 && mPaused == 0 && gSimulationRunning != 0; }
// Positions in the object lists count from 1, and find answers 0 for an object that is not listed.
// The walks further down rely on both.
bool CSituation::ContainsWorldObject(const CWorldObject* object) const { return mWorldObjects.find(object) != 0; }

void CSituation::AddWorldObject(CWorldObject* object)
{
    if (!object) return;
    mWorldObjects.add(object);
    if (IsDetailLevelShown(object->GetDetailLevel())) gVisibleObjects.add(object);
    // Snapping needs both bits, models and scenery; for the simulated list below, either of its
    // two bits is enough.
    if (hasAll(object, kGestaltHasModels | kGestaltScenery)) object->SnapToGround();
    if (object->TestGestalt(kGestaltSimulatedObject | kGestaltSimulated)) mSimulatedObjects.add(object);
    if (isAirplane(object)) mAirplanes.add(object);
}

void CSituation::AddNavaidModelObject(CWorldObject* object)
{
    if (!object) return;
    // Kept in a list of its own besides the registry. Unlike AddWorldObject this neither snaps the
    // object to the ground nor enters it among the simulated objects or airplanes.
    mNavaidModelObjects.add(object);
    mWorldObjects.add(object);
    if (IsDetailLevelShown(object->GetDetailLevel())) gVisibleObjects.add(object);
}

void CSituation::AddAirport(CWorldObject* airport)
{
    if (!airport) return;
    mAirports.add(airport);
    mWorldObjects.add(airport);
    // An airport becomes visible without the detail level test that the other two ways of adding
    // make.
    gVisibleObjects.add(airport);
    if (airport->TestGestalt(kGestaltSimulated)) mSimulatedObjects.add(airport);
}

void CSituation::RemoveWorldObject(CWorldObject* object, bool deleteObject)
{
    if (!object) return;
    // Windows, mouse state and selection let go first, while the object still exists, so that none
    // of them is left pointing at a deleted one.
    CloseWindowsOfSubject(object);
    ForgetMouseObject(object);
    callHook(gSituationHooks.forgetSelectedObject, object);
    mAirports.remove(object);
    mSimulatedObjects.remove(object);
    mAirplanes.remove(object);
    mNavaidModelObjects.remove(object);
    // Remembers whether the object was listed at all. When it is deleted below, its own report
    // through removeFromSituation comes back here and finds it gone, so the services are not told
    // a second time. An unlisted object is never deleted here, even when deleteObject is true.
    const bool registered = mWorldObjects.remove(object) != nullptr;
    if (registered) {
        void* nearObjects = GetService(S::kNearObjects);
        if (nearObjects && gSituationServiceHooks[S::kNearObjects].forgetObject)
            gSituationServiceHooks[S::kNearObjects].forgetObject(nearObjects, object);
        // ATC sites drop it as their runway user and a tuning of its radio ends.
        void* atc = GetService(S::kATC);
        if (atc && gSituationServiceHooks[S::kATC].forgetObject)
            gSituationServiceHooks[S::kATC].forgetObject(atc, object);
    }
    gVisibleObjects.remove(object);
    if (gUserObject == object) {
        object->SetUserControlled(0);
        gUserObject = nullptr;
    }
    // The user object has been cleared just above if it was this one, so the view falls back only
    // to another object, and only to one with cameras. When the removed object was both user and
    // view, both pointers end up null.
    if (gCameraObject == object)
        gCameraObject = gUserObject && gUserObject->TestGestalt(kGestaltHasCameras) ? gUserObject : nullptr;
    // The listener must not outlive the object it rides on.
    if (gListenerObject == object) gListenerObject = nullptr;
    if (registered && deleteObject) {
        object->Shutdown();
        delete object;
    }
}

CWorldObject* CSituation::FindControlled() const
{
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        // Goes by the object's own bit, not by gUserObject, and answers the first match in
        // registry order.
        if (object->TestGestalt(kGestaltUserVehicle)) return object;
    }
    return nullptr;
}

CModelObject* CSituation::FindById(const char* id) const
{
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        if (isModelObject(object) && static_cast<CModelObject*>(object)->GetId() == id)
            return static_cast<CModelObject*>(object);
    }
    return nullptr;
}

CModelObject* CSituation::FindByName(const char* name) const
{
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        if (isModelObject(object) && static_cast<CModelObject*>(object)->GetName() == name)
            return static_cast<CModelObject*>(object);
    }
    return nullptr;
}

CWorldObject* CSituation::FirstWorldObject() const { return mWorldObjects.first(); }
CWorldObject* CSituation::LastWorldObject() const { return mWorldObjects.last(); }

CWorldObject* CSituation::NextWorldObject(const CWorldObject* object) const
{
    const uint16_t position = mWorldObjects.find(object);
    // The last object wraps round to the first. An unlisted or null object has position 0 and so
    // leads to position 1, also the first; in an empty list 0 >= 0 holds and at is not called.
    if (position >= mWorldObjects.count()) return mWorldObjects.first();
    return mWorldObjects.at(position + 1);
}

CWorldObject* CSituation::PreviousWorldObject(const CWorldObject* object) const
{
    const uint16_t position = mWorldObjects.find(object);
    // Covers both the first object, which wraps round to the last, and position 0 for one that is
    // not listed.
    if (position <= 1) return mWorldObjects.last();
    return mWorldObjects.at(position - 1);
}

CWorldObject* CSituation::FirstViewable() const
{
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        if (hasAll(object, kGestaltModelObject | kGestaltViewable)) return object;
    }
    return nullptr;
}

CWorldObject* CSituation::LastViewable() const
{
    // Positions end at 1, so the unsigned counter stops the loop on reaching 0 and does not wrap.
    // An empty list starts at 0 and is not walked.
    for (uint16_t position = mWorldObjects.count(); position >= 1; --position) {
        CWorldObject* object = mWorldObjects.at(position);
        if (hasAll(object, kGestaltSimulatedObject | kGestaltViewable)) return object;
    }
    return nullptr;
}

CWorldObject* CSituation::NextViewable(const CWorldObject* object) const
{
    const int count = mWorldObjects.count();
    const int start = mWorldObjects.find(object);
    // Once round: after the object to the end, then from the front up to it.
    for (int step = 1; step <= count; ++step) {
        // With 5 objects and a start at 4 the steps visit 5, 1, 2, 3 and 4, so the object itself
        // comes last and is the answer when no other fits. An unlisted object starts at 0 and the
        // walk runs from 1 to 5. With no objects the loop does not run, so there is no division by
        // zero.
        const int position = (start + step - 1) % count + 1;
        CWorldObject* candidate = mWorldObjects.at(static_cast<uint16_t>(position));
        if (hasAll(candidate, kGestaltSimulatedObject | kGestaltViewable)) return candidate;
    }
    return nullptr;
}

CWorldObject* CSituation::PreviousViewable(const CWorldObject* object) const
{
    const int count = mWorldObjects.count();
    int start = mWorldObjects.find(object);
    // One past the end, so that the first step back from an unlisted object lands on the last
    // position.
    if (start == 0) start = count + 1;
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count. With 5
        // objects and a start at 2 the first step gives position 1; the second gives -1, which
        // becomes 4 and so position 5.
        const int position = ((start - step - 1) % count + count) % count + 1;
        CWorldObject* candidate = mWorldObjects.at(static_cast<uint16_t>(position));
        if (hasAll(candidate, kGestaltSimulatedObject | kGestaltViewable)) return candidate;
    }
    return nullptr;
}

int32_t CSituation::NextSerial()
{
    ++mIdSerial;
    // After 0x7FFFFFFE comes 0, so the increment cannot overflow. Numbers used before come round
    // again after that.
    if (mIdSerial == 0x7FFFFFFF) mIdSerial = 0;
    return mIdSerial;
}

void CSituation::AssignId(CModelObject* object)
{
    // The serial moves on even when there is no object to name.
    NextSerial();
    if (!object) return;
    const uint32_t type = object->GetType().getCode();
    std::string id;
    // Takes the four bytes of the type code from the highest down as characters and puts the
    // serial after them: code 0x41424344 with serial 7 gives "ABCD7".
    for (int shift = 24; shift >= 0; shift -= 8) id += static_cast<char>((type >> shift) & 0xFF);
    id += std::to_string(mIdSerial);
    object->SetId(id.c_str());
}

void CSituation::AssignIdWithParent(CModelObject* parent, CModelObject* object)
{
    AssignId(object);
    if (!object || !parent) return;
    // The id just assigned is joined with the parent's, so the parent must have its own id before
    // this call.
    object->SetId(object->GetId().concat(parent->GetId().getText()).getText());
}

void CSituation::CheckDuplicateIds() const
{
    // Compares each model object with each other one, so the time grows with the square of the
    // count: 1000 objects make about a million pairs. The first match raises and ends the check.
    // Two objects that both have an empty id count as duplicates as well.
    const int count = mWorldObjects.count();
    for (int i = 1; i <= count; ++i) {
        CWorldObject* a = mWorldObjects.at(static_cast<uint16_t>(i));
        if (!isModelObject(a)) continue;
        for (int j = 1; j <= count; ++j) {
            CWorldObject* b = mWorldObjects.at(static_cast<uint16_t>(j));
            if (a == b || !isModelObject(b)) continue;
            if (static_cast<CModelObject*>(a)->GetId() == static_cast<CModelObject*>(b)->GetId())
                VRK_RAISE("Duplicate ID", gMsgUnexpectedError);
        }
    }
}

void CSituation::RebuildVisibleList()
{
    // Adding an object tests its detail level just once, so the list has to be made anew when the
    // answer for a level changes. It takes on the order of the registry.
    gVisibleObjects.removeAll();
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        if (IsDetailLevelShown(object->GetDetailLevel())) gVisibleObjects.add(object);
    }
}

void CSituation::PauseObjects()
{
    // Has no test for a running simulation, so the sounds also stop when it is already paused.
    // ResumeObjects does have the test and leaves them silent until the simulation runs again.
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) object->PauseSounds();
}

void CSituation::ResumeObjects()
{
    if (!IsSimulating()) return;
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) object->ResumeSounds();
}

void CSituation::UpdateObjects()
{
    if (!IsSimulating()) return;
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) object->Animate();
}

void CSituation::DrawObjects()
{
    CWorldObjectIter walk(gVisibleObjects);
    while (CWorldObject* object = walk.next()) object->Draw();
}

void CSituation::ResetOtherAirplanes()
{
    if (!gAirplaneHooks.resetFlightState) return;
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        // The user's vehicle is passed over, so its flight state stays as it is.
        if (isAirplane(object) && !object->TestGestalt(kGestaltUserVehicle)) gAirplaneHooks.resetFlightState(object);
    }
}

// ---------------------------------------------------------------- files

void CSituation::CollectOwnFiles(StringList& files)
{
    const auto serviceFiles = [&](ESituationService which) {
        void* service = GetService(which);
        // A service that is absent or has no addFiles function adds nothing, so the list can be
        // gathered before all services exist.
        if (service && gSituationServiceHooks[which].addFiles) gSituationServiceHooks[which].addFiles(service, files);
    };
    serviceFiles(S::kCursors);
    if (gSituationHooks.collectSkyFiles) gSituationHooks.collectSkyFiles(files);
    if (gSituationHooks.addWindowArtFiles) gSituationHooks.addWindowArtFiles(files);
    serviceFiles(S::kGlobe);
    serviceFiles(S::kSceneWeather);
    for (const char* name : kArtFiles) addArtFiles(name, files);
    for (const char* name : kMessageBoxPieceFiles) addArtFiles(name, files);
    for (const char* name : kWindowArrowFiles) addArtFiles(name, files);
    AddArtFiles(files);
    registerTaxiwayArt(files);
    for (const char* name : kSoundFiles) addSoundFiles(name, files);
    serviceFiles(S::kMainWindow);
    serviceFiles(S::kNeedleManager);
    serviceFiles(S::kBitmapManager);
    serviceFiles(S::kSceneryManager);
}

void CSituation::CollectFiles(StringList& files)
{
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        // Some objects list their cockpit files only while they are the user's.
        object->SetUserControlled(1);
        // Names go straight into the caller's list, so a file used by several objects can appear
        // more than once; only CollectFilesPass1 removes repeats.
        object->AddFilesPass3(files);
        object->SetUserControlled(0);
    }
    CollectOwnFiles(files);
}

void CSituation::CollectFilesPass2(StringList& files)
{
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        object->SetUserControlled(1);
        object->AddFilesPass2(files);
        object->SetUserControlled(0);
    }
    CollectOwnFiles(files);
}

void CSituation::CollectFilesPass1(StringList& files)
{
    // Gathered apart, so that names already in the caller's list are neither sorted nor compared
    // with the new ones.
    StringList gathered;
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) {
        object->SetUserControlled(1);
        object->AddFiles(gathered);
        object->SetUserControlled(0);
    }
    CollectOwnFiles(gathered);
    // Sorting puts equal names side by side, so comparing each with the one before is enough: b,
    // a, b becomes a, b, b and gives a, b.
    gathered.sortAlphabetically();
    const VRKStr* previous = nullptr;
    StringIter names(gathered);
    while (VRKStr* name = names.next()) {
        if (previous && *previous == *name) continue;
        // A copy, because the gathered list ends with this function and the caller's list must not
        // depend on its strings.
        files.add(new VRKStr(*name));
        previous = name;
    }
}
