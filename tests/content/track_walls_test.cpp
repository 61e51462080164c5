// The walls of every race track with its own controller at its slowest, a middle and its fastest
// setup level: a car driven nose first into a wall (throttle held, or no pedal), reversed into
// one, or grazing one at a shallow angle never sinks into it and never leaves the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

struct TrackCase {
  const char* scene;
  std::array<int, 3> levels;  // the controller's setup table: slowest, middle, fastest
};

const TrackCase kTracks[] = {
    {"Italy", {{0, 3, 5}}},   {"Spain", {{0, 3, 5}}},        {"France", {{0, 3, 5}}},
    {"Finland", {{0, 3, 5}}}, {"SpecialTrack", {{0, 2, 4}}},
};

class TrackWalls : public testing::TestWithParam<TrackCase> {};

TEST_P(TrackWalls, ACarHeldAgainstAWallNeverSinksIntoItNorLeavesTheTrack) {
  struct Approach {
    const char* what;
    double along;     // distance from the start along the line
    double fromWall;  // the car's origin this far inside the right wall's face
    double turn;      // degrees to the right of the line's heading
    bool throttle, brake;
  };
  const Approach approaches[] = {
      {"nose first, throttle held", 50, 4.5, 90, true, false},
      {"nose first, no pedal", 50, 1.9, 90, false, false},
      {"reversing into the wall", 50, 4.5, -90, false, true},
      {"grazing at 5 degrees", 20, 1.5, 5, true, false},
  };
  const char* scene = GetParam().scene;
  for (const int level : GetParam().levels) {
    for (const Approach& a : approaches) {
      const std::string what =
          std::string(scene) + ", " + a.what + " at level " + std::to_string(level);
      BootedTrack track(scene, [level](engine::PreferencesStore& prefs) {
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
      const double wall = track.Built().description.wallOffset;
      const trackbuild::Point2 at = pose.Offset(wall - a.fromWall);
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
      EXPECT_LE(widest, wall - race::kBodyHigh.x + 1e-3) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRaceTrack, TrackWalls, testing::ValuesIn(kTracks),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
