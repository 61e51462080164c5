// Blob shadows: the casters are known from scene load; each frame casts one ray per shown caster.
#include "engine/blob_shadows.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

namespace {
constexpr float kShadowLift = 0.03f;   // above the surface under the object, against z-fighting
constexpr float kShadowSpread = 1.6f;  // wider than the footprint: a soft edge
constexpr float kShadowReach = 8.0f;   // how far below an object its shadow can fall; it fades
}  // namespace

void BlobShadows::SceneLoaded(const Scene& scene) {
  SceneUnloading();
  for (const Object* object : scene.Objects()) {
    if (object->Mesh() != nullptr && object->Mesh()->castsShadow) casters_.push_back(object);
  }
}

void BlobShadows::SceneUnloading() {
  casters_.clear();
  shadows_.clear();
}

void BlobShadows::Cast(Scene& scene) {
  shadows_.clear();
  for (const Object* object : casters_) {
    if (!object->Shown()) continue;
    const MeshRenderer& mesh = *object->Mesh();
    const Mat4 world = object->WorldMatrix();
    const Vec3 bottom(world * Vec4(mesh.center - Vec3(0, mesh.size.y * 0.5f, 0), 1.0f));
    Vec3 across(world * Vec4(mesh.size.x * 0.5f * kShadowSpread, 0, 0, 0));
    Vec3 along(world * Vec4(0, 0, mesh.size.z * 0.5f * kShadowSpread, 0));
    across.y = along.y = 0.0f;  // lie flat on the ground
    float drop = 0.0f;
    if (scene.HasPhysics()) {
      const Vec3 from = bottom + Vec3(0, kShadowLift, 0);
      if (auto hit = scene.Physics().Raycast(from, Vec3(0, -1, 0), kShadowReach)) {
        drop = hit->distance - kShadowLift;
      }
    }
    const float strength = 1.0f - std::clamp(drop / kShadowReach, 0.0f, 1.0f);
    shadows_.push_back({bottom + Vec3(0, kShadowLift - drop, 0), across, along, strength});
  }
}

}  // namespace engine
