/*
 * Holds the state behind the main window: the mounted archive, the rows on show, their selection
 * and the status text. mVisible lists archive entry indexes in display order, and mSelected has a
 * flag at the same position for each, so a list index from a caller goes through mVisible to reach
 * its member. Changes to the archive, filter or sort order lead to refillList, which rebuilds both
 * vectors and the status together. Extracting and opening members work on these list indexes.
 */
#include "casklook/viewer_model.h"

#include "casklook/error_report.h"
#include "casklook/viewer_text.h"
#include "foundation/archives/keg_support.h"
#include "platform/message_box.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace casklook {
namespace {

// Bytes of a member read before it is opened, to recognise programs and scripts.
constexpr size_t kSniffSize = 4;

// Reads up to kSniffSize bytes from the member's place in the archive file: 4 for a member of 100
// bytes, 2 for one of 2. A failed seek empties the buffer, so fread is asked for 0 bytes, and a
// short read shrinks the result to what arrived.
std::string firstBytes(const CKegFile& archive, const KegDirEntry& member)
{
    std::string bytes(std::min<size_t>(kSniffSize, static_cast<size_t>(member.size)), '\0');
    FILE* file = kegOpenDisk(archive.archivePath().c_str(), "rb");
    if (file == nullptr) return {};
    if (std::fseek(file, member.offset, SEEK_SET) != 0) bytes.clear();
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

}  // namespace

bool CKegViewerModel::openArchive(const std::string& path)
{
    // Before the window exists the path is just remembered, a later one replacing it. True then
    // says nothing yet about whether the archive can be mounted.
    if (!mWindowCreated) {
        mPendingPath = path;
        return true;
    }
    mVisible.clear();
    mSelected.clear();
    if (!mArchive.mount(path)) {
        reportError("Unable to mount %s", path.c_str());
        refillList();
        return false;
    }
    std::error_code ignored;
    // Makes the archive's folder the working directory. If that fails, the archive still counts as
    // opened.
    std::filesystem::current_path(std::filesystem::path(mArchive.archivePath()).parent_path(), ignored);
    refillList();
    return true;
}

void CKegViewerModel::windowCreated()
{
    // The flag is set first, since openArchive would otherwise store the path as pending again.
    mWindowCreated = true;
    if (!mPendingPath.empty()) openArchive(std::exchange(mPendingPath, std::string()));
    updateStatus();
}

void CKegViewerModel::closeArchive()
{
    mArchive.unmount();
    refillList();
}

void CKegViewerModel::setFilter(const std::string& filter)
{
    mFilter = filter;
    refillList();
}

void CKegViewerModel::clickHeader(int column)
{
    if (column < 0 || column >= kMemberColumnCount) return;
    if (column == mSortColumn) {
        mDescending = !mDescending;
    } else {
        mSortColumn = column;
        mDescending = false;
    }
    refillList();
}

void CKegViewerModel::refillList()
{
    mVisible.clear();
    for (int i = 0; i < mArchive.entryCount(); ++i)
        if (matchWildcard(mFilter, mArchive.entry(i).name, false)) mVisible.push_back(i);
    if (!mVisible.empty()) sortVisible();
    // The flags are reset to fit the new length and order, so a change of filter or sorting drops
    // the selection.
    mSelected.assign(mVisible.size(), 0);
    updateStatus();
}

void CKegViewerModel::sortVisible()
{
    const CKegFile& archive = mArchive;
    auto order = [&](int a, int b) {
        const KegDirEntry& x = archive.entry(a);
        const KegDirEntry& y = archive.entry(b);
        switch (static_cast<MemberColumn>(mSortColumn)) {
        case MemberColumn::Name: return compareNoCase(filePart(x.name), filePart(y.name)) < 0;
        case MemberColumn::Folder: return compareNoCase(folderPart(x.name), folderPart(y.name)) < 0;
        case MemberColumn::Size: return x.size < y.size;
        case MemberColumn::Date: return x.time < y.time;
        }
        return false;
    };
    // Members that compare equal stay in archive order when ascending. Reversing afterwards turns
    // ties round as well: a, b and c with sizes 5, 5 and 9 show as c, b, a when descending.
    std::stable_sort(mVisible.begin(), mVisible.end(), order);
    if (mDescending) std::reverse(mVisible.begin(), mVisible.end());
}

const KegDirEntry& CKegViewerModel::visibleEntry(int listIndex) const
{
    return mArchive.entry(mVisible.at(static_cast<size_t>(listIndex)));
}

SMemberRow CKegViewerModel::row(int listIndex) const
{
    const KegDirEntry& entry = visibleEntry(listIndex);
    return {std::string(filePart(entry.name)), std::string(folderPart(entry.name)), formatThousands(entry.size),
            formatFileTime(entry.time)};
}

void CKegViewerModel::setSelected(int listIndex, bool selected)
{
    if (listIndex < 0 || listIndex >= visibleCount()) return;
    mSelected[static_cast<size_t>(listIndex)] = selected ? 1 : 0;
    // Marks the status text as out of date without recounting, so that refreshStatus can sum up
    // once after a batch of changes.
    mSelectionChanged = true;
}

void CKegViewerModel::selectAll()
{
    std::fill(mSelected.begin(), mSelected.end(), 1);
    mSelectionChanged = true;
}

bool CKegViewerModel::isSelected(int listIndex) const
{
    return listIndex >= 0 && listIndex < visibleCount() && mSelected[static_cast<size_t>(listIndex)] != 0;
}

int CKegViewerModel::selectedCount() const
{
    return static_cast<int>(std::count(mSelected.begin(), mSelected.end(), 1));
}

void CKegViewerModel::refreshStatus()
{
    if (mSelectionChanged) updateStatus();
}

void CKegViewerModel::updateStatus()
{
    mSelectionChanged = false;
    if (!mArchive.isMounted()) {
        mStatus = "No KEG file opened.";
        return;
    }
    // The total is kept in 64 bits: members of an archive can add up to more
    // than a 32-bit count holds.
    const int selected = selectedCount();
    int64_t total = 0;
    // With nothing selected the total covers every visible member. Sizes 1000, 2000 and 3000 give
    // 6000, or 2000 when just the second is selected.
    for (int i = 0; i < visibleCount(); ++i)
        if (selected == 0 || isSelected(i)) total += visibleEntry(i).size;
    char text[128];
    if (selected > 0)
        std::snprintf(text, sizeof text, "%d files selected, totaling %s bytes", selected,
                      formatThousands(total).c_str());
    else
        std::snprintf(text, sizeof text, "%d files totaling %s bytes", visibleCount(), formatThousands(total).c_str());
    mStatus = text;
}

std::string CKegViewerModel::caption() const
{
    return mArchive.isMounted() ? mArchive.archivePath() : "casklook";
}

bool CKegViewerModel::verifyCrcCommand()
{
    mStatus = "Checking CRC...";
    const bool ok = mArchive.verifyCRC();
    platform::showMessageBox("casklook", ok ? "CRC check OK" : "CRC check failed");
    updateStatus();
    return ok;
}

bool CKegViewerModel::extractSelected(const DestinationPrompt& prompt)
{
    if (selectedCount() == 0) {
        reportError("No files selected");
        return false;
    }
    std::string folder = mExtractFolder;
    bool recreate = mRecreateFolders;
    // The prompt edits local copies, so cancelling leaves the remembered folder and option as they
    // were.
    if (!prompt(folder, recreate)) return false;
    mExtractFolder = folder;
    mRecreateFolders = recreate;
    for (int i = 0; i < visibleCount(); ++i) {
        if (!isSelected(i)) continue;
        std::string resultPath;
        // The first failure ends the run; members already extracted stay in the folder.
        if (!extractMember(i, folder, resultPath, recreate)) return false;
    }
    return true;
}

bool CKegViewerModel::extractMember(int listIndex, const std::string& folder, std::string& resultPath,
                                    bool recreateFolders)
{
    if (listIndex < 0 || listIndex >= visibleCount()) return false;
    const mode_t everyone = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    return extractArchiveMember(mArchive, visibleEntry(listIndex), folder, recreateFolders, everyone, resultPath);
}

bool CKegViewerModel::openMember(int listIndex)
{
    if (listIndex < 0 || listIndex >= visibleCount()) return false;
    const KegDirEntry& member = visibleEntry(listIndex);
    // The check comes before extraction, so a member refused here is not written to disk.
    if (isRunnableFile(member.name, firstBytes(mArchive, member))) {
        reportError("Can't open %s:\nfiles of this kind run as programs", member.name);
        return false;
    }
    const std::string& folder = mOpenFolder.path();
    if (folder.empty()) {
        reportError("Can't create a temporary folder for %s", member.name);
        return false;
    }
    std::string path;
    // The file goes straight into the private folder under its file name alone, readable and
    // writable by its owner. Without an mShellOpen handler, a successful extraction is enough to
    // return true.
    if (!extractArchiveMember(mArchive, member, folder, false, S_IRUSR | S_IWUSR, path)) return false;
    if (!mShellOpen) return true;
    std::string reason;
    if (mShellOpen(path, reason)) return true;
    reportError("Can't execute %s:\n%s", path.c_str(), reason.c_str());
    return false;
}

}  // namespace casklook
