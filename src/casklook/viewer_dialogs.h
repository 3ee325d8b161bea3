#pragma once
// The viewer's dialogs: the extract dialog (133), the audit trail (132), the
// About box (100) and the filters of the Open command's file chooser.
#include "casklook/audit_model.h"
#include "casklook/keg_viewer_dlg.h"
#include "shell/toolkit/open_file_dlg.h"

#include <string>
#include <vector>

namespace casklook {

class CExtractDlg : public CStandardForm {
public:
    enum { IDC_FOLDER = 1007, IDC_RECREATE = 1008 };
    // The fields are exchanged with the controls when the dialog opens and on OK.
    CExtractDlg(const std::string& folder, bool recreateFolders);
    std::string folder;
    bool recreateFolders;

protected:
    void onCommand(int id) override;
};

class CAuditTrailDlg : public CStandardForm {
public:
    enum { IDC_RECORDS = 1005, IDC_USER_FILTER = 1006, IDC_FILE_FILTER = 1007 };
    explicit CAuditTrailDlg(const CKegFile& archive);
    void refillList();

protected:
    void onChange(int id) override;

private:
    CAuditTrailModel mModel;
};

class CAboutDlg : public CStandardForm {
public:
    CAboutDlg();
};

// The filter pairs of the Open dialog: "KEG files (*.keg;*.kgx)" and
// "All files (*)".
const std::vector<toolkit::SFileFilter>& openFileFilters();

}  // namespace casklook
