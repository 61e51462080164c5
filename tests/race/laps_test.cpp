// Track sensing: laps through both checkpoints, the 2000 ms and 4001 ms rules, best laps per track
// tag, win and loss at the limit, disqualification, obstacles and the route out of the scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "engine/preferences.h"
#include "race/drive_model.h"
#include "race/lap_timing.h"
#include "race/track_sensing.h"
#include "race_session.h"

namespace racetest {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// One step of a drive on the straight: wait with the car parked, or touch an object.
struct Step {
  enum Kind { kWait, kTouch } kind;
  float value;  // milliseconds, or the object's z
};
Step Wait(float ms) {
  return {Step::kWait, ms};
}
Step Touch(float z) {
  return {Step::kTouch, z};
}
const Step kFinish = Touch(kFinishZ);
const Step kCheck1 = Touch(kCheck1Z);
const Step kCheck2 = Touch(kCheck2Z);

// Goes on from where the race stands.
void Continue(RaceSession& race, const std::vector<Step>& steps, float dt = 1.0f / 60.0f) {
  for (const Step& step : steps) {
    if (step.kind == Step::kTouch) {
      race.Touch(step.value);
    } else {
      race.Frames(static_cast<int>(std::ceil(step.value / 1000.0f / dt)));
    }
  }
}

// From the scene start: the fly-in, then the steps with the car parked in between.
void Drive(RaceSession& race, const std::vector<Step>& steps, float dt = 1.0f / 60.0f) {
  race.SkipFlyIn();
  race.PlaceCar(kParkZ);
  Continue(race, steps, dt);
}

// The fly-in takes 1.67 s; the checkpoints count from 4.001 s after the scene start.
const std::vector<Step> kOneLap = {Wait(1000), kFinish,    Wait(1500), kCheck1,
                                   kCheck2,    Wait(2100), kFinish};

TEST(Laps, CountOnlyThroughBothCheckpointsWithTheTimingRules) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int lapsDriven, checkpoint1Passes, checkpoint2Passes;
    bool raceClockRuns;
  };
  const Case cases[] = {
      {"the first timed crossing is lap 1", {Wait(1000), kFinish}, 1, 0, 0, true},
      {"2000 ms or less is the same crossing, and restarts the lap clock",
       {kFinish, Wait(1000), kFinish, Wait(1900), kFinish},
       0,
       0,
       0,
       false},
      {"... more than 2000 ms after the restart it is timed",
       {kFinish, Wait(1000), kFinish, Wait(2100), kFinish},
       1,
       0,
       0,
       true},
      {"a checkpoint before the first crossing does not count, and the first lap still can",
       {Wait(2500), kCheck1, Wait(2100), kFinish, Wait(1500), kCheck1, kCheck2, Wait(2100),
        kFinish},
       2,
       1,
       1,
       true},
      {"a lap through both checkpoints counts", kOneLap, 2, 1, 1, true},
      {"a lap that missed a checkpoint does not count, the next full one does",
       {Wait(1000), kFinish, Wait(1500), kCheck1, Wait(2100), kFinish, kCheck2, Wait(2100),
        kFinish},
       2,
       1,
       1,
       true},
      {"a checkpoint met twice within 4001 ms counts once",
       {Wait(1000), kFinish, Wait(1500), kCheck1, Wait(3000), kCheck1, kCheck2, Wait(2100),
        kFinish},
       2,
       1,
       1,
       true},
      {"a checkpoint met again 4001 ms later in the same lap (reversing back over it) counts "
       "once: its count never runs ahead of the laps",
       {Wait(1000), kFinish, Wait(1500), kCheck1, Wait(4100), kCheck1, kCheck2, Wait(2100), kFinish,
        Wait(4100), kCheck1, kCheck2, Wait(2100), kFinish},
       3,
       2,
       2,
       true},
      {"a \"Check\" object of neither kind does nothing",
       {Wait(2500), Touch(kOtherCheckZ), Wait(2100), kFinish},
       1,
       0,
       0,
       true},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Laps(5));
    Drive(race, c.steps);
    const race::RaceState& s = race.State();
    EXPECT_EQ(s.timing.lapsDriven, c.lapsDriven) << c.what;
    EXPECT_EQ(s.timing.checkpoint1Passes, c.checkpoint1Passes) << c.what;
    EXPECT_EQ(s.timing.checkpoint2Passes, c.checkpoint2Passes) << c.what;
    EXPECT_EQ(s.timing.raceClock.IsRunning(), c.raceClockRuns) << c.what;
    EXPECT_EQ(race.Text("TextLap"),
              c.raceClockRuns ? "LAP: " + std::to_string(c.lapsDriven) + "/5" : "LAP: 0/5")
        << c.what;
    EXPECT_FALSE(s.timing.ended) << c.what;
    EXPECT_FALSE(s.sounds.impact->IsPlaying()) << c.what;  // none of these is an obstacle
    EXPECT_LE(s.timing.checkpoint1Passes, s.timing.lapsDriven) << c.what;
    EXPECT_LE(s.timing.checkpoint2Passes, s.timing.lapsDriven) << c.what;
  }
}

