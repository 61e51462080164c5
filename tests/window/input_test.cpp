// Synthetic SDL events through the window backend: pointers per finger, sliders, text, keys, focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/window_loop.h"
#include "window_session.h"

namespace windowtest {
namespace {

using engine::Vec2;

// Each test gets a booted "window_widgets" scene whose two pedals write what happens to them into
// `log`. Tests push SDL events, run a frame to have them handled, then compare the log or the
// widgets' state.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // A fresh window and scene (a table's cases share nothing, not even held fingers).
  void Start() {
    // The old session has to be gone before the new one is built, because SDL's state and event
    // queue belong to the whole process. Assigning alone would construct the second session while
    // the first was still alive.
    owned.reset();
    owned = std::make_unique<WindowSession>();
    // A failed ASSERT returns from the function it stands in, which is why Start returns void.
    ASSERT_TRUE(Session().Boot("window_widgets")) << Session().GetPlatform().Failure();
    log.clear();
    for (const char* name : {"Left", "Right"}) {
      engine::Widget& widget = Session().WidgetOf(name);
      // The handlers run long after this loop has moved on, so each keeps its own copy of the
      // name.
      const std::string n = name;
      widget.AddPointerEnter([this, n](const engine::PointerEvent& e) {
        log.push_back("enter " + n + " " + std::to_string(e.pointer));
      });
      widget.AddPointerExit([this, n](const engine::PointerEvent& e) {
        log.push_back("exit " + n + " " + std::to_string(e.pointer));
      });
      // A click is logged without a pointer number, unlike enter and exit.
      widget.AddClick([this, n] { log.push_back("click " + n); });
    }
  }
  Vec2 Screen() { return Session().Backend().ScreenSize(); }
  // A point on the named widget, `fraction` of the way across it.
  Vec2 On(const std::string& name, float fraction = 0.5f) {
    // A fraction is not clamped: 1.5 gives a point half a width past the right edge, which the
    // slider test uses to overshoot.
    const engine::Rect r = Session().RectOf(name);
    return {r.x + r.width * fraction, r.y + r.height * 0.5f};
  }

