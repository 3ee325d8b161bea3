/*
 * Runs a file chooser on top of the form class: a folder listing, a name field and a button that
 * steps through the filters. Typed names and activated rows both end in choose(), which enters a
 * folder, refuses, or stores the path and ends the form with IDOK. mNames mirrors the list
 * control's rows index for index, so list() rebuilds both together and has to run after a change
 * of folder or filter.
 */
#include "shell/toolkit/open_file_dlg.h"

#include "platform/message_box.h"
#include "platform/path.h"

#include <algorithm>
#include <filesystem>

namespace toolkit {
namespace fs = std::filesystem;

namespace {

bool matchesAny(const std::string& patterns, const std::string& name)
{
    // Empty pieces are skipped, so an empty pattern string matches no name. For "*.keg;*.kgx" the
    // pieces start at 0 and 6; after the last one from is 12, past the size of 11, and the loop
    // ends.
    for (size_t from = 0; from <= patterns.size();) {
        size_t to = patterns.find(';', from);
        if (to == std::string::npos) to = patterns.size();
        if (to > from && platform::matchesFindPattern(name, std::string_view(patterns).substr(from, to - from)))
            return true;
        from = to + 1;
    }
    return false;
}

}  // namespace

COpenFileDlg::COpenFileDlg(EMode mode, std::vector<SFileFilter> filters, int filterIndex, const std::string& folder,
                           const std::string& name)
    : CStandardForm(mode == EMode::kOpen ? "Open" : "Save As", 300, 190), mMode(mode), mFilters(std::move(filters)),
      mFolder(folder.empty() ? "." : folder)
{
    // A chooser without filters lists every file.
    if (mFilters.empty()) mFilters.push_back({"All files (*.*)", "*.*"});
    // filter() subtracts one and indexes without a check, so this must stay within 1 and the
    // number of filters.
    mFilterIndex = filterIndex >= 1 && filterIndex <= static_cast<int>(mFilters.size()) ? filterIndex : 1;
    std::error_code error;
    const fs::path absolute = fs::absolute(mFolder, error);
    if (!error) mFolder = absolute.lexically_normal().string();
    // "/home/" becomes "/home", while the size test keeps the root "/" whole.
    if (mFolder.size() > 1 && mFolder.back() == '/') mFolder.pop_back();
    report = [this](const std::string& text) {
        platform::showMessageBox(caption(), text, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
    };
    confirm = [this](const std::string& text) {
        return platform::showMessageBox(caption(), text, platform::MessageBoxButtons::YesNo,
                                        platform::MessageBoxIcon::Warning) == platform::MessageBoxAnswer::Yes;
    };
    addLabel(mode == EMode::kOpen ? "Look in:" : "Save in:", 7, 4, 45, 14);
    addLabel(mFolder, 47, 4, 293, 14, IDC_FOLDER);
    addList(IDC_FILES, {{"Name", 500}}, 7, 16, 293, 140);
    addLabel("File name:", 7, 148, 55, 158);
    addEdit(IDC_PATH, 60, 146, 230, 159);
    addLabel(mode == EMode::kOpen ? "Files of type:" : "Save as type:", 7, 166, 55, 176);
    addButton(IDC_FILTER, filter().name, false, 60, 164, 230, 178);
    addButton(IDOK, mode == EMode::kOpen ? "Open" : "Save", true, 240, 146, 293, 160);
    addButton(IDCANCEL, "Cancel", false, 240, 164, 293, 178);
    setText(IDC_PATH, name);
    setFocus(IDC_PATH);
    // Comes last because it needs the folder, the filter and the list control in place.
    list();
}

void COpenFileDlg::list()
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::error_code error;
    // The error code makes an unreadable folder end the loop instead of throwing; the listing then
    // still offers "../".
    for (fs::directory_iterator it(mFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // A separate code, so that an entry whose type cannot be read counts as a file and does
        // not stop the listing.
        std::error_code ignored;
        if (it->is_directory(ignored))
            folders.push_back(name + "/");
        else if (matchesAny(filter().patterns, name))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // Kept out of the sort so that the way up stays in the first row.
    mNames = {"../"};
    mNames.insert(mNames.end(), folders.begin(), folders.end());
    mNames.insert(mNames.end(), files.begin(), files.end());
    std::vector<std::vector<std::string>> rows;
    for (const std::string& name : mNames) rows.push_back({name});
    setRows(IDC_FILES, std::move(rows));
}

void COpenFileDlg::enterFolder(const std::string& folder)
{
    std::error_code error;
    // Normalising resolves the way up by text alone: "/a/b/../" becomes "/a/", and the next line
    // makes it "/a".
    mFolder = fs::absolute(folder, error).lexically_normal().string();
    if (mFolder.size() > 1 && mFolder.back() == '/') mFolder.pop_back();
    setText(IDC_PATH, "");
    setText(IDC_FOLDER, mFolder);
    list();
}

bool COpenFileDlg::choose(const std::string& name)
{
    if (name.empty()) return false;
    const fs::path path = name.front() == '/' ? fs::path(name) : fs::path(mFolder) / name;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        // name may refer to an element of mNames, which this call rebuilds, so it must not be read
        // afterwards.
        enterFolder(path.string());
        return true;
    }
    const std::string chosen = path.lexically_normal().string();
    if (mMode == EMode::kOpen) {
        // With this comparison the longest path that passes has 259 characters.
        if (!fs::is_regular_file(path, error) || chosen.size() >= kMaxPath) {
            report(name + "\nFile not found.\nPlease verify the correct file name was given.");
            return false;
        }
    } else {
        const fs::path folder = fs::path(chosen).parent_path();
        if (!fs::is_directory(folder, error)) {
            report(name + "\nThe folder does not exist.\nPlease verify the correct path was given.");
            return false;
        }
        if (chosen.size() >= kMaxPath) {
            report(name + "\nThe path is too long.");
            return false;
        }
        // Asked only after the other checks have passed. A "no" returns with the dialog still open
        // and nothing reported.
        if (fs::exists(path, error) && !confirm(name + " already exists.\nDo you want to replace it?")) return false;
    }
    mPath = chosen;
    end(IDOK);
    return true;
}

void COpenFileDlg::onCommand(int id)
{
    if (id == IDC_FILTER) {
        // Steps round the 1-based index: with three filters 1, 2, 3 and then 3 % 3 + 1 = 1.
        mFilterIndex = mFilterIndex % static_cast<int>(mFilters.size()) + 1;
        setText(IDC_FILTER, filter().name);
        list();
        return;
    }
    if (id == IDOK) {
        choose(text(IDC_PATH));
        return;
    }
    CStandardForm::onCommand(id);
}

void COpenFileDlg::onSelect(int id, int row)
{
    if (id != IDC_FILES || row < 0 || row >= static_cast<int>(mNames.size())) return;
    const std::string& name = mNames[static_cast<size_t>(row)];
    // Selecting a folder leaves the field alone, so a name typed for saving survives moving
    // through the list.
    if (name.back() != '/') setText(IDC_PATH, name);
}

void COpenFileDlg::onActivate(int id, int row)
{
    if (id != IDC_FILES || row < 0 || row >= static_cast<int>(mNames.size())) return;
    choose(mNames[static_cast<size_t>(row)]);
}

}  // namespace toolkit
