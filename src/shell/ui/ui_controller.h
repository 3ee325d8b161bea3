#pragma once
// CUIController: the one controller of the dialog-style UI library. It keeps
// the groups (dialogs, forms, alerts), brings them up on demand through its
// group makers and through the creation callbacks of gUIWindowRegistry,
// remembers the order in which forms were shown so that "prev" goes back,
// chooses among the video manager's modes (a full-screen and a windowed mode
// from the settings, the window mode of the UI and the desktop), hands the
// finished frame to the screen and owns the platform helper.
//
// The program's application owns the one controller. The first controller
// made becomes gUIController and, while it exists, stands behind the hooks
// of the layers below: the main frame's close request and UI mode, leaving a
// full-screen game mode for a system dialog, the console screen's begin and
// end, and the redisplay before an error dialog. Its destructor puts the
// defaults back.
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/ui/ui_geometry.h"
#include "shell/ui/ui_group.h"
#include "shell/ui/ui_helper.h"
#include "shell/ui/ui_window_registry.h"

class CVideoMode;

// Brings up a group by tag; true when it took the request.
class CUIGroupMaker {
public:
    virtual ~CUIGroupMaker() = default;
    virtual bool MakeGroup(uint32_t tag, uint32_t kind, bool modal, intptr_t parameter) = 0;
    // Place in a sorted maker list: lower first.
    virtual int32_t GetOrder() const { return 0; }
};

// The makers, in the order they are asked; the list does not own them.
using CUIGroupMakerList = std::vector<CUIGroupMaker*>;
// Every group the controller knows (owned) or shows (not owned).
using CUIGroupList = std::vector<CUIGroup*>;
// Registry entries not yet used; the list frees its records.
using CUIDynamicGroupMakerList = std::vector<std::unique_ptr<SUIWindowRegistryEntry>>;

// The controller's default maker: it takes every 'dlog' group that is a
// modal dialog it knows and runs it as the dialog's stand-in shows it.
class CUIDialogGroupMaker : public CUIGroupMaker {
public:
    bool MakeGroup(uint32_t tag, uint32_t kind, bool modal, intptr_t parameter) override;
};

class CUIController {
public:
    static constexpr int kHistorySize = 33;

    CUIController();
    // Deletes the helper and the groups; clears gUIController and puts the
    // hooks back when it is the published controller.
    virtual ~CUIController();
    CUIController(const CUIController&) = delete;
    CUIController& operator=(const CUIController&) = delete;

    // A new CWinUIHelper; the current helper is deleted (the caller installs
    // the new one with SetHelper).
    virtual CUIHelper* CreateHelper();
    virtual void DeleteHelper();
    virtual void SetHelper(CUIHelper* helper);
    // The helper's answer; false without a helper.
    virtual bool OpenDocument(const char* path);
    virtual void AddDynamicMaker(const SUIWindowRegistryEntry& entry);
    virtual void AddGroupMaker(CUIGroupMaker* maker);
    // Finds or creates the group and puts the control on the channel; the
    // channel's previous object goes to previous.
    virtual CUIGroup* AttachControl(CUIChannelObject* control, uint32_t groupTag, int32_t channel,
                                    CUIChannelObject** previous);
    virtual void AddGroup(CUIGroup* group);
    virtual void RemoveGroupMaker(CUIGroupMaker* maker);
    virtual void RemoveGroup(CUIGroup* group);
    virtual void ShowGroup(uint32_t tag, uint32_t kind, bool modal, intptr_t parameter);
    virtual void ShowGroupByTag(uint32_t tag, bool modal, intptr_t parameter);
    virtual void ShowGroupAsDefined(uint32_t tag, intptr_t parameter);
    virtual void SetGroupVisible(CUIGroup* group, bool visible);
    // The known group of the tag, else one made from the registry (null
    // when neither knows it).
    virtual CUIGroup* FindGroup(uint32_t tag);
    virtual void Start();
    virtual void Stop();
    virtual void UpdateVisible();
    // The program's activation: leaves a full-screen mode for the desktop
    // while inactive and comes back to it.
    virtual void SetActive(bool active);
    virtual void OnStarted() {}
    virtual void OnStop() {}
    // A full-screen console screen begins and ends.
    virtual void BeginConsoleScreen() {}
    virtual void EndConsoleScreen() {}
    virtual int EnterWindowMode();
    virtual int EnterWindowedMode();
    virtual int ChooseMode();
    virtual bool LeaveFullScreen();
    virtual void ReenterFullScreen();
    // Sets gQuit; always accepted.
    virtual bool RequestQuit();
    virtual CVideoMode* GetWindowMode() { return mWindowMode; }
    virtual CVideoMode* GetFullScreenMode() { return mFullScreenMode; }
    virtual CVideoMode* GetWindowedMode() { return mWindowedMode; }
    // The current mode's rectangle (right and bottom the screen's width and
    // height); null when no mode is current.
    virtual const SUIRect* GetScreen();
    virtual void SetWindowMode(int32_t width, int32_t height, int32_t bitsPerPixel);
    virtual void ChooseModes(bool keep);
    virtual int ShowFrame();
    // "prev" becomes the history entry just below the top.
    virtual uint32_t ResolveGroupTag(uint32_t& tag);
    virtual void BeforeModeChange() {}
    virtual void AfterModeChange() {}
    virtual CUIGroup* CreateDynamicGroup(uint32_t tag);
    virtual void Lock() { ++mLockCount; }
    virtual void Unlock() { --mLockCount; }
    virtual void LoadDynamicRegistry();

