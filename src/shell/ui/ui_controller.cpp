/*
 * Keeps the UI's groups and video modes in step with what the program shows. A request to show a
 * tag goes to the group makers in turn until one accepts, and an accepted non-modal form enters a
 * history that 'prev' walks back. Groups are looked up in the owned list first, then made from
 * registry entries that Start loads. Mode changes run through SelectMode. Lower layers reach the
 * published controller through free functions that test gUIController first.
 */
#include "shell/ui/ui_controller.h"

#include <algorithm>

#include "foundation/errors/app_hooks.h"
#include "foundation/objects/sender.h"
#include "render/input/console_input.h"
#include "render/video/full_screen_video.h"
#include "render/video/renderer_library.h"
#include "render/video/video_manager.h"
#include "shell/startup/engine_globals.h"
#include "shell/app/main_frame.h"
#include "shell/startup/settings.h"
#include "shell/ui/ui_modal_dialog.h"
#include "shell/app/vrk_app.h"

CUIController* gUIController = nullptr;
CVideoMode* gUIHiddenMode = nullptr;

namespace {

constexpr uint32_t kPrev = 'prev';
constexpr uint32_t kNull = 'null';
constexpr uint32_t kUnknownKind = '?prg';

bool controllerMayClose() { return gUIController ? gUIController->RequestQuit() : acceptQuitRequest(); }

// The UI mode the main frame sizes its window by. A window mode the video
// manager does not list leaves the display's current mode.
CVideoMode* controllerUIMode()
{
    if (gUIController && gUIController->GetWindowMode()) return gUIController->GetWindowMode();
    return gVideoManager ? gVideoManager->currentMode() : nullptr;
}

void controllerLeavesGameMode()
{
    if (gUIController) gUIController->LeaveFullScreen();
}

void controllerBeginsConsole()
{
    if (gUIController) gUIController->BeginConsoleScreen();
}

void controllerEndsConsole()
{
    if (gUIController) gUIController->EndConsoleScreen();
}

}  // namespace

// Takes only 'dlog' groups that turn out to be modal dialogs; for anything else it returns false,
// so ShowGroup asks the next maker. FindGroup may create and start the dialog here on first use.
// The modal flag and the parameter play no part.
bool CUIDialogGroupMaker::MakeGroup(uint32_t tag, uint32_t kind, bool, intptr_t)
{
    if (kind != 'dlog' || !gUIController) return false;
    auto* dialog = dynamic_cast<CUIModalDialog*>(gUIController->FindGroup(tag));
    if (!dialog) return false;
    // Up while it runs; its owner outlives the run.
    gUIController->SetGroupVisible(dialog, true);
    dialog->RunStandIn();
    gUIController->SetGroupVisible(dialog, false);
    return true;
}

CUIController::CUIController()
{
    AddGroupMaker(&mDialogMaker);
    // A second controller still gets its dialog maker but installs no hooks, and mPublished stays
    // false so that its destructor leaves the first one's hooks alone.
    if (gUIController) return;
    gUIController = this;
    mPublished = true;
    InstallHooks();
}

CUIController::~CUIController()
{
    delete mHelper;
    mHelper = nullptr;
    // The global is cleared before the groups are deleted, so code run by their destructors finds
    // no published controller.
    if (mPublished && gUIController == this) {
        RemoveHooks();
        gUIController = nullptr;
    }
    // Each group leaves gUIController's list as it is deleted; this one's
    // list is emptied first so that no deletion walks it.
    CUIGroupList groups;
    groups.swap(mGroups);
    mVisible.clear();
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) delete *it;
}

void CUIController::InstallHooks()
{
    gMainFrameHooks.mayClose = &controllerMayClose;
    gMainFrameHooks.currentUIMode = &controllerUIMode;
    gVideoModeHooks.leaveGameModeForDialog = &controllerLeavesGameMode;
    gConsoleHooks.beginConsoleScreen = &controllerBeginsConsole;
    gConsoleHooks.endConsoleScreen = &controllerEndsConsole;
    setUIRedisplayHook([] { return gUIController && gUIController->Redisplay(); });
}

