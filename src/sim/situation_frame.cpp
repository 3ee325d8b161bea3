// The situation's frame: the per-frame bookkeeping, the draw pass with the
// simulation step inside it, the frame time, and the start and stop of a run.
#include <cstdint>

#include "foundation/objects/event_frame_counters.h"
#include "foundation/objects/sender.h"
#include "foundation/time/timer.h"
#include "render/draw2d/draw2d.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_bridge.h"
#include "render/images/texture_frame_counter.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "render/draw2d/screen_draw.h"
#include "render/video/windows_frame_buffer.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/startup/engine_globals.h"
#include "shell/controls/key_queue.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/windows/main_window.h"
#include "sim/status_overlay.h"

// Drives one frame of the situation and the start, stop, pause and slewing of a run. RunFrame
// calls Simulate for the bookkeeping and input, then DrawPass, which draws the scene, calls Step
// to move the world, and lays the 2D parts on top. The time is measured at the end of a frame, so
// gFrameTime holds the previous frame's length while the next one is worked out. gSimulateFlag
// decides between flight and slewing, and the key groups have to be switched along with it.
int32_t gEngineTime = 0;
int32_t gDebugPause = 0;
// Lets one simulation step through while gDebugPause is set; Step clears it again after that step.
int32_t gDebugSingleStep = 0;
// A countdown in frames: Simulate lowers it by one per frame until it reaches 0.
int32_t gBrakesNotice = 0;
int32_t gSoundSuspended = 0;
SSituationHooks gSituationHooks;

namespace {

using S = ESituationService;

// Binding groups of the key bindings: flight, slew, and both.
constexpr int32_t kFlightGroup = 0x10;
constexpr int32_t kSlewGroup = 0x20;
// Must stay the union of the two groups above, 0x10 | 0x20, since Stop uses it to turn off both at
// once.
constexpr int32_t kBothGroups = 0x30;

// The engine's notices at the start and the end of a run.
constexpr uint32_t kRunStarted = 'game';
constexpr uint32_t kRunStopped = '!gam';
constexpr uint32_t kEngineSystem = 'engn';

void enableGroups(int32_t bits)
{
    if (gControlEventManager) gControlEventManager->EnableGroups(bits);
}

void disableGroups(int32_t bits)
{
    if (gControlEventManager) gControlEventManager->DisableGroups(bits);
}

} // namespace

// Turns a tick difference into frame time, where 65536 units are one second. For example, 19660
// ticks / 18 = 1092 units, about 1/60 second, if that is not above kInitialFrameTime.
int32_t frameTimeFromTicks(int32_t now, int32_t last)
{
    // In 64 bits: the wrapped case adds 0x7FFFFFFF to a difference that may
    // already be near the end of the 32-bit range.
    int64_t elapsed = static_cast<int64_t>(now) - last;
    // A counter that has started over gives a small positive difference again: last 0x7FFFFFF0 and
    // now 0x10 give -2147483616 + 2147483647 = 31 ticks, so 1 unit.
    if (now <= last) elapsed += 0x7FFFFFFF;
    const int64_t frameTime = elapsed / 18;
    // A value outside the range is replaced, not passed on: after a long stall the world advances
    // by kInitialFrameTime only, and the result is never 0 or negative.
    if (frameTime > kInitialFrameTime || frameTime < 1) return kInitialFrameTime;
    return static_cast<int32_t>(frameTime);
}

// The service's number is also the index into the hook table. A service that does not exist or has
// no update entry is passed over silently.
void CSituation::UpdateService(ESituationService which)
{
    void* service = GetService(which);
    if (service && gSituationServiceHooks[which].update) gSituationServiceHooks[which].update(service);
}

bool CSituation::ShouldDrawScene()
{
    // With no camera object there is nobody to ask, and the scene is drawn.
    return !gCameraObject || gCameraObject->IsShownInCurrentView() != 0;
}

// ---------------------------------------------------------------- frame