// Checkpoints met out of turn once locked the race: no lap counted again and it never ended.
TEST(Laps, CheckpointsMetOutOfTurnCannotStopTheRaceFromEnding) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a checkpoint met before the first crossing",
       {Wait(2500), kCheck1, kCheck2, Wait(2100), kFinish, Wait(4100), kCheck1, kCheck2, Wait(2100),
        kFinish}},
      {"reversing back over a checkpoint",
       {Wait(1000), kFinish, Wait(1500), kCheck1, Wait(4100), kCheck1, kCheck2, Wait(2100),
        kFinish}},
      {"both checkpoints met twice, 4001 ms apart",
       {Wait(1000), kFinish, Wait(1500), kCheck1, kCheck2, Wait(4100), kCheck1, kCheck2, Wait(2100),
        kFinish}},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Laps(1));
    Drive(race, c.steps);
    const race::RaceState& s = race.State();
    EXPECT_TRUE(s.timing.ended) << c.what;
    EXPECT_EQ(s.timing.lapsDriven, 2) << c.what;
    EXPECT_EQ(race.Text("TextLap"), "LAP: 2/1") << c.what;
    EXPECT_THAT(race.Text("TextResults"), StartsWith("WIN: ")) << c.what;
  }
}

TEST(Laps, EveryTimedLapShowsAsPrevAndTheLapClockRunsFromTheLastFinishFrame) {
  RaceSession race(RaceSeed().Laps(5));
  Drive(race, {Wait(1000)});
  // Standing on the line: every frame restarts the lap clock, only the first times a lap.
  race.PlaceCar(kFinishZ - 1.0f);
  race.Frames(5);
  race.PlaceCar(kParkZ);
  EXPECT_EQ(race.State().timing.lapsDriven, 1);
  // The first lap ran from the scene start: 100 fly-in frames, 60 waiting, one on the line.
  EXPECT_EQ(race.Text("TempoPrev"), "Prev: 00:02.683");
  race.Frames(1);
  EXPECT_EQ(race.Text("LapTime"), "TIME: 00:00.016");
}

