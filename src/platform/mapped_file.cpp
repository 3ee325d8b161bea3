#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::~MappedFile() { close(); }

void MappedFile::close()
{
    if (mData) ::munmap(mData, mSize);
    mData = nullptr;
    mSize = 0;
}

bool MappedFile::open(const std::string& hostPath)
{
    close();
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok && status.st_size > 0) {
        const size_t size = static_cast<size_t>(status.st_size);
        // The pages are taken in one go: the reader walks the whole file, and
        // a fault for each page costs more than filling the table at once.
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data == MAP_FAILED) {
            ok = false;
        } else {
            ::madvise(data, size, MADV_SEQUENTIAL);
            mData = data;
            mSize = size;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace platform
