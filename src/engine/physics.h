// The collision world of a scene (Bullet): ray casts and trigger stay on fixed steps.
#pragma once

#include <memory>
#include <optional>
#include <string>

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

class PhysicsWorld {
 public:
  static constexpr float kStepSeconds = 1.0f / 50.0f;

  explicit PhysicsWorld(Scene& scene);  // takes every collider of the scene
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The first non-trigger collider of a shown object along the ray, within `length`.
  // `direction` need not be normalized. A ray starting inside a box does not hit that box.
  std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float length);

  // One fixed step: every script on a trigger's object gets OnTriggerStay(other) for each
  // shown collider overlapping that trigger.
  void Step();

  // Objects report moves and show/hide here; colliders are brought up to date lazily.
  void MarkDirty(Object& object);

  std::size_t ColliderCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
