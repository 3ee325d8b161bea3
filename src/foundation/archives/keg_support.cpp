/*
 * Does the archive layer's work on the real disk: program paths pass through platform::resolvePath
 * before a system call sees them, and a missing file or folder comes back as null, -1 or an empty
 * list. kegFieldLength stands apart and measures text in fixed-size fields.
 */
#include "foundation/archives/keg_support.h"

#include "platform/path.h"

#include <sys/stat.h>

#include <cstring>

FILE* kegOpenDisk(const char* path, const char* mode)
{
    if (path == nullptr || path[0] == '\0' || mode == nullptr) return nullptr;
    FILE* file = std::fopen(platform::resolvePath(path).c_str(), mode);
    // A folder opens for reading here but not on the file system the program
    // was written for; callers take any handle for a file.
    struct stat status;
    if (file != nullptr && (::fstat(::fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Stricter than kegOpenDisk, which refuses just folders: a device may open there yet has size -1
// here.
int64_t kegDiskFileSize(const char* path)
{
    if (path == nullptr || path[0] == '\0') return -1;
    struct stat status;
    if (::stat(platform::resolvePath(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<int64_t>(status.st_size);
}

std::vector<SKegDiskEntry> kegListFolder(const char* path, std::string* identity)
{
    std::vector<SKegDiskEntry> result;
    const std::string host = platform::resolvePath(path ? path : ".");
    struct stat status;
    if (::stat(host.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        if (identity != nullptr) *identity = host;
        return result;
    }
    // Device and inode identify the folder itself, so two spellings of its path give the same
    // text, such as "2049:77".
    if (identity != nullptr)
        *identity = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    for (platform::DirectoryEntry& entry : platform::listDirectory(path ? path : "."))
        result.push_back({std::move(entry.name), entry.isDirectory});
    return result;
}

// Text that fills its field has no NUL and yields the full size: in 32 bytes, "A.RAW" gives 5 and
// 32 letters give 32.
size_t kegFieldLength(const unsigned char* field, size_t size)
{
    const void* nul = std::memchr(field, 0, size);
    return nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - field) : size;
}
