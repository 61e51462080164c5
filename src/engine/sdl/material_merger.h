// Meshes of many objects merged into one mesh per material, placed in the world (or in a moving
// group's space), with the far mesh of static scenery over the same vertices.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/scenery_detail.h"
#include "engine/sdl/shape_meshes.h"
#include "engine/sdl/view_frustum.h"

namespace engine {
class Object;
}

namespace engine::sdl {

// Merges meshes per material, in the order first seen.
class MaterialMerger {
 public:
  struct Member {
    WorldBox box;
    GLsizei count, farCount;  // indices in the mesh and in the far mesh
    FarError farError;        // how far the far mesh's triangles stray from the mesh's
  };
  struct Group {
    std::shared_ptr<Material> material;
    MeshData mesh;
    std::vector<std::uint32_t> farIndices;  // the far mesh, over the vertices of `mesh`
    std::vector<Member> members;            // in order
  };

  // Adds the object's mesh, placed by `model`; a cylinder gets `segments` sides and, if round,
  // only the flat ends `caps` keeps. With `far`, the group's far mesh gets its triangles too, as
  // that says, over the same vertices.
  void Add(const Object& object, const Mat4& model, int segments, const FarDetail* far = nullptr,
           RoundCaps caps = {});
  std::vector<Group>& Groups() { return groups_; }

 private:
  // The triangles of a round shape with every `step`-th side and the ends `caps` keeps, made
  // once per side count and detail.
  const std::vector<std::uint32_t>& Coarse(engine::Shape shape, int segments, int step,
                                           RoundCaps caps);
  const MeshData& Shape(engine::Shape shape, int segments);

  std::vector<Group> groups_;
  std::map<int, MeshData> shapes_;
  std::map<std::tuple<engine::Shape, int, int, RoundCaps>, std::vector<std::uint32_t>> coarse_;
};

}  // namespace engine::sdl
