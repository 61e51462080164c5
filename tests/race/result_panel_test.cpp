// The result panel after a race on the straight fixture track: outcome, time beside the limit,
// laps, best lap and why a race was disqualified; lit pedals while they are used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "race/race_presentation.h"
#include "race_session.h"

namespace racetest {
namespace {

void Wait(RaceSession& race, int ms) {
  race.Frames(ms * 60 / 1000);
}

// The run-up crossing, then one lap through both checkpoints.
void DriveOneLap(RaceSession& race) {
  race.SkipFlyIn();
  Wait(race, 1000);
  race.Touch(kFinishZ);
  Wait(race, 1500);
  race.Touch(kCheck1Z);
  race.Touch(kCheck2Z);
  Wait(race, 2100);
  race.Touch(kFinishZ);
}

struct PanelCase {
  const char* what;
  std::string storedBest;  // "BestLapTST" before the race; empty: none
  bool disqualify;
  bool newBest;
};

class ResultPanelRace : public ::testing::TestWithParam<PanelCase> {};

TEST_P(ResultPanelRace, ShowsTheOutcomeOnlyOnceTheRaceIsOver) {
  const PanelCase& c = GetParam();
  RaceSeed seed = RaceSeed().Limit("600000000");
  if (!c.storedBest.empty()) seed.Text("BestLapTST", c.storedBest);
  RaceSession race(seed);
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  race.Frames(1);
  EXPECT_FALSE(race.Object("ResultPanel").ShownSelf()) << c.what << ": hidden while racing";
  if (c.disqualify) {
    race.Touch(kFaultBoxZ);
    race.Frames(1);
  } else {
    DriveOneLap(race);
    race.Frames(1);
  }
  const race::RaceState& s = race.State();
  ASSERT_TRUE(s.timing.ended) << c.what;
  EXPECT_TRUE(race.Object("ResultPanel").ShownSelf()) << c.what;
  // The race's own result text stands beside the panel, which repeats its race time.
  const std::string result = race.Text("TextResults");
  EXPECT_EQ(result.substr(0, c.disqualify ? 13 : 5), c.disqualify ? "DISQUALIFIED!" : "WIN: ")
      << c.what;
  if (c.disqualify) {
    EXPECT_EQ(race.Text("ResultReason"), "Wrong way at the start: drive forward over the line");
    EXPECT_EQ(race.Text("ResultTime"), "LIMIT 01:00.000");
    EXPECT_EQ(race.Text("ResultLaps"), "LAPS 0/1");
  } else {
    EXPECT_EQ(race.Text("ResultReason"), "") << c.what;
    EXPECT_EQ(race.Text("ResultTime"), "RACE " + result.substr(5) + "   LIMIT 01:00.000") << c.what;
    EXPECT_EQ(race.Text("ResultLaps"), "LAPS 1/1") << c.what;
    EXPECT_EQ(race.Text("ResultBestLap"),
              "BEST LAP " + common::LapClockText(common::FromTicks(s.timing.bestLapTicks)))
        << c.what;
  }
  EXPECT_EQ(race.Text("ResultNewBest"), c.newBest ? "NEW BEST LAP!" : "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResultPanelRace,
    ::testing::Values(PanelCase{"first_lap_on_the_track", "", false, true},
                      PanelCase{"slower_than_the_stored_best", "10000", false, false},
                      PanelCase{"faster_than_the_stored_best", "900000000", false, true},
                      PanelCase{"reversed_into_the_fault_box", "", true, false}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.what); });

TEST(Pedals, LightUpWhileUsedByKeyOrTouchAndGoBack) {
  RaceSession race;
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  race.Frames(1);
  engine::Widget& gas = *race.Object("ButtonAcc").GetWidget();
  engine::Widget& brake = *race.Object("ButtonFre").GetWidget();
  const engine::Vec4 gasAtRest = gas.Tint(), brakeAtRest = brake.Tint();
  race.Session().GetInput().SetKey(engine::Key::Up, true);
  race.Frames(1);
  EXPECT_NE(gas.Tint(), gasAtRest) << "up arrow lights the accelerator";
  EXPECT_EQ(brake.Tint(), brakeAtRest);
  race.Session().GetInput().SetKey(engine::Key::Up, false);
  race.Controller().OnLeftButtonEnter({});
  race.Frames(1);
  EXPECT_EQ(gas.Tint(), gasAtRest);
  EXPECT_NE(brake.Tint(), brakeAtRest) << "a finger on the brake lights it";
  race.Controller().OnLeftButtonExit({});
  race.Frames(1);
  EXPECT_EQ(brake.Tint(), brakeAtRest);
}

// The camera shakes for a moment after the impact sound plays, then stands where the race put
// it; after the race it never shakes.
TEST(CameraShake, AShortFadingShakeAfterAnImpactAndNoneAfterTheRace) {
  RaceSession race;
  ASSERT_TRUE(race.Booted());
  engine::Object& camera = race.Object("Camera");
  struct Case {
    const char* what;
    bool raceOver;
    bool shakes;
  } cases[] = {{"racing", false, true}, {"race over", true, false}};
  for (const Case& c : cases) {
    race::Presentation p;
    float moved = 0.0f, lastMove = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
      camera.SetWorldPosition({0, 3, -5});
      // The impact sound plays on frame 1 and is re-armed 30 frames later.
      ShakeCameraOnImpact(p, frame >= 1 && frame < 30, c.raceOver, camera, 1.0f / 60.0f);
      lastMove = glm::length(camera.WorldPosition() - engine::Vec3(0, 3, -5));
      if (frame <= 3) moved = std::max(moved, lastMove);
    }
    EXPECT_EQ(moved > 0.02f, c.shakes) << c.what << ": " << moved;
    EXPECT_LT(moved, 0.2f) << c.what;
    EXPECT_EQ(lastMove, 0.0f) << c.what << ": the shake is over";
  }
}

}  // namespace
}  // namespace racetest
