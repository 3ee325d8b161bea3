#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {

void* allocateLargeBuffer(std::size_t bytes) {
  // aligned_alloc wants a whole number of alignments.
  const std::size_t rounded = (bytes + kLargeBufferAlignment - 1) / kLargeBufferAlignment * kLargeBufferAlignment;
  void* buffer = std::aligned_alloc(kLargeBufferAlignment, rounded);
  // Only advice: without huge pages the buffer works as any other.
  if (buffer) madvise(buffer, rounded, MADV_HUGEPAGE);
  return buffer;
}

void releaseLargeBuffer(void* buffer, std::size_t) { std::free(buffer); }

}  // namespace platform
