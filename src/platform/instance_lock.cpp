#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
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
    return folder + "/" + file + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& name)
{
    release();
    int fd = ::open(pathFor(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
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
