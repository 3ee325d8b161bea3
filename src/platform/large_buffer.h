#pragma once
// An allocator for buffers of many megabytes (whole images, terrain grids).
// Such a buffer is aligned to 2 MiB and the kernel is asked to back it with
// huge pages: touching a fresh 64 MiB buffer then costs a few dozen page
// faults instead of sixteen thousand, which on a virtual machine is most of
// the time an image takes to read. Smaller buffers come from operator new.
#include <cstddef>
#include <new>

namespace platform {

inline constexpr std::size_t kLargeBufferAlignment = std::size_t{2} << 20;

// Bytes from the aligned allocation; nullptr when it fails.
void* allocateLargeBuffer(std::size_t bytes);
void releaseLargeBuffer(void* buffer, std::size_t bytes);

template <typename T>
struct LargeBufferAllocator {
  using value_type = T;

  LargeBufferAllocator() = default;
  template <typename U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kLargeBufferAlignment) return static_cast<T*>(::operator new(bytes));
    void* buffer = allocateLargeBuffer(bytes);
    if (!buffer) throw std::bad_alloc();
    return static_cast<T*>(buffer);
  }

  void deallocate(T* pointer, std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kLargeBufferAlignment)
      ::operator delete(pointer);
    else
      releaseLargeBuffer(pointer, bytes);
  }

  template <typename U>
  bool operator==(const LargeBufferAllocator<U>&) const {
    return true;
  }
};

}  // namespace platform
