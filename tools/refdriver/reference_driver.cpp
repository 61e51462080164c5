// Pure pursuit along the traced guide line, and a speed kept under what the bends ahead allow.
#include "reference_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/analog_grid.h"
#include "race/drive_model.h"
#include "race/pedals.h"

namespace refdriver {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
constexpr float kLookAt = 100.0f;  // how far along the line the driver looks

}  // namespace

DriverStyle DriverStyle::Ideal() {
  return {"ideal", 0.0, 0.97};
}

DriverStyle DriverStyle::Human() {
  return {"human", 0.25, 0.85};
}

DriverStyle DriverStyle::HumanTilting() {
  DriverStyle style = Human();
  style.name = "human-tilt";
  style.steersWith = SteersWith::Phone;
  return style;
}

bool DriverStyle::FromName(const std::string& name, DriverStyle& style) {
  if (name == "ideal")
    style = Ideal();
  else if (name == "human")
    style = Human();
  else if (name == "human-tilt")
    style = HumanTilting();
  else
    return false;
  return true;
}

ReferenceDriver::ReferenceDriver(DriverStyle style, trackbuild::CarSetup car, float dt)
    : style_(std::move(style)), car_(car), dt_(dt) {}

double ReferenceDriver::AllowedSpeed(const std::vector<GroundPoint>& line) const {
  // The bend at each traced point, from the heading change over three steps round it; braking
  // starts a reaction time early for a driver whose hands are late.
  const double braking = 60.0 * car_.brakePow * 0.97;
  const double lateBy = speed_ * style_.reactionSeconds;
  double allowed = 1e9;
  auto heading = [&](std::size_t i) {
    return std::atan2(line[i + 1].x - line[i].x, line[i + 1].z - line[i].z);
  };
  for (std::size_t i = 1; i + 3 < line.size(); ++i) {
    double turn = std::abs(heading(i + 2) - heading(i - 1));
    if (turn > kPi) turn = 2 * kPi - turn;
    const double radius = turn > 1e-4 ? 3 * GuideTracer::kStep / turn : 1e9;
    const double bend = style_.cornerFraction * trackbuild::CorneringSpeed(car_, radius);
    const double distance = std::max(0.0, (i - 1) * GuideTracer::kStep - lateBy);
    allowed = std::min(allowed, std::sqrt(bend * bend + 2 * braking * distance));
  }
  // The end of what can be seen is where the driver must be able to slow for anything.
  const double seen =
      std::max(0.0, (static_cast<double>(line.size()) - 1) * GuideTracer::kStep - lateBy);
  return std::min(allowed, std::sqrt(20.0 * 20.0 + 2 * braking * seen));
}

ReferenceDriver::Hands ReferenceDriver::Decide(const std::vector<GroundPoint>& line,
                                               const engine::Object& car) {
  Hands hands;
  // A late driver steers for where the car will be when its hands act: on along its heading,
  // turned as it is turning now.
  const double late = style_.reactionSeconds;
  const engine::Vec3 f0 = car.TransformDirection({0, 0, 1});
  const double heading = std::atan2(f0.x, f0.z) + yawRate_ * late;
  const engine::Vec3 f(static_cast<float>(std::sin(heading)), 0.0f,
                       static_cast<float>(std::cos(heading)));
  const engine::Vec3 r(f.z, 0.0f, -f.x);
  const double midHeading = std::atan2(f0.x, f0.z) + yawRate_ * late / 2;
  const engine::Vec3 p =
      car.WorldPosition() + static_cast<float>(speed_ * late) *
                                engine::Vec3(static_cast<float>(std::sin(midHeading)), 0.0f,
                                             static_cast<float>(std::cos(midHeading)));

  if (line.size() < 2) {
    // Lost the line: creep on and let the steering of the last frames carry.
    hands.throttle = speed_ < 10.0;
    return hands;
  }

  // Steer for the point of the line a little more than half a second ahead.
  const double lookAhead = std::clamp((0.55 + late) * speed_ + 6.0, 8.0, 55.0);
  const std::size_t at =
      std::min(line.size() - 1, static_cast<std::size_t>(lookAhead / GuideTracer::kStep) + 1);
  const engine::Vec3 toTarget(line[at].x - p.x, 0.0f, line[at].z - p.z);
  const double sideways = glm::dot(toTarget, r), ahead = glm::dot(toTarget, f);
  const double alpha = std::atan2(sideways, ahead);
  const double distance = std::max(1.0, std::hypot(sideways, ahead));
  const double yawDegrees =
      2.0 * std::max(speed_, 5.0) * std::sin(alpha) / distance * kDegreesPerRadian;
  hands.steer = static_cast<float>(std::clamp(yawDegrees / car_.turnRate * 1.5, -1.0, 1.0));

  // Backing out of a wall: reversing slowly a steering value within the low-speed limit turns
  // the car the way it is given, so the nose swings round towards the line.
  if (reverseSeconds_ > 0.0) {
    reverseSeconds_ -= dt_;
    hands.brake = true;
    hands.steer = alpha > 0 ? 0.6f : -0.6f;
    return hands;
  }

  // A late driver judges the speed its pedals already on their way will have given the car.
  double expected = speed_;
  for (const Hands& h : pending_) {
    if (h.brake)
      expected -= 60.0 * car_.brakePow * dt_;
    else if (h.throttle)
      expected +=
          race::ThrottleRate(static_cast<float>(expected), static_cast<float>(car_.horsepower)) *
          dt_;
    else
      expected -= 15.0 * dt_;
  }
  const double allowed = AllowedSpeed(line);
  hands.throttle = expected < allowed;
  hands.brake = expected > allowed + 1.5 && expected > 5.0;
  return hands;
}

