// A driver that plays a race through the player's own input: the "Horizontal" axis and the arrow
// keys. It sees what a player sees (the car's pose, the guide line ahead found by ray casts).
#pragma once

#include <deque>
#include <string>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "guide_tracer.h"
#include "lap_estimate.h"

namespace refdriver {

struct DriverStyle {
  std::string name;
  double reactionSeconds = 0.0;  // how late its hands follow what it sees
  double cornerFraction = 1.0;   // of the speed the car could hold through a bend
  // The best a driver can do, and a good human player.
  static DriverStyle Ideal();
  static DriverStyle Human();
  // "ideal" or "human"; false for anything else.
  static bool FromName(const std::string& name, DriverStyle& style);
};

class ReferenceDriver {
 public:
  // `car`: the setup level's row of the scene controller's table.
  ReferenceDriver(DriverStyle style, trackbuild::CarSetup car, float dt);

  // Looks at the car and the line, and sets this frame's keys and axis on `input`.
  void Drive(engine::PhysicsWorld& physics, const engine::Object& car, engine::Input& input);

  double Speed() const { return speed_; }
  bool SeesLine() const { return seesLine_; }
  int Recoveries() const { return recoveries_; }

 private:
  struct Hands {
    float steer = 0.0f;
    bool throttle = false;
    bool brake = false;
  };
  Hands Decide(const std::vector<GroundPoint>& line, const engine::Object& car);
  double AllowedSpeed(const std::vector<GroundPoint>& line) const;

  DriverStyle style_;
  trackbuild::CarSetup car_;
  float dt_;
  GuideTracer tracer_;
  std::deque<Hands> pending_;  // decisions on their way to the hands
  bool moved_ = false;
  engine::Vec3 lastPosition_{0.0f};
  double lastHeading_ = 0.0;  // radians, of the car's forward axis seen from above
  double yawRate_ = 0.0;      // radians a second
  double speed_ = 0.0;
  bool seesLine_ = false;
  double stuckSeconds_ = 0.0;
  double reverseSeconds_ = 0.0;
  double drivenSeconds_ = 0.0;
  int recoveries_ = 0;
};

}  // namespace refdriver
