#pragma once
// The one document of the program and its template. The document stands for
// the situation file of the menu's Open, Save and Save As commands and carries
// two keys the running simulation reads (Esc and the pause binding). There is
// no native menu: the command router below takes the command ids and answers
// their enabled states.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CVRKView;

// Menu command ids of the document.
inline constexpr uint32_t kCommandFileOpen = 32773;
inline constexpr uint32_t kCommandFileSave = 32822;
inline constexpr uint32_t kCommandFileSaveAs = 32823;
inline constexpr uint32_t kCommandEscape = 32772;
inline constexpr uint32_t kCommandPause = 32775;

// Scan codes the commands press or release in gKeyState.
inline constexpr int kScanEscape = 1;
inline constexpr int kScanS = 31;
inline constexpr int kScanF3 = 61;
// The F3 entry that tells the running simulation to load the chosen file.
inline constexpr uint8_t kLoadSituationKey = 0x63;

// The filter of the situation file dialogs and the extension a typed name
// without one gets (the filter shows only ".sit" files, so a saved file must
// carry that extension to be found again by Open).
inline constexpr const char* kSituationFilter = "Saved Situation Files (*.sit)|*.sit||";
inline constexpr const char* kSituationExtension = ".sit";

// The file dialog: (save, initial folder) -> the chosen path, or nothing when
// it was cancelled. The default asks for a name under the initial folder with
// the console line input.
using FileDialogHook = std::function<std::optional<std::string>(bool save, const std::string& folder)>;
extern FileDialogHook gFileDialogHook;
// The scan code of the simulation's pause binding; -1 when there is none.
// Stands in until the situation's key bindings exist.
extern int (*gPauseScanCodeHook)();

struct SCommandState {
    bool enabled = false;
    bool checked = false;
};

class CVRKDoc {
public:
    virtual ~CVRKDoc() = default;

    virtual bool IsModified() const { return mModified; }
    virtual void SetModifiedFlag(bool modified) { mModified = modified; }
    virtual bool OnNewDocument() { return true; }
    // The framework never closes the main frame through the document.
    virtual bool CanCloseFrame() { return false; }

    virtual std::string GetFileName() const { return mFileName; }
    virtual void ClearFileName() { mFileName.clear(); }
    virtual void SetFileName(const std::string& name) { mFileName = name; }
    // A derived document loads (OpenFile) or saves (SaveFile) the situation
    // named by the file name.
    virtual void OpenFile() {}
    virtual void SaveFile() {}

    // The command router: true when the document handles the id.
    bool OnCommand(uint32_t id);
    // The enabled and ticked states of a command; nothing for other ids.
    std::optional<SCommandState> GetCommandState(uint32_t id) const;

    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();

    // The views that show the document (CVRKView::SetDocument keeps the list).
    void AddView(CVRKView* view);
    void RemoveView(CVRKView* view);
    CVRKView* GetFirstView() const { return mViews.empty() ? nullptr : mViews.front(); }
    size_t GetViewCount() const { return mViews.size(); }

private:
    // Leaves full-screen mode around the dialog and restores the program
    // folder; the chosen path, or nothing.
    std::optional<std::string> RunFileDialog(bool save);

    std::string mFileName;
    bool mModified = false;
    std::vector<CVRKView*> mViews;
};

class CVRKDocTemplate {
public:
    virtual ~CVRKDocTemplate();
    // The one document, made on the first call and remembered.
    virtual CVRKDoc* CreateNewDocument();
    CVRKDoc* GetDocument() const { return mDocument.get(); }
    // Closes every view of the document (the document itself stays), telling
    // the application after each that no view is active.
    virtual void DestroyViews();
    // Destroys the views and gives the main frame a fresh plain view of the
    // document, then has the application take it as its active view.
    virtual void RebuildView();

protected:
    virtual std::unique_ptr<CVRKDoc> MakeDocument() { return std::make_unique<CVRKDoc>(); }

private:
    std::unique_ptr<CVRKDoc> mDocument;
};

// The name as typed, with ".sit" added when it has no extension.
std::string withSituationExtension(const std::string& name);