// The best lap of the fixture's finish line "TraguardoTST" lives under "BestLapTST".
TEST(BestLap, EveryLapCompetesAndTheStoreIsFlushedAtOnce) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    bool replaced;
  };
  // Values no screen of the game writes ("junk", not positive) count as no best lap, and say so
  // once in the log.
  for (const Case c : {Case{nullptr, true}, Case{"10000000", false}, Case{"900000000", true},
                       Case{"junk", true}, Case{"-1", true}, Case{"0", true}}) {
    RaceSeed seed = RaceSeed().Laps(5).Text("BestLapXYZ", "55");
    if (c.stored != nullptr) seed.Text("BestLapTST", c.stored);
    testing::internal::CaptureStderr();
    RaceSession race(seed);
    race.Prefs().Flush();
    Drive(race, kOneLap);
    const std::string log = testing::internal::GetCapturedStderr();
    const bool unusable = c.stored != nullptr && c.replaced && std::string(c.stored) != "900000000";
    std::size_t lines = 0;
    for (std::size_t at = log.find("\"BestLapTST\""); at != std::string::npos;
         at = log.find("\"BestLapTST\"", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, unusable ? 1u : 0u) << (c.stored ? c.stored : "none") << ": " << log;
    const race::RaceState& s = race.State();
    const common::Ticks lap = s.timing.lapTicks;
    EXPECT_EQ(race.Text("TempoPrev"), "Prev: " + common::LapClockText(common::FromTicks(lap)));
    const common::Ticks best = c.replaced ? lap : 10000000;
    EXPECT_EQ(s.timing.bestLapTicks, best) << (c.stored ? c.stored : "none");
    EXPECT_EQ(race.Text("TempoBest"), "Best: " + common::LapClockText(common::FromTicks(best)));
    // Another reader of the store file sees the new best at once.
    engine::PreferencesStore reader(race.Session().Folder() / "prefs.sqlite");
    EXPECT_EQ(reader.GetString("BestLapTST"), c.replaced ? common::TicksText(lap) : c.stored);
    EXPECT_EQ(reader.GetString("BestLapXYZ"), "55");
  }
}

// The run-up from the start to the line only starts the race clock: stored as the best lap, it
// would be one that no real lap could ever beat.
TEST(BestLap, TheFirstTimedCrossingIsNoLapAndNeverCompetes) {
  struct Case {
    const char* what;
    const char* stored;  // nullptr: nothing stored
  };
  for (const Case c :
       {Case{"no best lap stored", nullptr}, Case{"a slow one stored", "900000000"}}) {
    RaceSeed seed = RaceSeed().Laps(5);
    if (c.stored != nullptr) seed.Text("BestLapTST", c.stored);
    RaceSession race(seed);
    const std::string sceneBest = race.Text("TempoBest");
    Drive(race, {Wait(1000), kFinish});
    const race::RaceState& s = race.State();
    // The race clock starts, the lap count and "Prev: " show the crossing as before.
    EXPECT_TRUE(s.timing.raceClock.IsRunning()) << c.what;
    EXPECT_EQ(race.Text("TextLap"), "LAP: 1/5") << c.what;
    // 100 fly-in frames, 60 waiting, one on the line.
    EXPECT_EQ(race.Text("TempoPrev"), "Prev: 00:02.683") << c.what;
    EXPECT_EQ(s.timing.bestLapTicks, 0) << c.what;
    EXPECT_EQ(race.Text("TempoBest"), sceneBest) << c.what;
    EXPECT_EQ(race.Prefs().GetString("BestLapTST"), c.stored ? c.stored : "") << c.what;
  }
}

