#include "editor/dialogs/editor_file_dialog.h"

#include "editor/app/edit_app.h"
#include "editor/dialogs/editor_dialog.h"
#include "platform/path.h"

std::optional<std::string> editorFileDialog(toolkit::COpenFileDlg::EMode mode, std::vector<toolkit::SFileFilter> filters,
                                            const std::string& folder, const std::string& name)
{
    toolkit::COpenFileDlg dialog(mode, std::move(filters), 1, platform::resolvePath(folder), name);
    dialog.report = [](const std::string& text) { showErrorBox(text); };
    if (runEditorModal(dialog) != toolkit::IDOK) return std::nullopt;
    return dialog.path();
}

std::optional<std::string> editorProgramFileDialog(bool save, const std::string& folder)
{
    return editorFileDialog(save ? toolkit::COpenFileDlg::EMode::kSave : toolkit::COpenFileDlg::EMode::kOpen,
                            {{"All files (*.*)", "*.*"}}, folder);
}
