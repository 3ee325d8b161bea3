// The situation's key commands and its part of the settings file.
#include <cstdio>
#include <cstring>

#include "foundation/text/message_lookup.h"
#include "render/images/screen_shot.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key.h"
#include "shell/controls/key_manager.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/body/simulated_object.h"
#include "sim/situation.h"
#include "sim/map/map_viewer.h"
#include "sim/situation_hooks.h"
#include "sim/situation_time.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/black_box_recorder.h"
#include "sim/vehicle/black_box_window.h"
#include "sim/vehicle/vehicle.h"
#include "sim/windows/main_window.h"
#include "sim/windows/window_classes.h"

// Runs the situation's commands and carries its settings to and from the settings file. Loading
// the settings ends in LoadKeySet, which takes the key bindings off, reads a key file and binds
// again. A pressed key then reaches InvokeBinding, which finds the command by the key's cell and
// runs its operation; each command first acknowledges its key. Vehicle switches are only requested
// by their commands and carried out later by the Step methods. The code leans on globals such as
// gUserObject, gCameraObject and gKeyManager, and it tolerates a situation without a control
// manager.
int32_t sceneryDetailLevel = 5;

namespace {

constexpr const char* kSituationSection = "Situation";
constexpr const char* kWindowsSection = "Windows";
// 1800 seconds are the 30 minutes spelled out in the messages of TimeForward and TimeBackward, so
// the three change together.
constexpr float kTimeJumpSeconds = 1800.0f;
// Flight events of the commands: shown and recorded, or only shown; no
// owner; five seconds.
constexpr int32_t kShownRecorded = 3;
constexpr int32_t kShown = 2;
constexpr int32_t kEventSeconds = 5;

// Without an event manager the text is dropped and the command itself still takes effect.
void postEvent(const char* text, int32_t flags)
{
    if (gEventManager) gEventManager->CreateEvent(text, flags, nullptr, 0, kEventSeconds);
}

// The bound commands and the operation each runs.
struct SBoundCommand {
    uint32_t tag;
    void (CSituation::*operation)();
};
// BindKeyCommands and InvokeBinding both walk this table, so an entry here is what gets a key
// bound and its operation run. The tag has to be the one the operation hands to
// AcknowledgeCommand, or another key would be cleared.
const SBoundCommand kBoundCommands[] = {
    {'timf', &CSituation::TimeForward},
    {'timb', &CSituation::TimeBackward},
    {'stat', &CSituation::CycleStatusBar},
    {'cwin', &CSituation::CloseTopWindow},
    {'cycl', &CSituation::CycleWindows},
    {'ssht', &CSituation::ScreenShot},
    {'mwin', &CSituation::ToggleMapWindow},
    {'atcm', &CSituation::ATCMenu},
    {'attn', &CSituation::AutoTuneComm},
};

} // namespace

// ---------------------------------------------------------------- settings

void CSituation::LoadSettings()
{
    // Starts out as an empty string, which LoadKeySet replaces with the default key file.
    char name[256] = {};
    readSettingString(kSituationSection, "keySetName", name, sizeof name);
    readSettingInt(kSituationSection, "sceneryDetailLevel", &sceneryDetailLevel);
    readSettingInt(kWindowsSection, "mainWinXPos", &mainWinXPos);
    readSettingInt(kWindowsSection, "mainWinYPos", &mainWinYPos);
    readSettingInt(kWindowsSection, "mainWinXSize", &mainWinXSize);
    readSettingInt(kWindowsSection, "mainWinYSize", &mainWinYSize);
    LoadKeySet(name);
}

void CSituation::SaveSettings()
{
    // The name comes from the key manager that holds the loaded set, not from mKeySetFile.
    writeSettingString(kSituationSection, "keySetName", gKeyManager.GetFileName().getText());
    writeSettingInt(kSituationSection, "sceneryDetailLevel", &sceneryDetailLevel);
    writeSettingInt(kWindowsSection, "mainWinXPos", &mainWinXPos);
    writeSettingInt(kWindowsSection, "mainWinYPos", &mainWinYPos);
    writeSettingInt(kWindowsSection, "mainWinXSize", &mainWinXSize);
    writeSettingInt(kWindowsSection, "mainWinYSize", &mainWinYSize);
}

