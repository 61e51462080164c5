// Who fills the car step's driver input: the player's keys and pedals (and which of them), or a
// driver the controller is given in the player's place; the car and the replay take what it fills.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "race/driver_input.h"
#include "race/race_controller.h"
#include "race_session.h"

namespace {

using racetest::RaceSession;

struct ControlsCase {
  const char* what;
  const char* input;  // after the fly-in
  std::uint8_t pedals;
  int touchPow;
};
void PrintTo(const ControlsCase& c, std::ostream* out) {
  *out << c.what;
}

const ControlsCase kControls[] = {
    {"nothing_pressed_coasts", "", 0, 0},
    {"up_arrow", "101 key up down\n", race::kThrottleKey, 1},
    {"down_arrow", "101 key down down\n", race::kBrakeKey, -1},
    {"finger_on_the_right_pedal", "101 enter ButtonAcc\n", race::kThrottleFinger, 1},
    {"finger_on_the_left_pedal", "101 enter ButtonFre\n", race::kBrakeFinger, -1},
    {"key_and_finger_on_both_pedals_coast", "101 key up down\n101 enter ButtonFre\n",
     race::kThrottleKey | race::kBrakeFinger, 0},
};

class PlayersControls : public ::testing::TestWithParam<ControlsCase> {};

TEST_P(PlayersControls, FillTheRecordWithTheCommandAndWhatMadeIt) {
  const ControlsCase& c = GetParam();
  RaceSession race({}, c.input);
  ASSERT_TRUE(race.Booted());
  race.Frames(racetest::kFlyInFrames + 5);
  EXPECT_EQ(race.State().input.pedals, c.pedals);
  EXPECT_EQ(race.State().input.pedal, c.touchPow);
}

INSTANTIATE_TEST_SUITE_P(Race, PlayersControls, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(RaceDriver, ADriverGivenToTheControllerDrivesInThePlayersPlace) {
  // The player holds the brake the whole time; the given driver keeps the throttle down.
  RaceSession race({}, "1 key down down\n");
  ASSERT_TRUE(race.Booted());
  int filled = 0;
  race.Controller().SetDriver([&filled](race::RaceState& state, race::RaceContext&) {
    ++filled;
    state.input = race::DriverInput{
        .pedal = 1, .steering = 0.25f, .tilt = 0.0f, .pedals = race::kThrottleKey};
  });
  race.Frames(racetest::kFlyInFrames + 60);
  EXPECT_GT(filled, 50) << "asked at every car step";
  EXPECT_GT(race.State().drive.speed, 5.0f) << "the car took the driver's throttle";
  const race::RaceReplay& recorded = race.State().replay.recording;
  ASSERT_FALSE(recorded.runs.empty());
  EXPECT_EQ(recorded.runs.back().step.pedals, race::kThrottleKey);
  EXPECT_FLOAT_EQ(recorded.runs.back().step.steering, 0.25f) << "the replay keeps what it drove";
}

}  // namespace