void CSituation::RunFrame()
{
    // Set at the end of a frame in which gQuit was seen. The next call then only finishes up and
    // neither simulates nor draws.
    if (mSkipNextFrame) {
        mSkipNextFrame = 0;
        callHook(gSituationHooks.finishSkippedFrame);
        return;
    }
    gSimulationRunning = 1;
    mState = 2;
    Simulate();
    callHook(gSituationHooks.clearDisplayList);
    PreDrawHook();
    // The main view's camera is the one the sound listener follows.
    mDrawingWindow = GetMainWindow();
    if (CModelObject* view = asModelObject(gCameraObject)) view->UpdateCamera();
    mDrawingWindow = nullptr;
    DrawPass();
    // Simulate sets mFrameDrawn to 1 at the start of each full frame; the picture is shown only if
    // it is still set after the draw pass.
    if (mFrameDrawn) callHook(gSituationHooks.showFrame);

    const int32_t now = currentEngineTicks();
    gFrameTime = frameTimeFromTicks(now, mLastTick);
    mLastTick = now;
    // Milliseconds, with the fraction dropped: 1092 units give 1092000 / 65536 = 16. The product
    // is formed in 64 bits because in 32 it would overflow from about 33 seconds on.
    mSituationClock += static_cast<int32_t>(static_cast<int64_t>(gFrameTime) * 1000 / 65536);
    gEngineTime += gFrameTime;
    if (gQuit) mSkipNextFrame = 1;
    // Keys that nobody has read during this frame are dropped here and do not carry over into the
    // next.
    clearKeyQueue();
    gSoundSuspended = 0;
}

// Despite its name this moves no objects through the simulation; that is SimulateObjects, reached
// later from DrawPass through Step. Here the services, the controls and the per-frame counters are
// brought up to date.
void CSituation::Simulate()
{
    ++mFrameNumber;
    mFrameDrawn = 1;
    UpdateService(S::kNavigationData);
    callHook(gSituationHooks.updateMainViewport);
    mLightningActive = 0;
    UpdateService(S::kGlobe);
    if (gUserObject) gUserObject->UpdateUser();
    UpdateService(S::kSceneWeather);
    if (mDeferredCall) {
        // Cleared first: the call may store the next one.
        const DeferredCall deferred = mDeferredCall;
        mDeferredCall = nullptr;
        (this->*deferred)();
    }
    if (gControlEventManager) gControlEventManager->SetPassCounter(0);
    PollControls();
    resetTextureFrameCounter();
    gFacetCounter = 0;
    if (gBrakesNotice > 0) --gBrakesNotice;
    resetEventFrameCounters();
    callHook(gSituationHooks.processMouse, *this);
    // The frame's own seconds in every mode: the editor does not count
    // simulated time, and the count comes later in the frame.
    if (void* addOns = GetService(S::kDLLManager))
        callHook(gSituationHooks.addOnFrame, addOns, CurrentFrameSeconds());
}

// Blacks out the whole frame and uses up one count of gScreenRefreshCount, so a count of 2 clears
// two frames. The clip window and projection are saved first and put back, because the drawing
// that follows relies on them.
void CSituation::ClearScreenOnce()
{
    const SClipWindow clip = currentClipWindow();
    const SProjection projection = currentProjection();
    // DrawPass already holds the lock when it calls this, so the code depends on lock and unlock
    // calls nesting.
    lockFrameBuffer();
    setViewport(0, 0, frameWidth() - 1, frameHeight() - 1);
    // Corners are inclusive, hence the - 1: a width of 640 covers columns 0 to 639.
    fillRect(0, 0, frameWidth() - 1, frameHeight() - 1, 0);
    unlockFrameBuffer();
    --gScreenRefreshCount;
    setClipWindow(clip);
    setProjection(projection);
}

void CSituation::DrawSceneObjects()
{
    DrawObjects();
    if (void* sceneWeather = GetService(S::kSceneWeather)) callHook(gSituationHooks.drawSceneWeather, sceneWeather);
    if (IsSimulating()) callHook(gSituationHooks.clearPartCallbacks);
}

// The 3D scene is drawn before Step and so shows the world as the previous frame left it, while
// the 2D overlays come after Step. Each begin, end, lock and unlock must stay paired on every
// path.
void CSituation::DrawPass()
{
    lockFrameBuffer();
    clearZBuffer();
    if (gScreenRefreshCount > 0) ClearScreenOnce();
    callHook(gSituationHooks.restoreCursorArea);
    if (ShouldDrawScene()) {
        if (rendererIsActive()) rendererBeginScene();
        UpdateObjects();
        DrawSceneObjects();
        if (CModelObject* user = asModelObject(gUserObject)) user->DrawOverlay3D();
        if (rendererIsActive()) rendererEndScene();
    } else {
        // DrawSceneObjects normally clears the part callbacks; when the scene is not drawn this
        // branch must do it instead. Filling the clip window removes the old picture.
        if (IsSimulating()) callHook(gSituationHooks.clearPartCallbacks);
        const SClipWindow clip = currentClipWindow();
        fillRect(clip.left, clip.top, clip.right, clip.bottom, 0);
    }
    callHook(gSituationHooks.restoreCursorArea);
    Step();
    callHook(gSituationHooks.restoreCursorArea);
    if (rendererIsActive()) rendererLockFrame();
    callHook(gSituationHooks.drawMainWindow);
    // The 2D overlay has its own test, so it can be drawn even when the scene itself was not.
    if (ShouldDrawUserObject()) {
        if (CModelObject* user = asModelObject(gUserObject)) user->DrawOverlay2D(1);
    }
    callHook(gSituationHooks.drawFloatingWindows);
    callHook(gSituationHooks.drawOverlay, *this);
    updateTimedMessage();
    drawStatusOverlay();
    callHook(gSituationHooks.drawCursor);
    callHook(gSituationHooks.restoreCursorArea);
    drawScreenBorder();
    if (rendererIsActive()) rendererUnlockFrame(0);
    unlockFrameBuffer();
}

