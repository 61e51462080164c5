// The shortest run-up the track builder allows on every track that opens with the fly-in, driven
// flat out at the fastest setup level: the first crossing of the line is timed at 60 frames a
// second, because the fly-in counts frames and the lap clock has run through it. Every backend
// runs at 60 frames a second for this.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "booted_track.h"
#include "track_build.h"
#include "track_error.h"
#include "track_files.h"

namespace {

using contenttest::BootedTrack;

// The track with its start moved to `runUp` units before its finish line.
std::string WithRunUp(const std::string& scene, double runUp) {
  nlohmann::json track =
      nlohmann::json::parse(contenttest::ReadText(contenttest::TrackFile(scene)));
  track["start"] = track["finish"].get<double>() - runUp;
  return track.dump();
}

// The builder's shortest run-up after the fly-in: anything shorter is refused.
constexpr double kShortestRunUp = 6.0;

// The tracks whose controller opens with the fly-in ("SpecialTrack"'s has none: its own test).
class RunUp : public testing::TestWithParam<const char*> {};

TEST_P(RunUp, TheBuilderRefusesARunUpShorterThanSixUnits) {
  const char* scene = GetParam();
  EXPECT_THROW(trackbuild::BuildTrack(WithRunUp(scene, kShortestRunUp - 0.1), "", scene),
               trackbuild::TrackError);
  EXPECT_NO_THROW(trackbuild::BuildTrack(WithRunUp(scene, kShortestRunUp), "", scene));
}

TEST_P(RunUp, TheFirstCrossingFromTheShortestRunUpIsTimedAtLevel5At60FramesASecond) {
  const char* scene = GetParam();
  struct Case {
    const char* what;
    int framesPerSecond;
    bool timed;
  };
  const Case cases[] = {
      {"60 frames a second", 60, true},
      // Before the game ran in steps, the 100 fly-in frames took 1.25 s at 80 fps and the car
      // reached the line within the 2 s that make a lap.
      {"80 frames a second: the same steps", 80, true},
  };
  for (const Case& c : cases) {
    BootedTrack track(
        scene,
        [](engine::PreferencesStore& prefs) {
          prefs.SetInt("Game", 9);
          prefs.SetInt("SetupLevel", 5);
          prefs.SetInt("TotLap", 3);
          prefs.SetString("TimeLimit", "600000000");
        },
        WithRunUp(scene, kShortestRunUp));
    ASSERT_TRUE(track.Booted()) << track.Failure();
    engine::Platform& platform = track.GetPlatform();
    platform.GetInput().SetKey(engine::Key::Up, true);
    engine::Object& car = *track.Scene().Find("supercar");
    const engine::Widget& lap = *track.Scene().Find("TextLap")->GetWidget();
    // Past the line, 3 s after the scene start.
    for (int frame = 0; frame < 3 * c.framesPerSecond; ++frame) {
      platform.RunFrame(1.0f / static_cast<float>(c.framesPerSecond));
    }
    ASSERT_GT(car.WorldPosition().z, kShortestRunUp) << c.what;
    EXPECT_EQ(lap.Text(), c.timed ? "LAP: 1/3" : "LAP: 0/3") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFlyInTrack, RunUp,
                         testing::Values("Italy", "Spain", "France", "Finland"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
