#pragma once
// A file's bytes mapped read-only into memory. A reader that goes through a
// large file once takes its pages straight from the system's file cache
// instead of copying them into memory of its own, whose every new page costs
// a fault to fill; for a file of megabytes that is most of the time a
// conversion takes.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the host path names no regular file or it cannot be opened
    // or mapped. An empty file opens with no bytes. Opening again first lets
    // the earlier file go.
    bool open(const std::string& hostPath);
    void close();
    // The bytes as they were when the file was opened; the file must not be
    // shortened while they are in use.
    std::string_view bytes() const { return {static_cast<const char*>(mData), mSize}; }

private:
    void* mData = nullptr;
    size_t mSize = 0;
};

}  // namespace platform
