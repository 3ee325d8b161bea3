#pragma once
// The viewer's dialogs: the extract dialog (133), the audit trail (132), the
// About box (100) and the file chooser of the Open command, which the system
// gives on other desktops and the viewer brings along here.
#include "casklook/audit_model.h"
#include "casklook/keg_viewer_dlg.h"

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

// Open: a path field, the listing of a folder (folders first) narrowed by
// the chosen filter, and the filters "KEG files (*.keg;*.kgx)" and
// "All files (*)". The file must exist; the path holds 260 characters at most.
class COpenFileDlg : public CStandardForm {
public:
    enum { IDC_FILES = 1120, IDC_PATH = 1152, IDC_FILTER = 1136, IDC_FOLDER = 1091 };
    static constexpr size_t kMaxPath = 260;
    // filterIndex: 1 or 2, as the filter pairs are numbered.
    COpenFileDlg(const std::string& folder, int filterIndex);
    const std::string& path() const { return mPath; }
    int filterIndex() const { return mFilterIndex; }
    const std::string& folder() const { return mFolder; }

protected:
    void onCommand(int id) override;
    void onActivate(int id, int row) override;
    void onSelect(int id, int row) override;

private:
    void list();
    // Takes a name or path: a folder is entered, a file that exists ends the
    // dialog; false when it is neither.
    bool choose(const std::string& name);

    std::string mFolder;
    int mFilterIndex;
    std::string mPath;
    std::vector<std::string> mNames;  // the listed names, folders with a trailing '/'
};

// The filter pairs of the Open dialog: its shown name and its patterns.
struct SFileFilter {
    const char* name;
    const char* patterns;
};
const std::vector<SFileFilter>& openFileFilters();

}  // namespace casklook
