// The controller on the real track "Italy": every bound object present, and a lap driven by a
// simple driver that follows the guide line finishes the race through both checkpoints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "race/steering.h"
#include "race_session.h"

namespace racetest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

bool ItalyExists(RaceSession& race) {
  return race.Session().GetPlatform().Content().SceneFile("Italy").has_value();
}

TEST(Italy, StartsWithEveryBoundObjectAndTheCarOnTheGuideLine) {
  testing::internal::CaptureStderr();
  RaceSession race(RaceSeed().CareerStage(0).Level(3), "", "Italy");
  const std::string log = testing::internal::GetCapturedStderr();
  if (!race.Booted() && !ItalyExists(race)) GTEST_SKIP() << "the Italy scene is not generated";
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  EXPECT_THAT(log, Not(HasSubstr("missing")));
  race.SkipFlyIn();
  race.Frames(1);
  const race::RaceState& s = race.State();
  for (const float distance : {s.sensors.frontLeftDistance, s.sensors.frontRightDistance,
                               s.sensors.rearLeftDistance, s.sensors.rearRightDistance})
    EXPECT_LT(distance, 30.0f);
  EXPECT_NEAR(s.guidance.sideOffset, 0.0f, 1.0f);  // the car starts on the line
  EXPECT_LT(s.sensors.topDistance, race::kTopRayMissed);
  EXPECT_FALSE(s.timing.ended);
}

TEST(Italy, AGuidedLapCountsThroughBothCheckpointsAndWins) {
  RaceSession race(RaceSeed().CareerStage(2).Level(3).Laps(1).Limit("900000000"), "", "Italy");
  if (!race.Booted() && !ItalyExists(race)) GTEST_SKIP() << "the Italy scene is not generated";
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  race.SkipFlyIn();
  engine::Input& input = race.Session().GetInput();
  bool guideLost = false;
  // A driver who steers along the guidance and keeps a moderate speed; at most 90 s.
  for (int frame = 0; frame < 90 * 60 && !race.State().timing.ended; ++frame) {
    const race::RaceState& s = race.State();
    input.SetDirectAxis("Horizontal", std::clamp(s.guidance.guidanceSteer, -1.0f, 1.0f));
    input.SetKey(engine::Key::Up, s.drive.speed < 25.0f);
    race.Frames(1);
    guideLost = guideLost || race.State().guidance.guidanceWeight == 0.0f;
  }
  const race::RaceState& s = race.State();
  ASSERT_TRUE(s.timing.ended) << "car at z " << s.parts.car->WorldPosition().z;
  EXPECT_FALSE(s.timing.disqualified);
  EXPECT_FALSE(guideLost);
  EXPECT_EQ(s.timing.lapsDriven, 2);
  EXPECT_EQ(s.timing.checkpoint1Passes, 1);
  EXPECT_EQ(s.timing.checkpoint2Passes, 1);
  EXPECT_THAT(race.Text("TextResults"), ::testing::StartsWith("WIN: "));
  EXPECT_EQ(race.Prefs().GetInt("Game"), 3);
  EXPECT_FALSE(race.Prefs().GetString("BestLapITA").empty());
}

}  // namespace
}  // namespace racetest