  WindowSession& Session() { return *owned; }
  std::unique_ptr<WindowSession> owned;
  std::vector<std::string> log;
};

TEST_F(InputTest, PointersEnterAndExitOneByOne) {
  enum Kind {
    FingerDown,
    FingerMove,
    FingerUp,
    MouseMove,
    MouseDown,
    MouseUp,
    TouchMouseMove,
    MouseLeaves
  };
  struct Step {
    Kind kind;
    // SDL's own finger id, which may be any number; the log shows the small pointer number given
    // in its place. The mouse steps ignore it.
    SDL_FingerID finger;
    const char* target;  // a widget, or "" for empty screen
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  } cases[] = {
      {"a finger slides from one pedal onto the other without lifting",
       {{FingerDown, 5, "Left"}, {FingerMove, 5, "Right"}, {FingerUp, 5, "Right"}},
       {"enter Left 1", "exit Left 1", "enter Right 1", "exit Right 1"}},
      {"two fingers hold both pedals; lifting one leaves the other held",
       {{FingerDown, 5, "Left"},
        {FingerDown, 9, "Right"},
        {FingerMove, 5, "Left"},
        {FingerUp, 5, "Left"}},
       {"enter Left 1", "enter Right 2", "click Left", "exit Left 1"}},
      {"a new finger takes the number a lifted one gave back",
       {{FingerDown, 5, "Left"},
        {FingerDown, 9, "Right"},
        {FingerUp, 5, "Left"},
        {FingerDown, 11, "Left"}},
       {"enter Left 1", "enter Right 2", "click Left", "exit Left 1", "enter Left 1"}},
      {"a finger moving off every control exits",
       {{FingerDown, 3, "Right"}, {FingerMove, 3, ""}, {FingerMove, 3, ""}},
       {"enter Right 1", "exit Right 1"}},
      {"the mouse hovers, clicks and leaves the window",
       {{MouseMove, 0, "Left"},
        {MouseDown, 0, "Left"},
        {MouseUp, 0, "Left"},
        {MouseMove, 0, "Right"},
        {MouseLeaves, 0, ""}},
       {"enter Left 0", "click Left", "exit Left 0", "enter Right 0", "exit Right 0"}},
      {"mouse events that SDL makes from touches are not a second pointer",
       {{TouchMouseMove, 0, "Left"}},
       {}},
  };
  for (const Case& c : cases) {
    // A finger still down at the end of one case would hold its number and shift those in the
    // next, so each case starts afresh.
    Start();
    for (const Step& s : c.steps) {
      const Vec2 at = s.target[0] != '\0' ? On(s.target) : Vec2(40, 300);
      switch (s.kind) {
        case FingerDown:
          // SDL gives finger positions as shares of the window, so the screen size goes along with
          // the pixel position.
          PushFinger(SDL_FINGERDOWN, s.finger, at, Screen());
          break;
        case FingerMove:
          PushFinger(SDL_FINGERMOTION, s.finger, at, Screen());
          break;
        case FingerUp:
          PushFinger(SDL_FINGERUP, s.finger, at, Screen());
          break;
        case MouseMove:
          PushMouseMotion(at, false);
          break;
        case MouseDown:
          PushMouseButton(SDL_MOUSEBUTTONDOWN, at);
          break;
        case MouseUp:
          PushMouseButton(SDL_MOUSEBUTTONUP, at);
          break;
        case TouchMouseMove:
          // SDL marks the mouse events it makes from touches with this id. Counting them would
          // report one finger twice, as itself and as pointer 0.
          PushMouseMotion(at, false, SDL_TOUCH_MOUSEID);
          break;
        case MouseLeaves:
          PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
          break;
      }
      Session().Frame();  // one event a frame, as a player's hands would
    }
    // The whole log is compared, so an extra or misplaced entry fails too. The mouse is pointer 0
    // and fingers take the lowest free number from 1: fingers 5 and 9 become 1 and 2, and once 5
    // lifts, finger 11 becomes 1. A click needs press and release on the same widget, so the slide
    // between pedals logs none.
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

TEST_F(InputTest, SliderFollowsTheDraggingPointer) {
  struct Case {
    const char* name;
    bool finger;
  } cases[] = {{"mouse", false}, {"finger", true}};
  for (const Case& c : cases) {
    Start();
    engine::Widget& slider = Session().WidgetOf("Volume");
    // Press and drag each push one event and run one frame, so the value can be read right after
    // the call. The same steps then serve mouse and finger.
    auto press = [&](float fraction) {
      if (c.finger)
        PushFinger(SDL_FINGERDOWN, 4, On("Volume", fraction), Screen());
      else
        PushMouseButton(SDL_MOUSEBUTTONDOWN, On("Volume", fraction));
      Session().Frame();
    };
    auto drag = [&](float fraction) {
      if (c.finger)
        PushFinger(SDL_FINGERMOTION, 4, On("Volume", fraction), Screen());
      else
        PushMouseMotion(On("Volume", fraction), true);
      Session().Frame();
    };
    // The slider runs from 0 to 10, so a quarter of the way across reads 2.5 and three quarters
    // 7.5. The tolerance allows for the position falling between pixels.
    press(0.25f);
    EXPECT_NEAR(slider.Value(), 2.5f, 0.05f) << c.name;
    drag(0.75f);
    EXPECT_NEAR(slider.Value(), 7.5f, 0.05f) << c.name;
    drag(1.5f);  // past the end: held at the maximum
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f) << c.name;
    if (c.finger)
      PushFinger(SDL_FINGERUP, 4, On("Volume", 1.5f), Screen());
    else
      PushMouseButton(SDL_MOUSEBUTTONUP, On("Volume", 1.5f));
    Session().Frame();
    // A slider still being dragged would drop to about 1 here.
    drag(0.1f);  // released: moving no longer drags
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f) << c.name;
  }
}

TEST_F(InputTest, TextInputTakesTypedTextWhileFocusedAndSubmitsOnReturn) {
  engine::Widget& input = Session().WidgetOf("Name");
  int submits = 0;
  input.AddSubmit([&] { ++submits; });

  PushText("ignored");  // nothing is focused yet
  Session().Frame();
  EXPECT_EQ(input.Text(), "");
  // SDL's text input is to be on only while a text widget is being typed in; on a phone it also
  // brings up the on-screen keyboard.
  EXPECT_FALSE(SDL_IsTextInputActive());

  PushMouseButton(SDL_MOUSEBUTTONDOWN, Session().CentreOf("Name"));
  PushMouseButton(SDL_MOUSEBUTTONUP, Session().CentreOf("Name"));
  Session().Frame();
  EXPECT_TRUE(SDL_IsTextInputActive());

  // These four events are handled in one frame, so text and keys must be taken in the order they
  // came. "Caffè" is six bytes; the backspace removes the last two, leaving "Caff", and the two
  // pieces after it make "Caff Rosso".
  PushText("Caff\xC3\xA8");              // "Caffè"
  PushKey(SDL_KEYDOWN, SDLK_BACKSPACE);  // takes the whole "è", not half of it
  PushText(" Ros");
  PushText("so");
  Session().Frame();
  EXPECT_EQ(input.Text(), "Caff Rosso");

  // Return submits once and leaves the text as it was, with no line break added.
  PushKey(SDL_KEYDOWN, SDLK_RETURN);
  Session().Frame();
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(input.Text(), "Caff Rosso");
  EXPECT_FALSE(SDL_IsTextInputActive()) << "typing ends with the submit";
  PushText("x");
  Session().Frame();
  EXPECT_EQ(input.Text(), "Caff Rosso");
}

TEST_F(InputTest, ArrowKeysAreHeldUntilReleasedOrTheWindowLosesFocus) {
  engine::Input& in = Session().GetPlatform().GetInput();
  PushKey(SDL_KEYDOWN, SDLK_UP);
  PushKey(SDL_KEYDOWN, SDLK_LEFT);
  Session().Frame();
  EXPECT_TRUE(in.KeyHeld(engine::Key::Up));
  EXPECT_TRUE(in.KeyHeld(engine::Key::Left));
  // Only the sign is checked, since the axis moves gradually and one frame need not bring it to
  // -1.
  EXPECT_LT(in.Axis("Horizontal"), 0.0f) << "left ramps the axis towards -1";
  PushKey(SDL_KEYUP, SDLK_LEFT);
  Session().Frame();
  EXPECT_FALSE(in.KeyHeld(engine::Key::Left));
  EXPECT_TRUE(in.KeyHeld(engine::Key::Up));

  // Up is still held at this point, and no key-up event for it follows.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Session().Frame();
  EXPECT_TRUE(Session().Backend().Paused());
  EXPECT_FALSE(in.KeyHeld(engine::Key::Up)) << "a key released while away never reports it";

  // The event is queued before the wait begins, so the wait has something to wake it and end the
  // pause.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Session().Backend().WaitWhilePaused(1000);
  EXPECT_FALSE(Session().Backend().Paused());
  EXPECT_FALSE(Session().GetPlatform().QuitRequested());
}

TEST_F(InputTest, QuitEventEndsTheWindowLoopEvenWhilePaused) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Session().Frame();
  ASSERT_TRUE(Session().Backend().Paused());
  // The pause is already in force when the loop object is made, so its first step starts out
  // paused.
  engine::sdl::WindowFrames frames(Session().GetPlatform(), Session().Backend(), {});
  engine::sdl::SteadyFrameTimer timer;
  PushQuit();
  // The paused step takes the quit event from the queue but still reports Paused; the step after
  // it reports Over.
  EXPECT_EQ(frames.Step(timer, 1000), engine::sdl::FrameStep::Paused);
  EXPECT_TRUE(Session().GetPlatform().QuitRequested());
  EXPECT_EQ(frames.Step(timer, 0), engine::sdl::FrameStep::Over);
}

}  // namespace
}  // namespace windowtest
