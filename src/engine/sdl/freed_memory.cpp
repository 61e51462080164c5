// Freed memory handed back through glibc's mallopt and malloc_trim.
#include "engine/sdl/freed_memory.h"

#if defined(__GLIBC__)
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
