#include "casklook/viewer_dialogs.h"

#include "casklook/error_report.h"
#include "casklook/viewer_text.h"

#include <algorithm>
#include <filesystem>

namespace casklook {
namespace fs = std::filesystem;

CExtractDlg::CExtractDlg(const std::string& folder, bool recreateFolders)
    : CStandardForm("Extract files", 319, 71), folder(folder), recreateFolders(recreateFolders)
{
    addGroup("Extract to destination directory", 7, 4, 312, 40);
    addEdit(IDC_FOLDER, 14, 17, 305, 30);
    addCheck(IDC_RECREATE, "Recreate directory structure", 7, 49, 190, 61);
    addButton(IDOK, "OK", true, 206, 48, 256, 63);
    addButton(IDCANCEL, "Cancel", false, 262, 48, 312, 63);
    setText(IDC_FOLDER, folder);
    setChecked(IDC_RECREATE, recreateFolders);
}

void CExtractDlg::onCommand(int id)
{
    if (id == IDOK) {
        folder = text(IDC_FOLDER);
        recreateFolders = checked(IDC_RECREATE);
    }
    CStandardForm::onCommand(id);
}

CAuditTrailDlg::CAuditTrailDlg(const CKegFile& archive) : CStandardForm("Audit Trail", 407, 223), mModel(archive)
{
    addButton(IDOK, "OK", true, 350, 202, 400, 217);
    addList(IDC_RECORDS, {{"Date", 130}, {"User", 70}, {"Action", 70}, {"File", 190}}, 7, 7, 400, 195);
    addLabel("Filter User:", 7, 204, 50, 214);
    addEdit(IDC_USER_FILTER, 52, 202, 150, 215);
    addLabel("Filter Files:", 160, 204, 205, 214);
    addEdit(IDC_FILE_FILTER, 207, 202, 340, 215);
    setText(IDC_USER_FILTER, "*");
    setText(IDC_FILE_FILTER, "*");
    refillList();
}

void CAuditTrailDlg::refillList()
{
    mModel.setUserFilter(text(IDC_USER_FILTER));
    mModel.setFileFilter(text(IDC_FILE_FILTER));
    mModel.refillList();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < mModel.visibleCount(); ++i) {
        const SAuditRow row = mModel.row(i);
        rows.push_back({row.date, row.user, row.action, row.file});
    }
    setRows(IDC_RECORDS, std::move(rows));
}

void CAuditTrailDlg::onChange(int id)
{
    if (id == IDC_USER_FILTER || id == IDC_FILE_FILTER) refillList();
}

CAboutDlg::CAboutDlg() : CStandardForm("About casklook", 189, 84)
{
    addGroup("", 11, 10, 31, 30);  // the program's icon
    addLabel("VRK casklook Version 1.0", 40, 10, 130, 20);
    addButton(IDOK, "OK", true, 132, 7, 182, 21);
    setFocus(IDOK);
}

const std::vector<SFileFilter>& openFileFilters()
{
    static const std::vector<SFileFilter> kFilters = {{"KEG files (*.keg;*.kgx)", "*.keg;*.kgx"},
                                                      {"All files (*)", "*"}};
    return kFilters;
}

COpenFileDlg::COpenFileDlg(const std::string& folder, int filterIndex)
    : CStandardForm("Open", 300, 190), mFolder(folder.empty() ? "." : folder),
      mFilterIndex(filterIndex >= 1 && filterIndex <= 2 ? filterIndex : 1)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(mFolder, error);
    if (!error) mFolder = absolute.lexically_normal().string();
    addLabel("Look in:", 7, 4, 45, 14);
    addLabel(mFolder, 47, 4, 293, 14, IDC_FOLDER);
    addList(IDC_FILES, {{"Name", 500}}, 7, 16, 293, 140);
    addLabel("File name:", 7, 148, 55, 158);
    addEdit(IDC_PATH, 60, 146, 230, 159);
    addLabel("Files of type:", 7, 166, 55, 176);
    addButton(IDC_FILTER, openFileFilters()[static_cast<size_t>(mFilterIndex - 1)].name, false, 60, 164, 230, 178);
    addButton(IDOK, "Open", true, 240, 146, 293, 160);
    addButton(IDCANCEL, "Cancel", false, 240, 164, 293, 178);
    setFocus(IDC_PATH);
    list();
}

void COpenFileDlg::list()
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::error_code error;
    const std::string patterns = openFileFilters()[static_cast<size_t>(mFilterIndex - 1)].patterns;
    for (fs::directory_iterator it(mFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (it->is_directory(ignored)) {
            folders.push_back(name + "/");
            continue;
        }
        for (size_t from = 0; from <= patterns.size();) {
            size_t to = patterns.find(';', from);
            if (to == std::string::npos) to = patterns.size();
            if (matchWildcard(patterns.substr(from, to - from), name, false)) {
                files.push_back(name);
                break;
            }
            from = to + 1;
        }
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    mNames = {"../"};
    mNames.insert(mNames.end(), folders.begin(), folders.end());
    mNames.insert(mNames.end(), files.begin(), files.end());
    std::vector<std::vector<std::string>> rows;
    for (const std::string& name : mNames) rows.push_back({name});
    setRows(IDC_FILES, std::move(rows));
}

bool COpenFileDlg::choose(const std::string& name)
{
    if (name.empty()) return false;
    const fs::path path = name.front() == '/' ? fs::path(name) : fs::path(mFolder) / name;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        mFolder = fs::absolute(path, error).lexically_normal().string();
        if (mFolder.size() > 1 && mFolder.back() == '/') mFolder.pop_back();
        setText(IDC_PATH, "");
        setText(IDC_FOLDER, mFolder);
        list();
        return true;
    }
    const std::string chosen = path.lexically_normal().string();
    if (fs::is_regular_file(path, error) && chosen.size() < kMaxPath) {
        mPath = chosen;
        end(IDOK);
        return true;
    }
    return false;
}

void COpenFileDlg::onCommand(int id)
{
    if (id == IDC_FILTER) {
        mFilterIndex = mFilterIndex == 1 ? 2 : 1;
        setText(IDC_FILTER, openFileFilters()[static_cast<size_t>(mFilterIndex - 1)].name);
        list();
        return;
    }
    if (id == IDOK) {
        const std::string name = text(IDC_PATH);
        if (!choose(name)) reportError("%s\nFile not found.\nPlease verify the correct file name was given.", name.c_str());
        return;
    }
    CStandardForm::onCommand(id);
}

void COpenFileDlg::onSelect(int id, int row)
{
    if (id != IDC_FILES || row < 0 || row >= static_cast<int>(mNames.size())) return;
    const std::string& name = mNames[static_cast<size_t>(row)];
    if (name.back() != '/') setText(IDC_PATH, name);
}

void COpenFileDlg::onActivate(int id, int row)
{
    if (id != IDC_FILES || row < 0 || row >= static_cast<int>(mNames.size())) return;
    choose(mNames[static_cast<size_t>(row)]);
}

}  // namespace casklook
