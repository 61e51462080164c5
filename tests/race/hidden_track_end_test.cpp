// The end of HiddenTrackRace's race on the straight fixture: the result panel, judged again on the
// line, and the best lap's ghost kept as after the player's race.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "fixture_copy.h"
#include "race/lap_ghost.h"
#include "race_session.h"

namespace racetest {
namespace {

using ::testing::StartsWith;

void RunBySpecial(nlohmann::json& scene) {
  (*TopObject(scene, "Camera"))["scripts"][0]["class"] = "EngineSpecial";
}

int FramesFor(float ms) {
  return static_cast<int>(std::ceil(ms / 1000.0f * 60.0f));
}

// No fly-in: the run-up crossing, both checkpoints once they count, then the lap's end on the
// line, where the car stays.
void DriveOneLapOntoTheLine(RaceSession& race) {
  race.PlaceCar(kParkZ);
  race.Frames(FramesFor(2100));
  race.Touch(kFinishZ);
  race.Frames(FramesFor(2000));
  race.Touch(kCheck1Z);
  race.Touch(kCheck2Z);
  race.Frames(FramesFor(2100));
  race.PlaceCar(kFinishZ - 1.0f);
  race.Frames(1);
}

struct EndCase {
  const char* what;
  const char* limit;  // ticks
  const char* outcome;
};

class HiddenTrackEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(HiddenTrackEnd, ShowsTheResultPanelThatFollowsEachJudgement) {
  const EndCase& c = GetParam();
  StraightTrackCopy track(RunBySpecial);
  RaceSession race(RaceSeed().Limit(c.limit), "", "race_straight", 1.0f / 60.0f, track.Dir());
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  race.Frames(1);
  EXPECT_FALSE(race.Object("ResultPanel").ShownSelf()) << c.what << ": hidden while racing";
  DriveOneLapOntoTheLine(race);
  ASSERT_TRUE(race.State().timing.ended) << c.what;
  const std::string limitText =
      std::string("   LIMIT ") + common::LapClockText(common::FromTicks(std::stoll(c.limit)));
  for (int judged = 0; judged < 2; ++judged) {
    const std::string result = race.Text("TextResults");
    ASSERT_THAT(result, StartsWith(c.outcome)) << c.what;
    EXPECT_TRUE(race.Object("ResultPanel").ShownSelf()) << c.what;
    EXPECT_EQ(race.Text("ResultTime"), "RACE " + result.substr(result.find(' ') + 1) + limitText)
        << c.what << ", judgement " << judged;
    EXPECT_EQ(race.Text("ResultLaps"), "LAPS 1/1") << c.what;
    EXPECT_THAT(race.Text("ResultBestLap"), StartsWith("BEST LAP 00:0")) << c.what;
    EXPECT_EQ(race.Text("ResultNewBest"), "NEW BEST LAP!") << c.what;
    EXPECT_EQ(race.Text("ResultReason"), "") << c.what;
    // Still on the line a few frames later: judged again with the later race time.
    race.PlaceCar(kFinishZ - 1.0f);
    race.Frames(3);
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, HiddenTrackEnd,
                         ::testing::Values(EndCase{"won", "600000000", "WIN: "},
                                           EndCase{"lost", "20000000", "LOSE: "}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.what);
                         });

TEST(HiddenTrackGhost, TheBestLapIsKeptAndDrivenOnTheNextRace) {
  StraightTrackCopy track(RunBySpecial);
  RaceSession race(RaceSeed(), "", "race_straight", 1.0f / 60.0f, track.Dir());
  ASSERT_TRUE(race.Booted());
  DriveOneLapOntoTheLine(race);
  std::string problem;
  EXPECT_TRUE(race::LoadGhostLap(race.Prefs().File().parent_path() / "ghostTST.txt", problem))
      << problem;
  // The next race on this track: the ghost drives once the race clock runs.
  race.Session().GetPlatform().RequestSceneLoad("race_straight");
  race.Frames(1);
  race.PlaceCar(kParkZ);
  race.Frames(FramesFor(2100));
  EXPECT_FALSE(race.Object("Ghost").ShownSelf()) << "no ghost before the race clock runs";
  race.Touch(kFinishZ);
  race.Frames(30);
  EXPECT_TRUE(race.Object("Ghost").ShownSelf());
}

}  // namespace
}  // namespace racetest
