// Vector, rotation and matrix types shared by the engine and the game (glm underneath).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm::quat(w, x, y, z); components read as .x .y .z .w
using Mat4 = glm::mat4;

// A rotation of `degrees` about `axis`. A positive angle about y turns z towards x; a positive
// angle about z turns x towards y (the standard right-handed matrices give exactly that).
Quat AngleAxis(float degrees, Vec3 axis);

// The same for an axis already of length 1 (an own axis): not normalised again, which for such
// an axis changes nothing.
Quat AngleAboutUnitAxis(float degrees, Vec3 unitAxis);

// Euler angles in degrees applied about z, then x, then y (the order scene files use).
Quat FromEulerDegrees(Vec3 degrees);

// A quaternion with all four components zero means "no rotation" to the engine.
Quat NormalizedOrIdentity(Quat q);

}  // namespace engine
