// Soft blob shadows: where each shadow-casting mesh's shadow falls, found before a frame is drawn.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

class Object;
class Scene;

// A flat quad on the first collider below a mesh, wider than its footprint for a soft edge.
struct BlobShadow {
  Vec3 centre;     // on the surface, lifted a little against z-fighting
  Vec3 across;     // half extents, lying flat: along the mesh's own x...
  Vec3 along;      // ...and its own z
  float strength;  // 1 on the surface, fading to 0 as the mesh rises out of reach
};

class BlobShadows {
 public:
  // Finds the meshes marked to cast a shadow, once per scene.
  void SceneLoaded(const Scene& scene);
  void SceneUnloading();
  // One ray down from each shown caster onto the colliders below (the road); with none in
  // reach, the shadow lies under the mesh.
  void Cast(Scene& scene);
  const std::vector<BlobShadow>& Shadows() const { return shadows_; }

 private:
  std::vector<const Object*> casters_;
  std::vector<BlobShadow> shadows_;
};

}  // namespace engine
