/*
 * Turns names into host paths and asks the file system about them. lookupFile and fileTime resolve
 * letter case through platform::resolvePath and then stat the result, so a failure at either step
 * ends in the same "no file" answer. setFileTime hands its path to the system as it stands,
 * without resolving it.
 */
#include "casklook/file_info.h"

#include "foundation/archives/keg_support.h"
#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace casklook {
namespace {

std::string joinName(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder + "/" + name;
}

bool statFile(const std::string& name, struct stat& status)
{
    if (name.empty()) return false;
    // Only regular files count: a directory of that name is answered like a missing file.
    return ::stat(platform::resolvePath(name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::optional<std::string> resolveFullPath(const std::string& name)
{
    if (name.empty()) return std::nullopt;
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(platform::resolvePath(name), error);
    if (error) return std::nullopt;
    // Works on the text alone, without following links: "/a/./b/../c" becomes "/a/c".
    return full.lexically_normal().string();
}

bool lookupFile(KegFileInfo& info)
{
    std::optional<std::string> full = resolveFullPath(info.name);
    struct stat status;
    if (!full || !statFile(*full, status)) return false;
    // Written only after both checks have passed, so a failed lookup leaves info as it was.
    info.path = *full;
    info.offset = 0;
    info.size = static_cast<int32_t>(status.st_size);
    info.inArchive = 0;
    info.time = static_cast<int32_t>(status.st_mtime);
    info.archiveTime = info.time;
    return true;
}

int64_t fileLength(const std::string& folder, const std::string& name)
{
    return kegDiskFileSize(joinName(folder, name).c_str());
}

int32_t fileTime(const std::string& folder, const std::string& name)
{
    struct stat status;
    if (!statFile(joinName(folder, name), status)) return 0;
    return static_cast<int32_t>(status.st_mtime);
}

bool setFileTime(const std::string& path, int32_t time)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace casklook
