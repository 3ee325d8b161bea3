#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
std::string gLockFolder;
}

void InstanceLock::setFolder(const std::string& folder) { gLockFolder = folder; }

std::string InstanceLock::pathFor(const std::string& name)
{
    std::string folder = gLockFolder;
    if (folder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        folder = runtime && *runtime ? runtime : "/tmp";
    }
    // Only letters and digits go into the file name; the rest becomes '-'.
    std::string file;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        file += plain ? c : '-';
    }
    return folder + "/" + file + "-" + std::to_string(::geteuid()) + ".lock";
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& name)
{
    release();
    // Private to the user (the name holds the user id, the file is 0600). In
    // a shared folder such as /tmp another user may have made the file, or a
    // link in its place, first: a lock that is not ours cannot keep us out.
    int fd = ::open(pathFor(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    struct stat status;
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid() || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return !taken;
    }
    mFd = fd;
    return true;
}

void InstanceLock::release()
{
    if (mFd < 0) return;
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    mFd = -1;
}

}  // namespace platform
