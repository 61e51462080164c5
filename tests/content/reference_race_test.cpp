// The reference drivers race every career stage and every online track through the real race
// controller on the generated scenes: a "human" wins each race, and every career race with at
// least 5 % of its limit to spare, each track's tightest career race leaves the "ideal" driver at
// most a quarter of the limit to spare, the side rays see the guide line on nearly every frame,
// and no car ever drives into a wall or off the road.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

#include "booted_track.h"
#include "engine/scripted_input.h"
#include "race_run.h"

namespace {

using refdriver::DriverStyle;
using refdriver::RaceResult;
using refdriver::RaceSetup;

struct RaceCase {
  const char* what;
  const char* scene;
  int setupLevel;
  int laps;
  double limitSeconds;
  bool career;
};

// What a career race leaves a good player who reacts late: a win by a hair is luck, not skill,
// and a frame more or less of reaction decides it.
constexpr double kHumanCareerMargin = 0.05;

// The career's stage table and the online limits, with the setup levels an online race can meet
// at the two ends of the career.
const RaceCase kRaces[] = {
    {"stage0", "Italy", 3, 1, 22, true},
    {"stage1", "Italy", 0, 2, 56, true},
    {"stage2", "Spain", 1, 1, 65, true},
    {"stage3", "France", 2, 1, 76, true},
    {"stage4", "Italy", 3, 3, 52, true},
    {"stage5", "Spain", 4, 2, 89, true},
    {"stage6", "France", 4, 2, 134, true},
    {"stage7", "Italy", 4, 4, 61, true},
    {"stage8", "Finland", 4, 2, 75, true},
    {"stage9", "France", 5, 4, 224, true},
    // The closing screen starts the career again with a race of its own limit.
    {"stage10", "Italy", 3, 1, 20, true},
    {"onlineItaly0", "Italy", 0, 1, 25, false},
    {"onlineItaly5", "Italy", 5, 1, 25, false},
    {"onlineSpain0", "Spain", 0, 1, 60, false},
    {"onlineSpain5", "Spain", 5, 1, 60, false},
    {"onlineFrance0", "France", 0, 1, 80, false},
    {"onlineFrance5", "France", 5, 1, 80, false},
    {"onlineFinland0", "Finland", 0, 1, 70, false},
    {"onlineFinland5", "Finland", 5, 1, 70, false},
    // The hidden track races whatever the career last stored: the first race, the slowest car,
    // the tightest limit per lap and the final.
    {"specialStage0", "SpecialTrack", 3, 1, 22, false},
    {"specialStage1", "SpecialTrack", 0, 2, 56, false},
    {"specialStage7", "SpecialTrack", 4, 4, 61, false},
    {"specialStage9", "SpecialTrack", 5, 4, 224, false},
};

// Failures name the case, not the bytes of the record.
void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << c.what;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Watches a race frame by frame from the car's own geometry: the four side rays as the race
// casts them, the car's box against the walls, and ground under the car.
struct CarWatch {
  int frames = 0;
  int framesAllSideRaysOnLine = 0;
  int framesInWall = 0;
  int framesOffRoad = 0;
  std::string firstFault;

