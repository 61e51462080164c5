// Every move between scenes that the career's screens make, each through the control that
// triggers it; a move to a scene the game does not have yet stays and names it on the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "career_session.h"

namespace careertest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// "from" is the scene the session opens on and "seed" the store it finds there. An empty "events"
// means the move has to happen during start-up, without any input.
struct MoveCase {
  const char* what;
  const char* from;
  Seed seed;
  const char* events;  // scripted input, frames from 1
  // The scene afterwards. One the game does not have yet (a track or screen still to come)
  // leaves the player where they were, and the log names it.
  const char* to;
};
void PrintTo(const MoveCase& c, std::ostream* out) {
  *out << c.what;
}

// Welcome sends stage 1 to NewCar, stage 2 to Evo, and 3, 10 and -1 to MainMenu. Next race follows
// the location the menu writes for the stage, so stage 2 stores "spa" and leads to TargetsSPA. At
// stage 12 the menu leaves the seeded "ITA" alone, and it matches no target screen because the
// stored codes are lower case. The target screens ignore the location: TargetsFIN starts Finland
// even with "ita" stored.
const MoveCase kMoves[] = {
    {"welcome_stays_on_a_new_career", "Welcome", {}, "", "Welcome"},
    {"welcome_routes_stage1_to_NewCar", "Welcome", {{{"Game", 1}}}, "", "NewCar"},
    {"welcome_routes_stage2_to_Evo", "Welcome", {{{"Game", 2}}}, "", "Evo"},
    {"welcome_routes_stage3_to_MainMenu", "Welcome", {{{"Game", 3}}}, "", "MainMenu"},
    {"welcome_routes_finished_career_to_MainMenu", "Welcome", {{{"Game", 10}}}, "", "MainMenu"},
    {"welcome_routes_negative_stage_to_MainMenu", "Welcome", {{{"Game", -1}}}, "", "MainMenu"},
    {"welcome_start_button", "Welcome", {}, "1 click ButtonStart", "MainMenu"},
    {"newcar_continue", "NewCar", {}, "1 click ButtonContinue", "MainMenu"},
    {"evo_continue", "Evo", {}, "1 click ButtonContinue", "MainMenu"},
    {"evo_netwars", "Evo", {}, "1 click ButtonNetWars", "NetWars"},
    {"menu_next_race_italy", "MainMenu", {}, "1 click ButtonNextRace", "TargetsITA"},
    {"menu_next_race_spain", "MainMenu", {{{"Game", 2}}}, "1 click ButtonNextRace", "TargetsSPA"},
    {"menu_next_race_france", "MainMenu", {{{"Game", 3}}}, "1 click ButtonNextRace", "TargetsFRA"},
    {"menu_next_race_finland", "MainMenu", {{{"Game", 8}}}, "1 click ButtonNextRace", "TargetsFIN"},
    {"menu_next_race_without_location_does_nothing",
     "MainMenu",
     {{{"Game", 11}}},
     "1 click ButtonNextRace",
     "MainMenu"},
    {"menu_next_race_unknown_location_does_nothing",
     "MainMenu",
     {{{"Game", 12}}, {{"Location", "ITA"}}},
     "1 call MenuEngine.GotoNextRace",
     "MainMenu"},
    {"menu_options", "MainMenu", {}, "1 click ButtonOptions", "Options"},
    {"menu_netwars_intro", "MainMenu", {}, "1 click ButtonNetWars", "NetWarsIntro"},
    {"menu_quit_asks_then_stays",
     "MainMenu",
     {},
     "1 click ButtonQuit\n2 click ButtonStay",
     "MainMenu"},
    {"options_done", "Options", {}, "1 click ButtonDone", "MainMenu"},
    {"options_done_with_code",
     "Options",
     {},
     "1 type TextEgg kavris\n2 click ButtonDone",
     "SpecialTrack"},
    {"options_credits", "Options", {}, "1 click ButtonCredits", "Credits"},
    {"credits_back", "Credits", {}, "1 click ButtonBack", "Options"},
    {"netwars_intro_close", "NetWarsIntro", {}, "1 click ButtonClose", "MainMenu"},
    {"netwars_intro_go", "NetWarsIntro", {}, "1 click ButtonGo", "NetWars"},
    {"updates_later", "Updates", {}, "1 click ButtonLater", "MainMenu"},
    {"targets_italy_start", "TargetsITA", {}, "1 click ButtonRace", "Italy"},
    {"targets_spain_start", "TargetsSPA", {}, "1 click ButtonRace", "Spain"},
    {"targets_france_start", "TargetsFRA", {}, "1 click ButtonRace", "France"},
    {"targets_finland_start_whatever_location",
     "TargetsFIN",
     {{}, {{"Location", "ita"}, {"Track", "TrackITA"}}},
     "1 click ButtonRace",
     "Finland"},
    {"targets_menu", "TargetsITA", {}, "1 click ButtonMenu", "MainMenu"},
};

class SceneMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SceneMoves, TheControlLeadsToItsScene) {
  const MoveCase& c = GetParam();
  CareerSession screen(c.from, c.seed);
  ASSERT_TRUE(screen.Booted()) << screen.Session().Failure();
  // The router moves on before the first frame: nothing of "Welcome" is ever drawn.
  if (std::string(c.events).empty()) {
    EXPECT_EQ(screen.SceneName(), c.to);
  }
  // Rows without events run these frames as well, which shows that the scene reached at start-up
  // is also the one that stays.
  screen.Play(c.events, 3);
  EXPECT_FALSE(screen.Session().GetPlatform().Failed()) << screen.Session().Failure();
  // The row that asks to quit and then stays depends on this: its scene is MainMenu either way, so
  // only the quit flag shows that staying cancelled the request.
  EXPECT_FALSE(screen.Session().GetPlatform().QuitRequested());
  // The expectation follows the content at run time, so a row need not change when its scene is
  // added. Without an Italy scene, for example, the targets_italy_start row must remain on
  // TargetsITA and log "scene 'Italy'"; with one, it must arrive there and the log must not report
  // it.
  if (screen.Session().GetPlatform().Content().SceneFile(c.to)) {
    EXPECT_EQ(screen.SceneName(), c.to);
    EXPECT_THAT(screen.Log(), Not(HasSubstr("not part of the game")));
  } else {
    EXPECT_EQ(screen.SceneName(), c.from);
    EXPECT_THAT(screen.Log(), HasSubstr(std::string("scene '") + c.to + "'"));
  }
}

INSTANTIATE_TEST_SUITE_P(CareerScreens, SceneMoves, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(SceneMoves, QuitAfterTheConfirmationEndsTheGame) {
  CareerSession menu("MainMenu");
  ASSERT_TRUE(menu.Booted()) << menu.Session().Failure();
  // The first click may only open the confirmation. Checking the quit flag between the two clicks
  // proves that it is the second one that ends the game.
  menu.Play("1 click ButtonQuit", 1);
  EXPECT_FALSE(menu.Session().GetPlatform().QuitRequested());
  // This is an assertion and not an expectation because the next click needs the panel's button to
  // be on screen.
  ASSERT_TRUE(menu.Object("QuitPanel").Shown());
  menu.Play("1 click ButtonLeave", 1);
  EXPECT_TRUE(menu.Session().GetPlatform().QuitRequested());
}

TEST(SceneMoves, TheStoreButtonsOpenTheStorePageSetting) {
  // Each screen gets a session of its own, so the address opened by the first cannot satisfy the
  // check for the second.
  for (const char* screen : {"Credits", "Updates"}) {
    CareerSession session(screen);
    ASSERT_TRUE(session.Booted()) << session.Session().Failure();
    session.Play(std::string("1 click ") +
                     (std::string(screen) == "Credits" ? "ButtonRate" : "ButtonUpdate"),
                 2);
    // The opened address is compared with the setting and not with a literal, so changing the
    // setting does not break the test.
    EXPECT_EQ(session.Session().GetPlatform().GetDevice().LastOpenedUrl(),
              session.Session().GetPlatform().GetSettings().storeUrl)
        << screen;
    // Opening the page must not move the player to another scene.
    EXPECT_EQ(session.SceneName(), screen);
  }
}

}  // namespace
}  // namespace careertest
