// The race's pause menu under Xvfb: Escape, the phone's back button or a lost focus stop the
// race's time; Resume goes on from the same time, Restart runs the same race again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "window_session.h"

namespace windowtest {
namespace {

// Checks the race's pause by queuing SDL events and stepping a WindowSession frame by frame.
// Queued input takes effect only when a later frame runs, so each check depends on how many frames
// came before it. One parameterised test puts every way of pausing through the same stop and
// resume checks; two further tests cover restarting and moving the key focus. Each test boots its
// own session, and the preferences have to be set before the boot.
struct PauseCase {
  const char* what;
  std::function<void(WindowSession&)> pause;
};

// The release stays queued until the caller's next frame, so the key counts as down for exactly
// the frame run here.
void Press(WindowSession& session, SDL_Keycode key) {
  PushKey(SDL_KEYDOWN, key);
  session.Frame();
  PushKey(SDL_KEYUP, key);
}

// Press and release both land in the one frame run here, at the centre the button has when the
// call is made.
void Click(WindowSession& session, const std::string& button) {
  const engine::Vec2 at = session.CentreOf(button);
  PushMouseMotion(at, false);
  PushMouseButton(SDL_MOUSEBUTTONDOWN, at);
  PushMouseButton(SDL_MOUSEBUTTONUP, at);
  session.Frame();
}

const PauseCase kPauses[] = {
    {"escape", [](WindowSession& s) { Press(s, SDLK_ESCAPE); }},
    {"phone_back_button", [](WindowSession& s) { Press(s, SDLK_AC_BACK); }},
    {"escape_tapped_between_two_frames",
     [](WindowSession& s) {
       // Down and up are both queued before the frame, so code that only looked at which keys are
       // still held would miss this tap.
       PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
       PushKey(SDL_KEYUP, SDLK_ESCAPE);
       s.Frame();
     }},
    {"focus_lost",
     [](WindowSession& s) {
       // The focus is back before the case ends, so the test's checks also show that regaining it
       // does not close the menu by itself.
       PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
       s.Frame();
       PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
       s.Backend().WaitWhilePaused(100);  // as the window loop does while away
       s.Frame();
     }},
    {"pause_button", [](WindowSession& s) { Click(s, "ButtonMenu"); }},
};

class PauseMenu : public ::testing::TestWithParam<PauseCase> {
 protected:
  void SetUp() override {
    session.GetPlatform().Prefs().SetInt("SetupLevel", 3);
    session.GetPlatform().Prefs().SetInt("TotLap", 1);
    // Counted in units of 100 ns: 220000000 is 22 s, which the restart test reads back as
    // "00:22.000".
    session.GetPlatform().Prefs().SetString("TimeLimit", "220000000");
    ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
    // At 1/60 s a frame this is about 1.8 s, enough for the lap time to be running; the last check
    // of the resume test needs it to change within one frame.
    for (int frame = 0; frame < 110; ++frame) session.Frame();
  }
  // The menu starts hidden, so it is looked up among hidden objects too.
  engine::Object& Menu() { return *session.Scene().FindIncludingHidden("PauseMenu"); }
  std::string LapTime() { return session.WidgetOf("LapTime").Text(); }
  engine::Duration Now() { return session.GetPlatform().GetClock().Now(); }
  WindowSession session;
};

TEST_P(PauseMenu, StopsTheRaceClockAndResumeGoesOnFromTheSameTime) {
  const PauseCase& c = GetParam();
  ASSERT_FALSE(Menu().ShownSelf());
  c.pause(session);
  ASSERT_TRUE(Menu().ShownSelf()) << c.what;
  ASSERT_TRUE(session.GetPlatform().GamePaused()) << c.what;
  // Read after the pausing frame, so whatever time that frame added is already counted.
  const engine::Duration pausedAt = Now();
  const std::string lapTime = LapTime();
  for (int frame = 0; frame < 30; ++frame) session.Frame();
  EXPECT_EQ(Now(), pausedAt) << c.what << ": the game clock moved while paused";
  EXPECT_EQ(LapTime(), lapTime) << c.what;
  // The menu is drawn: its buttons carry their words.
  session.DrawAndCapture();
  EXPECT_EQ(session.WidgetOf("ButtonResume").Text(), "Resume");

  Click(session, "ButtonResume");  // this frame began paused: its dt is 0
  EXPECT_FALSE(Menu().ShownSelf()) << c.what;
  EXPECT_FALSE(session.GetPlatform().GamePaused()) << c.what;
  // The first frame to begin unpaused, and so the only one to add time: 0 from the click's frame
  // plus 1/60 s, about 0.0167, from this one.
  session.Frame();
  const double movedOn = std::chrono::duration<double>(Now() - pausedAt).count();
  EXPECT_NEAR(movedOn, 1.0 / 60.0, 1e-4) << c.what << ": one frame of game time since the pause";
  EXPECT_NE(LapTime(), lapTime) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Ways, PauseMenu, ::testing::ValuesIn(kPauses),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                           // Becomes the end of the test's name, so each `what` must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.what);
                         });

TEST(PauseMenuRestart, RunsTheSameRaceAgainFromItsStartWithTheSoundAsSet) {
  WindowSession session;
  session.GetPlatform().Prefs().SetInt("SetupLevel", 3);
  session.GetPlatform().Prefs().SetInt("TotLap", 1);
  session.GetPlatform().Prefs().SetString("TimeLimit", "220000000");
  ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
  PushKey(SDL_KEYDOWN, SDLK_UP);
  for (int frame = 0; frame < 160; ++frame) session.Frame();
  // Handled in the same frame as the Escape below, so the throttle key is no longer down when the
  // race restarts.
  PushKey(SDL_KEYUP, SDLK_UP);
  const engine::Vec3 driven = session.Scene().Find("supercar")->WorldPosition();
  // Without this distance the check for under 0.5 from the origin after the restart would pass for
  // a car that never moved.
  ASSERT_GT(driven.z, 5.0f) << "the car drove off before the pause";
  Press(session, SDLK_ESCAPE);
  Click(session, "ButtonMute");  // the sound's mute, kept across the restart
  EXPECT_TRUE(session.GetPlatform().Sound().muted);
  Click(session, "ButtonRestart");
  session.Frame();
  EXPECT_EQ(session.Scene().Name(), "Italy");
  EXPECT_FALSE(session.GetPlatform().GamePaused());
  EXPECT_FALSE(session.Scene().FindIncludingHidden("PauseMenu")->ShownSelf());
  EXPECT_LT(glm::length(session.Scene().Find("supercar")->WorldPosition()), 0.5f)
      << "back at the start line";
  EXPECT_EQ(session.WidgetOf("LimitTime").Text(), "00:22.000") << "the same race's limit";
  EXPECT_EQ(session.WidgetOf("TextLap").Text(), "LAP: 0/1");
  EXPECT_EQ(session.WidgetOf("ButtonMute").Text(), "Sound: off");
}

TEST(PauseMenuFocus, OpensOnResumeAndTabStaysOnTheMenu) {
  WindowSession session;
  session.GetPlatform().Prefs().SetInt("SetupLevel", 3);
  session.GetPlatform().Prefs().SetInt("TotLap", 1);
  session.GetPlatform().Prefs().SetString("TimeLimit", "220000000");
  ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
  for (int frame = 0; frame < 110; ++frame) session.Frame();
  engine::UiEvents& ui = session.GetPlatform().Ui();
  Press(session, SDLK_ESCAPE);
  session.Frame();
  ASSERT_TRUE(session.GetPlatform().GamePaused());
  ASSERT_EQ(ui.KeyFocus(), &session.WidgetOf("ButtonResume"));
  // Round the menu both ways: its five controls and back to Resume, never the PAUSE button.
  const engine::Widget* pauseButton = &session.WidgetOf("ButtonMenu");
  // The second round starts from Resume, where the first ended. The modifier travels with the Tab
  // event; no Shift key is pushed.
  for (Uint16 mod : {KMOD_NONE, KMOD_LSHIFT}) {
    // The fifth press must land on Resume again: one control more or fewer in the round would
    // leave the focus elsewhere.
    for (int press = 0; press < 5; ++press) {
      PushKey(SDL_KEYDOWN, SDLK_TAB, mod);
      session.Frame();
      PushKey(SDL_KEYUP, SDLK_TAB, mod);
      ASSERT_NE(ui.KeyFocus(), nullptr);
      EXPECT_NE(ui.KeyFocus(), pauseButton) << "Tab " << press << " with mod " << mod;
    }
    EXPECT_EQ(ui.KeyFocus(), &session.WidgetOf("ButtonResume")) << "with mod " << mod;
  }
  Press(session, SDLK_RETURN);  // Resume
  // Delivers the release of Enter, so the focus is checked after the whole keystroke.
  session.Frame();
  EXPECT_FALSE(session.GetPlatform().GamePaused());
  EXPECT_EQ(ui.KeyFocus(), nullptr);  // Enter in the race presses nothing
}

}  // namespace
}  // namespace windowtest