void CUIController::RemoveHooks()
{
    gMainFrameHooks.mayClose = &acceptQuitRequest;
    gMainFrameHooks.currentUIMode = nullptr;
    gVideoModeHooks.leaveGameModeForDialog = nullptr;
    gConsoleHooks.beginConsoleScreen = nullptr;
    gConsoleHooks.endConsoleScreen = nullptr;
    setUIRedisplayHook({});
}

CUIHelper* CUIController::CreateHelper()
{
    // The old helper goes before the new one exists, and mHelper stays null until the caller
    // passes the result to SetHelper, which takes ownership.
    DeleteHelper();
    return new CWinUIHelper();
}

void CUIController::DeleteHelper()
{
    delete mHelper;
    mHelper = nullptr;
}

void CUIController::SetHelper(CUIHelper* helper)
{
    // Setting the installed helper again must do nothing, or the delete below would free the
    // object about to be kept.
    if (helper == mHelper) return;
    delete mHelper;
    mHelper = helper;
}

bool CUIController::OpenDocument(const char* path)
{
    return mHelper && mHelper->OpenDocument(path);
}

void CUIController::AddDynamicMaker(const SUIWindowRegistryEntry& entry)
{
    mDynamicMakers.push_back(std::make_unique<SUIWindowRegistryEntry>(entry));
}

void CUIController::AddGroupMaker(CUIGroupMaker* maker)
{
    if (!maker) return;
    if (!mMakersSorted) {
        mMakers.push_back(maker);
        return;
    }
    // upper_bound puts a maker after those of equal order: with orders 0, 0, 5 a new 0 goes to
    // index 2. The search relies on a list already in order; turning the sorted flag on does not
    // rearrange it.
    auto at = std::upper_bound(mMakers.begin(), mMakers.end(), maker,
                               [](CUIGroupMaker* a, CUIGroupMaker* b) { return a->GetOrder() < b->GetOrder(); });
    mMakers.insert(at, maker);
}

CUIGroup* CUIController::AttachControl(CUIChannelObject* control, uint32_t groupTag, int32_t channel,
                                       CUIChannelObject** previous)
{
    CUIGroup* group = FindGroup(groupTag);
    CUIChannelObject* replaced = group ? group->SetChannelObject(control, channel) : nullptr;
    if (previous) *previous = replaced;
    return group;
}

void CUIController::AddGroup(CUIGroup* group)
{
    if (!group) return;
    // A modal dialog joins when it is built; the registry's maker adds it
    // again, and a group is listed once.
    if (std::find(mGroups.begin(), mGroups.end(), group) != mGroups.end()) return;
    mGroups.push_back(group);
}

void CUIController::RemoveGroupMaker(CUIGroupMaker* maker)
{
    auto at = std::find(mMakers.begin(), mMakers.end(), maker);
    if (at != mMakers.end()) mMakers.erase(at);
}

void CUIController::RemoveGroup(CUIGroup* group)
{
    auto at = std::find(mGroups.begin(), mGroups.end(), group);
    if (at != mGroups.end()) mGroups.erase(at);
    SetGroupVisible(group, false);
}

void CUIController::PushHistory(uint32_t tag)
{
    // A chain deeper than the history forgets its oldest form; entry 0 is
    // the empty bottom and stays.
    if (mHistoryTop >= kHistorySize - 1) {
        // With 33 entries, 2 to 32 slide down to 1 to 31 and the new tag takes 32. The forward
        // copy is valid because the target starts before the source.
        std::copy(mHistory + 2, mHistory + kHistorySize, mHistory + 1);
        mHistory[kHistorySize - 1] = tag;
        mHistoryTop = kHistorySize - 1;
        return;
    }
    mHistory[++mHistoryTop] = tag;
}

