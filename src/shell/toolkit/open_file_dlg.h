#pragma once
// The file chooser that the window system gives on other desktops and the
// programs bring along here: a path field, the listing of a folder (folders
// first) narrowed by the chosen filter, and the caller's filter pairs, which
// the filter button steps through. In the open mode the file must exist; in
// the save mode its folder must, and a file that exists is replaced only
// when the user agrees. A path holds 260 characters at most.
#include "shell/toolkit/standard_form.h"

#include <functional>
#include <string>
#include <vector>

namespace toolkit {

// A filter pair: its shown name and its patterns, separated by ';'
// ("*.keg;*.kgx"), matched as the file search matches them ("*.*" is every
// name).
struct SFileFilter {
    std::string name;
    std::string patterns;
};

class COpenFileDlg : public CStandardForm {
public:
    enum class EMode { kOpen, kSave };
    enum { IDC_FILES = 1120, IDC_PATH = 1152, IDC_FILTER = 1136, IDC_FOLDER = 1091 };
    static constexpr size_t kMaxPath = 260;

    // filterIndex: 1 for the first pair, as the pairs are numbered; one out
    // of range takes the first. `name` is the path field's first text.
    COpenFileDlg(EMode mode, std::vector<SFileFilter> filters, int filterIndex, const std::string& folder,
                 const std::string& name = {});

    EMode mode() const { return mMode; }
    // The chosen file after OK.
    const std::string& path() const { return mPath; }
    int filterIndex() const { return mFilterIndex; }
    const std::string& folder() const { return mFolder; }

    // How a refusal is told (a file not found, a missing folder): a message
    // box captioned as the chooser unless the program sets its own.
    std::function<void(const std::string& text)> report;
    // The question before an existing file is replaced; true to replace.
    // A Yes/No message box unless the program sets its own.
    std::function<bool(const std::string& text)> confirm;

protected:
    void onCommand(int id) override;
    void onActivate(int id, int row) override;
    void onSelect(int id, int row) override;

private:
    const SFileFilter& filter() const { return mFilters[static_cast<size_t>(mFilterIndex - 1)]; }
    void list();
    // Takes a name or path: a folder is entered, an acceptable file ends the
    // dialog; false when it is neither (the refusal has been told).
    bool choose(const std::string& name);
    void enterFolder(const std::string& folder);

    EMode mMode;
    std::vector<SFileFilter> mFilters;
    std::string mFolder;
    int mFilterIndex;
    std::string mPath;
    std::vector<std::string> mNames;  // the listed names, folders with a trailing '/'
};

}  // namespace toolkit
