// The race scene's start: car setup rows, the default row, the livery rule, settings and stored
// texts, sounds, and a scene that lacks what the controller binds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "race_session.h"

namespace racetest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

TEST(CarSetup, EachLevelSetsTheCarNumbersChassisAndParts) {
  struct Case {
    int level;
    float brakePower, horsepower, guidanceWeightCeiling, grip, rollPerSteer;
    float chassisY;  // the fixture places the chassis at 0.3
    bool bodyKit, spoiler, standardWheels, bigWheels, exhaust;
  };
  const Case cases[] = {
      {0, 0.5f, 0.3f, 0.4f, 20, 6.0f, 0.25f, false, false, true, false, false},
      {1, 0.6f, 0.6f, 0.4f, 27, 3.0f, 0.29f, false, false, false, true, false},
      {2, 0.65f, 1.0f, 0.35f, 30, 2.6f, 0.29f, true, false, false, true, false},
      {3, 0.65f, 1.5f, 0.35f, 32, 2.3f, 0.29f, true, true, false, true, false},
      {4, 0.65f, 2.1f, 0.35f, 35, 2.3f, 0.29f, true, true, false, true, true},
      {5, 0.85f, 2.1f, 0.35f, 41, 2.2f, 0.29f, true, true, false, true, true},
      // Any other level: the default numbers, and the car as the scene built it.
      {6, 0.6f, 0.5f, 0.4f, 20, 4.0f, 0.3f, true, true, true, true, true},
      {-1, 0.6f, 0.5f, 0.4f, 20, 4.0f, 0.3f, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Level(c.level));
    ASSERT_TRUE(race.Booted()) << race.Session().Failure();
    const race::RaceState& s = race.State();
    // The exact float literals, not doubles narrowed on the way.
    EXPECT_EQ(s.setup.brakePower, c.brakePower) << c.level;
    EXPECT_EQ(s.setup.horsepower, c.horsepower) << c.level;
    EXPECT_EQ(s.setup.guidanceWeightCeiling, c.guidanceWeightCeiling) << c.level;
    EXPECT_EQ(s.setup.grip, c.grip) << c.level;
    EXPECT_EQ(s.setup.rollPerSteer, c.rollPerSteer) << c.level;
    EXPECT_FLOAT_EQ(race.Object("Telaio").LocalPosition().y, c.chassisY) << c.level;
    EXPECT_EQ(race.Object("bodyKit").ShownSelf(), c.bodyKit) << c.level;
    EXPECT_EQ(race.Object("spoiler").ShownSelf(), c.spoiler) << c.level;
    EXPECT_EQ(race.Object("RuoteStd").ShownSelf(), c.standardWheels) << c.level;
    EXPECT_EQ(race.Object("ruoteGrosse").ShownSelf(), c.bigWheels) << c.level;
    EXPECT_EQ(race.Object("scarico").ShownSelf(), c.exhaust) << c.level;
  }
}

TEST(CarPaint, CareerStageChoosesTheLivery) {
  struct Case {
    int game;
    int level;
    const char* bodyKit;
    const char* spoiler;
    const char* panda;
  };
  const Case cases[] = {
      {0, 3, "Yellow", "Yellow", "SkinYellow"},
      {0, 0, "Kit", "Kit", "SkinYellow"},  // hidden parts are not found, so not painted
      {1, 3, "Kit", "Kit", "Body"},
      {8, 3, "Kit", "Kit", "Body"},
      {-2, 3, "Kit", "Kit", "Body"},
      {9, 5, "MartKit", "MartWing", "MartPanda"},
      {10, 5, "MartKit", "MartWing", "MartPanda"},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().CareerStage(c.game).Level(c.level));
    // The scene's own material objects are shared, not copied.
    EXPECT_EQ(race.Object("bodyKit").GetMaterial(), race.Scene().FindMaterial(c.bodyKit)) << c.game;
    EXPECT_EQ(race.Object("spoiler").GetMaterial(), race.Scene().FindMaterial(c.spoiler)) << c.game;
    EXPECT_EQ(race.Object("panda").GetMaterial(), race.Scene().FindMaterial(c.panda)) << c.game;
  }
}

