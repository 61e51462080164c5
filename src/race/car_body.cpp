// The car's body box and the push out of obstacles.
#include "race/car_body.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace race {

engine::OrientedBox CarBody(const engine::Object& car) {
  engine::OrientedBox body;
  body.centre = car.TransformPoint((kBodyLow + kBodyHigh) * 0.5f);
  body.rotation = car.WorldRotation();
  body.halfExtents = (kBodyHigh - kBodyLow) * 0.5f;
  return body;
}

bool IsObstacle(const engine::Object& object) {
  // Asked for every box near the car several times a frame: the first letter settles most names.
  const std::string_view name(object.Name());
  if (name.empty()) return true;
  switch (name.front()) {
    case 'T':
      return !name.starts_with("Traguardo") && !name.starts_with("Traiettoria");
    case 'C':
      return !name.starts_with("Check");
    case 'F':
      return !name.starts_with("FaultBox");
    default:
      return true;
  }
}

namespace {

// The filter as the collision queries take it, made once rather than at every query.
const engine::ColliderFilter& Obstacles() {
  static const engine::ColliderFilter filter(IsObstacle);
  return filter;
}

}  // namespace

float ClearTravel(const engine::Object& car, engine::PhysicsWorld& physics, float step,
                  engine::Vec3 forward) {
  if (step == 0.0f) return step;
  // From the car's origin at the centre ray's height, along the move.
  const float reach = step > 0.0f ? kBodyHigh.z : -kBodyLow.z;
  const engine::Vec3 origin = car.TransformPoint({0.0f, 0.8f, 0.0f});
  const engine::Vec3 along = step > 0.0f ? forward : car.TransformDirection({0.0f, 0.0f, -1.0f});
  const std::optional<engine::RayHit> hit =
      physics.Raycast(origin, along, reach + std::fabs(step), Obstacles());
  if (!hit) return step;
  const float clear = std::max(0.0f, hit->distance - reach);
  return step > 0.0f ? std::min(step, clear) : std::max(step, -clear);
}

bool BodyTouchesAhead(const engine::Object& car, engine::PhysicsWorld& physics) {
  // Far enough to overlap a wall met at a fraction of a degree, near enough to touch nothing else.
  constexpr float kProbe = 0.02f;
  engine::OrientedBox body = CarBody(car);
  body.centre += body.rotation * engine::Vec3(0.0f, 0.0f, kProbe);
  const engine::Vec3 up = body.rotation * engine::Vec3(0.0f, 1.0f, 0.0f);
  return physics.PushOut(body, Obstacles(), up) != engine::Vec3(0.0f);
}

void KeepOutOfObstacles(engine::Object& car, engine::PhysicsWorld& physics) {
  const engine::OrientedBox body = CarBody(car);
  const engine::Vec3 up = body.rotation * engine::Vec3(0.0f, 1.0f, 0.0f);
  const engine::Vec3 out = physics.PushOut(body, Obstacles(), up);
  if (out != engine::Vec3(0.0f)) car.SetWorldPosition(car.WorldPosition() + out);
}

}  // namespace race
