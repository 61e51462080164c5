// The target screens' texts, the menu car's turn, the router after lost races and the car's
// trigger log line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "career_session.h"
#include "engine/math.h"

namespace careertest {
namespace {

using ::testing::HasSubstr;

// "time" and "laps" are the exact texts expected on the screen, while the seed holds the raw
// stored values they are made from.
struct TargetCase {
  const char* what;
  const char* screen;
  Seed seed;
  const char* time;
  const char* laps;
};
void PrintTo(const TargetCase& c, std::ostream* out) {
  *out << c.what;
}

// The limit is stored as text in units of 100 nanoseconds, ten million to the second: 1340000000
// is 134 seconds and shows as 02:14.000. A limit that is absent or not wholly a number, such as
// "12 s", shows dashes, and an absent lap count shows 0.
const TargetCase kTargets[] = {
    {"first_race", "TargetsITA", {{{"TotLap", 1}}, {{"TimeLimit", "220000000"}}}, "00:22.000", "1"},
    {"two_minutes",
     "TargetsFRA",
     {{{"TotLap", 2}}, {{"TimeLimit", "1340000000"}}},
     "02:14.000",
     "2"},
    {"the_final", "TargetsFRA", {{{"TotLap", 4}}, {{"TimeLimit", "2240000000"}}}, "03:44.000", "4"},
    {"online_italy",
     "TargetsITA",
     {{{"TotLap", 1}}, {{"TimeLimit", "250000000"}}},
     "00:25.000",
     "1"},
    {"spain", "TargetsSPA", {{{"TotLap", 2}}, {{"TimeLimit", "890000000"}}}, "01:29.000", "2"},
    {"finland", "TargetsFIN", {{{"TotLap", 2}}, {{"TimeLimit", "750000000"}}}, "01:15.000", "2"},
    {"nothing_stored", "TargetsITA", {}, "--:--.---", "0"},
    {"limit_not_a_number", "TargetsITA", {{}, {{"TimeLimit", "12 s"}}}, "--:--.---", "0"},
};

class TargetScreen : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetScreen, ShowsTheTimeAllowedAndTheLaps) {
  const TargetCase& c = GetParam();
  CareerSession screen(c.screen, c.seed);
  ASSERT_TRUE(screen.Booted()) << screen.Session().Failure();
  EXPECT_EQ(screen.Text("TextTime"), c.time);
  EXPECT_EQ(screen.Text("TextLaps"), c.laps);
  // The count is taken after start-up, so the comparison covers the frames that follow.
  const auto before = screen.Prefs().All().size();
  screen.Frames(2);
  EXPECT_EQ(screen.Prefs().All().size(), before);  // the screen writes nothing
}

INSTANTIATE_TEST_SUITE_P(Texts, TargetScreen, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(MenuCar, TurnsOneDegreePerFrameWhateverTheFrameTime) {
  // The two frame times differ by a factor of three. A turn scaled by time would give different
  // angles over the same 90 frames, so only a fixed step per frame passes both rounds.
  for (const float dt : {1.0f / 60.0f, 1.0f / 20.0f}) {
    CareerSession menu("MainMenu", {}, dt);
    ASSERT_TRUE(menu.Booted()) << menu.Session().Failure();
    engine::Object& car = menu.Object("supercar");
    const engine::Quat start = car.WorldRotation();
    menu.Frames(90);
    const engine::Vec3 before = start * engine::Vec3(0, 0, 1);
    const engine::Vec3 after = car.WorldRotation() * engine::Vec3(0, 0, 1);
    // For horizontal unit vectors the cross product's y is the sine of the turn about the vertical
    // and the dot product its cosine, so atan2 gives the signed angle. The sign is dropped below,
    // which leaves the direction of the turn open.
    const float turned =
        glm::degrees(std::atan2(glm::cross(before, after).y, glm::dot(before, after)));
    EXPECT_NEAR(std::abs(turned), 90.0f, 0.01f) << "dt " << dt;
    // With the 90 frames already run this makes 360, so the car must face its starting direction
    // again and the dot product of the two directions must be 1.
    menu.Frames(270);  // a whole turn in 360 frames: six seconds at 60 frames per second
    EXPECT_NEAR(
        glm::dot(start * engine::Vec3(0, 0, 1), car.WorldRotation() * engine::Vec3(0, 0, 1)), 1.0f,
        1e-4f);
  }
}

TEST(MainMenu, AfterTheClosingStageTheNextStartShowsStageZero) {
  CareerSession menu("MainMenu", Seed{{{"Game", 10}}, {}});
  ASSERT_TRUE(menu.Booted()) << menu.Session().Failure();
  // Stage 10 writes its own limit of 200000000 and sets the stored stage back to 0, so it is seen
  // only once.
  EXPECT_EQ(menu.Prefs().GetString("TimeLimit"), "200000000");
  // Going to Options and back loads the menu again. It now reads stage 0 and writes that stage's
  // limit and colour, and the welcome text replaces the closing one.
  menu.Play("1 click ButtonOptions\n2 click ButtonDone", 3);
  ASSERT_EQ(menu.SceneName(), "MainMenu");
  EXPECT_EQ(menu.Prefs().GetString("TimeLimit"), "220000000");
  EXPECT_EQ(menu.Prefs().GetString("ColorBodykit"), "black");
  EXPECT_TRUE(menu.Object("ScrittaWelcome").Shown());
  EXPECT_FALSE(menu.Object("TextFine").GetWidget()->Drawn());
}

TEST(MainMenu, AfterAnOnlineRaceTheCareerRaceIsWrittenAgain) {
  // The seed is what an online race leaves behind: the NetWar flag, one lap and a limit of 25
  // seconds. Stage 4 must replace them with three laps and 52 seconds. Track is not among the keys
  // the menu writes, so it keeps its value.
  CareerSession menu(
      "MainMenu",
      Seed{{{"Game", 4}, {"NetWar", 1}, {"TotLap", 1}},
           {{"TimeLimit", "250000000"}, {"Track", "TrackITA"}, {"ColorBodykit", "white"}}});
  ASSERT_TRUE(menu.Booted()) << menu.Session().Failure();
  EXPECT_EQ(menu.Prefs().GetInt("NetWar"), 0);
  EXPECT_EQ(menu.Prefs().GetInt("TotLap"), 3);
  EXPECT_EQ(menu.Prefs().GetString("TimeLimit"), "520000000");
  EXPECT_EQ(menu.Prefs().GetString("Track"), "TrackITA");
}

TEST(MainMenu, AMenuSceneWithoutTheCarOrItsTextsNamesWhatIsMissingAndStillWritesTheRace) {
  CareerSession menu("career_bare_menu", Seed{{{"Game", 4}}, {}});
  ASSERT_TRUE(menu.Booted()) << menu.Session().Failure();
  menu.Frames(3);
  // Every absent object must be named in the log. The checks after the loop show that the first
  // one does not end the set-up: the power text and the race of stage 4 are still written.
  for (const char* name : {"supercar", "scarico", "bodyKit", "ImgReward", "TextReward"}) {
    EXPECT_THAT(menu.Log(), HasSubstr(std::string("MenuEngine: scene object \"") + name +
                                      "\" is missing or hidden"));
  }
  EXPECT_EQ(menu.Text("TextHP"), "280 HP");
  EXPECT_EQ(menu.Prefs().GetInt("TotLap"), 3);
  EXPECT_EQ(menu.Prefs().GetString("Location"), "ita");
}

TEST(CarScript, LogsOnEveryPhysicsStepOfATriggerStayAndChangesNothing) {
  // 33 steps of 1/60 s hold 27 physics steps of 1/50 s.
  CareerSession zone("career_trigger", Seed{{{"Game", 3}}, {}});
  ASSERT_TRUE(zone.Booted()) << zone.Session().Failure();
  // 33 frames last 0.55 seconds, which is 27.5 physics steps of 0.02 seconds, so 27 whole steps
  // have run.
  zone.Frames(33);
  std::size_t lines = 0;
  // Each search starts one character after the last hit, so every occurrence is counted once until
  // find returns npos.
  for (std::size_t at = zone.Log().find("DENTRo \n"); at != std::string::npos;
       at = zone.Log().find("DENTRo \n", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 27u);
  // The single entry is the seeded Game, so the trigger has written nothing.
  EXPECT_EQ(zone.Prefs().All().size(), 1u);
  // Away from the trigger: no more lines.
  zone.Object("Car").SetWorldPosition({0, 0, 50});
  // This has to be a copy: a reference to the log would grow along with it and the comparison
  // could never fail.
  const std::string before = zone.Log();
  zone.Frames(3);
  EXPECT_EQ(zone.Log(), before);
}

// The reward screens show the car the main menu shows next, part for part, after a win and after
// a loss ("Game" is the stage either way).
struct RewardCarCase {
  const char* what;
  const char* screen;
  int stage;
  int lastRaceLost;
};

class RewardCar : public ::testing::TestWithParam<RewardCarCase> {};

TEST_P(RewardCar, IsTheCarTheMainMenuShowsNext) {
  const RewardCarCase& c = GetParam();
  // Both sessions start from the same seed, so a difference in the parts comes from the screens
  // and not from the stored career.
  const Seed seed{{{"Game", c.stage}, {"LastRaceLost", c.lastRaceLost}}, {}};
  CareerSession reward(c.screen, seed);
  CareerSession menu("MainMenu", seed);
  ASSERT_TRUE(reward.Booted() && menu.Booted()) << c.what;
  reward.Frames(1);
  menu.Frames(1);
  // The menu itself serves as the expectation, so a change to a stage's parts must reach both
  // screens to pass.
  for (const char* part : {"RuoteStd", "ruoteGrosse", "bodyKit", "spoiler", "scarico"}) {
    EXPECT_EQ(reward.Object(part).Shown(), menu.Object(part).Shown()) << c.what << ": " << part;
  }
  // The stock car stands lifted on its small wheels, as in the menu.
  EXPECT_NEAR(reward.Object("Telaio").LocalPosition().y, menu.Object("Telaio").LocalPosition().y,
              1e-5f)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(Screens, RewardCar,
                         ::testing::Values(RewardCarCase{"first_win", "NewCar", 1, 0},
                                           RewardCarCase{"lost_stage_1", "NewCar", 1, 1},
                                           RewardCarCase{"second_win", "Evo", 2, 0},
                                           RewardCarCase{"lost_stage_2", "Evo", 2, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

// The comparison above would pass if both screens were wrong in the same way. This test fixes the
// wheels outright: the small set at stage 1, the large one at stage 2.
TEST(RewardCar, WearsTheWheelsOfItsStage) {
  CareerSession newCar("NewCar", Seed{{{"Game", 1}}, {}});
  CareerSession evo("Evo", Seed{{{"Game", 2}}, {}});
  ASSERT_TRUE(newCar.Booted() && evo.Booted());
  EXPECT_TRUE(newCar.Object("RuoteStd").Shown());
  EXPECT_FALSE(newCar.Object("ruoteGrosse").Shown());
  EXPECT_FALSE(evo.Object("RuoteStd").Shown());
  EXPECT_TRUE(evo.Object("ruoteGrosse").Shown());
}

}  // namespace
}  // namespace careertest