void CUIController::ShowGroup(uint32_t tag, uint32_t kind, bool modal, intptr_t parameter)
{
    ResolveGroupTag(tag);
    if (tag == mHistory[mHistoryTop] || tag == kNull) return;

    mSwitching = 1;
    // The lock makes ChooseMode refuse to switch modes while the modal group runs; each way out
    // below, including an exception, must release it.
    if (modal) Lock();
    // Set before the makers run so that Redisplay can find the group while a modal one is still
    // up.
    mCurrentTag = tag;
    bool accepted = false;
    try {
        // A maker may add or remove makers while it runs.
        const CUIGroupMakerList makers = mMakers;
        for (CUIGroupMaker* maker : makers) {
            if (maker->MakeGroup(tag, kind, modal, parameter)) {
                accepted = true;
                break;
            }
        }
    } catch (...) {
        mSwitching = 0;
        if (modal) Unlock();
        throw;
    }
    mSwitching = 0;
    if (modal) Unlock();

    if (!accepted || modal || kind != 'form') return;
    // A form already in the history is returned to rather than pushed again, and the entries above
    // it are dropped. With A, B, C at 1 to 3, 'prev' resolves to B, the top becomes 2, and the
    // next 'prev' gives A.
    for (int i = mHistoryTop; i >= 1; --i) {
        if (mHistory[i] == tag) {
            mHistoryTop = i;
            return;
        }
    }
    PushHistory(tag);
}

void CUIController::ShowGroupByTag(uint32_t tag, bool modal, intptr_t parameter)
{
    // Resolved first, since the search needs the real tag. Only listed groups are searched: one
    // still waiting in the registry goes out as kUnknownKind, which the dialog maker declines.
    ResolveGroupTag(tag);
    uint32_t kind = kUnknownKind;
    for (CUIGroup* group : mGroups) {
        if (group->GetTag() == tag) {
            kind = group->GetKind();
            break;
        }
    }
    ShowGroup(tag, kind, modal, parameter);
}

void CUIController::ShowGroupAsDefined(uint32_t tag, intptr_t parameter)
{
    ResolveGroupTag(tag);
    uint32_t kind = kUnknownKind;
    bool modal = false;
    for (CUIGroup* group : mGroups) {
        if (group->GetTag() == tag) {
            kind = group->GetKind();
            modal = group->IsModal();
            break;
        }
    }
    ShowGroup(tag, kind, modal, parameter);
}

// Keeps a group at most once, in the order it became visible. Hiding a group that is not listed,
// or null, changes nothing.
void CUIController::SetGroupVisible(CUIGroup* group, bool visible)
{
    auto at = std::find(mVisible.begin(), mVisible.end(), group);
    if (visible) {
        if (group && at == mVisible.end()) mVisible.push_back(group);
    } else if (at != mVisible.end()) {
        mVisible.erase(at);
    }
}

CUIGroup* CUIController::FindGroup(uint32_t tag)
{
    for (CUIGroup* group : mGroups) {
        if (group->GetTag() == tag) return group;
    }
    CUIGroup* group = CreateDynamicGroup(tag);
    if (!group) return nullptr;
    // Listed before OnStart, so a lookup of the same tag from there finds this group; its registry
    // entry is already used up.
    AddGroup(group);
    if (!group->IsStarted()) {
        group->OnStart();
        group->SetStarted(true);
    }
    return group;
}

CUIGroup* CUIController::CreateDynamicGroup(uint32_t tag)
{
    for (auto it = mDynamicMakers.begin(); it != mDynamicMakers.end(); ++it) {
        if ((*it)->tag != tag) continue;
        // Copied out because the erase destroys the record. The factory runs after the erase, so a
        // lookup inside it cannot reach the same entry again.
        UIDialogFactory factory = (*it)->factory;
        // Each registered kind is made once.
        mDynamicMakers.erase(it);
        return factory ? factory() : nullptr;
    }
    return nullptr;
}

void CUIController::LoadDynamicRegistry()
{
    gUIWindowRegistry.TakeOver(
        mRegistryLoaded,
        [](uint32_t tag, UIDialogFactory factory, void* context) {
            SUIWindowRegistryEntry entry;
            entry.tag = tag;
            entry.factory = factory;
            static_cast<CUIController*>(context)->AddDynamicMaker(entry);
        },
        this);
}

