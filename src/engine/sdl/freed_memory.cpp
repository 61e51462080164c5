// Freed memory handed back through glibc's mallopt and malloc_trim.
#include "engine/sdl/freed_memory.h"

// Included whatever the C library, as only its own headers say whether it is glibc.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace engine::sdl {

void MapLargeBlocksApart() {
#if defined(__GLIBC__)
  // A fixed threshold also stops glibc from moving it up as large blocks are freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace engine::sdl
