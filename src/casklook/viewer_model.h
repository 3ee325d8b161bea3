#pragma once
// Everything the viewer's main window does without drawing: the open archive,
// the visible member list with its filter and sort order, the selection, the
// caption and status texts, extraction, and the remembered choices of the
// extract dialog. The window shows rows() and statusText() and passes the
// user's actions in.
#include "casklook/keg_file.h"
#include "casklook/member_extract.h"

#include <functional>
#include <string>
#include <vector>

namespace casklook {

// Columns of the member list, in their order.
enum class MemberColumn { Name = 0, Folder = 1, Size = 2, Date = 3 };
inline constexpr int kMemberColumnCount = 4;

// The texts of one line of the member list.
struct SMemberRow {
    std::string fileName;  // with extension, without folder
    std::string folder;    // with its trailing backslash, empty at the top
    std::string size;      // with thousands separators
    std::string date;
};

class CKegViewerModel {
public:
    // Asks for the destination of an extraction with the remembered values
    // filled in; false when the user cancels.
    using DestinationPrompt = std::function<bool(std::string& folder, bool& recreateFolders)>;
    // Hands an extracted member to the desktop's opener; false with a reason
    // when it cannot.
    using ShellOpen = std::function<bool(const std::string& path, std::string& reason)>;

    CKegViewerModel() = default;
    CKegViewerModel(const CKegViewerModel&) = delete;
    CKegViewerModel& operator=(const CKegViewerModel&) = delete;

    // Opens an archive in place of the one before; before the window exists
    // the path is kept and opened by windowCreated. A failure is reported
    // ("Unable to mount %s") and leaves the viewer empty. An archive that
    // opens makes its folder the current one.
    bool openArchive(const std::string& path);
    // The window exists: opens the archive kept for it, if any.
    void windowCreated();
    void closeArchive();

    // Filter text; every change refills the list.
    void setFilter(const std::string& filter);
    const std::string& filter() const { return mFilter; }
    // A click on a column header: the current column flips its direction,
    // another one becomes current, ascending.
    void clickHeader(int column);
    int sortColumn() const { return mSortColumn; }
    bool descending() const { return mDescending; }
    // Rebuilds the visible list from the filter and the sort order; the
    // selection is cleared.
    void refillList();

    int visibleCount() const { return static_cast<int>(mVisible.size()); }
    // The archive entry shown on line `listIndex`.
    const KegDirEntry& visibleEntry(int listIndex) const;
    SMemberRow row(int listIndex) const;

    void setSelected(int listIndex, bool selected);
    void selectAll();
    bool isSelected(int listIndex) const;
    int selectedCount() const;
    // Records that the selection changed; the status is rewritten later by
    // refreshStatus.
    void noteSelectionChanged() { mSelectionChanged = true; }
    bool selectionChanged() const { return mSelectionChanged; }
    // The timer's and the idle time's refresh: rewrites the status when the
    // selection changed since the last rewrite.
    void refreshStatus();
    void updateStatus();

    const std::string& statusText() const { return mStatus; }
    // The archive path, or "casklook" without an archive.
    std::string caption() const;

    // Verify CRC: the status shows the check while it runs; the answer comes
    // in a message box.
    bool verifyCrcCommand();
    // Extract Selected Files: asks for the destination, remembers it on OK
    // and extracts the selected members in list order up to the first failure.
    // True when everything asked for was extracted.
    bool extractSelected(const DestinationPrompt& prompt);
    bool extractMember(int listIndex, const std::string& folder, std::string& resultPath, bool recreateFolders);
    // Extracts a member alone into the viewer's private folder (readable by
    // the user only) and hands it to the opener. Programs, scripts and desktop
    // launchers are refused.
    bool openMember(int listIndex);
    void setShellOpen(ShellOpen open) { mShellOpen = std::move(open); }

    const std::string& extractFolder() const { return mExtractFolder; }
    bool recreateFolders() const { return mRecreateFolders; }

    const CKegFile& archive() const { return mArchive; }
    const std::string& pendingPath() const { return mPendingPath; }

private:
    void sortVisible();

    CKegFile mArchive;
    std::vector<int> mVisible;   // indexes into the archive's sorted entries, in display order
    std::vector<char> mSelected; // one flag per visible line
    int mSortColumn = 0;
    bool mDescending = false;
    std::string mFilter = "*";
    bool mWindowCreated = false;
    std::string mPendingPath;
    bool mSelectionChanged = false;
    std::string mStatus = "Status";
    std::string mExtractFolder;
    bool mRecreateFolders = false;
    CPrivateFolder mOpenFolder;
    ShellOpen mShellOpen;
};

}  // namespace casklook
