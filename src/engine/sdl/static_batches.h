// The scene's static meshes merged per material once it is loaded, cut into chunks that are
// culled and simplified with distance on their own; merged again only when one of them changes.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/components.h"
#include "engine/sdl/gpu_mesh.h"
#include "engine/sdl/scenery_detail.h"
#include "engine/sdl/view_frustum.h"

namespace engine {
class Object;
}

namespace engine::sdl {

// A few neighbouring objects of a chunk, in its ranges: a run of chunks drawn as one call starts
// at its first chunk's first piece in view and ends with its last chunk's last one.
struct ChunkPiece {
  WorldBox box;
  GLsizei offset = 0, count = 0;        // within the chunk's near range
  GLsizei farOffset = 0, farCount = 0;  // and within its far range
};

// A run of a batch's triangles lying close together (a stretch of track): culled as one, and
// drawn from the batch's far mesh when far from the camera (the same range when it has none).
struct Chunk {
  WorldBox box;
  GLsizei first = 0, count = 0;
  GLsizei farFirst = 0, farCount = 0;
  float largest = 0.0f;  // the largest extent of any one of its objects
  FarError farError;     // how far its far triangles stray from its near ones, at most
  std::vector<ChunkPiece> pieces;
};

struct StaticBatch {
  std::shared_ptr<Material> material;
  GpuMesh mesh;
  std::vector<Chunk> chunks;
  bool withFar = false;  // the chunks' far ranges lie in a far mesh behind the near one
};

class StaticBatches {
 public:
  StaticBatches() = default;
  ~StaticBatches() { Clear(); }
  StaticBatches(const StaticBatches&) = delete;
  StaticBatches& operator=(const StaticBatches&) = delete;

  // A static object with a mesh, in scene order; Build merges them.
  void Add(const Object& object);
  // Merges every shown member anew (the GL context current), small things first, as they stand
  // at the scene's scenery stamp `sceneryStamp`.
  void Build(std::uint64_t sceneryStamp);
  // Whether a member may have moved, been shown, hidden or given another material since the
  // last Build: the scene's scenery stamp has grown since. One comparison a frame, however
  // many thousand members a track has.
  bool Stale(std::uint64_t sceneryStamp) const { return sceneryStamp != builtAt_; }
  // Releases the batches and forgets the members.
  void Clear();

  const std::vector<StaticBatch>& Batches() const { return batches_; }

 private:
  void Release();

  std::vector<const Object*> members_;
  std::uint64_t builtAt_ = 0;
  std::vector<StaticBatch> batches_;
};

}  // namespace engine::sdl