TEST(SceneStart, ReadsSettingsAndRaceParameters) {
  struct Case {
    std::optional<int> sliderCam, sliderTilt;
    int cameraRollGain;
    float turnRate;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, 15, 85.0f}, Case{7, -20, 22, 65.0f}}) {
    RaceSeed seed = RaceSeed().Laps(3).Limit("220000000").Online();
    if (c.sliderCam) seed.Int("SliderCam", *c.sliderCam);
    if (c.sliderTilt) seed.Int("SliderTilt", *c.sliderTilt);
    RaceSession race(seed);
    const race::RaceState& s = race.State();
    EXPECT_EQ(s.setup.cameraRollGain, c.cameraRollGain);
    EXPECT_EQ(s.setup.turnRate, c.turnRate);
    EXPECT_EQ(s.timing.totalLaps, 3);
    EXPECT_EQ(s.online.onlineRace, 1);
    EXPECT_EQ(s.timing.timeLimit, 220000000);
    EXPECT_EQ(race.Text("LimitTime"), "00:22.000");
    EXPECT_EQ(race.Text("TextLap"), "LAP: 0/3");
    EXPECT_EQ(race.Text("TextResults"), "");
    EXPECT_EQ(race.Text("NetSaveResults"), "");
    EXPECT_FALSE(race.Object("ImgWin").ShownSelf());
    EXPECT_FALSE(race.Object("ImgLose").ShownSelf());
    EXPECT_TRUE(race.Session().GetPlatform().GetDevice().KeepScreenOnRequested());
    // The engine sound plays at once; the skid sound plays silently for the whole scene.
    EXPECT_TRUE(s.sounds.engineHum->IsPlaying());
    EXPECT_TRUE(s.sounds.skid->IsPlaying());
    EXPECT_EQ(s.sounds.skid->Volume(), 0.0f);
    EXPECT_EQ(s.sounds.skid, race.Object("Camera").Audio());
    EXPECT_EQ(s.sounds.impact, race.Object("Botta").Audio());
  }
}

TEST(SceneStart, StoredTextsThatAreNotNumbersCountAsAbsent) {
  struct Case {
    std::optional<std::string> timeLimit;
    std::optional<std::string> bestLap;
    common::Ticks storedLimit;
    common::Ticks bestLapTicks;
    const char* bestLabel;
  };
  const Case cases[] = {
      {"150000000", "123450000", 150000000, 123450000, "Best: 00:12.345"},
      {std::nullopt, std::nullopt, 0, 0, "Best: --"},
      {"fast", "12abc", 0, 0, "Best: --"},
      {"22.5", "", 0, 0, "Best: --"},
  };
  for (const Case& c : cases) {
    RaceSeed seed = RaceSeed().Limit(c.timeLimit);
    if (c.bestLap) seed.Text("BestLap", *c.bestLap);
    testing::internal::CaptureStderr();
    RaceSession race(seed);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(race.Booted());
    EXPECT_EQ(race.State().timing.timeLimit, c.storedLimit);
    EXPECT_EQ(race.State().timing.bestLapTicks, c.bestLapTicks);
    EXPECT_EQ(race.Text("TempoBest"), c.bestLabel);
    if (c.storedLimit == 0) {
      EXPECT_THAT(log, HasSubstr("\"TimeLimit\""));
    }
    // The race still runs.
    race.SkipFlyIn();
    race.Frames(10);
    EXPECT_EQ(race.Text("LapTime"), "TIME: 00:01.833");
  }
}

