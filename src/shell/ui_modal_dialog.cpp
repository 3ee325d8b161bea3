/*
 * Builds a dialog's elements and runs it, through the library's hooks where they are set and
 * through plain fallbacks where they are not.
 */
#include "shell/ui_modal_dialog.h"

SUILibraryHooks gUILibraryHooks;

CUIGroup::CUIGroup(STag dialogTag, STag kind, uint8_t flags)
    : mDialogTag(dialogTag)
    , mKind(kind)
    , mFlags(flags)
{
}

CUIGroup::~CUIGroup() = default;

CUIModalDialog::CUIModalDialog(STag identifier, int32_t value)
    : CUIGroup(identifier, 'dlog', 1)
    , mValue(value)
{
}

CUIModalDialog::~CUIModalDialog() = default;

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

int CUIModalDialog::RunModal()
{
    SetBackground();
    // Elements are appended, so without this a second RunModal would list each one twice.
    ClearElements();
    // The result is dropped: the dialog still runs when nothing was built.
    BuildGroup(*this);
    if (gUILibraryHooks.runModal) return gUILibraryHooks.runModal(*this);
    OnShow();
    return RunWithoutLibrary();
}

bool CUIModalDialog::LoadLayout(CUIGroup& group, const char* layoutFile)
{
    return gUILibraryHooks.loadLayout && gUILibraryHooks.loadLayout(group, layoutFile);
}

void CUIModalDialog::FinishLayout(CUIGroup& group, const char* layoutFile)
{
    if (gUILibraryHooks.finishLayout) gUILibraryHooks.finishLayout(group, layoutFile);
}