void CUIController::Start()
{
    LoadDynamicRegistry();
    // OnStart may look up groups and so grow mGroups, which would invalidate a walk over the list
    // itself. Groups made that way are started by FindGroup.
    const CUIGroupList groups = mGroups;
    for (CUIGroup* group : groups) {
        gEngineSender.send('idle', 'engn', 0);
        if (!group->IsStarted()) {
            group->OnStart();
            group->SetStarted(true);
        }
    }
    // A window mode chosen earlier is kept; 800 by 600 at 16 bits is the fallback.
    // ChooseModes(false) then looks up the game's modes without switching.
    if (!mWindowMode) SetWindowMode(800, 600, 16);
    ChooseModes(false);
    SetHelper(CreateHelper());
    mDesktop = 1;
    OnStarted();
}

void CUIController::Stop()
{
    OnStop();
    const CUIGroupList groups = mGroups;
    for (CUIGroup* group : groups) {
        if (!group->IsStarted()) continue;
        group->OnStop();
        group->SetStarted(false);
    }
}

void CUIController::UpdateVisible()
{
    const CUIGroupList visible = mVisible;
    for (CUIGroup* group : visible) group->Update();
}

bool CUIController::IsCurrent(const CVideoMode* mode) const
{
    return mode && gVideoManager && gVideoManager->currentMode() == mode;
}

bool CUIController::DesktopIsCurrent() const
{
    return gVideoManager && gVideoManager->currentMode() && gVideoManager->currentMode() == gVideoManager->desktopMode();
}

void CUIController::SelectMode(CVideoMode* mode)
{
    BeforeModeChange();
    if (gVideoManager) {
        if (mode) {
            gVideoManager->setMode(mode);
        } else {
            gVideoManager->restoreDesktopMode();
            // The UI's frame follows the desktop's depth while it shows.
            if (mWindowMode && gVideoManager->desktopMode())
                mWindowMode->setFrameBufferFor(gVideoManager->desktopMode()->bitsPerPixel());
        }
    }
    AfterModeChange();
}

void CUIController::SetActive(bool active)
{
    if (mSkipNextActivation) {
        mSkipNextActivation = 0;
        return;
    }
    mShown = active ? 1 : 0;
    if (active) {
        if (gUIHiddenMode && !IsCurrent(gUIHiddenMode)) {
            SelectMode(gUIHiddenMode);
            gUIHiddenMode = nullptr;
        }
        return;
    }
    if (DesktopIsCurrent()) return;
    // Remembered for the return: leaving mode M stores M and selects the desktop, and the next
    // activation selects M and clears the global. On the desktop there is nothing to remember,
    // hence the early return above.
    gUIHiddenMode = gVideoManager ? gVideoManager->currentMode() : nullptr;
    SelectMode(nullptr);
}

int CUIController::EnterWindowMode()
{
    // mDesktop, which ChooseMode changes, decides between the desktop and the UI's window mode.
    // The helper is initialised even if no switch was needed.
    if (!DesktopIsCurrent()) SelectMode(mDesktop ? nullptr : mWindowMode);
    if (mHelper) mHelper->InitHelper();
    return 1;
}

int CUIController::EnterWindowedMode()
{
    if (!DesktopIsCurrent()) SelectMode(mWindowedMode);
    if (mHelper) mHelper->InitHelper();
    return 1;
}

// Steps to the next mode, or returns 0 while a lock is held. During a simulation, repeated calls
// go from desktop to full screen, to windowed, to desktop; otherwise they alternate between the
// desktop and the UI's window mode, with mDesktop recording the choice.
int CUIController::ChooseMode()
{
    if (mLockCount > 0) return 0;
    if (DesktopIsCurrent()) {
        if (gSimulationRunning) {
            SelectMode(mFullScreenMode);
        } else {
            mDesktop = 0;
            SelectMode(mWindowMode);
        }
        return 1;
    }
    if (gSimulationRunning) {
        SelectMode(IsCurrent(mFullScreenMode) ? mWindowedMode : nullptr);
    } else {
        mDesktop = 1;
        SelectMode(nullptr);
    }
    return 1;
}

