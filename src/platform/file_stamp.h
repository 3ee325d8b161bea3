#pragma once
// What tells one state of a file or folder from another (its identity, size
// and modification time), for keeping what was read from it while it stays
// the same.
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

struct SFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    static SFileStamp of(const struct stat& status);
    bool operator==(const SFileStamp& other) const;
};

// The clock the file system stamps changes with; read it before reading a
// file whose stamp was taken.
timespec changeClock();

// Whether every change after a reading that began at `readAt` moves the
// stamp's modification time. A change in the same clock tick as the last one
// can keep its time; a time without nanoseconds may come from a file system
// that keeps whole seconds, which gets two seconds of margin.
bool isSettled(const SFileStamp& stamp, const timespec& readAt);

}  // namespace platform
