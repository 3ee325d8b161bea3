/*
 * Runs the toolkit's file chooser through the editor's modal loop and returns the chosen path; the
 * program variant only selects the filters before calling the general one.
 */
#include "editor/dialogs/editor_file_dialog.h"

#include "editor/app/edit_app.h"
#include "editor/dialogs/editor_dialog.h"
#include "foundation/archives/keg_file.h"
#include "platform/path.h"

namespace {

// The models folder ("models\\" in any case), where static models are placed from.
bool isModelFolder(const std::string& folder)
{
    // Trailing separators are dropped and the whole rest is compared, so "Models\" and "models/"
    // match but "data\models" does not.
    std::string name = folder;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    return kegUpper(name.c_str()) == "MODELS";
}

}  // namespace

std::optional<std::string> editorFileDialog(toolkit::COpenFileDlg::EMode mode, std::vector<toolkit::SFileFilter> filters,
                                            const std::string& folder, const std::string& name)
{
    toolkit::COpenFileDlg dialog(mode, std::move(filters), 1, platform::resolvePath(folder), name);
    dialog.report = [](const std::string& text) { showErrorBox(text); };
    // A form cancelled for want of a window and an idle hook ends here too, as if the user had
    // cancelled.
    if (runEditorModal(dialog) != toolkit::IDOK) return std::nullopt;
    return dialog.path();
}

std::optional<std::string> editorProgramFileDialog(bool save, const std::string& folder)
{
    std::vector<toolkit::SFileFilter> filters;
    // The model filter is added first so that it leads the list; a save dialog does not get it.
    if (!save && isModelFolder(folder)) filters.push_back({"Model files (*.bin)", "*.bin"});
    filters.push_back({"All files (*.*)", "*.*"});
    return editorFileDialog(save ? toolkit::COpenFileDlg::EMode::kSave : toolkit::COpenFileDlg::EMode::kOpen,
                            std::move(filters), folder);
}
