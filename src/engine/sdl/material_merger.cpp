// Merging meshes per material: each unit shape made once per side count, placed and appended.
#include "engine/sdl/material_merger.h"

#include <algorithm>

#include "engine/object.h"

namespace engine::sdl {

// Bakes each object's unit shape into world or group space and appends it to the mesh of its
// material, found by pointer and not by content. Shape and Coarse supply vertices and triangle
// lists from caches, so many objects share one unit shape. Near and far indices refer to the same
// appended vertices. Each call also adds one member, whose counts tell how many indices it added
// to either list; members must stay in that order for their ranges to be found by summing the
// counts.
void MaterialMerger::Add(const Object& object, const Mat4& model, int segments,
                         const FarDetail* far, RoundCaps caps) {
  const std::shared_ptr<Material> material = object.GetMaterial();
  auto group = std::find_if(groups_.begin(), groups_.end(),
                            [&](const Group& g) { return g.material == material; });
  if (group == groups_.end()) {
    groups_.push_back({material, {}, {}, {}});
    // Taken anew, as the push may have moved the groups and left the old iterator dangling.
    group = groups_.end() - 1;
  }
  const MeshData& shape = Shape(object.Mesh()->shape, segments);
  const glm::mat3 normalMatrix = NormalMatrix(model);
  // Counted before the new vertices go in, so it is the offset for this object's indices: after 24
  // vertices, the shape's index 3 becomes 27.
  const auto base = static_cast<std::uint32_t>(group->mesh.vertices.size());
  WorldBox box;
  for (const MeshVertex& v : shape.vertices) {
    const Vec3 position = Vec3(model * Vec4(v.position, 1.0f));
    box.Add(position);
    group->mesh.vertices.push_back({position, glm::normalize(normalMatrix * v.normal), v.uv});
  }
  const engine::Shape kind = object.Mesh()->shape;
  const bool round = kind == engine::Shape::Cylinder || kind == engine::Shape::Cone;
  // Default caps use the unit shape's own indices; other choices are built with step 1, which
  // keeps every side.
  const std::vector<std::uint32_t>& nearIndices =
      round && caps != RoundCaps{} ? Coarse(kind, segments, 1, caps) : shape.indices;
  for (std::uint32_t index : nearIndices) group->mesh.indices.push_back(base + index);
  GLsizei farCount = 0;
  const FarError farError = far != nullptr ? far->error : FarError{};
  if (far != nullptr && far->kept) {
    const std::vector<std::uint32_t>& farIndices =
        round ? Coarse(kind, segments, far->sideStep, far->caps) : shape.indices;
    for (std::uint32_t index : farIndices) group->farIndices.push_back(base + index);
    farCount = static_cast<GLsizei>(farIndices.size());
  }
  group->members.push_back({box, static_cast<GLsizei>(nearIndices.size()), farCount, farError});
}

// The returned reference stays valid as more entries are added, since map nodes do not move.
const std::vector<std::uint32_t>& MaterialMerger::Coarse(engine::Shape shape, int segments,
                                                         int step, RoundCaps caps) {
  const std::tuple key{shape, segments, step, caps};
  auto it = coarse_.find(key);
  if (it == coarse_.end()) {
    it = coarse_
             .emplace(key, shape == engine::Shape::Cone ? ConeIndices(segments, step, caps)
                                                        : CylinderIndices(segments, step, caps))
             .first;
  }
  return it->second;
}

const MeshData& MaterialMerger::Shape(engine::Shape shape, int segments) {
  // Side counts must stay below 1000 or the keys of two shapes could meet; shapes that are not
  // round share one entry whatever `segments` says.
  const int key = static_cast<int>(shape) * 1000 +
                  (shape == engine::Shape::Cylinder || shape == engine::Shape::Cone ? segments : 0);
  auto it = shapes_.find(key);
  if (it == shapes_.end()) it = shapes_.emplace(key, UnitShape(shape, segments)).first;
  return it->second;
}

}  // namespace engine::sdl
