// The same race at every frame rate: the scripted lap of "Italy", a throttle-held race on
// "France" and the intro dump byte for byte the same at 30 to 144 frames a second, through the
// real controllers on the generated scenes.
//
// Input is sampled once a rendered frame and held for the steps that frame runs, so an input line
// means the same step at every rate only when it falls on a step that begins a frame at every
// rate: an odd step (at 30 fps a frame runs steps 2k-1 and 2k). The scripts here are written in
// steps, each event on an odd step, and each rate turns a step into the rendered frame whose
// first step it is.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "booted_track.h"
#include "engine/dump.h"
#include "engine/scripted_input.h"
#include "support/dump_lines.h"
#include "support/frame_rate_script.h"

namespace {

using testsupport::AtFrameRate;
using testsupport::OnOddSteps;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RaceCase {
  const char* what;
  const char* scene;
  std::function<void(engine::PreferencesStore&)> seed;
  std::string stepScript;
  long steps;         // a multiple of 20: a whole number of frames at every rate
  const char* shows;  // what the 60 fps dump holds, so the race is worth comparing
};

TEST(FrameRates, EveryRateDrivesTheSameRace) {
  const RaceCase cases[] = {
      {"the scripted lap of Italy", "Italy",
       [](engine::PreferencesStore& prefs) {
         prefs.SetInt("SetupLevel", 3);
         prefs.SetInt("TotLap", 1);
         prefs.SetString("TimeLimit", "220000000");
       },
       OnOddSteps(ReadFile(TILTRACE_SOURCE_DIR "/docs/examples/italy-lap.input")), 1160,
       "label TextResults: WIN: "},
      {"France with the throttle held for 86 s", "France",
       [](engine::PreferencesStore& prefs) {
         prefs.SetInt("Game", 3);
         prefs.SetInt("SetupLevel", 2);
         prefs.SetInt("TotLap", 1);
         prefs.SetString("TimeLimit", "900000000");
       },
       "1 key up down\n", 86 * 60, "label TempoPrev: Prev: "},
      {"the intro", "Intro", [](engine::PreferencesStore&) {}, "", 420, "YOUR DEVICE TIME: "},
  };
  for (const RaceCase& c : cases) {
    std::string atSixty;
    for (const long fps : {60L, 30L, 45L, 90L, 120L, 144L}) {
      contenttest::BootedTrack track(c.scene, c.seed);
      ASSERT_TRUE(track.Booted()) << c.what << ": " << track.Failure();
      engine::ScriptedInput input;
      std::string error;
      ASSERT_TRUE(input.Parse(AtFrameRate(c.stepScript, fps), c.what, error)) << error;
      engine::Platform& platform = track.GetPlatform();
      platform.UseScriptedInput(std::move(input));
      const long frames = c.steps * fps / 60;
      for (long frame = 0; frame < frames; ++frame)
        platform.RunFrame(1.0f / static_cast<float>(fps));
      ASSERT_EQ(platform.FrameNumber(), frames) << c.what << " at " << fps;
      const std::string dump = testsupport::WithoutFrameLine(engine::DumpState(platform));
      if (fps == 60) {
        atSixty = dump;
        EXPECT_NE(dump.find(c.shows), std::string::npos) << c.what << ":\n" << dump;
      } else {
        EXPECT_EQ(dump, atSixty) << c.what << " at " << fps << " fps";
      }
    }
  }
}

}  // namespace
