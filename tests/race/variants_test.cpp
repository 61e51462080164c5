// The race variants on the straight fixture track: TrackRaceRaisedRay's centre ray against
// Engine's, and HiddenTrackRace's setup table, livery, fault boxes, opening frames, labels and race
// end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "race_session.h"

namespace racetest {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The straight fixture track with another controller class on its camera, written for one test.
class VariantTrack {
 public:
  explicit VariantTrack(const std::string& className) {
    std::ifstream in(fs::path(TILTRACE_FIXTURE_CONTENT_DIR) / "scenes" / "race_straight.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (nlohmann::json& o : scene.at("objects")) {
      if (o.value("name", std::string()) == "Camera") o["scripts"][0]["class"] = className;
    }
    fs::create_directories(dir_.Path() / "scenes");
    std::ofstream(dir_.Path() / "scenes" / "race_straight.json") << scene.dump();
  }
  const fs::path& Dir() const { return dir_.Path(); }

 private:
  testsupport::TempDir dir_;
};

// A race on the straight run by `className`.
struct VariantRace {
  explicit VariantRace(const std::string& className, const RaceSeed& seed = {},
                       std::string input = "")
      : track(className),
        race(seed, std::move(input), "race_straight", 1.0f / 60.0f, track.Dir()) {}
  VariantTrack track;
  RaceSession race;
};

int OpeningFrames(const std::string& className) {
  return className == "EngineSpecial" ? 0 : kFlyInFrames;
}

// Frames that take `ms` at 60 frames a second, rounded up.
int FramesFor(float ms) {
  return static_cast<int>(std::ceil(ms / 1000.0f * 60.0f));
}

// From the end of the opening: the first crossing after `runUpMs`, both checkpoints once they
// count (4001 ms after the scene start), and the car parked short of the line with the lap clock
// past 2000 ms, ready for the crossing that ends a one-lap race.
void DriveOneLapUpToTheLine(RaceSession& race, float runUpMs, float beforeCheckpointsMs) {
  race.PlaceCar(kParkZ);
  race.Frames(FramesFor(runUpMs));
  race.Touch(kFinishZ);
  race.Frames(FramesFor(beforeCheckpointsMs));
  race.Touch(kCheck1Z);
  race.Touch(kCheck2Z);
  race.Frames(FramesFor(2100));
}

TEST(CentreRay, ReachesAheadAndBehindTheCarByController) {
  struct Case {
    const char* what;
    const char* controller;
    float faceFromOrigin;  // where the finish line's near face lies, ahead of the car's origin
    bool handled;
  };
  const Case cases[] = {
      {"Engine sees 1 unit behind the origin", "Engine", -1.0f, true},
      {"Engine sees 1.5 ahead", "Engine", 1.5f, true},
      {"Engine does not see 2.5 ahead", "Engine", 2.5f, false},
      {"EngineSpec does not see behind the origin", "EngineSpec", -1.0f, false},
      {"EngineSpec sees 1.5 ahead", "EngineSpec", 1.5f, true},
      {"EngineSpec does not see 2.5 ahead", "EngineSpec", 2.5f, false},
      {"EngineSpecial has EngineSpec's ray behind", "EngineSpecial", -1.0f, false},
      {"EngineSpecial has EngineSpec's ray ahead", "EngineSpecial", 1.5f, true},
  };
  constexpr float kFinishFace = kFinishZ - 0.25f;  // the line's collider is 0.5 deep
  for (const Case& c : cases) {
    VariantRace v(c.controller, RaceSeed().Laps(5));
    ASSERT_TRUE(v.race.Booted()) << c.what;
    v.race.Frames(OpeningFrames(c.controller));
    v.race.PlaceCar(kParkZ);
    v.race.Frames(FramesFor(2500));
    v.race.PlaceCar(kFinishFace - c.faceFromOrigin);
    v.race.Frames(1);
    // A handled finish line times the first crossing: lap 1 and the race clock running.
    EXPECT_EQ(v.race.State().timing.lapsDriven, c.handled ? 1 : 0) << c.what;
    EXPECT_EQ(v.race.State().timing.raceClock.IsRunning(), c.handled) << c.what;
  }
}

TEST(TrackRaceRaisedRay, IsEngineWithItsOnlineSubmission) {
  VariantRace v("EngineSpec", RaceSeed().Online().Laps(1));
  RaceSession& race = v.race;
  race.SkipFlyIn();
  DriveOneLapUpToTheLine(race, 1000, 2500);
  race.Touch(kFinishZ);
  ASSERT_TRUE(race.State().timing.ended);
  EXPECT_THAT(race.Text("TextResults"), StartsWith("WIN: "));
  // No server listens in this test: the submission's failure is shown, the career untouched.
  EXPECT_THAT(race.Text("NetSaveResults"), HasSubstr("Error saving or connecting to server"));
  EXPECT_EQ(race.Prefs().GetInt("Game"), 3);
  EXPECT_EQ(race.State().setup.cameraRollGain, 15);
}

TEST(HiddenTrackRace, SetupTableAndLivery) {
  struct Case {
    const char* what;
    const char* controller;
    int level, game;
    float brakePower, horsepower, guidanceWeightCeiling, grip, rollPerSteer;
    float chassisY;  // the fixture places the chassis at 0.3
    bool standardWheels, bigWheels;
    const char* panda;
  };
  const Case cases[] = {
      {"Engine at level 0 rolls by 6", "Engine", 0, 3, 0.5f, 0.3f, 0.4f, 20, 6.0f, 0.25f, true,
       false, "Body"},
      {"EngineSpecial at level 0 rolls by 4", "EngineSpecial", 0, 3, 0.5f, 0.3f, 0.4f, 20, 4.0f,
       0.25f, true, false, "Body"},
      {"EngineSpecial has no row for level 5: the default row, the car as placed", "EngineSpecial",
       5, 3, 0.6f, 0.5f, 0.4f, 20, 4.0f, 0.3f, true, true, "Body"},
      {"EngineSpecial at stage 9 keeps the scene's materials", "EngineSpecial", 4, 9, 0.65f, 2.1f,
       0.35f, 35, 2.3f, 0.29f, false, true, "Body"},
      {"EngineSpecial at stage 10 keeps the scene's materials", "EngineSpecial", 4, 10, 0.65f, 2.1f,
       0.35f, 35, 2.3f, 0.29f, false, true, "Body"},
      {"Engine at stage 9 paints the special livery", "Engine", 4, 9, 0.65f, 2.1f, 0.35f, 35, 2.3f,
       0.29f, false, true, "MartPanda"},
      {"EngineSpecial at stage 0 is yellow", "EngineSpecial", 4, 0, 0.65f, 2.1f, 0.35f, 35, 2.3f,
       0.29f, false, true, "SkinYellow"},
  };
  for (const Case& c : cases) {
    VariantRace v(c.controller, RaceSeed().Level(c.level).CareerStage(c.game));
    ASSERT_TRUE(v.race.Booted()) << c.what;
    const race::CarSetup& s = v.race.State().setup;
    EXPECT_EQ(s.brakePower, c.brakePower) << c.what;
    EXPECT_EQ(s.horsepower, c.horsepower) << c.what;
    EXPECT_EQ(s.guidanceWeightCeiling, c.guidanceWeightCeiling) << c.what;
    EXPECT_EQ(s.grip, c.grip) << c.what;
    EXPECT_EQ(s.rollPerSteer, c.rollPerSteer) << c.what;
    EXPECT_FLOAT_EQ(v.race.Object("Telaio").LocalPosition().y, c.chassisY) << c.what;
    EXPECT_EQ(v.race.Object("RuoteStd").ShownSelf(), c.standardWheels) << c.what;
    EXPECT_EQ(v.race.Object("ruoteGrosse").ShownSelf(), c.bigWheels) << c.what;
    EXPECT_EQ(v.race.Object("panda").GetMaterial(), v.race.Scene().FindMaterial(c.panda)) << c.what;
  }
}

TEST(HiddenTrackRace, ReadsNoSensitivityNoOnlineFlagAndBindsNoSaveLabel) {
  VariantRace v("EngineSpecial",
                RaceSeed().Online().Int("SliderCam", 7).Int("SliderTilt", -20).Laps(2));
  const race::RaceState& s = v.race.State();
  EXPECT_EQ(s.setup.turnRate, 85.0f);
  EXPECT_EQ(s.setup.cameraRollGain, 26);
  EXPECT_EQ(s.online.onlineRace, 0);
  EXPECT_EQ(s.online.saveStatusText, nullptr);
  EXPECT_EQ(v.race.Text("TextLap"), "LAP: 0/2");
  // The race runs from the first frame: the race time reads zero until the first crossing.
  v.race.PlaceCar(kParkZ);
  v.race.Frames(10);
  EXPECT_EQ(v.race.Text("TotTime"), "TEMPO: 00:00.000");
  EXPECT_EQ(v.race.Text("LapTime"), "TEMPO: 00:00.166");
}

TEST(HiddenTrackRace, FaultBoxOnLapZeroIsAnObstacle) {
  struct Case {
    const char* what;
    const char* controller;
    bool disqualified;
  };
  const Case cases[] = {
      {"Engine disqualifies", "Engine", true},
      {"EngineSpecial rebounds with the impact sound", "EngineSpecial", false},
  };
  for (const Case& c : cases) {
    VariantRace v(c.controller, RaceSeed(), "1 key up down\n");
    RaceSession& race = v.race;
    race.Frames(OpeningFrames(c.controller));
    for (int i = 0; i < 30; ++i) {  // gather speed away from everything
      race.PlaceCar(kParkZ);
      race.Frames(1);
    }
    race.PlaceCar(kFaultBoxZ - 1.0f);
    race.Frames(1);
    const race::RaceState& s = race.State();
    EXPECT_EQ(s.timing.disqualified, c.disqualified) << c.what;
    EXPECT_EQ(s.drive.speed < 0.0f, !c.disqualified) << c.what;
    EXPECT_EQ(s.sounds.impact->IsPlaying(), !c.disqualified) << c.what;
    race.Frames(1);
    EXPECT_EQ(race.Text("TextResults") == "DISQUALIFIED!", c.disqualified) << c.what;
  }
}

TEST(HiddenTrackRace, PedalTouchesInTheOpeningFramesAreForgotten) {
  struct Case {
    const char* what;
    const char* input;
    int pedal;
  };
  const Case cases[] = {
      {"a pedal entered in frame 3 is forgotten", "3 enter ButtonAcc\n", 0},
      {"a pedal entered in frame 6 drives", "6 enter ButtonAcc\n", 1},
      {"the arrow keys act from the first frame", "1 key up down\n", 1},
  };
  for (const Case& c : cases) {
    VariantRace v("EngineSpecial", RaceSeed(), c.input);
    v.race.PlaceCar(kParkZ);
    if (std::string_view(c.input).starts_with("1 ")) {
      v.race.Frames(1);
      EXPECT_EQ(v.race.State().input.pedal, 1) << c.what;
      EXPECT_GT(v.race.State().drive.speed, 0.0f) << c.what;
    }
    v.race.Frames(9);
    EXPECT_EQ(v.race.State().input.pedal, c.pedal) << c.what;
  }
}

TEST(HiddenTrackRace, TheEndIsJudgedAgainOnTheLineAndReturnsToWelcome) {
  struct Case {
    const char* what;
    RaceSeed seed;
  };
  const Case cases[] = {
      {"a career race", RaceSeed().CareerStage(3)},
      {"\"NetWar\" 1 in the store changes nothing", RaceSeed().CareerStage(3).Online()},
  };
  for (const Case& c : cases) {
    VariantRace v("EngineSpecial", c.seed);
    RaceSession& race = v.race;
    DriveOneLapUpToTheLine(race, 2100, 2000);
    // Standing on the line: the end is judged on each frame with the growing race time.
    race.PlaceCar(kFinishZ - 1.0f);
    race.Frames(1);
    ASSERT_TRUE(race.State().timing.ended) << c.what;
    const std::string first = race.Text("TextResults");
    EXPECT_THAT(first, StartsWith("WIN: ")) << c.what;
    race.PlaceCar(kFinishZ - 1.0f);
    race.Frames(3);
    const std::string later = race.Text("TextResults");
    EXPECT_THAT(later, StartsWith("WIN: ")) << c.what;
    EXPECT_GT(later, first) << c.what;
    EXPECT_EQ(race.Prefs().GetInt("Game"), 4) << c.what;
    EXPECT_TRUE(race.Object("ImgWin").ShownSelf()) << c.what;
    // 2.1 s after the first end frame the scene returns to "Welcome", online or not, and the
    // router sends stage 4 on to the main menu before its first frame (never to "NetWars").
    race.PlaceCar(kParkZ);
    race.Frames(FramesFor(1900));
    EXPECT_EQ(race.SceneName(), "race_straight") << c.what;
    race.Frames(FramesFor(400));
    EXPECT_EQ(race.SceneName(), "MainMenu") << c.what;
  }
}

}  // namespace
}  // namespace racetest
