// Grouping moving meshes under their carrier, merging a group in its root's space, and
// splitting off a part that moved on its own.
#include "engine/sdl/moving_groups.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/sdl/material_merger.h"
#include "engine/sdl/shape_meshes.h"

namespace engine::sdl {

namespace {

// The topmost object above `object` (itself when it has no parent).
const Object* TopOf(const Object* object) {
  while (object->Parent() != nullptr) object = object->Parent();
  return object;
}

}  // namespace

// Only files the object under its root; nothing is merged or uploaded here, so a new group has no
// batches until MergeAll or a regroup.
void MovingGroups::Add(const Object& object) {
  const Object* top = TopOf(&object);
  auto group =
      std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.root == top; });
  if (group == groups_.end()) {
    groups_.push_back({top, {}, {}, {}});
    // push_back may reallocate and invalidate the iterator, so it is taken again.
    group = groups_.end() - 1;
  }
  group->members.push_back({&object, object.GetMaterial(), object.Shown()});
}

void MovingGroups::MergeAll() {
  for (Group& group : groups_) Merge(group);
}

void MovingGroups::Refresh() {
  if (std::any_of(groups_.begin(), groups_.end(), [](const Group& g) { return Stale(g); })) {
    Regroup();
  }
}

void MovingGroups::Clear() {
  for (Group& group : groups_) Release(group);
  groups_.clear();
}

// The root's own stamp is not compared: its movement carries the whole group and leaves the merged
// meshes valid.
bool MovingGroups::Stale(const Group& group) {
  for (const auto& [object, stamp] : group.between) {
    if (object->OwnChangeStamp() != stamp) return true;
  }
  for (const Member& m : group.members) {
    if (m.object->GetMaterial() != m.material || m.object->Shown() != m.shown) return true;
  }
  return false;
}

void MovingGroups::Release(Group& group) {
  for (MaterialMesh& batch : group.batches) ReleaseMesh(batch.mesh);
  group.batches.clear();
}

// Rebuilds the batches and takes new stamps, materials and shown flags, the state Stale later
// compares with.
void MovingGroups::Merge(Group& group) {
  Release(group);
  group.between.clear();
  MaterialMerger merger;
  // Vertices are stored relative to the root: with plain shifts, a root at x = 10 and a part at x
  // = 12 give x = 2.
  const Mat4 toRoot = glm::inverse(group.root->WorldMatrix());
  for (Member& m : group.members) {
    for (const Object* o = m.object; o != group.root; o = o->Parent()) {
      // Members may share ancestors; each is listed once.
      const bool listed = std::any_of(group.between.begin(), group.between.end(),
                                      [&](const auto& entry) { return entry.first == o; });
      if (!listed) group.between.emplace_back(o, o->OwnChangeStamp());
    }
    // Recorded before hidden members are skipped, so that showing one again is noticed as a
    // change.
    m.material = m.object->GetMaterial();
    m.shown = m.object->Shown();
    if (!m.shown) continue;
    merger.Add(*m.object, toRoot * m.object->WorldMatrix() * ShapeMatrix(*m.object->Mesh()),
               kRoundCylinderSegments);
  }
  for (MaterialMerger::Group& merged : merger.Groups()) {
    group.batches.push_back(
        {merged.material, UploadMesh(merged.mesh, ReadsMeshUv(merged.material.get()))});
  }
}

// Parts that moved within their group: the topmost object that moved below the group's root
// carries them from now on, in a group of its own. Then stale groups merge again.
void MovingGroups::Regroup() {
  std::vector<Group> split;
  for (Group& group : groups_) {
    // Compares with the stamps of the last merge, so splitting must finish before any group merges
    // again.
    auto moved = [&](const Object* o) {
      for (const auto& [object, stamp] : group.between) {
        if (object == o) return object->OwnChangeStamp() != stamp;
      }
      return false;
    };
    std::vector<Member> staying;
    for (const Member& m : group.members) {
      const Object* carrier = nullptr;
      for (const Object* o = m.object; o != group.root; o = o->Parent()) {
        // No break: a higher moved object overwrites a lower one. If a part and its parent both
        // moved, the parent becomes the carrier.
        if (moved(o)) carrier = o;
      }
      if (carrier == nullptr) {
        staying.push_back(m);
        continue;
      }
      auto target = std::find_if(split.begin(), split.end(),
                                 [&](const Group& g) { return g.root == carrier; });
      if (target == split.end()) {
        split.push_back({carrier, {}, {}, {}});
        target = split.end() - 1;
      }
      target->members.push_back(m);
    }
    group.members = std::move(staying);
  }
  // Appended only now, as growing groups_ inside the loop above would invalidate its iterators.
  for (Group& group : split) groups_.push_back(std::move(group));
  for (Group& group : groups_) {
    // A split group has no stamps yet and would not look stale; its empty batches get it merged.
    if (group.batches.empty() || Stale(group)) Merge(group);
  }
  // Comes after merging: a group emptied by splitting is stale, so Merge has already released its
  // meshes.
  std::erase_if(groups_, [](const Group& g) { return g.members.empty(); });
}

}  // namespace engine::sdl
