/*
 * Runs modal dialogs on one of two paths. With a UI controller, RunModal has the controller show
 * the dialog's group by its tag and then returns the stored result; without one it falls back to
 * RunStandIn. RunStandIn rebuilds the elements and stores the answer in mResult, taken from the
 * library's runModal hook or from RunWithoutLibrary. The constructor and destructor keep the
 * controller's list of groups in step with the dialog's lifetime.
 */
#include "shell/ui/ui_modal_dialog.h"

#include <cstring>

#include "shell/startup/engine_globals.h"
#include "shell/controls/key_state.h"
#include "shell/ui/ui_controller.h"

SUILibraryHooks gUILibraryHooks;

CUIModalDialog::CUIModalDialog(STag identifier, int32_t channelCount)
    : CUIGroup(identifier.getCode(), channelCount, 'dlog', 1)
    , mChannelCount(channelCount)
{
    if (gUIController) gUIController->AddGroup(this);
}

CUIModalDialog::~CUIModalDialog()
{
    if (gUIController) gUIController->RemoveGroup(this);
}

void CUIModalDialog::SetBackground() { }

bool CUIModalDialog::BuildGroup(CUIGroup&)
{
    return false;
}

void CUIModalDialog::OnShow() { }

int CUIModalDialog::RunWithoutLibrary()
{
    return kResultOk;
}

int CUIModalDialog::RunStandIn()
{
    SetBackground();
    // The elements of an earlier run are dropped first, so that showing the same dialog twice does
    // not build its controls twice.
    ClearElements();
    BuildGroup(*this);
    if (gUILibraryHooks.runModal) {
        mResult = gUILibraryHooks.runModal(*this);
    } else {
        OnShow();
        mResult = RunWithoutLibrary();
    }
    return mResult;
}

int CUIModalDialog::RunModal()
{
    // Without the UI library's controller nobody would show the dialog; its
    // stand-in still tells the user.
    if (!gUIController) return RunStandIn();
    const bool leftFullScreen = gUIController->LeaveFullScreen();
    gUIController->ShowGroup(GetTag(), 'dlog', true, 0);
    if (leftFullScreen && mRestoreFullScreen && !gQuit) gUIController->ReenterFullScreen();
    std::memset(gKeyState, 0, 128);
    return mResult;
}

bool CUIModalDialog::LoadLayout(CUIGroup& group, const char* layoutFile)
{
    return gUILibraryHooks.loadLayout && gUILibraryHooks.loadLayout(group, layoutFile);
}

void CUIModalDialog::FinishLayout(CUIGroup& group, const char* layoutFile)
{
    if (gUILibraryHooks.finishLayout) gUILibraryHooks.finishLayout(group, layoutFile);
}

CUIFSDialog::CUIFSDialog(uint8_t style, int32_t value1, int32_t value2, int32_t value3)
    : CUIModalDialog(kTag, 0)
    , mStyle(style)
    , mValue1(value1)
    , mValue2(value2)
    , mValue3(value3)
{
}
