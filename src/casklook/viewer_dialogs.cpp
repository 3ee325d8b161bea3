/*
 * Builds the viewer's forms: the constructors lay out controls in dialog units and set starting
 * values by control id. User input comes back through the virtual onCommand and onChange, which
 * copy control texts into the dialog's fields or into the audit model. The audit list is refilled
 * from that model whenever a filter field changes, so the form holds just a copy of the matching
 * rows.
 */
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
    // The controls are read before the base class handles OK, so the caller finds the new values
    // once the form has ended. On Cancel both fields keep the values given to the constructor.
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
    // setText does not call onChange, so the first fill needs its own call. It comes last because
    // it reads both filter fields and writes to the list added above.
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

const std::vector<toolkit::SFileFilter>& openFileFilters()
{
    static const std::vector<toolkit::SFileFilter> kFilters = {{"KEG files (*.keg;*.kgx)", "*.keg;*.kgx"},
                                                               {"All files (*)", "*"}};
    return kFilters;
}

}  // namespace casklook