bool CUIController::LeaveFullScreen()
{
    if (!IsCurrent(mFullScreenMode)) return false;
    SelectMode(mWindowedMode);
    return true;
}

void CUIController::ReenterFullScreen()
{
    if (IsCurrent(mWindowedMode)) SelectMode(mFullScreenMode);
}

bool CUIController::RequestQuit()
{
    gQuit = 1;
    return true;
}

const SUIRect* CUIController::GetScreen()
{
    CVideoMode* mode = gVideoManager ? gVideoManager->currentMode() : nullptr;
    if (!mode) return nullptr;
    // Height comes before width: an 800 by 600 mode gives {0, 0, 600, 800}. The returned pointer
    // refers to a member that the next call overwrites.
    mScreen = SUIRect{0, 0, mode->height(), mode->width()};
    return &mScreen;
}

void CUIController::SetWindowMode(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (!gVideoManager) {
        mWindowMode = nullptr;
        return;
    }
    CVideoMode* mode = gVideoManager->findMode(width, height, bitsPerPixel, kModeKindFullScreen);
    if (!mode) {
        // The manager lists only depths the frame buffer has (no 8 bits):
        // the mode of the frame buffer's format for that size stands in.
        const SFrameFormat& format = kStandardFormats[standardFormatFor(width, height, bitsPerPixel)];
        // Only a format of exactly the requested size is accepted; otherwise the window mode may
        // end up null.
        if (format.width == width && format.height == height)
            mode = gVideoManager->findMode(width, height, format.bitsPerPixel, kModeKindFullScreen);
    }
    mWindowMode = mode;
}

void CUIController::ChooseModes(bool keep)
{
    if (!gVideoManager) return;
    CVideoMode* oldFullScreen = mFullScreenMode;
    CVideoMode* oldWindowed = mWindowedMode;
    const uint32_t fullScreenKind = gRendererSettings.useDirect3D ? (kModeRendererLibrary | kModeKindFullScreen)
                                                                  : (kModeDirectDraw | kModeKindFullScreen);
    mFullScreenMode = gVideoManager->findMode(gamePIXX, gamePIXY, gameBitsPerPixel, fullScreenKind);
    mWindowedMode = gVideoManager->findMode(gamePIXX, gamePIXY, gameBitsPerPixel, kModeKindFullScreen);
    if (!mWindowedMode && gamePIXX == 800)
        mWindowedMode = gVideoManager->findMode(832, 624, gameBitsPerPixel, kModeKindFullScreen);
    if (!keep) return;
    // A display in the old full-screen or windowed mode moves to the matching new one. It stays
    // put when that lookup found nothing, or when there is no UI window mode or that mode is the
    // one showing.
    const bool windowModeUsable = mWindowMode && !IsCurrent(mWindowMode);
    if (IsCurrent(oldFullScreen) && mFullScreenMode && windowModeUsable) {
        SelectMode(mFullScreenMode);
    } else if (IsCurrent(oldWindowed) && mWindowedMode && windowModeUsable) {
        SelectMode(mWindowedMode);
    }
}

int CUIController::ShowFrame()
{
    if (!gDirectDrawInUse) {
        if (mHelper) mHelper->Present();
    } else {
        flipScreen();
    }
    return 1;
}

uint32_t CUIController::ResolveGroupTag(uint32_t& tag)
{
    // With an empty history there is nothing below the top: entry 0.
    if (tag == kPrev) tag = mHistory[std::max(mHistoryTop - 1, 0)];
    return tag;
}

bool CUIController::Redisplay()
{
    if (mCurrentTag == 0) return false;
    for (CUIGroup* group : mGroups) {
        if (group->GetTag() != mCurrentTag) continue;
        SetGroupVisible(group, true);
        group->Update();
        break;
    }
    return true;
}
