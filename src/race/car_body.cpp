// The car's body box and the push out of obstacles.
#include "race/car_body.h"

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
  const std::string_view name(object.Name());
  for (const std::string_view rule : {"Traguardo", "Check", "FaultBox", "Traiettoria"}) {
    if (name.starts_with(rule)) return false;
  }
  return true;
}

bool BodyTouchesAhead(const engine::Object& car, engine::PhysicsWorld& physics) {
  // Far enough to overlap a wall met at a fraction of a degree, near enough to touch nothing else.
  constexpr float kProbe = 0.02f;
  engine::OrientedBox body = CarBody(car);
  body.centre += car.TransformDirection({0.0f, 0.0f, kProbe});
  const engine::Vec3 up = car.TransformDirection({0.0f, 1.0f, 0.0f});
  return physics.PushOut(body, IsObstacle, up) != engine::Vec3(0.0f);
}

void KeepOutOfObstacles(engine::Object& car, engine::PhysicsWorld& physics) {
  const engine::Vec3 up = car.TransformDirection({0.0f, 1.0f, 0.0f});
  const engine::Vec3 out = physics.PushOut(CarBody(car), IsObstacle, up);
  if (out != engine::Vec3(0.0f)) car.SetWorldPosition(car.WorldPosition() + out);
}

}  // namespace race
