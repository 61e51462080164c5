// Handing the heap's free pages back to the system after a scene load.
#pragma once

namespace engine::sdl {

// A scene load frees megabytes of scratch (parsed content, meshes merged before upload) in
// blocks the C allocator keeps for later; this gives their pages back, so a race's resident
// memory is what it holds. A no-op where the C library has no such call.
void ReturnFreedMemory();

}  // namespace engine::sdl
