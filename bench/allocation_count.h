#pragma once
// Counts the allocations a benchmark's frames make: the program's global
// operator new counts while gCountingNew is set. Include it in one source of
// a benchmark program only: it replaces the program's allocation operators.
#include <atomic>
#include <cstdlib>
#include <new>

// The replacements free with free() what their operator new took with
// malloc(); GCC, seeing both, takes that pairing for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<bool> gCountingNew{false};
inline std::atomic<long> gFrameAllocations{0};

void* operator new(std::size_t size)
{
    if (gCountingNew) ++gFrameAllocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (gCountingNew) ++gFrameAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

#pragma GCC diagnostic pop