// A timed crossing the lap count refused is no driven lap: it shows as "Prev: " but neither
// competes for the best lap nor becomes the ghost.
TEST(BestLap, ACrossingTheLapCountRefusedNeverCompetesNorBecomesTheGhost) {
  struct Case {
    const char* what;
    std::vector<Step> before;  // what is driven before the refused crossing
  };
  const Case cases[] = {
      {"a lap that missed the second checkpoint", {Wait(1000), kFinish, Wait(1500), kCheck1}},
      // Round again backwards over the line after a real lap: a short "lap" past no checkpoint.
      {"a car circling backwards over the line after a lap", kOneLap},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Laps(5));
    Drive(race, c.before);
    const int laps = race.State().timing.lapsDriven;
    const std::string prevBefore = race.Text("TempoPrev");
    const std::string storedBest = race.Prefs().GetString("BestLapTST");
    const std::filesystem::path ghost = race.Prefs().File().parent_path() / "ghostTST.txt";
    const bool hadGhost = std::filesystem::exists(ghost);
    const auto ghostTime =
        hadGhost ? std::filesystem::last_write_time(ghost) : std::filesystem::file_time_type{};
    Continue(race, {Wait(2100), kFinish});
    const race::RaceState& s = race.State();
    EXPECT_EQ(s.timing.lapsDriven, laps) << c.what << ": the count refused it";
    const std::string prev = race.Text("TempoPrev");
    EXPECT_THAT(prev, StartsWith("Prev: ")) << c.what;
    EXPECT_NE(prev, prevBefore) << c.what << ": the crossing was timed";
    if (!storedBest.empty()) {
      // Shorter than the best ("mm:ss.mmm" texts compare as times): it would have replaced it.
      const std::string best =
          common::LapClockText(common::FromTicks(common::ParseTicks(storedBest).value_or(0)));
      EXPECT_LT(prev.substr(6), best) << c.what;
    }
    EXPECT_EQ(race.Prefs().GetString("BestLapTST"), storedBest) << c.what;
    EXPECT_EQ(std::filesystem::exists(ghost), hadGhost) << c.what;
    if (hadGhost) {
      EXPECT_EQ(std::filesystem::last_write_time(ghost), ghostTime) << c.what;
    }
  }
}

TEST(BestLap, KeyIsBestLapAndTheFinishNamesTrackTag) {
  EXPECT_EQ(race::BestLapKey("TraguardoITA"), "BestLapITA");
  EXPECT_EQ(race::BestLapKey("Traguardo_2_SPA"), "BestLapSPA");
}

// The race time of one lap driven as kOneLap (the same every run: the clock is simulated).
common::Ticks OneLapRaceTime() {
  RaceSession race;
  Drive(race, kOneLap);
  EXPECT_TRUE(race.State().timing.ended);
  return common::ToTicks(race.State().timing.raceTime);
}

TEST(RaceEnd, WinsOnlyBelowTheLimitAndAWonCareerRaceAdvancesTheCareer) {
  const common::Ticks time = OneLapRaceTime();
  ASSERT_GT(time, 0);
  struct Case {
    std::optional<common::Ticks> limit;
    int netWar;
    bool won;
    int game;  // stored after the race
  };
  const Case cases[] = {
      {time + 1, 0, true, 4},      {time, 0, false, 3},    {time - 1, 0, false, 3},
      {std::nullopt, 0, false, 3}, {time + 1, 1, true, 3},  // online: no career advance
  };
  for (const Case& c : cases) {
    RaceSeed seed = RaceSeed().CareerStage(3).Limit(
        c.limit ? std::optional<std::string>(common::TicksText(*c.limit)) : std::nullopt);
    seed.netWar = c.netWar;
    RaceSession race(seed);
    Drive(race, kOneLap);
    const race::RaceState& s = race.State();
    ASSERT_TRUE(s.timing.ended);
    EXPECT_EQ(common::ToTicks(s.timing.raceTime), time);
    EXPECT_EQ(race.Text("TextResults"),
              (c.won ? "WIN: " : "LOSE: ") + common::LapClockText(common::FromTicks(time)));
    EXPECT_EQ(race.Object("ImgWin").ShownSelf(), c.won);
    EXPECT_EQ(race.Object("ImgLose").ShownSelf(), !c.won);
    EXPECT_EQ(race.Prefs().GetInt("Game"), c.game);
    EXPECT_EQ(race.Text("TextLap"), "LAP: 2/1");
  }
}

TEST(RaceEnd, NoLapsToDriveEndsAtTheFirstTimedCrossing) {
  RaceSession race(RaceSeed().Laps(0));
  Drive(race, {Wait(1000), kFinish});
  EXPECT_TRUE(race.State().timing.ended);
  EXPECT_EQ(race.Text("TextResults"), "WIN: 00:00.000");
}

