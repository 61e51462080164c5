// Handing the heap's free pages back to the system during a window run.
#pragma once

namespace engine::sdl {

// A scene load frees megabytes of scratch (parsed content, meshes merged before upload), and
// drawing frees memory in pieces, in blocks the C allocator keeps for later; this gives their
// pages back, so a race's resident memory is what it holds. A no-op where the C library has no
// such call.
void ReturnFreedMemory();

}  // namespace engine::sdl
