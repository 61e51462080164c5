// The free heap pages given back through glibc's malloc_trim.
#include "engine/sdl/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::sdl {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace engine::sdl
