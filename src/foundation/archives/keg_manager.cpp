/*
 * Routes file access through an ordered list of archives before falling back to the disk. The free
 * functions join folder and name and forward to the current manager, or go straight to the disk
 * when there is none. Handles from open and openDirect are private and end with fclose; those from
 * openCached may belong to mOpenFiles and must come back through close. Unmounting and release
 * also settle these pooled handles. Nothing here locks, so calls from several threads must not
 * overlap.
 */
#include "foundation/archives/keg_manager.h"

#include "foundation/archives/flight_keg.h"
#include "foundation/archives/keg_support.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

CKegManager* gKegManager = nullptr;
// The program's one manager lives beside the global pointer, so that every
// program that opens a data file has it, constructed before its entry.
CFlightKeg gFlightKeg;
void (*gKegUnmountHook)() = nullptr;

namespace {

// Stamps of the reusable handles, from one counter for the whole program.
uint64_t gKegStampCounter = 0;

bool isReadMode(const char* mode)
{
    return mode != nullptr && mode[0] == 'r';
}

// A disk file's size as the 32-bit size fields hold it; -1 when there is none.
int32_t diskFileSize(const std::string& path)
{
    int64_t size = kegDiskFileSize(path.c_str());
    if (size < 0) return -1;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

}  // namespace

CKegOpenFile::~CKegOpenFile()
{
    if (file != nullptr) std::fclose(file);
}

CKegManager::CKegManager() : mPreviousManager(gKegManager)
{
    // Managers nest: the newest takes the global and remembers the one it displaced for release to
    // restore.
    gKegManager = this;
}

CKegManager::~CKegManager()
{
    release();
}

void CKegManager::mountSystemArchives() {}

bool CKegManager::mount(const char* path, bool required, const char* expectedVolumeName)
{
    if (findByPath(path) != nullptr) return true;

    auto archive = std::make_unique<CKegFile>(path, required);
    // An archive that did not open is refused before its (empty) volume name is
    // compared, so that a missing file is never reported as mounted because some
    // other archive has no volume name either.
    if (!archive->isMounted()) return false;
    // Catches an archive already mounted under another spelling: "system\zav2k" differs from the
    // stored SYSTEM\ZAV2K.KGX, so findByPath misses it, but the volume name matches. The new
    // object is dropped and the call succeeds without consulting expectedVolumeName.
    if (findByVolumeName(archive->getVolumeName()) != nullptr) return true;
    if (expectedVolumeName != nullptr &&
        std::strcmp(expectedVolumeName, archive->getVolumeName()) != 0)
        return false;

    mArchives.push_back(std::move(archive));
    // Stable, so mount order survives within both groups: with A and a 'last' B mounted, adding C
    // gives A, B, C and then A, C, B. Lookups stop at the first hit, so this order decides which
    // archive supplies a shared name.
    std::stable_partition(mArchives.begin(), mArchives.end(), [](const auto& a) {
        return a->getOrderTag() != kKegOrderLast;
    });
    return true;
}

void CKegManager::unmount(const char* path)
{
    // Handles keep the archive's stored (upper-case) path; the caller may
    // write it in any case. A handle left open on the removed archive must
    // never serve a later archive of the same path (rebuilt and remounted):
    // idle ones are closed now, busy ones are cut loose and closed by kegClose.
    CKegFile* archive = findByPath(path);
    // Copied before the erase below, which frees the archive together with its path text. Without
    // such an archive the caller's path is used, so leftover handles on it are still dealt with.
    const std::string removed = archive != nullptr ? archive->getPath() : kegUpper(path);
    if (archive != nullptr) {
        mArchives.erase(std::find_if(mArchives.begin(), mArchives.end(),
                                     [archive](const auto& a) { return a.get() == archive; }));
    }
    std::erase_if(mOpenFiles, [&removed](const auto& open) {
        return !open->busy && kegUpper(open->archivePath.c_str()) == removed;
    });
    // The idle matches are gone by now, so what still matches is in a caller's hands; closing it
    // here would leave that caller with a dead FILE pointer.
    for (auto& open : mOpenFiles)
        if (kegUpper(open->archivePath.c_str()) == removed) open->orphaned = true;
    if (gKegUnmountHook != nullptr) gKegUnmountHook();
}

void CKegManager::mountSystemArchivesIfNone()
{
    if (mArchives.empty()) mountSystemArchives();
}

void CKegManager::release()
{
    mArchives.clear();
    // Closes busy handles too, through ~CKegOpenFile, so callers must be finished with theirs
    // before release.
    mOpenFiles.clear();
    if (mListFile != nullptr) {
        std::fclose(mListFile);
        mListFile = nullptr;
    }
    // Only the current manager hands the global back, so that releasing twice
    // (engine shut-down, then the destructor) cannot undo a newer manager.
    if (gKegManager == this) gKegManager = mPreviousManager;
}

CKegFile* CKegManager::findByPath(const char* path) const
{
    const std::string wanted = kegUpper(path);
    for (const auto& archive : mArchives)
        if (kegUpper(archive->getPath()) == wanted) return archive.get();
    return nullptr;
}

CKegFile* CKegManager::findByVolumeName(const char* volumeName) const
{
    const std::string wanted = kegUpper(volumeName);
    for (const auto& archive : mArchives)
        if (kegUpper(archive->getVolumeName()) == wanted) return archive.get();
    return nullptr;
}

FILE* CKegManager::open(const char* name, const char* mode)
{
    const std::string upper = kegUpper(name);
    (void)mode;
    for (const auto& archive : mArchives)
        if (const SKegMember* member = archive->findMember(upper.c_str())) return archive->openMember(*member);
    return nullptr;
}

// The handle is not entered in mOpenFiles, so it is never reused and unmount leaves it open.
FILE* CKegManager::openDirect(const char* folder, const char* name, const char* mode)
{
    const std::string path = kegMakePath(folder, name);
    if (isReadMode(mode)) {
        FILE* file = open(path.c_str(), mode);
        if (file != nullptr) return file;
    }
    return kegOpenDisk(path.c_str(), mode);
}

FILE* CKegManager::openCached(const char* path, const char* mode)
{
    const std::string upper = kegUpper(path);
    if (isReadMode(mode)) {
        for (const auto& archive : mArchives) {
            const SKegMember* member = archive->findMember(upper.c_str());
            if (member == nullptr) continue;

            // A pooled handle is open on the whole archive file and so serves any of its members.
            // The archive path and the first two mode characters must agree, so "r" and "rb" do
            // not share a handle.
            for (const auto& open : mOpenFiles) {
                if (open->busy || open->orphaned || open->archivePath != archive->getPath()) continue;
                if (open->mode[0] != mode[0] || open->mode[1] != mode[1]) continue;
                // The previous user may have left error flags and any position behind. The offset
                // counts from the start of the archive file, and nothing stops a read at the
                // member's end, so the caller must keep to its size.
                std::clearerr(open->file);
                std::fseek(open->file, member->offset, SEEK_SET);
                open->busy = true;
                open->stamp = ++gKegStampCounter;
                return open->file;
            }

            // Makes room by closing the idle handle with the smallest stamp: of idle stamps 7, 3
            // and 9, the 3 goes. Busy handles count towards the 50 but are skipped, so with 50
            // busy ones nothing is closed and the list grows.
            if (mOpenFiles.size() >= kMaxIdleHandles) {
                auto oldest = mOpenFiles.end();
                for (auto it = mOpenFiles.begin(); it != mOpenFiles.end(); ++it)
                    if (!(*it)->busy && (oldest == mOpenFiles.end() || (*it)->stamp < (*oldest)->stamp))
                        oldest = it;
                if (oldest != mOpenFiles.end()) mOpenFiles.erase(oldest);
            }

            auto open = std::make_unique<CKegOpenFile>();
            open->file = archive->openMember(*member);
            open->archivePath = archive->getPath();
            open->mode[0] = mode[0];
            open->mode[1] = mode[1];
            open->busy = true;
            open->stamp = ++gKegStampCounter;
            FILE* file = open->file;
            mOpenFiles.push_back(std::move(open));
            return file;
        }
    }
    return kegOpenDisk(upper.c_str(), mode);
}

void CKegManager::close(FILE* file)
{
    if (file == nullptr) return;
    for (const auto& open : mOpenFiles) {
        if (open->file != file) continue;
        if (open->orphaned) {
            // Erasing destroys the entry, whose destructor closes the file. The loop must end here
            // because the erase invalidates its iterators.
            std::erase_if(mOpenFiles, [file](const auto& o) { return o->file == file; });
            return;
        }
        std::clearerr(file);
        open->busy = false;
        return;
    }
    std::fclose(file);
}

int32_t CKegManager::getFileSize(const char* name)
{
    const std::string upper = kegUpper(name);
    for (const auto& archive : mArchives)
        if (const SKegMember* member = archive->findMember(upper.c_str())) return member->size;
    return diskFileSize(upper);
}

// Passes the name on as given, while open and getFileSize upper-case it first, so callers supply
// upper case.
bool CKegManager::contains(const char* name) const
{
    for (const auto& archive : mArchives)
        if (archive->findMember(name) != nullptr) return true;
    return false;
}

void CKegManager::collectFiles(const char* prefix, const char* extension, StringList& out) const
{
    for (const auto& archive : mArchives) archive->collectFiles(prefix, extension, out);
}

// ART and TILEGRN.RAW give ART\TILEGRN.RAW, while WORLD\EDITTEMP.SIT already carries its folder
// and comes back unchanged. A null name counts as empty.
std::string kegMakePath(const char* folder, const char* name)
{
    const std::string file = name ? name : "";
    if (folder == nullptr || folder[0] == '\0' || file.find('\\') != std::string::npos) return file;
    return std::string(folder) + "\\" + file;
}

FILE* kegOpenDirect(const char* folder, const char* name, const char* mode)
{
    const std::string path = kegMakePath(folder, name);
    if (gKegManager != nullptr) {
        FILE* file = gKegManager->openDirect(folder, name, mode);
        if (file != nullptr) return file;
    }
    return kegOpenDisk(path.c_str(), mode);
}

// Ending a pooled handle with fclose instead of kegClose would leave its entry busy for good,
// holding a dead pointer.
FILE* kegOpen(const char* folder, const char* name, const char* mode)
{
    const std::string path = kegMakePath(folder, name);
    if (gKegManager != nullptr) return gKegManager->openCached(path.c_str(), mode);
    return kegOpenDisk(path.c_str(), mode);
}

void kegClose(FILE* file)
{
    if (gKegManager != nullptr) {
        gKegManager->close(file);
        return;
    }
    if (file != nullptr) std::fclose(file);
}

int32_t kegGetFileSize(const char* folder, const char* name)
{
    const std::string path = kegMakePath(folder, name);
    if (gKegManager != nullptr) return gKegManager->getFileSize(path.c_str());
    return diskFileSize(path);
}

int32_t kegGetOpenFileSize(FILE* file, const char* folder, const char* name)
{
    const std::string path = kegMakePath(folder, name);
    // For an archive member fstat would report the length of the whole archive file, so the size
    // comes from the directory.
    if (gKegManager != nullptr && gKegManager->contains(kegUpper(path.c_str()).c_str()))
        return gKegManager->getFileSize(path.c_str());
    struct stat status;
    if (file == nullptr || ::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(status.st_size);
}

bool kegFileExists(const char* folder, const char* name)
{
    // A private handle, so the check neither takes a pooled handle nor pushes one out.
    FILE* file = kegOpenDirect(folder, name, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}