// Bindings are made from key cells looked up by tag, so the situation, the world objects and the
// map viewer let go of theirs before the key manager loads, and look them up again afterwards. A
// null, empty or unsafe name selects kKeyFileName. The control manager is inactive in between, so
// it does not work with a half-built set.
void CSituation::LoadKeySet(const char* name)
{
    if (mControlManager) mControlManager->SetActive(false);
    UnbindKeyCommands();
    CWorldObjectIter walk(mWorldObjects);
    while (CWorldObject* object = walk.next()) object->UnbindControls();
    auto* mapViewer = static_cast<CMapViewer*>(GetService(ESituationService::kMapViewer));
    if (mapViewer) mapViewer->UnbindKeys();
    // A name that could leave the data folder is not read.
    mKeySetFile = name && *name && isSafeDataFileName(name) ? name : kKeyFileName;
    gKeyManager.Load(mKeySetFile.getText());
    BindKeyCommands();
    if (mapViewer) mapViewer->BindKeys();
    if (mControlManager) mControlManager->SetActive(true);
    // A second iterator is needed because the first walk has run to the end of the list.
    CWorldObjectIter again(mWorldObjects);
    while (CWorldObject* object = again.next()) object->RebindControls();
}

// The bindings carry no handler: the situation runs the command of the
// binding's key itself (a virtual call reaches it through its event-handler
// part, which is not its first base).
int CSituation::InvokeBinding(CControlEvent& binding)
{
    // The cell's address identifies the key; its value plays no part in the match. A binding
    // without a key gives null, and the test in the loop keeps that null from matching a tag that
    // has no cell either.
    const int32_t* cell = binding.key ? binding.key->GetCell() : nullptr;
    for (const SBoundCommand& command : kBoundCommands) {
        if (cell && cell == bindingCell(STag(command.tag))) {
            (this->*command.operation)();
            return 1;
        }
    }
    // A binding that matches no entry of the table goes on to the base class.
    return CEventHandler::InvokeBinding(binding);
}

void CSituation::BindKeyCommands()
{
    if (!mControlManager) return;
    for (const SBoundCommand& command : kBoundCommands) {
        // A tag without a cell in the loaded key set is left unbound.
        if (int32_t* cell = bindingCell(STag(command.tag))) mControlManager->AddSimpleBinding(cell, nullptr, 1);
    }
}

// This empties the control manager of every binding, not just those of kBoundCommands. Whoever
// else has bindings there must bind again, as LoadKeySet makes the objects and the map viewer do.
void CSituation::UnbindKeyCommands()
{
    if (mControlManager) mControlManager->RemoveAllBindings();
}

// Clears the key by the value its cell holds. When the tag has no cell or there is no control
// manager, only this step is skipped and the calling command goes on.
void CSituation::AcknowledgeCommand(uint32_t command)
{
    const int32_t* cell = bindingCell(STag(command));
    if (!cell) return;
    if (mControlManager) mControlManager->ClearKey(*cell);
}

// ---------------------------------------------------------------- commands

void CSituation::TimeForward()
{
    AcknowledgeCommand('timf');
    AdvanceTime(kTimeJumpSeconds);
    postEvent(lookupMessage("Move time forward 30 minutes"), kShownRecorded);
}

void CSituation::TimeBackward()
{
    AcknowledgeCommand('timb');
    MoveTimeBack(kTimeJumpSeconds);
    postEvent(lookupMessage("Move time backwards 30 minutes"), kShownRecorded);
}

void CSituation::CycleStatusBar()
{
    AcknowledgeCommand('stat');
    cycleOverlayMode();
}

void CSituation::ReloadSituation()
{
    AcknowledgeCommand('rsit');
    if (mFileName.getLength() == 0) return;
    // The name is kept in a local because Start needs it after Stop and Reset have worked on the
    // object that holds mFileName.
    const VRKStr name = mFileName;
    Stop();
    Reset(true);
    Start(name.getText());
}

// Returns true when a window with the tag was open and has been closed, which tells the caller not
// to open one. OnClose comes first, while the window is still among the situation's windows.
bool CSituation::CloseToggledWindow(uint32_t tag)
{
    CFloatingWindow* open = FindWindowByTag(STag(tag));
    if (!open) return false;
    open->OnClose();
    CloseWindow(open, true);
    return true;
}

void CSituation::ToggleWindow(uint32_t tag, CWorldObject* subject, bool place, bool activate)
{
    if (CloseToggledWindow(tag)) return;
    CFloatingWindow* window = createWindowOfClass(tag, subject);
    if (!window) return;
    AddWindow(window, place, activate);
    // The subject is noted only if the window really joined the situation, so mWindowSubjects gets
    // no entry for a window that AddWindow did not keep.
    if (subject && HasWindow(window)) mWindowSubjects.emplace_back(window, subject);
}

void CSituation::ToggleCameraWindow()
{
    AcknowledgeCommand('nwin');
    // An open window can be closed even when there is no camera object; only opening needs one.
    // The GPS, checklist and axis commands follow the same pattern with their own subjects.
    if (FindWindowByTag(STag('cvwn')) || gCameraObject) ToggleWindow('cvwn', gCameraObject, true, true);
}

