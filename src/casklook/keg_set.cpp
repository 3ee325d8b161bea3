/*
 * Keeps the mounted archives in a list whose order decides which one answers for a name held by
 * several. Each archive is owned by the list and joins it only after mounting. Failures to mount
 * end the program, so callers get no error back.
 */
#include "casklook/keg_set.h"

#include "casklook/error_report.h"
#include "casklook/file_info.h"
#include "platform/path.h"

#include <algorithm>
#include <new>

namespace casklook {

bool CKegSet::findFile(const std::string& name, KegFileInfo& info)
{
    for (const std::unique_ptr<CKegFile>& archive : mFiles) {
        int index = archive->findEntry(name);
        if (index < 0) continue;
        info.name = name;
        archive->getFileInfo(index, info);
        return true;
    }
    return false;
}

void CKegSet::mount(const std::string& path)
{
    // Tested before adding: the hundredth archive is accepted, the next is fatal.
    if (count() >= kMaxKegFiles) fatalError("Too many .KEG files at once!");
    std::unique_ptr<CKegFile> archive(new (std::nothrow) CKegFile);
    if (!archive) fatalError("Out of memory!");
    if (!archive->mount(path)) fatalError("Can't mount %s", path.c_str());
    mFiles.push_back(std::move(archive));
}

void CKegSet::unmount(const std::string& path)
{
    KegFileInfo info;
    info.name = path;
    if (!lookupFile(info)) return;
    std::erase_if(mFiles, [&](const std::unique_ptr<CKegFile>& archive) {
        return platform::equalIgnoringCase(archive->archivePath(), info.path);
    });
}

void CKegSet::remountAll()
{
    for (std::unique_ptr<CKegFile>& archive : mFiles) {
        // A copy is needed: CKegFile::mount takes a reference and first clears the reader's own
        // path, which would empty the argument too.
        const std::string path = archive->archivePath();
        if (!archive->mount(path)) fatalError("Can't re-mount %s", path.c_str());
    }
}

}  // namespace casklook
