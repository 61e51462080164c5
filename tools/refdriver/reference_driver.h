// A driver that plays a race in the player's place: it fills the race's driver input (pedals and
// steering) as a player's keys would. It sees what a player sees (the car's pose, the guide line
// ahead found by ray casts).
#pragma once

#include <deque>
#include <string>

#include "engine/object.h"
#include "engine/physics.h"
#include "guide_tracer.h"
#include "lap_estimate.h"
#include "race/driver_input.h"

namespace refdriver {

// What the driver steers with: the "Horizontal" axis (the keys or a stick), or a phone it tilts
// in proportion to the turn it wants, its readings on the thousandths' grid as the game's
// sensors give them, or (for the figures of before that grid) raw.
enum class SteersWith { Axis, Phone, UngriddedPhone };

struct DriverStyle {
  std::string name;
  double reactionSeconds = 0.0;  // how late its hands follow what it sees
  double cornerFraction = 1.0;   // of the speed the car could hold through a bend
  SteersWith steersWith = SteersWith::Axis;
  // The best a driver can do, and a good human player.
  static DriverStyle Ideal();
  static DriverStyle Human();
  // The good human player with a phone in its hands.
  static DriverStyle HumanTilting();
  // "ideal", "human" or "human-tilt"; false for anything else.
  static bool FromName(const std::string& name, DriverStyle& style);
};

class ReferenceDriver {
 public:
  // `car`: the setup level's row of the scene controller's table.
  ReferenceDriver(DriverStyle style, trackbuild::CarSetup car, float dt);

  // Looks at the car and the line, at every game step, and decides what its hands do.
  void Look(engine::PhysicsWorld& physics, const engine::Object& car);
  // What its hands do now, as the car step's driver input: the throttle and brake as keys.
  void Fill(race::DriverInput& input) const;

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
