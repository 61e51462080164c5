// The intro's track drives itself: a car of setup level 2 under full throttle, steered by the
// guidance alone, crosses the finish line more than a second after it sets off and ends its lap
// (the second crossing) well before 6.9 s, so the intro can route 2.1 s later inside its 9 s.
// The intro's controller `Calibrazione` drives it from the first frame, with no input at all.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "booted_track.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(IntroLap, GuidanceAloneLapsInsideTheIntroTime) {
  contenttest::BootedTrack track("Intro", [](engine::PreferencesStore& prefs) {
    prefs.SetInt("SetupLevel", 2);
    prefs.SetInt("TotLap", 1);
    prefs.SetString("TimeLimit", "99999");
  });
  ASSERT_TRUE(track.Booted()) << track.Failure();
  engine::Object* car = track.Scene().Find("supercar");
  ASSERT_NE(car, nullptr);
  // Finish crossings as the intro's forward ray meets them: from above the car's origin, a hit
  // closer than 1.8; a crossing counts once the lap clock has run more than a second.
  std::vector<double> crossings;
  double lastCrossing = 0.0;
  double furthestFromLine = 0.0;
  for (int frame = 1; frame <= 60 * 8 && crossings.size() < 2; ++frame) {
    track.GetPlatform().RunFrame(kDt);
    // 2.1 s after the lap end the intro moves on.
    if (track.GetPlatform().Failed() || track.Scene().Name() != "Intro") break;
    const double t = frame * kDt;
    const auto hit = track.Scene().Physics().Raycast(car->TransformPoint({0, 0.8f, 0}),
                                                     car->TransformDirection({0, 0, 1}), 5.0f);
    if (hit && hit->distance < 1.8f && std::string_view(hit->Name()).starts_with("Traguardo") &&
        t - lastCrossing > 1.0) {
      crossings.push_back(t);
    }
    if (hit && hit->distance < 1.8f && std::string_view(hit->Name()).starts_with("Traguardo"))
      lastCrossing = t;
    const engine::Vec3 p = car->WorldPosition();
    double nearest = 1e9;
    for (double d = 0; d < track.Built().line.Length(); d += 0.5) {
      const auto q = track.Built().line.PoseAt(d).position;
      nearest = std::min(nearest, std::hypot(q.x - p.x, q.z - p.z));
    }
    furthestFromLine = std::max(furthestFromLine, nearest);
  }
  ASSERT_GE(crossings.size(), 2u) << "the car did not lap the intro track by itself";
  RecordProperty("firstCrossingSeconds", std::to_string(crossings[0]));
  RecordProperty("lapEndSeconds", std::to_string(crossings[1]));
  std::printf("intro: first crossing %.3f s, lap end %.3f s, furthest from the line %.2f\n",
              crossings[0], crossings[1], furthestFromLine);
  EXPECT_GT(crossings[0], 1.0);
  EXPECT_LT(crossings[1], 6.4) << "the lap ends too close to 6.9 s";
  // Held near the line by the guidance alone through the whole lap, far from either wall.
  EXPECT_LT(furthestFromLine, 4.0);
}

}  // namespace
