#include "foundation/containers/fast_memory.h"

#include <cstdint>
#include <cstring>

namespace {

// The value repeated in all eight bytes of a word.
inline uint64_t pattern(int value) { return 0x0101010101010101ull * static_cast<uint8_t>(value); }

// Bytes still to go before p reaches an eight-byte boundary (0..7).
inline std::size_t bytesToAlignment(const void* p) { return (8 - (reinterpret_cast<uintptr_t>(p) & 7)) & 7; }

// Short runs of 0..8 bytes, one byte at a time; the compiler turns these
// fixed-size loops into a handful of stores.
inline void fillShort(uint8_t* d, uint8_t v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) d[i] = v;
}

inline void copyShort(uint8_t* d, const uint8_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
}

}  // namespace

void fastFill(void* dest, int value, std::size_t count)
{
    auto* d = static_cast<uint8_t*>(dest);
    const auto byte = static_cast<uint8_t>(value);
    if (count <= 8) {
        fillShort(d, byte, count);
        return;
    }
    const std::size_t head = bytesToAlignment(d);
    fillShort(d, byte, head);
    d += head;
    count -= head;
    // count is at least 2 here (9 or more bytes less at most 7 of head).
    const uint64_t word = pattern(value);
    while (count > 8) {
        std::memcpy(d, &word, 8);  // aligned eight-byte store
        d += 8;
        count -= 8;
    }
    fillShort(d, byte, count);  // the last 1 to 8 bytes
}

void fastCopy(void* dest, const void* source, std::size_t count)
{
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(source);
    if (count <= 8) {
        copyShort(d, s, count);
        return;
    }
    const std::size_t head = bytesToAlignment(d);
    copyShort(d, s, head);
    d += head;
    s += head;
    count -= head;
    while (count > 8) {
        uint64_t word;
        std::memcpy(&word, s, 8);  // the source may be unaligned
        std::memcpy(d, &word, 8);
        d += 8;
        s += 8;
        count -= 8;
    }
    copyShort(d, s, count);
}

void fastStrCpy(char* dest, const char* source)
{
    // The length is measured first so that no block read runs past the
    // source's NUL into memory the source does not own.
    fastCopy(dest, source, std::strlen(source) + 1);
}
