// The walls of "Italy" with the real controller at setup levels 0, 3 and 5: a car driven nose
// first into a wall (throttle held, or no pedal), reversed into one, or grazing one at a shallow
// angle never sinks into it and never leaves the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "booted_track.h"
#include "race/car_body.h"

namespace {

using contenttest::BootedTrack;

constexpr float kDt = 1.0f / 60.0f;

// How far the car's origin lies beside the centre line, at the nearest point of the line.
double SideOfLine(const trackbuild::CentreLine& line, engine::Vec3 p) {
  double nearest = 1e9, side = 0.0;
  for (double s = 0.0; s < line.Length(); s += 0.5) {
    const trackbuild::Pose pose = line.PoseAt(s);
    const double dx = p.x - pose.position.x, dz = p.z - pose.position.z;
    const double d = std::hypot(dx, dz);
    if (d < nearest) nearest = d, side = dx * pose.Right().x + dz * pose.Right().z;
  }
  return side;
}

TEST(ItalyWalls, ACarHeldAgainstAWallNeverSinksIntoItNorLeavesTheTrack) {
  struct Approach {
    const char* what;
    double along;  // distance from the start along the line
    double side;   // to the right of the line
    double turn;   // degrees to the right of the line's heading
    bool throttle, brake;
  };
  // The right wall's face lies 9.5 beside the line.
  const Approach approaches[] = {
      {"nose first, throttle held", 50, 5, 90, true, false},
      {"nose first, no pedal", 50, 7.6, 90, false, false},
      {"reversing into the wall", 50, 5, -90, false, true},
      {"grazing at 5 degrees", 20, 8.0, 5, true, false},
  };
  for (const int level : {0, 3, 5}) {
    for (const Approach& a : approaches) {
      const std::string what = std::string(a.what) + " at level " + std::to_string(level);
      BootedTrack track("Italy", [level](engine::PreferencesStore& prefs) {
        prefs.SetInt("Game", 3);
        prefs.SetInt("SetupLevel", level);
        prefs.SetInt("TotLap", 3);
        prefs.SetString("TimeLimit", "600000000");
      });
      ASSERT_TRUE(track.Booted()) << track.Failure();
      engine::Platform& platform = track.GetPlatform();
      for (int frame = 0; frame < 100; ++frame) platform.RunFrame(kDt);  // the fly-in

      const trackbuild::CentreLine& line = track.Built().line;
      const trackbuild::Pose pose = line.PoseAt(track.Built().description.start + a.along);
      const trackbuild::Point2 at = pose.Offset(a.side);
      engine::Object& car = *track.Scene().Find("supercar");
      car.SetWorldPosition({static_cast<float>(at.x), 0.0f, static_cast<float>(at.z)});
      car.SetWorldRotation(
          engine::AngleAxis(static_cast<float>(pose.headingDegrees + a.turn), {0.0f, 1.0f, 0.0f}));
      platform.GetInput().SetKey(engine::Key::Up, a.throttle);
      platform.GetInput().SetKey(engine::Key::Down, a.brake);

      float deepest = 0.0f;
      double widest = 0.0;
      for (int frame = 0; frame < 8 * 60; ++frame) {
        platform.RunFrame(kDt);
        const engine::Vec3 out = track.Scene().Physics().PushOut(
            race::CarBody(car), race::IsObstacle, {0.0f, 1.0f, 0.0f});
        deepest = std::max(deepest, glm::length(out));
        widest = std::max(widest, std::abs(SideOfLine(line, car.WorldPosition())));
      }
      EXPECT_EQ(deepest, 0.0f) << what;
      // The origin stays at least the body's half width inside the walls.
      EXPECT_LE(widest, 9.5 - race::kBodyHigh.x + 1e-3) << what;
    }
  }
}

}  // namespace
