#include "platform/replace_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::atomic<unsigned> gTemporaryCounter{0};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The file a path names once symbolic links are followed: replacing a link
// must update the file it points to and keep the link. Relative link targets
// count from the link's own folder; a loop of links gives up and leaves the
// path as it was.
std::string followLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::string target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 0) + 256, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) return path;
        target.resize(static_cast<size_t>(length));
        if (target[0] != '/') {
            size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
    return path;
}

// The temporary file of a replacement of `base` in `folder`:
// ".<base>.<pid>.<n>.tmp".
std::string temporaryName(const std::string& folder, const std::string& base, long pid, unsigned n)
{
    return folder + "." + base + "." + std::to_string(pid) + "." + std::to_string(n) + ".tmp";
}

// Removes the temporary files of replacements of `base` that a process which
// no longer runs left behind (a crash or a kill in the middle of a save);
// those of a process still running may be its save in progress.
void removeAbandonedTemporaries(const std::string& folder, const std::string& base)
{
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return;
    const std::string prefix = "." + base + ".";
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        // The rest is "<pid>.<n>": both all digits.
        const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const size_t dot = rest.find('.');
        if (dot == 0 || dot == std::string::npos || dot + 1 == rest.size()) continue;
        if (rest.find_first_not_of("0123456789.") != std::string::npos || rest.find('.', dot + 1) != std::string::npos)
            continue;
        if (rest.size() - dot > 11 || dot > 10) continue;
        const long pid = std::stol(rest.substr(0, dot));
        if (pid == ::getpid()) continue;
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
        ::unlink((folder + name).c_str());
    }
    ::closedir(directory);
}

}  // namespace

PendingFile::~PendingFile() { discard(); }

bool PendingFile::create(const std::string& linkPath)
{
    discard();
    const std::string hostPath = followLinks(linkPath);
    size_t slash = hostPath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);

    removeAbandonedTemporaries(folder, base);
    // A hidden name unique to this process and call, next to the target so
    // the rename stays on one file system.
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        mTemporary = temporaryName(folder, base, ::getpid(), gTemporaryCounter.fetch_add(1));
        mFd = ::open(mTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (mFd < 0 && errno != EEXIST) break;
    }
    if (mFd < 0) {
        mError = errno;
        mTemporary.clear();
        return false;
    }
    mTarget = hostPath;
    mFailed = false;
    mError = 0;
    // The replacement keeps the permissions of the file it replaces.
    struct stat target;
    if (::stat(hostPath.c_str(), &target) == 0) ::fchmod(mFd, target.st_mode & 07777);
    return true;
}

bool PendingFile::write(std::string_view bytes)
{
    if (mFd < 0 || mFailed) return false;
    if (!writeAll(mFd, bytes)) {
        mFailed = true;
        mError = errno;
    }
    return !mFailed;
}

bool PendingFile::commit()
{
    if (mFd < 0) return false;
    bool ok = !mFailed;
    if (::close(mFd) != 0 && ok) {
        ok = false;
        mError = errno;
    }
    mFd = -1;
    if (ok && ::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        ok = false;
        mError = errno;
    }
    if (!ok) ::unlink(mTemporary.c_str());
    mTemporary.clear();
    return ok;
}

void PendingFile::discard()
{
    if (mFd < 0) return;
    ::close(mFd);
    mFd = -1;
    ::unlink(mTemporary.c_str());
    mTemporary.clear();
}

bool replaceFileContents(const std::string& hostPath, std::string_view bytes, int* error)
{
    PendingFile file;
    const bool written = file.create(hostPath) && file.write(bytes) && file.commit();
    if (!written && error) *error = file.error();
    return written;
}

}  // namespace platform
