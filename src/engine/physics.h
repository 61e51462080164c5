// The collision world of a scene (Bullet): ray casts and trigger stay on fixed steps.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/collider_tree.h"
#include "engine/math.h"

namespace engine {

class Object;
class Scene;

// What a ray met first: the distance from the ray's origin and the object hit.
struct RayHit {
  float distance = 0.0f;
  Object* object = nullptr;
  const std::string& Name() const;  // empty for an empty record
};

// A box in the world: its centre, rotation and half extents along its own axes.
struct OrientedBox {
  Vec3 centre{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 halfExtents{0.0f};
};

// Which objects' colliders a query takes into account.
using ColliderFilter = std::function<bool(const Object&)>;

class PhysicsWorld {
 public:
  static constexpr float kStepSeconds = 1.0f / 50.0f;

  // Takes every collider of the scene. With `madeBeforehand` (the tree this world would build,
  // made at build time) the tree takes that shape instead of being built; a shape made for other
  // colliders is left aside with a log line naming `treeSource`, and the tree built as without.
  explicit PhysicsWorld(Scene& scene, const ColliderTree* madeBeforehand = nullptr,
                        const std::string& treeSource = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The first non-trigger collider of a shown object along the ray, within `length`.
  // `direction` need not be normalized. A ray starting inside a box does not hit that box.
  std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float length);
  // The same, among the colliders of the objects that `counts` accepts only.
  std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float length,
                                const ColliderFilter& counts);

  // The move that takes `box` out of every non-trigger collider of a shown object that `counts`
  // accepts: overlaps are resolved one by one, the deepest first, each by the shortest move that
  // separates the two boxes, for a few rounds at most. Zero when the box overlaps nothing. With
  // a non-zero `level`, only moves perpendicular to it are used (a car is pushed sideways out of
  // a wall, never lifted onto it). Touching faces do not overlap.
  Vec3 PushOut(const OrientedBox& box, const ColliderFilter& counts, Vec3 level = Vec3(0.0f));

  // One fixed step: every script on a trigger's object gets OnTriggerStay(other) for each
  // shown collider overlapping that trigger.
  void Step();

  // Objects report moves and show/hide here; colliders are brought up to date lazily.
  void MarkDirty(Object& object);

  std::size_t ColliderCount() const;
  // The shape of the world's tree as it is now, with its inner nodes' bounds.
  ColliderTree Tree() const;
  // Whether the tree was given its shape by the file rather than built.
  bool TreeMadeBeforehand() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