void ReferenceDriver::Look(engine::PhysicsWorld& physics, const engine::Object& car) {
  const engine::Vec3 p = car.WorldPosition();
  const engine::Vec3 f = car.TransformDirection({0, 0, 1});
  const double heading = std::atan2(f.x, f.z);
  if (moved_) {
    speed_ = glm::dot(p - lastPosition_, f) / dt_;
    double turned = heading - lastHeading_;
    if (turned > kPi) turned -= 2 * kPi;
    if (turned < -kPi) turned += 2 * kPi;
    yawRate_ = turned / dt_;
  }
  moved_ = true;
  lastPosition_ = p;
  lastHeading_ = heading;

  const std::vector<GroundPoint> line = tracer_.Trace(physics, car, kLookAt);
  seesLine_ = line.size() >= 2;

  // A car held at a wall crawls whatever the throttle does: after a moment, back out.
  if (std::abs(speed_) > 0.01) drivenSeconds_ += dt_;
  const bool pushing = !pending_.empty() && pending_.back().throttle;
  if (drivenSeconds_ > 1.0 && pushing && std::abs(speed_) < 2.0 && reverseSeconds_ <= 0.0) {
    stuckSeconds_ += dt_;
    if (stuckSeconds_ > 0.6) {
      // Long enough to swing the nose round; longer, and a car that hit the wall by the start
      // backs into view of the fault box behind it.
      reverseSeconds_ = 1.5;
      stuckSeconds_ = 0.0;
      ++recoveries_;
    }
  } else {
    stuckSeconds_ = 0.0;
  }

  pending_.push_back(Decide(line, car));
  const std::size_t late = static_cast<std::size_t>(std::lround(style_.reactionSeconds / dt_));
  while (pending_.size() > late + 1) pending_.pop_front();
}

void ReferenceDriver::Fill(race::DriverInput& input) const {
  const Hands hands = pending_.empty() ? Hands{} : pending_.front();
  input.pedal = race::PedalCommand(hands.throttle, hands.brake);
  const float steer = std::clamp(hands.steer, -1.0f, 1.0f);
  if (style_.steersWith == SteersWith::Axis) {
    input.steering = steer;
    input.tilt = 0.0f;  // it holds no phone
  } else {
    // The race steers by the axis plus twice the tilt in g: half a g turns as far as the axis's
    // full travel.
    constexpr float kSteerPerTilt = 2.0f;
    const float tilt = steer / kSteerPerTilt;
    input.steering = 0.0f;
    input.tilt = style_.steersWith == SteersWith::Phone ? engine::OnAnalogGrid(tilt) : tilt;
  }
  input.pedals = static_cast<std::uint8_t>((hands.throttle ? race::kThrottleKey : 0) |
                                           (hands.brake ? race::kBrakeKey : 0));
}

}  // namespace refdriver
