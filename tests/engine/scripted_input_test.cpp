// Reading scripted input files: well-formed events, comments, and every kind of bad line.
#include <gtest/gtest.h>

#include "engine/fixture_scripts.h"
#include "engine/scripted_input.h"
#include "support/headless_session.h"

namespace {

// Parse returns false and puts the source name it was given, the line and the problem into
// `error`.
TEST(ScriptedInput, MalformedLinesNameTheirLineAndProblem) {
  struct Case {
    std::string text;
    std::string messageHas;
  };
  const Case cases[] = {
      {"1 key up\n", "input:1: key takes a key"},
      {"1 key sideways down\n", "input:1: key takes a key"},
      {"1 press\n", "input:1: press takes one key"},
      {"1 press escape tab\n", "input:1: press takes one key"},
      {"1 press F4\n", "input:1: press takes one key"},
      {"1 text   \n", "input:1: text takes the characters to type"},
      {"\n# fine\n2 axis Horizontal fast\n", "input:3: axis takes a name and a number"},
      {"1 tilt 0.3 x 0\n", "input:1: tilt takes three numbers"},
      {"1 enter ButtonAcc 1.5\n", "input:1: enter takes an object name and an optional pointer"},
      {"1 exit ButtonAcc -1\n", "input:1: exit takes an object name and an optional pointer"},
      {"1 call Ranking\n", "input:1: call takes ClassName.Operation"},
      {"1 slider SliderCam\n", "input:1: slider takes an object name and a number"},
      {"0 click ButtonGo\n", "input:1: '0' is not a frame number"},
      {"12\n", "input:1: an event needs a frame number and a verb"},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so no event or state carries over from the one before.
    engine::ScriptedInput input;
    std::string error;
    EXPECT_FALSE(input.Parse(c.text, "input", error)) << c.text;
    EXPECT_NE(error.find(c.messageHas), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(ScriptedInput, EventsApplyAtTheStartOfTheirFrameAndTypeKeepsItsWholeText) {
  testsupport::SessionOptions options;
  options.scene = "engine_third";
  options.registerExtra = enginetest::RegisterFixtureScripts;
  // A # begins a comment in the first two lines, but the one in "Player #1" belongs to the typed
  // text. The blanks at the end of that line are dropped.
  options.input =
      "# frame event args\n"
      "2 key left down   # steer left\n"
      "2 tilt 0.25 -1 0\n"
      "3 key left up\n"
      "3 type Entry Player #1 one  \n";
  testsupport::HeadlessSession session(options);
  ASSERT_TRUE(session.Boot()) << session.Failure();
  // Frame 1 has no events, so the key must still be up.
  session.RunFrames(1);
  EXPECT_FALSE(session.GetInput().KeyHeld(engine::Key::Left));
  // The key and tilt events of frame 2 are applied before the axis is worked out, so the axis
  // already moves in this same frame.
  session.RunFrames(1);
  EXPECT_TRUE(session.GetInput().KeyHeld(engine::Key::Left));
  EXPECT_FLOAT_EQ(session.GetInput().Acceleration().x, 0.25f);
  // The key axis ramps at 3 per second: one frame of 1/60 s gives -0.05.
  EXPECT_FLOAT_EQ(session.GetInput().Axis("Horizontal"), -0.05f);
  // Letting go moves the axis back by the same 0.05 it had gained, which lands on 0 after one
  // frame.
  session.RunFrames(1);
  EXPECT_FALSE(session.GetInput().KeyHeld(engine::Key::Left));
  EXPECT_FLOAT_EQ(session.GetInput().Axis("Horizontal"), 0.0f);  // released: back towards 0
  EXPECT_EQ(session.CurrentScene().Find("Entry")->GetWidget()->Text(), "Player #1 one");
}

}  // namespace
