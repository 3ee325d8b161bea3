/*
 * Reduces a stat result to the few fields compared one by one, and judges from a clock time taken
 * before the reading whether a later change must show in the stamp.
 */
#include "platform/file_stamp.h"

namespace platform {

SFileStamp SFileStamp::of(const struct stat& status)
{
    SFileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    return stamp;
}

bool SFileStamp::operator==(const SFileStamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

timespec changeClock()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

bool isSettled(const SFileStamp& stamp, const timespec& readAt)
{
    const timespec& modified = stamp.modified;
    // A whole-second time of 100 settles only when the reading began at second 103 or later.
    if (modified.tv_nsec == 0) return modified.tv_sec + 2 < readAt.tv_sec;
    return modified.tv_sec < readAt.tv_sec || (modified.tv_sec == readAt.tv_sec && modified.tv_nsec < readAt.tv_nsec);
}

}  // namespace platform