void CSituation::ToggleMapWindow()
{
    AcknowledgeCommand('mwin');
    ToggleWindow('mvwn', nullptr, true, true);
}

void CSituation::ToggleVectorWindow()
{
    AcknowledgeCommand('vwin');
    CWorldObject* vehicle = gUserObject && gUserObject->TestGestalt(kGestaltVehicle) ? gUserObject : nullptr;
    // Unlike the GPS and checklist windows, this one is also asked for without a vehicle; the
    // subject is then null and none is noted.
    ToggleWindow('vcwn', vehicle, true, true);
}

void CSituation::ToggleGPSWindow()
{
    AcknowledgeCommand('gwin');
    CWorldObject* vehicle = gUserObject && gUserObject->TestGestalt(kGestaltVehicle) ? gUserObject : nullptr;
    if (FindWindowByTag(STag('gpwn')) || vehicle) ToggleWindow('gpwn', vehicle, true, true);
}

void CSituation::ToggleChecklistWindow()
{
    AcknowledgeCommand('ckwn');
    CWorldObject* vehicle = gUserObject && gUserObject->TestGestalt(kGestaltVehicle) ? gUserObject : nullptr;
    if (FindWindowByTag(STag('chek')) || vehicle) ToggleWindow('chek', vehicle, true, true);
}

void CSituation::ToggleCockpitWindow()
{
    AcknowledgeCommand('cpwn');
    ToggleWindow('cpit', gUserObject, false, false);
}

void CSituation::ToggleAxisWindow()
{
    AcknowledgeCommand('axis');
    // With the isAirplane hook unset no object counts as an airplane, so the window can only be
    // closed.
    CWorldObject* airplane = gUserObject && gAirplaneHooks.isAirplane && gAirplaneHooks.isAirplane(gUserObject)
        ? gUserObject
        : nullptr;
    if (FindWindowByTag(STag('axis')) || airplane) ToggleWindow('axis', airplane, true, true);
}

void CSituation::CloseTopWindow()
{
    AcknowledgeCommand('cwin');
    if (mWindows.empty()) return;
    CFloatingWindow* top = mWindows.back();
    top->OnClose();
    CloseWindow(top, true);
}

// The back of mWindows is the top window. With A, B, C and C on top, C is deactivated and sent to
// the bottom, which leaves B at the back to be activated. The back is read again after the move
// for that reason; a single window is simply activated again.
void CSituation::CycleWindows()
{
    AcknowledgeCommand('cycl');
    if (mWindows.empty()) return;
    CFloatingWindow* top = mWindows.back();
    top->SetActive(0);
    SendWindowToBottom(top);
    mWindows.back()->SetActive(1);
}

void CSituation::ScreenShot()
{
    AcknowledgeCommand('ssht');
    saveScreenShot();
}

void CSituation::MemoryReport() { AcknowledgeCommand('mrep'); }

void CSituation::ToggleMenuBar()
{
    AcknowledgeCommand('menu');
    if (!IsDirectInputInUse()) return;
    if (mMenuBar)
        HideMenuBar();
    else
        ShowMenuBar();
}

// ---------------------------------------------------------------- vehicles

void CSituation::PostSwitchingEvent()
{
    postEvent(lookupMessage("Switching Vehicle Camera...Please Wait"), kShown);
}

// The switch itself waits for the deferred call, so the message asking to wait is posted before
// the work starts.
void CSituation::NextVehicle()
{
    AcknowledgeCommand('nveh');
    SetDeferredCall(&CSituation::StepNextVehicle);
    PostSwitchingEvent();
}

void CSituation::PreviousVehicle()
{
    AcknowledgeCommand('pveh');
    SetDeferredCall(&CSituation::StepPreviousVehicle);
    PostSwitchingEvent();
}

void CSituation::HomeVehicle()
{
    AcknowledgeCommand('hveh');
    SetDeferredCall(&CSituation::StepHomeVehicle);
    PostSwitchingEvent();
}

void CSituation::StepNextVehicle()
{
    CWorldObject* next = NextViewable(gCameraObject);
    // Nothing happens when the search ends at the object already in view or at something that is
    // not a model object.
    if (asModelObject(next) && next != gCameraObject) SwitchViewObject(next);
}

void CSituation::StepPreviousVehicle()
{
    CWorldObject* previous = PreviousViewable(gCameraObject);
    if (asModelObject(previous) && previous != gCameraObject) SwitchViewObject(previous);
}