// Values no screen of the game writes: each is read as a safe one and named once in the log.
TEST(SceneStart, StoredValuesOfTheWrongKindOrOutOfRangeAreLoggedByName) {
  struct Case {
    const char* what;
    RaceSeed seed;
    const char* logged;  // the key and what is wrong with it
    int careerStage, totalLaps;
    common::Ticks timeLimit, bestLapTicks;
  };
  const Case cases[] = {
      {"a text stage", RaceSeed().Text("Game", "three"), "\"Game\" is a text", 0, 1, 600000000, 0},
      // A stage the career never writes keeps its own rules (the default livery).
      {"a negative stage", RaceSeed().CareerStage(-5), "\"Game\" is -5, out of range", -5, 1,
       600000000, 0},
      {"negative laps", RaceSeed().Laps(-3), "\"TotLap\" is -3, out of range", 3, 0, 600000000, 0},
      {"laps as a text", RaceSeed().Text("TotLap", "2"), "\"TotLap\" is a text", 3, 0, 600000000,
       0},
      {"a limit stored as an integer", RaceSeed().Limit(std::nullopt).Int("TimeLimit", 150000000),
       "\"TimeLimit\" is a number", 3, 1, 0, 0},
      {"a negative limit", RaceSeed().Limit("-1"), "\"TimeLimit\" is not a positive time", 3, 1, 0,
       0},
      {"a negative best lap", RaceSeed().Text("BestLap", "-1"),
       "\"BestLap\" is not a positive time", 3, 1, 600000000, 0},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    RaceSession race(c.seed);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(race.Booted()) << c.what;
    const race::RaceState& s = race.State();
    EXPECT_THAT(log, HasSubstr(c.logged)) << c.what;
    const std::string key = std::string(c.logged).substr(0, std::string(c.logged).find(' '));
    EXPECT_EQ(log.find(key), log.rfind(key)) << c.what << ": one line\n" << log;
    EXPECT_EQ(s.setup.careerStage, c.careerStage) << c.what;
    EXPECT_EQ(s.timing.totalLaps, c.totalLaps) << c.what;
    EXPECT_EQ(s.timing.timeLimit, c.timeLimit) << c.what;
    EXPECT_EQ(s.timing.bestLapTicks, c.bestLapTicks) << c.what;
  }
}

// Stored integers may hold any 32-bit value; sums with them wrap like 32-bit integers instead of
// overflowing, so the race runs on (and no sanitizer aborts it).
TEST(SceneStart, StoredIntegersAtTheirLimitsWrapAndTheRaceRunsOn) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int slider, game, totLap;
    int cameraRollGain;
    float turnRate;
    bool ends;       // at the first timed crossing
    int storedGame;  // after it
  };
  const Case cases[] = {
      {kMax, 3, kMax, kMin + 14, static_cast<float>(kMin + 84), false, 3},
      {0, kMax, 0, 15, 85.0f, true, kMin},  // a won career race at the last stage
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed()
                         .CareerStage(c.game)
                         .Laps(c.totLap)
                         .Int("SliderCam", c.slider)
                         .Int("SliderTilt", c.slider));
    const race::RaceState& s = race.State();
    EXPECT_EQ(s.setup.cameraRollGain, c.cameraRollGain);
    EXPECT_EQ(s.setup.turnRate, c.turnRate);
    race.SkipFlyIn();
    race.PlaceCar(kParkZ);
    race.Frames(60);
    race.Touch(kFinishZ);
    EXPECT_EQ(s.timing.lapsDriven, 1) << c.totLap;
    EXPECT_EQ(s.timing.ended, c.ends) << c.totLap;
    EXPECT_EQ(race.Prefs().GetInt("Game"), c.storedGame) << c.game;
  }
}

TEST(SceneStart, MissingSceneObjectsAreNamedAndTheRaceRunsOn) {
  testing::internal::CaptureStderr();
  RaceSession race(RaceSeed(), "101 key up down\n150 enter ButtonAcc\n", "race_bare");
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  race.Frames(200);
  const std::string log = testing::internal::GetCapturedStderr();
  for (const char* name : {"supercar", "Telaio", "bodyKit", "Botta", "ButtonAcc", "speedo",
                           "TextResults", "ImgAcceleratore", "scarico"}) {
    EXPECT_THAT(log, HasSubstr(std::string("\"") + name + "\"")) << name;
  }
  EXPECT_THAT(log, HasSubstr("(the skid sound)"));
  // The same problems, one sentence each, for the content check.
  const std::vector<std::string>& problems = race.Controller().BindingProblems();
  EXPECT_THAT(problems, Contains("'supercar' is missing or hidden when the scene starts"));
  EXPECT_THAT(problems, Contains("'Camera' has no audio source (the skid sound)"));
  EXPECT_EQ(race.SceneName(), "race_bare");
  EXPECT_GT(race.State().drive.speed, 0.0f);  // the drive model still runs on the arrow key
}

}  // namespace
}  // namespace racetest
