#pragma once
// Helpers the stream kinds share to cut a line out of raw bytes.

#include <cstdint>
#include <cstring>

namespace stream_line {

// Copies `length` bytes of a line into a caller's buffer of `capacity` bytes,
// cut at the capacity and NUL-terminated.
inline void copyOut(const char* line, int32_t length, char* buffer, int capacity)
{
    if (capacity <= 0) return;
    int32_t n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(buffer, line, static_cast<size_t>(n));
    buffer[n] = '\0';
}

// How many bytes of a line a reader takes at once: the kind's own limit, but
// never more than the caller's buffer holds, so that nothing is dropped
// between the pieces of an over-long line.
inline int32_t lineLimit(int32_t kindLimit, int capacity)
{
    int32_t room = capacity - 1;
    if (room < 1) room = 1;
    return kindLimit < room ? kindLimit : room;
}

} // namespace stream_line
