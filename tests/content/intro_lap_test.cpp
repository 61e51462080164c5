// The intro's track drives itself: a car of setup level 2 under full throttle, steered by the
// guidance alone, crosses the finish line more than a second after it sets off and ends its lap
// (the second crossing) well before 6.9 s, so the intro can route 2.1 s later inside its 9 s.
// The intro's controller `IntroLap` drives it from the first frame, with no input at all.
// Until the intro routes away its car's body stays clear of both walls, after the lap end too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
  const trackbuild::CentreLine& line = track.Built().line;
  const double wallOffset = track.Built().description.wallOffset;
  double closestToWall = 1e9, closestAt = 0.0;
  std::string firstInWall;
  double routedAt = 0.0;
  double topSpeedAfterLap = 0.0;
  engine::Vec3 lastPosition = car->WorldPosition();
  // 2.1 s after the lap end the intro moves on, 9 s after its start at the latest.
  for (int frame = 1; frame <= 60 * 10; ++frame) {
    track.GetPlatform().RunFrame(kDt);
    const double t = frame * kDt;
    if (track.GetPlatform().Failed() || track.Scene().Name() != "Intro") {
      routedAt = t;
      break;
    }
    // The car's body (2.2 behind its origin to 1.79 ahead, 1.06 to either side) at wall
    // height: its edges and diagonals meet no wall, and its corners keep clear of the walls'
    // faces, measured across the line.
    const engine::Vec3 corners[] = {
        {-1.06f, 0.5f, 1.79f}, {1.06f, 0.5f, 1.79f}, {1.06f, 0.5f, -2.2f}, {-1.06f, 0.5f, -2.2f}};
    for (int i = 0; i < 4; ++i) {
      const engine::Vec3 a = car->TransformPoint(corners[i]);
      for (int j : {(i + 1) % 4, (i + 2) % 4}) {
        const engine::Vec3 b = car->TransformPoint(corners[j]);
        const auto wall = track.Scene().Physics().Raycast(a, b - a, glm::length(b - a));
        if (wall && std::string_view(wall->Name()).starts_with("Wall") && firstInWall.empty())
          firstInWall = wall->Name() + " at " + std::to_string(t) + " s";
      }
      double across = 1e9;
      for (double d = 0; d < line.Length(); d += 0.25) {
        const auto q = line.PoseAt(d).position;
        across = std::min(across, std::hypot(q.x - a.x, q.z - a.z));
      }
      if (wallOffset - across < closestToWall) closestToWall = wallOffset - across, closestAt = t;
    }
    const auto hit = track.Scene().Physics().Raycast(car->TransformPoint({0, 0.8f, 0}),
                                                     car->TransformDirection({0, 0, 1}), 5.0f);
    if (hit && hit->distance < 1.8f && std::string_view(hit->Name()).starts_with("Traguardo") &&
        t - lastCrossing > 1.0 && crossings.size() < 2) {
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
    if (crossings.size() < 2) furthestFromLine = std::max(furthestFromLine, nearest);
    if (crossings.size() == 2)
      topSpeedAfterLap = std::max(
          topSpeedAfterLap, std::hypot(p.x - lastPosition.x, p.z - lastPosition.z) / double(kDt));
    lastPosition = p;
  }
  ASSERT_GE(crossings.size(), 2u) << "the car did not lap the intro track by itself";
  RecordProperty("firstCrossingSeconds", std::to_string(crossings[0]));
  RecordProperty("lapEndSeconds", std::to_string(crossings[1]));
  std::printf(
      "intro: first crossing %.3f s, lap end %.3f s, furthest from the line %.2f; routed at "
      "%.3f s; closest to a wall %.2f at %.3f s; top speed after the lap %.1f\n",
      crossings[0], crossings[1], furthestFromLine, routedAt, closestToWall, closestAt,
      topSpeedAfterLap);
  EXPECT_GT(crossings[0], 1.0);
  EXPECT_LT(crossings[1], 6.4) << "the lap ends too close to 6.9 s";
  // Held near the line by the guidance alone through the whole lap, far from either wall.
  EXPECT_LT(furthestFromLine, 4.0);
  // The intro routes 2.1 s after the lap end; until then the car never touches a wall.
  EXPECT_NEAR(routedAt, crossings[1] + 2.1, 0.1);
  EXPECT_EQ(firstInWall, "") << "the car's body met a wall";
  EXPECT_GT(closestToWall, 0.5) << "at " << closestAt << " s";
  // Above its grip of 30 the car turns less than the guidance asks and runs wide.
  EXPECT_LT(topSpeedAfterLap, 30.0);
}

}  // namespace
