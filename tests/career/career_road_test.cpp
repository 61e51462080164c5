// The career road end to end on the real screens and the real track: a new player wins the first
// race with a scripted lap and comes back to the menu at stage 1; a lost race changes nothing
// and the screen it leads to says it was lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "career_session.h"

namespace careertest {
namespace {

// A winning lap of "Italy" at the first race's setup (level 3, one lap, 22 s), as a phone
// player drives it; its frames count from the track's first frame.
std::string ItalyLap() {
  std::ifstream file(std::string(TILTRACE_SOURCE_DIR) + "/docs/examples/italy-lap.input");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Plays `input` from the track's first frame and runs on until the track scene is left.
void DriveOnItaly(CareerSession& road, const std::string& input) {
  ASSERT_EQ(road.SceneName(), "Italy");
  road.Play(input, 0);
  for (int frame = 0; frame < 60 * 45 && road.SceneName() == "Italy"; ++frame) road.Frames(1);
}

void DriveItalyLap(CareerSession& road) {
  DriveOnItaly(road, ItalyLap());
}

bool ItalyBuilt(CareerSession& session) {
  return session.Session().GetPlatform().Content().SceneFile("Italy").has_value();
}

TEST(CareerRoad, ANewPlayerWinsTheFirstRaceAndReachesStageOne) {
  CareerSession road("Welcome");
  ASSERT_TRUE(road.Booted()) << road.Session().Failure();
  if (!ItalyBuilt(road)) GTEST_SKIP() << "the Italy scene is not generated";
  EXPECT_EQ(road.SceneName(), "Welcome");

  road.Play("1 click ButtonStart", 1);
  ASSERT_EQ(road.SceneName(), "MainMenu");
  EXPECT_EQ(road.Prefs().GetInt("SetupLevel"), 3);
  EXPECT_EQ(road.Prefs().GetString("TimeLimit"), "220000000");
  EXPECT_EQ(road.Prefs().All().size(), 6u);  // stage 0 written, "Game" still absent

  road.Play("1 click ButtonNextRace", 1);
  ASSERT_EQ(road.SceneName(), "TargetsITA");
  EXPECT_EQ(road.Text("TextTime"), "00:22.000");
  EXPECT_EQ(road.Text("TextLaps"), "1");

  road.Play("1 click ButtonRace", 1);
  DriveItalyLap(road);
  // "Welcome" routed the first win to the reward screen before drawing anything.
  ASSERT_EQ(road.SceneName(), "NewCar") << road.Log();
  EXPECT_EQ(road.Prefs().GetInt("Game"), 1);
  EXPECT_NE(road.Prefs().GetString("BestLapITA"), "");

  road.Play("1 click ButtonContinue", 1);
  ASSERT_EQ(road.SceneName(), "MainMenu");
  EXPECT_EQ(road.Prefs().GetInt("SetupLevel"), 0);
  EXPECT_EQ(road.Prefs().GetInt("TotLap"), 2);
  EXPECT_EQ(road.Prefs().GetString("TimeLimit"), "560000000");
  EXPECT_EQ(road.Text("TextHP"), "40 HP");
  EXPECT_EQ(road.Text("TextReward"), "+Racing Wheels\n +Cylinders");
}

struct RaceEndCase {
  const char* what;
  int game;
  const char* timeLimit;  // "100000000" (10 s) is beyond the lap: a lost race
  int lastRaceLost;       // the earlier race's result in the store
  const char* screen;     // where the router leads after the race
  int gameAfter;
  const char* title;            // the reward screen's title, or null on another screen
  const char* phrase;           // a part of its body text
  const char* input = nullptr;  // what the player does instead of the winning lap
};
void PrintTo(const RaceEndCase& c, std::ostream* out) {
  *out << c.what;
}

// A lost race leads to the screen of the last win; its texts tell the loss and the car kept.
// The wins follow a lost race, so a result left over from it would show.
const RaceEndCase kRaceEnds[] = {
    {"lost_new_career_back_to_welcome", 0, "100000000", 0, "Welcome", 0, nullptr, nullptr},
    {"won_stage0_NewCar", 0, "220000000", 1, "NewCar", 1, "First win!",
     "a stock utility car of your own"},
    {"lost_stage1_NewCar_again", 1, "100000000", 0, "NewCar", 1, "Not this time",
     "No win this time. Your stock utility car"},
    {"won_stage1_Evo", 1, "220000000", 1, "Evo", 2, "Your car evolves",
     "racing wheels and more cylinders are fitted"},
    {"lost_stage2_Evo_again", 2, "100000000", 0, "Evo", 2, "Not this time",
     "Your car keeps its racing wheels"},
    // Braking at rest reverses into the fault box behind the start.
    {"disqualified_stage2_Evo_again", 2, "220000000", 0, "Evo", 2, "Not this time",
     "Your car keeps its racing wheels", "1 key down down\n"},
};

class CareerRaceEnd : public ::testing::TestWithParam<RaceEndCase> {};

TEST_P(CareerRaceEnd, LeadsToTheRoutedScreenWithItsResult) {
  const RaceEndCase& c = GetParam();
  // The first race's setup and lap, against the case's limit.
  CareerSession road(
      "TargetsITA",
      Seed{{{"Game", c.game}, {"SetupLevel", 3}, {"TotLap", 1}, {"LastRaceLost", c.lastRaceLost}},
           {{"TimeLimit", c.timeLimit}, {"Location", "ita"}}});
  ASSERT_TRUE(road.Booted()) << road.Session().Failure();
  if (!ItalyBuilt(road)) GTEST_SKIP() << "the Italy scene is not generated";
  road.Play("1 click ButtonRace", 1);
  DriveOnItaly(road, c.input != nullptr ? c.input : ItalyLap());
  ASSERT_EQ(road.SceneName(), c.screen) << road.Log();
  EXPECT_EQ(road.Prefs().GetInt("Game"), c.gameAfter);
  if (c.title == nullptr) return;
  EXPECT_EQ(road.Text("Title"), c.title);
  EXPECT_THAT(road.Text("Body"), ::testing::HasSubstr(c.phrase));
}

INSTANTIATE_TEST_SUITE_P(Stages, CareerRaceEnd, ::testing::ValuesIn(kRaceEnds),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace careertest
