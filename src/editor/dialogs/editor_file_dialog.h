#pragma once
// The editor's file dialogs: the toolkit's file chooser run over the editor's
// window, in the folder a data name gives ("models\" below the working
// folder).
#include "shell/toolkit/open_file_dlg.h"

#include <optional>
#include <string>
#include <vector>

// The chosen file's path, nothing when the user cancelled. Refusals are told
// in the editor's error box.
std::optional<std::string> editorFileDialog(toolkit::COpenFileDlg::EMode mode, std::vector<toolkit::SFileFilter> filters,
                                            const std::string& folder, const std::string& name = {});

// The program's file dialog as the editor asks it: a file to open in the
// models folder (a static model to place) is offered among the model files
// first, then among all files; any other (the engine's situation and log
// book files, DEM files) among all files.
std::optional<std::string> editorProgramFileDialog(bool save, const std::string& folder);
