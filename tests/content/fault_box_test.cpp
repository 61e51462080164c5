// On every race track a car that sets off the wrong way from the start, backing out of the grid
// or turned round, meets a fault box before its first lap and is disqualified.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/widget.h"

#include "booted_track.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct WrongWay {
  const char* what;
  bool turnedRound;  // true: faces back down the track and drives; false: reverses
};

class FaultBoxes : public testing::TestWithParam<std::tuple<const char*, WrongWay>> {};

TEST_P(FaultBoxes, DisqualifyACarDrivingTheWrongWayFromTheStart) {
  const auto& [scene, way] = GetParam();
  contenttest::BootedTrack track(scene, [](engine::PreferencesStore& prefs) {
    prefs.SetInt("SetupLevel", 3);
    prefs.SetInt("TotLap", 1);
    prefs.SetString("TimeLimit", "600000000");
  });
  ASSERT_TRUE(track.Booted()) << track.Failure();
  engine::Object* car = track.Scene().Find("supercar");
  engine::Object* results = track.Scene().Find("TextResults");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(results, nullptr);
  if (way.turnedRound) car->Rotate({0, 1, 0}, 180.0f);
  engine::Input& input = track.GetPlatform().GetInput();
  input.SetKey(way.turnedRound ? engine::Key::Up : engine::Key::Down, true);
  std::string shown;
  for (int frame = 0; frame < 60 * 8 && shown.empty(); ++frame) {
    track.GetPlatform().RunFrame(kDt);
    shown = results->GetWidget()->Text();
  }
  EXPECT_EQ(shown, "DISQUALIFIED!") << way.what;
}

const WrongWay kWays[] = {{"reversing", false}, {"turnedRound", true}};

// The tracks whose controller disqualifies at a fault box; "SpecialTrack"'s meets one as an
// obstacle, so it has none.
INSTANTIATE_TEST_SUITE_P(EveryRaceTrack, FaultBoxes,
                         testing::Combine(testing::Values("Italy", "Spain", "France", "Finland"),
                                          testing::ValuesIn(kWays)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).what;
                         });

}  // namespace
