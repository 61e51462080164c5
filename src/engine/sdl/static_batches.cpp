// Building the static batches: members merged per material, chunked along the track, a
// stretch's chunks side by side, the far mesh behind the near one in the same index buffer,
// and the batches ordered small to large.
#include "engine/sdl/static_batches.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <vector>

#include "engine/object.h"
#include "engine/sdl/hidden_caps.h"
#include "engine/sdl/material_merger.h"
#include "engine/sdl/scenery_detail.h"
#include "engine/sdl/shape_meshes.h"

namespace engine::sdl {

namespace {

// Scenery is cut into chunks of nearby objects in scene order (a track's builder writes it
// along the track), each culled against the view on its own.
constexpr int kChunkMembers = 32;
constexpr float kChunkExtent = 80.0f;  // world units across, at most, unless one object is larger
// A chunk in pieces of this many objects (two or three trees), culled on their own where a run
// of chunks drawn as one call begins or ends: the view's edges cut across chunks.
constexpr int kPieceMembers = 8;

// Scenery of one material may go round the track more than once in scene order (the
// cypresses' trunks, then the pines'). A chunk that does not touch the one before it in scene
// order, but lies this close to an earlier one, is moved to follow that one, so that a stretch
// of track's chunks lie side by side in the index buffer and a view along it draws them as one
// range. A chunk touching the one before it stays behind it: a row along the track stays whole.
constexpr float kSameStretch = 10.0f;

bool Touching(const WorldBox& a, const WorldBox& b) {
  const Vec3 apart = glm::max(glm::max(a.min - b.max, b.min - a.max), Vec3(0.0f));
  return glm::dot(apart, apart) <= kSameStretch * kSameStretch;
}

// Neighbours in `order` that touch: each pair a view along them may draw as one range.
int TouchingNeighbours(const std::vector<Chunk>& chunks, const std::vector<std::size_t>& order) {
  int touching = 0;
  for (std::size_t i = 1; i < order.size(); ++i) {
    touching += Touching(chunks[order[i - 1]].box, chunks[order[i]].box) ? 1 : 0;
  }
  return touching;
}

// The order the index buffer holds the chunks in: scene order, each chunk apart from the one
// before it moved behind the earliest chunk it touches, when that puts more touching chunks
// side by side (the second row along the track); scene order otherwise.
std::vector<std::size_t> StretchOrder(const std::vector<Chunk>& chunks) {
  std::list<std::size_t> moved;
  std::vector<std::list<std::size_t>::iterator> placed;
  placed.reserve(chunks.size());
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    std::size_t behind = c == 0 ? 0 : c - 1;
    if (c > 0 && !Touching(chunks[c - 1].box, chunks[c].box)) {
      for (std::size_t e = 0; e + 1 < c; ++e) {
        if (Touching(chunks[e].box, chunks[c].box)) {
          behind = e;
          break;
        }
      }
    }
    placed.push_back(c == 0 ? moved.insert(moved.end(), c)
                            : moved.insert(std::next(placed[behind]), c));
  }
  std::vector<std::size_t> order(chunks.size());
  for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
  std::vector<std::size_t> stretches(moved.begin(), moved.end());
  return TouchingNeighbours(chunks, stretches) > TouchingNeighbours(chunks, order) ? stretches
                                                                                   : order;
}

// The chunks' index ranges laid out again in `order`, the far mesh behind the near one as
// before; each chunk keeps its triangles.
void Reorder(std::vector<Chunk>& chunks, std::vector<std::uint32_t>& indices, bool withFar,
             const std::vector<std::size_t>& order) {
  std::vector<std::uint32_t> laid;
  laid.reserve(indices.size());
  std::vector<Chunk> reordered;
  reordered.reserve(chunks.size());
  auto append = [&](GLsizei first, GLsizei count) {
    const auto start = static_cast<GLsizei>(laid.size());
    laid.insert(laid.end(), indices.begin() + first, indices.begin() + first + count);
    return start;
  };
  for (std::size_t c : order) {
    reordered.push_back(chunks[c]);
    reordered.back().first = append(chunks[c].first, chunks[c].count);
  }
  for (Chunk& chunk : reordered) {
    chunk.farFirst = withFar ? append(chunk.farFirst, chunk.farCount) : chunk.first;
  }
  indices = std::move(laid);
  chunks = std::move(reordered);
}

// The batch of one merged group, its members cut into chunks in order.
StaticBatch ChunkedBatch(MaterialMerger::Group& group) {
  // The far mesh, when worth it, follows the near one in the same index buffer.
  const bool withFar = WorthAFarMesh(group.mesh.indices.size(), group.farIndices.size());
  const auto farStart = static_cast<GLsizei>(group.mesh.indices.size());
  if (withFar) {
    group.mesh.indices.insert(group.mesh.indices.end(), group.farIndices.begin(),
                              group.farIndices.end());
  }
  StaticBatch batch{group.material, {}, {}, withFar};
  GLsizei first = 0, farFirst = farStart;
  int inChunk = 0;
  for (const auto& [box, count, farCount, farError] : group.members) {
    WorldBox grown = batch.chunks.empty() ? box : batch.chunks.back().box;
    grown.Add(box);
    const Vec3 extent = grown.max - grown.min;
    if (batch.chunks.empty() || inChunk == kChunkMembers ||
        std::max(extent.x, extent.z) > kChunkExtent) {
      batch.chunks.push_back({box, first, 0, withFar ? farFirst : first, 0, 0.0f, {}, {}});
      inChunk = 0;
    } else {
      batch.chunks.back().box = grown;
    }
    Chunk& chunk = batch.chunks.back();
    const Vec3 size = box.max - box.min;
    chunk.largest = std::max({chunk.largest, size.x, size.y, size.z});
    chunk.farError.Add(farError);
    if (inChunk % kPieceMembers == 0) {
      chunk.pieces.push_back({box, chunk.count, 0, chunk.farCount, 0});
    } else {
      chunk.pieces.back().box.Add(box);
    }
    chunk.pieces.back().count += count;
    chunk.pieces.back().farCount += withFar ? farCount : count;
    chunk.count += count;
    chunk.farCount += withFar ? farCount : count;
    first += count;
    farFirst += farCount;
    ++inChunk;
  }
  const std::vector<std::size_t> order = StretchOrder(batch.chunks);
  if (!std::is_sorted(order.begin(), order.end())) {
    Reorder(batch.chunks, group.mesh.indices, withFar, order);
  }
  batch.mesh = UploadMesh(group.mesh, ReadsMeshUv(group.material.get()));
  return batch;
}

// The ground area of the group's largest object.
float LargestGround(const MaterialMerger::Group& group) {
  float largest = 0.0f;
  for (const MaterialMerger::Member& member : group.members) {
    const Vec3 extent = member.box.max - member.box.min;
    largest = std::max(largest, extent.x * extent.z);
  }
  return largest;
}

}  // namespace

