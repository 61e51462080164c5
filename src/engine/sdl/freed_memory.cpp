// The free heap pages given back through glibc's malloc_trim.
#include "engine/sdl/freed_memory.h"

// Included whatever the C library, as only its own headers say whether it is glibc.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace engine::sdl {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace engine::sdl