    // Brings the current group back before a system dialog; false when there
    // is none.
    bool Redisplay();
    // Selects the mode, or the desktop for null, between BeforeModeChange
    // and AfterModeChange.
    void SelectMode(CVideoMode* mode);

    // State, for the application and the tests.
    const CUIGroupList& GetGroups() const { return mGroups; }
    const CUIGroupList& GetVisibleGroups() const { return mVisible; }
    const CUIGroupMakerList& GetGroupMakers() const { return mMakers; }
    const CUIDynamicGroupMakerList& GetDynamicMakers() const { return mDynamicMakers; }
    void SetMakersSorted(bool sorted) { mMakersSorted = sorted; }
    uint32_t GetHistoryEntry(int index) const { return index >= 0 && index < kHistorySize ? mHistory[index] : 0; }
    int GetHistoryTop() const { return mHistoryTop; }
    uint32_t GetCurrentGroupTag() const { return mCurrentTag; }
    int32_t GetLockCount() const { return mLockCount; }
    bool IsSwitching() const { return mSwitching != 0; }
    bool IsShown() const { return mShown != 0; }
    bool GetDesktopFlag() const { return mDesktop != 0; }
    void SetSkipNextActivation(bool skip) { mSkipNextActivation = skip ? 1 : 0; }
    CUIHelper* GetHelper() const { return mHelper; }
    CUIDialogGroupMaker& GetDialogMaker() { return mDialogMaker; }

private:
    bool DesktopIsCurrent() const;
    bool IsCurrent(const CVideoMode* mode) const;
    void PushHistory(uint32_t tag);
    void InstallHooks();
    void RemoveHooks();

    CUIGroupList mGroups;
    CUIGroupList mVisible;
    CUIGroupMakerList mMakers;
    bool mMakersSorted = false;
    uint32_t mHistory[kHistorySize] = {};
    int mHistoryTop = 0;
    uint8_t mShown = 1;
    uint8_t mSkipNextActivation = 0;
    uint8_t mDesktop = 1;
    CVideoMode* mWindowMode = nullptr;
    CVideoMode* mFullScreenMode = nullptr;
    CVideoMode* mWindowedMode = nullptr;
    CUIHelper* mHelper = nullptr;
    uint8_t mSwitching = 0;
    int32_t mLockCount = 0;
    uint32_t mCurrentTag = 0;
    bool mRegistryLoaded = false;
    CUIDynamicGroupMakerList mDynamicMakers;
    CUIDialogGroupMaker mDialogMaker;
    SUIRect mScreen;
    bool mPublished = false;
};

// The program's controller, when one exists.
extern CUIController* gUIController;
// The mode the program left for the desktop while it was inactive.
extern CVideoMode* gUIHiddenMode;
