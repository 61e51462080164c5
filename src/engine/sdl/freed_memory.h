// How the C allocator hands freed memory back to the system during a window run.
#pragma once

namespace engine::sdl {

// Large blocks (a software GPU's scratch of a megabyte or so, made and freed while drawing)
// are mapped on their own and unmapped when freed. Otherwise the C allocator raises its
// threshold after the first large block is freed and carves later ones from the heap, where
// the holes they leave keep the resident size creeping up over a long race. Call once at
// start; a no-op where the C library has no such setting.
void MapLargeBlocksApart();

// A scene load frees megabytes of scratch (parsed content, meshes merged before upload) in
// blocks the C allocator keeps for later; this gives their pages back, so a race's resident
// memory is what it holds. A no-op where the C library has no such call.
void ReturnFreedMemory();

}  // namespace engine::sdl
