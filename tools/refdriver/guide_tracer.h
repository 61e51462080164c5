// Finds the guide line ahead of the car by ray casts, as points of the ground plane in world space.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace refdriver {

struct GroundPoint {
  float x = 0.0f;
  float z = 0.0f;
};

// The guide line as seen from the car: points every `kStep` units along it, starting beside the
// car and running the way the car was last seen to follow it.
class GuideTracer {
 public:
  static constexpr float kStep = 4.0f;
  static constexpr float kRayHeight = 3.0f;  // where the guide line's colliders are met

  // Empty when the car cannot see the line beside it.
  std::vector<GroundPoint> Trace(engine::PhysicsWorld& physics, const engine::Object& car,
                                 float length);

 private:
  // The guide-line hit nearest to `at` on a ray across `normal`, reaching `halfWidth` each side.
  static bool FindAcross(engine::PhysicsWorld& physics, GroundPoint at, GroundPoint normal,
                         float halfWidth, GroundPoint& found);

  // Which way the line runs at `on`, seen from a car heading `forward` that has lost it.
  static GroundPoint LineDirectionNear(engine::PhysicsWorld& physics, GroundPoint on,
                                       GroundPoint forward);

  bool knowsDirection_ = false;
  GroundPoint direction_;  // of the line beside the car, as traced last frame
};

}  // namespace refdriver
