// The camera's view volume as six planes, for skipping what lies wholly outside it.
#pragma once

#include <array>

#include "engine/math.h"

namespace engine::sdl {

// A box aligned with the world axes.
struct WorldBox {
  Vec3 min{1e30f};
  Vec3 max{-1e30f};
  void Add(Vec3 point) {
    min = glm::min(min, point);
    max = glm::max(max, point);
  }
  void Add(const WorldBox& box) {
    min = glm::min(min, box.min);
    max = glm::max(max, box.max);
  }
};

class ViewFrustum {
 public:
  // From a projection × view matrix (GL's clip space, -w..w on every axis).
  explicit ViewFrustum(const Mat4& viewProjection);
  // False only when the box lies wholly outside one of the planes.
  bool MayShow(const WorldBox& box) const;

 private:
  std::array<Vec4, 6> planes_;  // xyz: inward normal, w: offset
};

}  // namespace engine::sdl