float CSituation::CurrentFrameSeconds() { return static_cast<float>(gFrameTime / 65536.0); }

// Collects frame times and does nothing further until a full second has come together. A sum of
// 1.25 gives whole = 1 and millis = 250, and that duration goes to the night or day total and to
// the overall total.
void CSituation::CountSimulatedTime()
{
    mFrameSeconds = CurrentFrameSeconds();
    mSecondAccumulator += mFrameSeconds;
    if (mSecondAccumulator < 1.0f) return;
    const int32_t whole = static_cast<int32_t>(mSecondAccumulator);
    const int32_t millis = static_cast<int32_t>((mSecondAccumulator - static_cast<float>(whole)) * 1000.0f);
    const SDuration step(0, 0, 0, 0, 0, whole, millis);
    if (mDayPhase == 3)
        mNightTime += step;
    else
        mDayTime += step;
    mTotalTime += step;
    AdvanceTime(mSecondAccumulator);
}

void CSituation::Step()
{
    // In the editor or while slewing, no time is counted and no object simulated; only the user
    // object reacts, to the camera and slew keys.
    if (IsSimulating() && !IsEditorMode()) {
        CountSimulatedTime();
        // The debug pause holds back the objects alone: time has already been counted above, and
        // near objects, scene weather and lighting are still updated.
        if (!gDebugPause || gDebugSingleStep) {
            SimulateObjects();
            gDebugSingleStep = 0;
        }
        UpdateService(S::kNearObjects);
    } else if (CModelObject* user = asModelObject(gUserObject)) {
        user->PollCameraKeys();
        user->ApplySlew();
        if (user->TestGestalt(kGestaltVehicle)) callHook(gSituationHooks.vehicleIdle, static_cast<CWorldObject*>(user));
    }
    if (void* sceneWeather = GetService(S::kSceneWeather)) callHook(gSituationHooks.sceneWeatherFrame, sceneWeather);
    UpdateLighting();
}

// Takes each object through all three phases before the next one, so an object later in the list
// meets earlier ones already moved in this frame.
void CSituation::SimulateObjects()
{
    bool removals = false;
    CWorldObjectIter walk(mSimulatedObjects);
    while (CWorldObject* object = walk.next()) {
        object->PreSimulate();
        object->Simulate();
        object->PostSimulate();
        // Only noted during the walk. Removing waits for a second pass, so that every object still
        // takes its full step while the others exist.
        if (object->IsRemovePending()) removals = true;
    }
    if (removals) {
        // Each removal takes the object out of the walked list; the iterator
        // is told and neither skips nor repeats.
        CWorldObjectIter again(mSimulatedObjects);
        while (CWorldObject* object = again.next()) {
            if (object->IsRemovePending()) RemoveWorldObject(object, true);
        }
    }
    const float dt = static_cast<float>(gFrameTime / 65535.0);
    if (void* atc = GetService(S::kATC)) callHook(gSituationHooks.advanceATC, atc, dt);
    if (void* spectrum = GetService(S::kFrequencySpectrum)) callHook(gSituationHooks.advanceSpectrum, spectrum, dt);
    if (void* weather = GetService(S::kWeather)) callHook(gSituationHooks.advanceWeather, weather, dt);
}

// While the run is stopped outside the editor no bindings are dispatched, but the release queue is
// emptied all the same, so old releases do not pile up.
void CSituation::PollControls()
{
    if (!mStopped || IsEditorMode()) {
        if (gControlEventManager) gControlEventManager->Dispatch();
        // When not simulating, Step polls the camera keys instead.
        if (IsSimulating()) {
            if (CModelObject* user = asModelObject(gUserObject)) {
                user->PollCameraKeys();
                user->PollViewControls();
                user->DerivedUpdate();
            }
        }
    }
    gKeyReleaseQueue.Drain();
}

