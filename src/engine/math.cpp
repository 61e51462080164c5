// Rotation helpers in the engine's angle convention.
#include "engine/math.h"

#include <glm/gtc/constants.hpp>

namespace engine {

Quat AngleAxis(float degrees, Vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat AngleAboutUnitAxis(float degrees, Vec3 unitAxis) {
  return glm::angleAxis(glm::radians(degrees), unitAxis);
}

Quat FromEulerDegrees(Vec3 degrees) {
  // z first, then x, then y: the outermost (last applied) rotation stands on the left.
  return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) *
         AngleAxis(degrees.z, {0, 0, 1});
}

Quat NormalizedOrIdentity(Quat q) {
  const float lengthSquared = glm::dot(q, q);
  if (lengthSquared < 1e-12f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  return q / std::sqrt(lengthSquared);
}

}  // namespace engine
