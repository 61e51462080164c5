// The career road end to end on the real screens and the real track: a new player wins the first
// race with a scripted lap and comes back to the menu at stage 1; a lost race changes nothing.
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

// Drives the lap from the track's first frame and runs on until the track scene is left.
void DriveItalyLap(CareerSession& road) {
  ASSERT_EQ(road.SceneName(), "Italy");
  road.Play(ItalyLap(), 0);
  for (int frame = 0; frame < 60 * 45 && road.SceneName() == "Italy"; ++frame) road.Frames(1);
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

struct LostCase {
  const char* what;
  int game;
  const char* screen;  // where the router leads after the race
};
void PrintTo(const LostCase& c, std::ostream* out) {
  *out << c.what;
}

const LostCase kLost[] = {
    {"new_career_back_to_welcome", 0, "Welcome"},
    {"stage1_NewCar_again", 1, "NewCar"},
    {"stage2_Evo_again", 2, "Evo"},
};

class LostRace : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostRace, KeepsTheStageAndLeadsToTheSameScreen) {
  const LostCase& c = GetParam();
  // The first race's lap against a limit it cannot beat.
  CareerSession road("TargetsITA", Seed{{{"Game", c.game}, {"SetupLevel", 3}, {"TotLap", 1}},
                                        {{"TimeLimit", "100000000"}, {"Location", "ita"}}});
  ASSERT_TRUE(road.Booted()) << road.Session().Failure();
  if (!ItalyBuilt(road)) GTEST_SKIP() << "the Italy scene is not generated";
  road.Play("1 click ButtonRace", 1);
  DriveItalyLap(road);
  EXPECT_EQ(road.SceneName(), c.screen);
  EXPECT_EQ(road.Prefs().GetInt("Game"), c.game);
}

INSTANTIATE_TEST_SUITE_P(Stages, LostRace, ::testing::ValuesIn(kLost),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace careertest
