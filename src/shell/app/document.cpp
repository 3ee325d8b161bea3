/*
 * Routes the document's menu commands to file dialogs, to the derived document's load and save,
 * and to key entries the running simulation reads. OnCommand checks GetCommandState before it
 * acts, and the file commands get their path from RunFileDialog, which puts the screen mode and
 * the program folder back afterwards. The template owns the document and closes or rebuilds its
 * views through gApp. Its loops end only because a view that is given a null document drops out of
 * the document's list.
 */
#include "shell/app/document.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "render/input/console_input.h"
#include "shell/startup/engine_globals.h"
#include "shell/controls/key_state.h"
#include "shell/ui/ui_controller.h"
#include "shell/app/vrk_app.h"
#include "shell/app/vrk_view.h"

namespace {

// Only Enter (13) with at least one character accepts the line; otherwise the result is empty, as
// after a cancel. The name goes under the folder: "trip" becomes folder + "\trip".
std::optional<std::string> askOnConsole(bool save, const std::string& folder)
{
    char buffer[257] = {};
    beginConsoleScreen();
    const int key = inputString(buffer, 256, 0, 0, save ? "Save situation as:" : "Open situation:");
    endConsoleScreen();
    if (key != 13 || buffer[0] == '\0') return std::nullopt;
    return folder + "\\" + buffer;
}

int noPauseBinding() { return -1; }

}  // namespace

FileDialogHook gFileDialogHook = askOnConsole;
int (*gPauseScanCodeHook)() = noPauseBinding;

// A dot counts only after the last separator, so "C:\a.b\trip" (dot at 4, slash at 6) becomes
// "C:\a.b\trip.sit", while "trip.old" stays as typed.
std::string withSituationExtension(const std::string& name)
{
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name;
    return name + kSituationExtension;
}

bool CVRKDoc::OnCommand(uint32_t id)
{
    const std::optional<SCommandState> state = GetCommandState(id);
    if (!state) return false;
    // A disabled command still counts as handled: it returns true with nothing done.
    if (!state->enabled) return true;
    switch (id) {
    case kCommandFileOpen: OnFileOpen(); break;
    case kCommandFileSave: OnFileSave(); break;
    case kCommandFileSaveAs: OnFileSaveAs(); break;
    case kCommandEscape: gKeyState[kScanEscape] = 1; break;
    case kCommandPause:
        if (gSimulationRunning) {
            const int scan = gPauseScanCodeHook ? gPauseScanCodeHook() : -1;
            // The range check keeps the hook's -1, and a code past the table, from indexing
            // gKeyState.
            if (scan >= 0 && scan < kKeyStateCount) gKeyState[scan] = 1;
        }
        break;
    default: break;
    }
    return true;
}

std::optional<SCommandState> CVRKDoc::GetCommandState(uint32_t id) const
{
    const bool running = gSimulationRunning == 1;
    switch (id) {
    case kCommandFileOpen: return SCommandState{true, false};
    case kCommandFileSave:
    case kCommandFileSaveAs:
    case kCommandEscape: return SCommandState{running, false};
    case kCommandPause: return SCommandState{running, gFrameTime == 0};
    default: return std::nullopt;
    }
}

std::optional<std::string> CVRKDoc::RunFileDialog(bool save)
{
    // Remembers whether this call left full screen, so that a program already in a window is not
    // switched at the end.
    const bool left = gUIController && gUIController->LeaveFullScreen();
    std::optional<std::string> chosen;
    if (gFileDialogHook) chosen = gFileDialogHook(save, gProgramDirectory + "\\data");
    // The dialog may have changed the current folder.
    if (!gProgramDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::current_path(gProgramDirectory, ignored);
    }
    // An empty path must go before the extension is added, or it would turn into a file named
    // ".sit".
    if (chosen && chosen->empty()) chosen.reset();
    if (chosen) chosen = withSituationExtension(*chosen);
    if (left && gUIController) gUIController->ReenterFullScreen();
    return chosen;
}

void CVRKDoc::OnFileOpen()
{
    const std::optional<std::string> chosen = RunFileDialog(false);
    if (!chosen) return;
    // The name is stored before the key is set, so whoever sees the key finds the new name.
    SetFileName(*chosen);
    // The running simulation sees F3 and loads the file itself.
    if (gSimulationRunning)
        gKeyState[kScanF3] = kLoadSituationKey;
    else
        OpenFile();
}

void CVRKDoc::OnFileSave()
{
    // Releases S first, so a press already recorded there is not seen again after the dialog or
    // the save.
    gKeyState[kScanS] = 0;
    if (!mFileName.empty())
        SaveFile();
    else
        OnFileSaveAs();
}

void CVRKDoc::OnFileSaveAs()
{
    const std::optional<std::string> chosen = RunFileDialog(true);
    if (!chosen) return;
    SetFileName(*chosen);
    SaveFile();
}

void CVRKDoc::AddView(CVRKView* view)
{
    // Ignores null and a view already listed, so each view stands in the list once.
    if (view && std::find(mViews.begin(), mViews.end(), view) == mViews.end()) mViews.push_back(view);
}

void CVRKDoc::RemoveView(CVRKView* view) { std::erase(mViews, view); }

CVRKDocTemplate::~CVRKDocTemplate()
{
    // Views that outlive the document forget it.
    if (mDocument)
        while (CVRKView* view = mDocument->GetFirstView()) view->SetDocument(nullptr);
}

CVRKDoc* CVRKDocTemplate::CreateNewDocument()
{
    if (!mDocument) mDocument = MakeDocument();
    return mDocument.get();
}

void CVRKDocTemplate::DestroyViews()
{
    if (!mDocument) return;
    // The document is owned here, not by its views, so closing the last view
    // never deletes it.
    while (CVRKView* view = mDocument->GetFirstView()) {
        if (gApp) gApp->DestroyView(view);
        // A view the main frame does not hold only leaves the document.
        if (mDocument->GetFirstView() == view) view->SetDocument(nullptr);
        if (gApp) gApp->ClearActiveView();
    }
}

void CVRKDocTemplate::RebuildView()
{
    if (!mDocument) return;
    DestroyViews();
    if (!gApp) return;
    std::unique_ptr<CVRKView> view = createVRKView();
    CVRKView* made = view.get();
    // The view gets its document before the frame takes ownership and before its first update; the
    // raw pointer serves once the unique_ptr has been moved away.
    made->SetDocument(mDocument.get());
    gApp->SetFrameView(std::move(view));
    made->OnInitialUpdate();
    gApp->UpdateActiveView(made);
}