  void operator()(engine::Platform& platform, const refdriver::ReferenceDriver&) {
    engine::Scene& scene = platform.CurrentScene();
    engine::Object* car = scene.Find("supercar");
    if (!car) return;
    engine::PhysicsWorld& physics = scene.Physics();
    ++frames;
    int onLine = 0;
    for (const engine::Vec3 origin : {engine::Vec3(-15, 3, 15), engine::Vec3(15, 3, 15),
                                      engine::Vec3(-15, 3, 0), engine::Vec3(15, 3, 0)}) {
      const engine::Vec3 direction(origin.x < 0 ? 1.0f : -1.0f, 0, 0);
      const auto hit =
          physics.Raycast(car->TransformPoint(origin), car->TransformDirection(direction), 40.0f);
      if (hit && StartsWith(hit->Name(), "Traiettoria")) ++onLine;
    }
    if (onLine == 4) ++framesAllSideRaysOnLine;
    // The car's box (2 wide, 4.2 long) at wall height: a wall met along any of its edges or its
    // diagonals means the car is in it.
    const engine::Vec3 corners[] = {
        {-1, 0.5f, 2.1f}, {1, 0.5f, 2.1f}, {1, 0.5f, -2.1f}, {-1, 0.5f, -2.1f}};
    bool inWall = false;
    for (int i = 0; i < 4; ++i) {
      for (int j : {(i + 1) % 4, (i + 2) % 4}) {
        const engine::Vec3 a = car->TransformPoint(corners[i]), b = car->TransformPoint(corners[j]);
        const auto hit = physics.Raycast(a, b - a, glm::length(b - a));
        if (hit && StartsWith(hit->Name(), "Wall")) inWall = true;
      }
    }
    if (inWall) {
      ++framesInWall;
      if (firstFault.empty()) firstFault = "in a wall at frame " + std::to_string(frames);
    }
    const auto ground = physics.Raycast(car->TransformPoint({0, 1, 0}), {0, -1, 0}, 3.0f);
    if (!ground || !StartsWith(ground->Name(), "Road")) {
      ++framesOffRoad;
      if (firstFault.empty()) firstFault = "off the road at frame " + std::to_string(frames);
    }
  }
};

struct Outcome {
  RaceResult result;
  CarWatch watch;
};

Outcome Race(const RaceCase& c, const DriverStyle& style) {
  RaceSetup setup;
  setup.scene = c.scene;
  setup.setupLevel = c.setupLevel;
  setup.laps = c.laps;
  setup.timeLimitTicks = static_cast<std::int64_t>(std::llround(c.limitSeconds * 1e7));
  setup.netWar = 0;
  setup.game = 1;
  Outcome out;
  CarWatch* watch = &out.watch;
  out.result = refdriver::RunRace(
      setup, style,
      [watch](engine::Platform& p, const refdriver::ReferenceDriver& d) { (*watch)(p, d); });
  return out;
}

void ExpectCleanDriving(const Outcome& o, const DriverStyle& style) {
  EXPECT_EQ(o.watch.framesInWall, 0) << style.name << ": " << o.watch.firstFault;
  EXPECT_EQ(o.watch.framesOffRoad, 0) << style.name << ": " << o.watch.firstFault;
  EXPECT_EQ(o.result.recoveries, 0) << style.name << " had to back out of a wall";
}

// The watch itself: quiet for a car standing at the start, and it sees a car put into a wall.
TEST(CarWatch, SeesACarInAWall) {
  contenttest::BootedTrack track("Italy", [](engine::PreferencesStore& prefs) {
    prefs.SetInt("SetupLevel", 3);
    prefs.SetInt("TotLap", 1);
    prefs.SetString("TimeLimit", "220000000");
  });
  ASSERT_TRUE(track.Booted()) << track.Failure();
  engine::Object* car = track.Scene().Find("supercar");
  engine::Object* wall = track.Scene().Find("WallR000");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(wall, nullptr);
  const refdriver::ReferenceDriver notDriving(DriverStyle::Ideal(), trackbuild::SetupLevel(3),
                                              1.0f / 60.0f);
  CarWatch watch;
  track.GetPlatform().RunFrame(1.0f / 60.0f);
  watch(track.GetPlatform(), notDriving);
  EXPECT_EQ(watch.framesInWall, 0);
  EXPECT_EQ(watch.framesOffRoad, 0);
  EXPECT_EQ(watch.framesAllSideRaysOnLine, 1);
  car->SetWorldPosition(wall->WorldPosition());
  track.GetPlatform().RunFrame(1.0f / 60.0f);
  watch(track.GetPlatform(), notDriving);
  EXPECT_EQ(watch.framesInWall, 1);
}

// The scripted lap of the docs, as a phone player drives it, keeps to the road as the reference
// drivers do: every test that races it races a lap the wall rules never touch.
TEST(CarWatch, TheScriptedLapOfItalyDrivesClean) {
  contenttest::BootedTrack track("Italy", [](engine::PreferencesStore& prefs) {
    prefs.SetInt("SetupLevel", 3);
    prefs.SetInt("TotLap", 1);
    prefs.SetString("TimeLimit", "220000000");
  });
  ASSERT_TRUE(track.Booted()) << track.Failure();
  engine::ScriptedInput input;
  std::string error;
  ASSERT_TRUE(input.Load(TILTRACE_SOURCE_DIR "/docs/examples/italy-lap.input", error)) << error;
  engine::Platform& platform = track.GetPlatform();
  platform.UseScriptedInput(std::move(input));
  const refdriver::ReferenceDriver notDriving(DriverStyle::Ideal(), trackbuild::SetupLevel(3),
                                              1.0f / 60.0f);
  CarWatch watch;
  for (int frame = 0; frame < 1150; ++frame) {
    platform.RunFrame(1.0f / 60.0f);
    watch(platform, notDriving);
  }
  EXPECT_EQ(watch.framesInWall, 0) << watch.firstFault;
  EXPECT_EQ(watch.framesOffRoad, 0) << watch.firstFault;
}

// Set off nearly square to the track, the car meets the wall before it can turn; the driver backs
// out, swings the nose round and still wins the first career race.
TEST(ReferenceDriver, RecoversFromAWall) {
  for (const float yaw : {80.0f, -80.0f}) {
    RaceSetup setup;
    setup.scene = "Italy";
    setup.setupLevel = 3;
    setup.laps = 1;
    setup.timeLimitTicks = 220000000;
    setup.startYawDegrees = yaw;
    const RaceResult r = refdriver::RunRace(setup, DriverStyle::Human());
    EXPECT_GE(r.recoveries, 1) << "set off at " << yaw << " degrees";
    EXPECT_TRUE(r.won) << "set off at " << yaw << " degrees: " << r.result;
  }
}

class ReferenceRace : public testing::TestWithParam<RaceCase> {};

TEST_P(ReferenceRace, HumanWinsAndBothDriveClean) {
  const RaceCase& c = GetParam();
  const Outcome human = Race(c, DriverStyle::Human());
  ASSERT_TRUE(human.result.booted) << human.result.failure;
  EXPECT_TRUE(human.result.won) << c.what << ": " << human.result.result << " against "
                                << c.limitSeconds << " s";
  if (c.career) {
    EXPECT_LE(human.result.raceSeconds, (1.0 - kHumanCareerMargin) * c.limitSeconds)
        << c.what << ": the human leaves " << 100 * (1 - human.result.raceSeconds / c.limitSeconds)
        << " % of the limit";
  }
  ExpectCleanDriving(human, DriverStyle::Human());
  ASSERT_GT(human.watch.frames, 0);
  EXPECT_GE(human.watch.framesAllSideRaysOnLine, 0.98 * human.watch.frames)
      << "the side rays lost the guide line on "
      << human.watch.frames - human.watch.framesAllSideRaysOnLine << " of " << human.watch.frames
      << " frames";
  const Outcome ideal = Race(c, DriverStyle::Ideal());
  EXPECT_TRUE(ideal.result.won) << ideal.result.result;
  ExpectCleanDriving(ideal, DriverStyle::Ideal());
  RecordProperty("human", human.result.result);
  RecordProperty("ideal", ideal.result.result);
  std::printf(
      "%-16s %-12s level %d, %d laps, limit %6.2f s: ideal %8.3f s (%.0f %%), human %8.3f s, "
      "side rays on the line %.1f %%\n",
      c.what, c.scene, c.setupLevel, c.laps, c.limitSeconds, ideal.result.raceSeconds,
      100.0 * ideal.result.raceSeconds / c.limitSeconds, human.result.raceSeconds,
      100.0 * human.watch.framesAllSideRaysOnLine / human.watch.frames);
}

INSTANTIATE_TEST_SUITE_P(CareerAndOnline, ReferenceRace, testing::ValuesIn(kRaces),
                         [](const auto& info) { return std::string(info.param.what); });

// A track whose every career limit the ideal driver beats by more than a quarter is too easy.
class TightestCareerRace : public testing::TestWithParam<const char*> {};

TEST_P(TightestCareerRace, LeavesTheIdealDriverAtMostAQuarterToSpare) {
  double tightest = 0.0;
  std::string which;
  for (const RaceCase& c : kRaces) {
    if (!c.career || std::string_view(c.scene) != GetParam()) continue;
    const RaceResult r = Race(c, DriverStyle::Ideal()).result;
    ASSERT_TRUE(r.won) << c.what << ": " << r.result;
    if (r.raceSeconds / c.limitSeconds > tightest)
      tightest = r.raceSeconds / c.limitSeconds, which = c.what;
  }
  EXPECT_GE(tightest, 0.75) << "the tightest career race (" << which << ") leaves "
                            << 100 * (1 - tightest) << " % to spare";
}

INSTANTIATE_TEST_SUITE_P(EveryCareerTrack, TightestCareerRace,
                         testing::Values("Italy", "Spain", "France", "Finland"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
