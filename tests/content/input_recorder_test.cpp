// The reference driver's hands written as a scripted input: keys that never overlap, the steering
// as the tilt that steers the same, and changes only where a 30-frame phone takes its input.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scripted_input.h"
#include "input_recorder.h"

namespace {

struct Hands {
  long frame;
  int pedal;
  float steering;
};

struct RecordCase {
  const char* what;
  std::vector<Hands> steps;
  const char* written;
};

TEST(InputRecorder, WritesWhatAPhonePlayerWouldDo) {
  const RecordCase cases[] = {
      {"the throttle is let go of before the brake is held",
       {{1, 1, 0}, {3, -1, 0}, {5, 0, 0}},
       "1 key up down\n3 key up up\n3 key down down\n5 key down up\n"},
      {"an even step's hands wait for the next odd one", {{2, 1, 0}, {3, 1, 0}}, "3 key up down\n"},
      {"half the steering as tilt",
       {{1, 0, 0.5f}, {3, 0, -0.25f}},
       "1 tilt 0.250 -1 0\n3 tilt -0.125 -1 0\n"},
      {"a change under a hundredth waits until it adds up",
       {{1, 0, 0.5f}, {3, 0, 0.51f}, {5, 0, 0.53f}},
       "1 tilt 0.250 -1 0\n5 tilt 0.265 -1 0\n"},
      {"back to straight is written however small the change",
       {{1, 0, 0.03f}, {3, 0, 0.01f}, {5, 0, 0.0f}},
       "1 tilt 0.015 -1 0\n3 tilt 0.005 -1 0\n5 tilt 0.000 -1 0\n"},
  };
  for (const RecordCase& c : cases) {
    refdriver::InputRecorder recorder;
    for (const Hands& h : c.steps) {
      race::DriverInput input;
      input.pedal = h.pedal;
      input.steering = h.steering;
      recorder.Step(h.frame, input);
    }
    EXPECT_EQ(recorder.Text(), c.written) << c.what;
    engine::ScriptedInput script;
    std::string error;
    EXPECT_TRUE(script.Parse(recorder.Text(), c.what, error)) << c.what << ": " << error;
  }
}

}  // namespace
