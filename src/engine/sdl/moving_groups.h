// Moving meshes under one object that carries them all (the car's chassis, the car itself),
// merged per material in that object's space: a frame moves the group, not each part. A part
// that moves on its own below the group's object takes the part of the tree that moved into a
// group of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/components.h"
#include "engine/sdl/gpu_mesh.h"

namespace engine {
class Object;
}

namespace engine::sdl {

class MovingGroups {
 public:
  struct Member {
    const Object* object;
    std::shared_ptr<Material> material;
    bool shown;
  };
  struct Group {
    const Object* root;
    std::vector<Member> members;
    // Every object between a member and the root (members included): its own stamp when merged.
    std::vector<std::pair<const Object*, std::uint64_t>> between;
    std::vector<MaterialMesh> batches;
  };

  MovingGroups() = default;
  ~MovingGroups() { Clear(); }
  MovingGroups(const MovingGroups&) = delete;
  MovingGroups& operator=(const MovingGroups&) = delete;

  // A moving object with a mesh: it joins the group of its topmost ancestor.
  void Add(const Object& object);
  // Merges every group (the GL context current).
  void MergeAll();
  // Splits off what moved inside a group and merges the groups that changed.
  void Refresh();
  void Clear();

  const std::vector<Group>& Groups() const { return groups_; }

 private:
  static bool Stale(const Group& group);
  static void Merge(Group& group);
  static void Release(Group& group);
  void Regroup();

  std::vector<Group> groups_;
};

}  // namespace engine::sdl
