// The scripted lap of "Italy" (docs/examples/italy-lap.input) dumps exactly what it always has:
// the wall rules never touch a lap driven on the road. Only the best lap differs from the
// original game, where the run-up crossing was stored as the best.
#include <gtest/gtest.h>

#include <string>

#include "booted_track.h"
#include "engine/dump.h"
#include "engine/scripted_input.h"

namespace {

TEST(ItalyLapDump, TheScriptedWinningLapDumpsTheSameAsBefore) {
  contenttest::BootedTrack track("Italy", [](engine::PreferencesStore& prefs) {
    prefs.SetInt("SetupLevel", 3);
    prefs.SetInt("TotLap", 1);
    prefs.SetString("TimeLimit", "220000000");
  });
  ASSERT_TRUE(track.Booted()) << track.Failure();
  engine::ScriptedInput input;
  std::string error;
  ASSERT_TRUE(input.Load(TILTRACE_SOURCE_DIR "/docs/examples/italy-lap.input", error)) << error;
  engine::Platform& platform = track.GetPlatform();
  platform.UseScriptedInput(std::move(input));
  for (int frame = 0; frame < 1150; ++frame) platform.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(engine::DumpState(platform),
            "scene: Italy\n"
            "frame: 1150\n"
            "label LapCaption: THIS LAP\n"
            "label LapTime: TIME: 00:01.333\n"
            "label LimitCaption: LIMIT\n"
            "label LimitTime: 00:22.000\n"
            "label NetSaveResults: \n"
            // The captions and the result panel, drawn beside the race's own texts.
            "label RaceCaption: RACE\n"
            "label ResultBestLap: BEST LAP 00:15.133\n"
            "label ResultLaps: LAPS 1/1\n"
            "label ResultNewBest: NEW BEST LAP!\n"
            "label ResultReason: \n"
            "label ResultTime: RACE 00:15.266   LIMIT 00:22.000\n"
            // The first real lap, not the 2.5 s run-up to the line.
            "label TempoBest: Best: 00:15.133\n"
            "label TempoPrev: Prev: 00:15.133\n"
            "label TextLap: LAP: 2/1\n"
            "label TextResults: WIN: 00:15.266\n"
            "label TotTime: TIME: 00:16.666\n"
            "label speedo: 249 Km/h\n"
            "pref BestLapITA = \"151332728\"\n"
            "pref Game = 1\n"
            "pref LastRaceLost = 0\n"
            "pref SetupLevel = 3\n"
            "pref TimeLimit = \"220000000\"\n"
            "pref TotLap = 1\n");
}

}  // namespace
