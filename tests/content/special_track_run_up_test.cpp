// "SpecialTrack" runs HiddenTrackRace, which opens with five frames instead of the fly-in: the lap
// clock runs from the car's standing start, so its run-up must be long enough that even the
// fastest car crosses the line only after the shortest lap, or the race clock starts a lap late.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "booted_track.h"
#include "track_build.h"
#include "track_description.h"
#include "track_error.h"
#include "track_files.h"

namespace {

using contenttest::BootedTrack;
using nlohmann::json;

json TrackJson(const std::string& scene) {
  return json::parse(contenttest::ReadText(contenttest::TrackFile(scene)));
}

std::string BuildError(const json& description, const std::string& scene) {
  try {
    trackbuild::BuildTrack(description.dump(), "", scene);
  } catch (const trackbuild::TrackError& e) {
    return e.what();
  }
  return "";
}

TEST(SpecialTrackRunUp, TheBuilderAsksAControllerWithoutTheFlyInForALongerRunUp) {
  json special = TrackJson("SpecialTrack");
  const double start = special["start"].get<double>();
  const double shortest =
      trackbuild::ShortestRunUp(trackbuild::ParseTrackDescription(special, "SpecialTrack"));
  // The fastest car of HiddenTrackRace's table (level 4) covers about 86 units in 2.25 s.
  EXPECT_GT(shortest, 80.0);
  EXPECT_DOUBLE_EQ(
      trackbuild::ShortestRunUp(trackbuild::ParseTrackDescription(TrackJson("Italy"), "Italy")),
      6.0)
      << "after the fly-in 6 units are enough";

  special["finish"] = start + 14;  // what the fly-in allows
  EXPECT_NE(BuildError(special, "SpecialTrack").find("EngineSpecial has no fly-in"),
            std::string::npos)
      << BuildError(special, "SpecialTrack");
  special["finish"] = start + shortest - 0.5;
  EXPECT_NE(BuildError(special, "SpecialTrack"), "");
  special["finish"] = start + shortest;
  EXPECT_EQ(BuildError(special, "SpecialTrack"), "");
  special["finish"] = start + shortest + 24.5;
  EXPECT_NE(BuildError(special, "SpecialTrack").find("short run-up"), std::string::npos);
}

// A checkpoint counts only 4 s after the scene start: met sooner by the fastest car, its first
// lap after the race clock starts would not count.
TEST(SpecialTrackRunUp, TheBuilderKeepsCheckpointOneOutOfTheFastestCarsFirstFourSeconds) {
  json special = TrackJson("SpecialTrack");
  special["checkpoints"][0] = 200;  // where it lay with the short run-up
  EXPECT_NE(BuildError(special, "SpecialTrack").find("checkpoint 1 lies 160 units"),
            std::string::npos)
      << BuildError(special, "SpecialTrack");
  json italy = TrackJson("Italy");
  italy["checkpoints"][0] = italy["finish"].get<double>() + 1;
  EXPECT_EQ(BuildError(italy, "Italy"), "") << "after the fly-in any order that fits is fine";
}

struct LevelCase {
  const char* what;
  int setupLevel;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.what;
}

const LevelCase kLevels[] = {
    {"level0", 0}, {"level1", 1}, {"level2", 2}, {"level3", 3}, {"level4", 4}, {"level5", 5},
};

class SpecialTrackFirstCrossing : public testing::TestWithParam<LevelCase> {};

// Flat out from the start, the car's first crossing starts the race clock: the lap count moves
// to 1 as the car reaches the line, more than 2 s after the scene start.
TEST_P(SpecialTrackFirstCrossing, StartsTheRaceClock) {
  const LevelCase& c = GetParam();
  BootedTrack track("SpecialTrack", [&c](engine::PreferencesStore& prefs) {
    prefs.SetInt("Game", 1);
    prefs.SetInt("SetupLevel", c.setupLevel);
    prefs.SetInt("TotLap", 3);
    prefs.SetString("TimeLimit", "600000000");
  });
  ASSERT_TRUE(track.Booted()) << track.Failure();
  const auto& d = track.Built().description;
  const double runUp = track.Built().line.Wrap(d.finish - d.start);
  engine::Platform& platform = track.GetPlatform();
  platform.GetInput().SetKey(engine::Key::Up, true);
  engine::Object& car = *track.Scene().Find("supercar");
  const engine::Widget& lap = *track.Scene().Find("TextLap")->GetWidget();
  const std::string before = lap.Text();
  constexpr float kDt = 1.0f / 60.0f;
  double crossedAt = -1.0;
  // The start is the world origin, heading +z up the main straight.
  for (int frame = 1; frame <= 60 * 12 && car.WorldPosition().z < runUp + 2.0; ++frame) {
    platform.RunFrame(kDt);
    if (crossedAt < 0 && lap.Text() != before) crossedAt = frame * kDt;
  }
  ASSERT_GE(car.WorldPosition().z, runUp + 2.0) << "the car did not reach the line";
  EXPECT_EQ(lap.Text(), "LAP: 1/3") << "the first crossing started no race clock";
  EXPECT_GT(crossedAt, 2.0);
  RecordProperty("firstCrossingSeconds", std::to_string(crossedAt));
  std::printf("SpecialTrack %s: run-up %.1f units, first crossing %.3f s\n", c.what, runUp,
              crossedAt);
}

INSTANTIATE_TEST_SUITE_P(EverySetupLevel, SpecialTrackFirstCrossing, testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