TEST(RaceEnd, AfterTheEndLapsAreStillTimedButTheRaceDoesNotEndAgainAndTheCameraStays) {
  // Online and lost, so the scene stays 5.5 s after the end.
  RaceSession race(RaceSeed().Online().Limit("1"));
  Drive(race, kOneLap);
  ASSERT_TRUE(race.State().timing.ended);
  const std::string result = race.Text("TextResults");
  const engine::Vec3 camera = race.Object("Camera").WorldPosition();
  const std::string prev = race.Text("TempoPrev");
  // A lap without checkpoints leaves the count at laps + 1, where the race ended.
  Continue(race, {Wait(2100), kFinish});
  EXPECT_EQ(race.State().timing.lapsDriven, 2);
  EXPECT_NE(race.Text("TempoPrev"), prev);
  EXPECT_EQ(race.Text("TextResults"), result);
  // The car still drives; the camera keeps its last pose.
  race.Session().GetInput().SetKey(engine::Key::Up, true);
  race.Frames(20);
  EXPECT_GT(race.State().drive.speed, 1.0f);
  EXPECT_EQ(race.Object("Camera").WorldPosition(), camera);
  EXPECT_EQ(race.SceneName(), "race_straight");
}

TEST(RaceEnd, LeavesForWelcomeAfter2Point5SecondsOrForNetWarsAfter5Point5Online) {
  constexpr float kDt = 0.02f;
  struct Case {
    bool online;
    bool disqualified;
    int stayFrames;  // frames after the end that still show the race
  };
  for (const Case c : {Case{false, false, 125}, Case{false, true, 125}, Case{true, false, 275}}) {
    RaceSeed seed = RaceSeed().CareerStage(0).Limit("1");  // every finish loses; "Welcome" stays
    if (c.online) seed.Online();
    RaceSession race(seed, "", "race_straight", kDt);
    if (c.disqualified) {
      Drive(race, {Touch(kFaultBoxZ)}, kDt);
      race.Frames(1);  // the next frame shows it and ends the race
    } else {
      Drive(race, kOneLap, kDt);
    }
    if (c.disqualified) {
      EXPECT_TRUE(race.State().timing.disqualified);
      EXPECT_EQ(race.Text("TextResults"), "DISQUALIFIED!");
    }
    ASSERT_TRUE(race.State().timing.ended);
    race.Frames(c.stayFrames);
    EXPECT_EQ(race.SceneName(), "race_straight");
    EXPECT_FALSE(race.Session().GetPlatform().Failed());
    race.Frames(1);
    if (c.online) {
      EXPECT_EQ(race.SceneName(), "NetWars");
    } else {
      EXPECT_EQ(race.SceneName(), "Welcome");
      EXPECT_EQ(race.Prefs().GetInt("Game"), 0);
    }
  }
}

TEST(FaultBox, DisqualifiesOnlyBeforeTheFirstCountedCrossing) {
  struct Case {
    std::vector<Step> steps;
    bool disqualified;
  };
  const Case cases[] = {
      {{Touch(kFaultBoxZ)}, true},
      {{Wait(1000), kFinish, Touch(kFaultBoxZ)}, false},
      // A checkpoint met before the first crossing does not count, so that crossing counts and
      // the fault boxes are off after it.
      {{Wait(2500), kCheck1, Wait(2100), kFinish, Touch(kFaultBoxZ)}, false},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Laps(3));
    Drive(race, c.steps);
    race.Frames(1);
    const race::RaceState& s = race.State();
    EXPECT_EQ(s.timing.disqualified, c.disqualified);
    EXPECT_EQ(s.timing.ended, c.disqualified);
    EXPECT_EQ(race.Text("TextResults"), c.disqualified ? "DISQUALIFIED!" : "");
    EXPECT_FALSE(s.sounds.impact->IsPlaying());  // a fault box is never an obstacle here
  }
}