void StaticBatches::Add(const Object& object) {
  members_.push_back(&object);
}

void StaticBatches::Build(std::uint64_t sceneryStamp) {
  Release();
  builtAt_ = sceneryStamp;
  MaterialMerger merger;
  std::vector<const Object*> shown;
  std::vector<PlacedShape> placed;
  for (const Object* member : members_) {
    if (!member->Shown()) continue;
    const Mat4 model = member->WorldMatrix() * ShapeMatrix(*member->Mesh());
    const float across = std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
    shown.push_back(member);
    placed.push_back({member->Mesh()->shape, model, CylinderSegmentsFor(across)});
  }
  const std::vector<RoundCaps> caps = ShownCaps(placed);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const PlacedShape& shape = placed[i];
    const FarDetail far = FarDetailFor(shape.shape, shape.model, shape.segments, caps[i]);
    merger.Add(*shown[i], shape.model, shape.segments, &far, caps[i]);
  }
  std::vector<std::pair<float, StaticBatch>> sized;
  for (MaterialMerger::Group& group : merger.Groups()) {
    sized.emplace_back(LargestGround(group), ChunkedBatch(group));
  }
  // Small things first, the ground last: most of a large plane then lies behind what was
  // drawn already and fails the depth test before it is shaded.
  std::stable_sort(sized.begin(), sized.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [largest, batch] : sized) batches_.push_back(std::move(batch));
}

void StaticBatches::Release() {
  for (StaticBatch& batch : batches_) ReleaseMesh(batch.mesh);
  batches_.clear();
}

void StaticBatches::Clear() {
  Release();
  members_.clear();
}

}  // namespace engine::sdl
