// The menus' music: it plays on the menu screens and carries on from one to the next, the options'
// MUSIC button turns it off and on at once and stores "MenuMusicOff", and a race stops it.
#include <gtest/gtest.h>

#include <string>

#include "career_session.h"
#include "common/game_sounds.h"

namespace careertest {
namespace {

// Opens menu screens headless, presses their buttons by script and asks the platform's audio
// sources whether they are playing. The music source is fetched from the platform and not from a
// scene, so the tests can follow it from one screen to the next. The stored "MenuMusicOff" value
// is the other half of the check: it must agree with what is heard and with the button's label.
bool MusicPlays(CareerSession& screen) {
  return screen.Session().GetPlatform().LastingSource(common::clips::kMenuMusic).IsPlaying();
}

TEST(MenuMusic, TheOptionsButtonTurnsItOffAndOnAndStoresIt) {
  struct Case {
    const char* what;
    int storedOff;  // "MenuMusicOff" as the screen opens
    const char* events;
    bool plays;
    int storedAfter;
    const char* label;
  } cases[] = {
      {"a new store plays it", 0, "", true, 0, "MUSIC: ON"},
      {"stored off stays silent", 1, "", false, 1, "MUSIC: OFF"},
      {"one press turns it off", 0, "1 click ButtonMusic", false, 1, "MUSIC: OFF"},
      {"a press turns it back on", 1, "1 click ButtonMusic", true, 0, "MUSIC: ON"},
      {"two presses leave it on", 0, "1 click ButtonMusic\n2 click ButtonMusic", true, 0,
       "MUSIC: ON"},
  };
  for (const Case& c : cases) {
    // The value is seeded before the screen boots, so the screen opens with it. Each case has its
    // own session, and no press carries over to the next.
    CareerSession options("Options", Seed{{{"MenuMusicOff", c.storedOff}}, {}});
    ASSERT_TRUE(options.Booted()) << options.Session().Failure();
    // An empty script just runs the five frames. With two presses the stored value goes 0, 1, 0 on
    // frames 1 and 2, well inside them.
    options.Play(c.events, 5);
    EXPECT_EQ(MusicPlays(options), c.plays) << c.what;
    EXPECT_EQ(options.Prefs().GetInt("MenuMusicOff"), c.storedAfter) << c.what;
    EXPECT_EQ(options.Text("ButtonMusic"), c.label) << c.what;
  }
}

TEST(MenuMusic, CarriesOnAcrossTheMenusAndStopsForARace) {
  CareerSession menu("MainMenu", Seed{{{"Game", 3}, {"SetupLevel", 3}}, {}});
  ASSERT_TRUE(menu.Booted()) << menu.Session().Failure();
  // Without music at the start, the later checks for silence would prove nothing.
  ASSERT_TRUE(MusicPlays(menu));
  // This reference is used across all the scene changes below, so the source has to outlive the
  // scene it was fetched in.
  const engine::AudioSource& music =
      menu.Session().GetPlatform().LastingSource(common::clips::kMenuMusic);
  menu.Play("1 click ButtonOptions", 3);
  ASSERT_EQ(menu.SceneName(), "Options");
  EXPECT_TRUE(music.IsPlaying()) << "the same loop plays on";
  // Off in the options: the main menu opens silent.
  menu.Play("1 click ButtonMusic\n2 click ButtonDone", 4);
  ASSERT_EQ(menu.SceneName(), "MainMenu");
  EXPECT_FALSE(music.IsPlaying());
  // The music is still stored as off here, so a single press turns it on again. That press waits
  // for frame 2 because the options open only after the first click.
  menu.Play("1 click ButtonOptions\n2 click ButtonMusic\n3 click ButtonDone", 5);
  ASSERT_EQ(menu.SceneName(), "MainMenu");
  EXPECT_TRUE(music.IsPlaying());
  // The race is requested from the platform directly, without a button, and the two frames give
  // the load time to happen.
  menu.Session().GetPlatform().RequestSceneLoad("race_wall");
  menu.Frames(2);
  ASSERT_EQ(menu.SceneName(), "race_wall");
  EXPECT_FALSE(music.IsPlaying()) << "a race has its own sounds";
}

TEST(ButtonPress, EveryButtonPressClicks) {
  CareerSession options("Options");
  ASSERT_TRUE(options.Booted());
  const engine::AudioSource* click = options.Session().GetPlatform().ButtonPressSound();
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->ClipName(), common::clips::kClick);
  // Silence before the press makes the sound after it attributable to the press.
  EXPECT_FALSE(click->IsPlaying());
  options.Play("1 click ButtonInvert", 1);
  EXPECT_TRUE(click->IsPlaying()) << "a press by script";
  // Ten frames at the default step of 1/60 s are about 0.17 s, by which time the click must be
  // over.
  options.Frames(10);
  EXPECT_FALSE(click->IsPlaying()) << "the click is short";
  options.Play("1 slider SliderCam 12", 1);
  EXPECT_FALSE(click->IsPlaying()) << "a slider moved is not a press";
}

}  // namespace
}  // namespace careertest