// ---------------------------------------------------------------- run

void CSituation::Start(const char* fileName)
{
    callHook(gSituationHooks.createMouseDevice);
    if (gSituationHooks.loadWindowArt && gSituationHooks.loadWindowArt()) mLoadedWindowArt = 1;
    if (mStarted) {
        callHook(gSituationHooks.showConsoleScreen);
    } else {
        // Without a file the simulator flies; the editor never simulates
        // and moves its camera object by the slew keys.
        if (!fileName || !*fileName) gSimulateFlag = IsEditorMode() ? 0 : 1;
        // A first choice of groups by the flag as it stands now. The file may still change the
        // flag, and EndLoading then sets the groups anew.
        if (gSimulateFlag) {
            disableGroups(kSlewGroup);
            enableGroups(kFlightGroup);
        } else if (IsEditorMode()) {
            disableGroups(kFlightGroup);
            enableGroups(kSlewGroup);
        }
        LoadSituationFile(fileName, 0);
    }
    // Taken after the load, so that the loading time does not count towards the first frame.
    mLastTick = currentEngineTicks();
    callHook(gSituationHooks.centreMouse);
    callHook(gSituationHooks.setCameraRenderFlags, 0x8000);
    callHook(gSituationHooks.setMainViewport);
    lockFrameBuffer();
    fillRect(0, 0, frameWidth() - 1, frameHeight() - 1, 0);
    unlockFrameBuffer();
    resetViewMode();
    gKeyReleaseQueue.Drain();
    clearKeyQueue();
    ResumeObjects();
    callHook(gSituationHooks.hideProgress);
    mStopped = 0;
    // Sent last, when the objects run and mStopped is cleared, so receivers find the run fully set
    // up.
    gEngineSender.send(kRunStarted, kEngineSystem, 0);
}

// Ends the run but keeps the loaded world: objects are paused, not removed, and mLoaded stays set,
// so Restart can take it up again.
void CSituation::Stop()
{
    gSimulationRunning = 0;
    mState = 3;
    gSoundSuspended = 1;
    gEngineSender.send(kRunStopped, kEngineSystem, 0);
    disableGroups(kBothGroups);
    PauseObjects();
    callHook(gSituationHooks.endConsoleScreen);
    mSkipNextFrame = 0;
    // A waiting call or a pending skip belongs to this run and must not reach the first frame of
    // the next.
    mDeferredCall = nullptr;
    mStopped = 1;
    callHook(gSituationHooks.releaseMouse, *this);
    callHook(gSituationHooks.showCursor);
}

// Changes only the flag and the sound here; the simulation flag and the key groups are left alone.
void CSituation::TogglePause()
{
    const bool wasPaused = mPaused != 0;
    mPaused = wasPaused ? 0 : 1;
    if (wasPaused)
        callHook(gSituationHooks.resumeSound);
    else
        callHook(gSituationHooks.pauseSound);
}

// Switches between flight and slewing. The flag, key groups, focus bindings and running state of
// the objects have to change together; the editor is left out because it never simulates.
void CSituation::ToggleSlew()
{
    if (IsEditorMode()) return;
    gSimulateFlag = gSimulateFlag ? 0 : 1;
    if (!gSimulateFlag) {
        disableGroups(kFlightGroup);
        enableGroups(kSlewGroup);
    } else {
        disableGroups(kSlewGroup);
        enableGroups(kFlightGroup);
        if (void* weather = GetService(S::kWeather)) callHook(gSituationHooks.refreshWeather, weather);
        // Near objects are updated by Step only while simulating, so what the service holds dates
        // from before the slewing and is reset.
        ResetService(S::kNearObjects);
    }
    if (gControlEventManager) {
        // The bindings are sorted again for the owner that has the focus.
        CEventHandler* owner = gControlEventManager->GetFocusOwner();
        gControlEventManager->SetFocusOwner(nullptr);
        gControlEventManager->SetFocusOwner(owner);
    }
    // Every simulated object is told the new state first; only then are the objects resumed or
    // paused as a whole.
    CWorldObjectIter walk(mSimulatedObjects);
    while (CWorldObject* object = walk.next()) object->SetRunning(gSimulateFlag);
    if (gSimulateFlag)
        ResumeObjects();
    else
        PauseObjects();
}
