// The bytes the process holds allocated on its heap, as its allocator counts
// them: the sanitizers' allocator in a sanitizer build, the C library's
// otherwise (every arena, blocks of their own mapping included).  A test
// sees through it whether the program still holds storage it should have
// let go: what letting it go now gives back.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KIVO_HEAP_BYTES_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIVO_HEAP_BYTES_FROM_SANITIZER 1
#endif
#endif

#if defined(KIVO_HEAP_BYTES_FROM_SANITIZER)
// The sanitizer runtime's count (its sanitizer/allocator_interface.h, which
// not every compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline std::size_t heapBytes() {
#if defined(KIVO_HEAP_BYTES_FROM_SANITIZER)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// The bytes that calling release gives back to the heap; 0 when it gives
// back nothing (or takes more than it gives).
template <typename Release>
std::size_t bytesReleasedBy(Release&& release) {
  const std::size_t before = heapBytes();
  release();
  const std::size_t after = heapBytes();
  return before > after ? before - after : 0;
}

}  // namespace testsupport
