// A scripted driver laps "Italy" with the real race controller on the headless backend: the car
// crosses the finish line, both checkpoints and the finish again, and wins the career's first
// race inside its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "booted_track.h"
#include "engine/dump.h"
#include "lap_estimate.h"

namespace {

using contenttest::BootedTrack;

constexpr float kDt = 1.0f / 60.0f;

std::string LabelText(const std::string& dump, const std::string& name) {
  const std::string key = "label " + name + ": ";
  const auto at = dump.find(key);
  if (at == std::string::npos) return "";
  const auto end = dump.find('\n', at);
  return dump.substr(at + key.size(), end - at - key.size());
}

// Follows the centre line by pure pursuit and keeps under the bends' grip speed, braking ahead.
class LineDriver {
 public:
  LineDriver(const trackbuild::BuiltTrack& built, int setupLevel)
      : built_(built), car_(trackbuild::SetupLevel(setupLevel)), along_(built.description.start) {}

  void Drive(engine::Object& car, engine::Input& input) {
    const engine::Vec3 p = car.WorldPosition();
    const engine::Vec3 forward = car.TransformDirection({0, 0, 1});
    const engine::Vec3 right = car.TransformDirection({1, 0, 0});
    speed_ = glm::dot(p - last_, forward) / kDt;
    last_ = p;
    // Nearest point of the line, searched a little back and ahead of the last one.
    double best = 1e9, bestAlong = along_;
    for (double s = along_ - 5; s < along_ + 20; s += 0.25) {
      const auto q = built_.line.PoseAt(s).position;
      const double d = std::hypot(q.x - p.x, q.z - p.z);
      if (d < best) best = d, bestAlong = s;
    }
    along_ = bestAlong;

    const double lookAhead = std::max(8.0, 0.45 * speed_);
    const auto target = built_.line.PoseAt(along_ + lookAhead).position;
    const engine::Vec3 toTarget(target.x - p.x, 0, target.z - p.z);
    const double sideways = glm::dot(toTarget, right), ahead = glm::dot(toTarget, forward);
    const double alpha = std::atan2(sideways, ahead);
    const double turnDegrees = 2 * speed_ * std::sin(alpha) / lookAhead * 57.29578;
    input.SetDirectAxis("Horizontal",
                        static_cast<float>(std::clamp(turnDegrees / 85.0 * 1.6, -1.0, 1.0)));

    // The highest speed from which the bends ahead can still be reached by braking.
    const double braking = 60.0 * car_.brakePow * 0.8;
    double allowed = 1e9;
    for (double x = 0; x < 80; x += 1.0) {
      const double bend = 0.93 * trackbuild::CorneringSpeed(car_, built_.line.RadiusAt(along_ + x));
      allowed = std::min(allowed, std::sqrt(bend * bend + 2 * braking * x));
    }
    input.SetKey(engine::Key::Up, speed_ < allowed);
    input.SetKey(engine::Key::Down, speed_ > allowed + 2.0 && speed_ > 5.0);
  }

  double Along() const { return along_; }

 private:
  const trackbuild::BuiltTrack& built_;
  trackbuild::CarSetup car_;
  double along_;
  double speed_ = 0.0;
  engine::Vec3 last_{0.0f};
};

TEST(ItalyDrive, AGripLimitDriverWinsTheFirstCareerRace) {
  BootedTrack track("Italy", [](engine::PreferencesStore& prefs) {
    prefs.SetInt("Game", 0);
    prefs.SetInt("SetupLevel", 3);
    prefs.SetInt("TotLap", 1);
    prefs.SetString("TimeLimit", "220000000");
    prefs.SetInt("NetWar", 0);
  });
  ASSERT_TRUE(track.Booted()) << track.Failure();
  engine::Object* car = track.Scene().Find("supercar");
  ASSERT_NE(car, nullptr);
  LineDriver driver(track.Built(), 3);

  std::string result;
  for (int frame = 0; frame < 60 * 40 && result.empty(); ++frame) {
    driver.Drive(*car, track.GetPlatform().GetInput());
    track.GetPlatform().RunFrame(kDt);
    result = LabelText(engine::DumpState(track.GetPlatform()), "TextResults");
  }
  ASSERT_EQ(result.rfind("WIN: ", 0), 0u)
      << "result \"" << result << "\" after driving to " << driver.Along();
  // "WIN: 00:SS.mmm": one flying lap from the first crossing, near the grip-limit estimate.
  const double seconds = std::stod(result.substr(8));
  RecordProperty("raceTime", result);
  EXPECT_GT(seconds, 13.0);
  EXPECT_LT(seconds, 18.0);
  EXPECT_EQ(track.GetPlatform().Prefs().GetInt("Game"), 1);
}

}  // namespace