TEST(Obstacle, DrivingIntoTheWallRebounds) {
  struct Case {
    const char* what;
    float x;
    bool byCentreRay;  // else the body's front corner touched the wall first
  };
  const Case cases[] = {
      {"head-on, along the guide line: the centre ray meets the wall", 4.0f, true},
      // The guidance turns the car a few degrees towards the line on the way.
      {"a few degrees off: the body's corner touches the wall first", 0.0f, false},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed(), "101 key up down\n");
    race.SkipFlyIn();
    race.PlaceCar(190.0f, c.x);
    float before = 0.0f;
    for (int frame = 0; frame < 300 && race.State().drive.speed >= 0.0f; ++frame) {
      before = race.State().drive.speed;
      race.Frames(1);
      EXPECT_EQ(glm::length(race.BodyInObstacles()), 0.0f) << c.what;
    }
    const race::RaceState& s = race.State();
    ASSERT_LT(s.drive.speed, 0.0f) << c.what;
    EXPECT_EQ(s.sensors.centreHitName, "Muro") << c.what;
    EXPECT_EQ(s.sensors.centreDistance < 3.8f, c.byCentreRay) << c.what;
    // A third of the speed backwards, then this frame's throttle step.
    EXPECT_NEAR(s.drive.speed, -before / 3.0f + race::ThrottleRate(-before / 3.0f, 1.5f) / 60.0f,
                1e-4f)
        << c.what;
    EXPECT_TRUE(s.sounds.impact->IsPlaying()) << c.what;
    EXPECT_TRUE(s.sounds.impactPlayed) << c.what;
  }
}

TEST(Obstacle, ImpactSoundPlaysOnceUntilTheCarIsAcceleratedThrough22To35Again) {
  RaceSession race;
  race::RaceState s = race.State();
  struct Step {
    float velocita;
    bool throttleFirst;  // accelerate once at this speed before the hit
    float after;
    bool sounds;
  };
  const Step steps[] = {
      {30.0f, false, -10.0f, true},
      {-9.0f, false, -3.0f, false},  // still armed off, although the sound has ended
      {15.0f, true, -(15.0f + 1.5f * 20.0f / 60.0f) / 3.0f, false},  // below 22: no re-arm
      {25.0f, true, -(25.0f + 1.5f * 15.0f / 60.0f) / 3.0f, true},   // re-armed
  };
  for (const Step& step : steps) {
    s.sounds.impact->Stop();
    s.drive.speed = step.velocita;
    if (step.throttleFirst) {
      race::UpdateSpeed(s.drive, s.setup, s.sounds, 1, 1.0f, race::kTrackRaceSettings,
                        1.0f / 60.0f);
    }
    race::HitObstacle(s.drive, s.sounds, 0.0f);
    EXPECT_FLOAT_EQ(s.drive.speed, step.after) << step.velocita;
    EXPECT_EQ(s.sounds.impact->IsPlaying(), step.sounds) << step.velocita;
    EXPECT_TRUE(s.sounds.impactPlayed);
  }
}

// The impact is heard from the side of the car's nose nearer to what it met: race_wall's wall
// runs on the right from x 7.5, its end wall across the road from z 59.5.
TEST(ImpactPan, FromTheSideOfTheNoseThatMetTheWall) {
  struct Case {
    const char* what;
    engine::Vec3 at;
    float heading;
    float panAtLeast, panAtMost;
  } cases[] = {
      {"nose into the right wall", {5.8f, 0, -30}, 30, 0.5f, 1.0f},
      {"right side grazing along it", {5.9f, 0, -30}, 0, 0.3f, 1.0f},
      {"head on into the end wall", {0, 0, 57.0f}, 0, -0.1f, 0.1f},
      {"nothing near", {0, 0, 0}, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Level(3), "", "race_wall");
    ASSERT_TRUE(race.Booted());
    race.SkipFlyIn();
    race.PlaceCar(c.at, c.heading);
    engine::Object& car = race.Object("supercar");
    const float pan = race::ImpactPan(car, race.Session().GetPlatform().CurrentScene().Physics());
    EXPECT_GE(pan, c.panAtLeast) << c.what;
    EXPECT_LE(pan, c.panAtMost) << c.what;
  }
}

}  // namespace
}  // namespace racetest