void CSituation::StepHomeVehicle()
{
    if (asModelObject(gUserObject) && gUserObject != gCameraObject) SwitchViewObject(gUserObject);
}

// Objects stay paused for the whole change. The camera windows close while gCameraObject is still
// the object they were opened on, and the old model's cameras go off before the new one's come on.
// An old or new object that is not a model just skips its camera step.
void CSituation::SwitchViewObject(CWorldObject* object)
{
    if (!object || object == gCameraObject) return;
    PauseObjects();
    CloseWindowsByTag(STag('cvwn'));
    if (CModelObject* old = asModelObject(gCameraObject)) old->ActivateCameras(0);
    gCameraObject = object;
    if (CModelObject* view = asModelObject(gCameraObject)) view->ActivateCameras(1);
    ResumeObjects();
}

void CSituation::CloneUserObject()
{
    AcknowledgeCommand('clon');
    if (!gUserObject) return;
    CWorldObject* clone = gUserObject->Clone();
    if (!clone) return;
    AddWorldObject(clone);
    if (CModelObject* model = asModelObject(clone)) {
        // The copy must not share the original's id, so a placeholder replaces it before AssignId
        // gives it one of its own.
        model->SetId("NO-ID");
        AssignId(model);
    }
    // The clone gives up user control and its state flags before Initialize runs, and flag 0x1 is
    // set only once it is initialized.
    clone->SetUserControlled(0);
    clone->SetStateFlags(0);
    clone->Initialize();
    clone->SetStateFlags(0x1);
}

// ---------------------------------------------------------------- distance compression

namespace {

CSimulatedObject* compressibleUserObject()
{
    if (!gUserObject || !gUserObject->TestGestalt(kGestaltSimulatedObject)) return nullptr;
    return dynamic_cast<CSimulatedObject*>(gUserObject);
}

// The event shows the factor the object kept, which stops at its limit.
void postCompression(int32_t factor)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s%d", lookupMessage("Distance Compression x"), factor);
    postEvent(text, kShownRecorded);
}

} // namespace

void CSituation::CompressDistance()
{
    AcknowledgeCommand('cdis');
    if (CSimulatedObject* object = compressibleUserObject())
        postCompression(object->SetDistanceCompression(object->GetDistanceCompression() * 2));
}

void CSituation::DecompressDistance()
{
    AcknowledgeCommand('ddis');
    CSimulatedObject* object = compressibleUserObject();
    // A factor of 1 is the lower end, so there is nothing left to halve and no event is posted.
    // From 4 the command gives 2, then 1.
    if (!object || object->GetDistanceCompression() < 2) return;
    const int32_t factor = object->SetDistanceCompression(object->GetDistanceCompression() / 2);
    postCompression(factor);
    // The report is shown only on the step that brings the factor back to 1.
    if (factor == 1) object->ShowDistanceCompressionReport();
}

// ---------------------------------------------------------------- replay and ATC

void CSituation::ToggleReplayWindow()
{
    AcknowledgeCommand('bbox');
    if (CloseToggledWindow(CBlackBoxWindow::kWindowTag)) return;
    auto* vehicle = dynamic_cast<CVehicle*>(gUserObject);
    CBlackBoxRecorder* recorder = vehicle ? vehicle->GetBlackBoxRecorder() : nullptr;
    // An open replay window was already closed above, whatever the user object is. Opening one
    // needs a vehicle with a recorder that has recorded something.
    if (!recorder || recorder->GetLiveCount() == 0) return;
    // The replay starts paused at the present moment.
    recorder->GoToEnd();
    AddWindow(new CBlackBoxWindow(recorder), false, true);
}

namespace {

// The user's own vehicle in view.
CWorldObject* userVehicleInView()
{
    // The test is on the object in view, so the two radio commands do nothing while the camera is
    // on another object, even if the user has a vehicle.
    CWorldObject* view = gCameraObject;
    return view && view->TestGestalt(kGestaltVehicle) && view->TestGestalt(kGestaltUserVehicle) ? view : nullptr;
}

} // namespace

void CSituation::ATCMenu()
{
    AcknowledgeCommand('atcm');
    if (CWorldObject* vehicle = userVehicleInView()) callHook(gSituationHooks.openATCMenu, vehicle);
}

void CSituation::AutoTuneComm()
{
    AcknowledgeCommand('attn');
    if (CWorldObject* vehicle = userVehicleInView()) callHook(gSituationHooks.autoTuneComm, vehicle);
}

void CSituation::KillUserObject()
{
    AcknowledgeCommand('kill');
    // The removal is only requested; gUserObject is not cleared here.
    if (gUserObject) gUserObject->RequestRemoval();
}
