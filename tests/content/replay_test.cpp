// A race's replay drives the same race again: each track raced by the reference driver through
// its real controller, its replay kept beside the store, played back in-process and by
// `tiltrace --headless --replay FILE --dump`, gives the dump the race ended with; recorded at
// 30 fps it is the same replay, and a race paused on the way plays back without its pause. Replays
// that are too large, too long, of other content or malformed are refused without running.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "booted_track.h"
#include "engine/dump.h"
#include "race/race_controller.h"
#include "race/replay_playback.h"
#include "race/track_tag.h"
#include "race_run.h"
#include "support/dump_lines.h"
#include "support/headless_session.h"
#include "track_files.h"

namespace {

const race::RaceController* ControllerOf(engine::Scene& scene) {
  for (const auto& script : scene.Scripts()) {
    if (auto* controller = dynamic_cast<const race::RaceController*>(script.get()))
      return controller;
  }
  return nullptr;
}

// What a race left: its dump at the step it ended and the replay it kept then.
struct EndedRace {
  refdriver::RaceResult result;
  std::string dump;
  std::string replayText;  // as kept in memory
  std::string replayFile;  // as written beside the store
  common::Ticks raceTicks = 0;
};

// `pausedFrames` frames from `pauseAtFrame` on run paused, as a phone that lost focus does.
EndedRace RaceAndKeep(const refdriver::RaceSetup& setup, long pauseAtFrame = 0,
                      long pausedFrames = 0) {
  EndedRace ended;
  ended.result = refdriver::RunRace(
      setup, refdriver::DriverStyle::Human(),
      [&](engine::Platform& platform, const refdriver::ReferenceDriver&) {
        if (platform.FrameNumber() == pauseAtFrame) platform.SetGamePaused(true);
        if (platform.FrameNumber() == pauseAtFrame + pausedFrames) platform.SetGamePaused(false);
        const race::RaceController* controller = ControllerOf(platform.CurrentScene());
        if (controller == nullptr || !controller->State().replay.kept || !ended.dump.empty())
          return;
        ended.dump = testsupport::WithoutFrameLine(engine::DumpState(platform));
        ended.replayText = controller->State().replay.keptText;
        ended.raceTicks = common::ToTicks(controller->State().timing.raceTime);
        const std::string tag =
            ended.replayText.empty() ? "" : race::TrackTagOf(platform.CurrentScene());
        ended.replayFile = contenttest::ReadText(race::ReplayFile(platform.Prefs().File(), tag));
      });
  return ended;
}

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

ProgramRun RunGame(const std::string& args, const std::filesystem::path& errFile) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(TILTRACE_BINARY) +
                              " " + args + " 2>" + errFile.string() + " </dev/null";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = contenttest::ReadText(errFile);
  return run;
}

struct ReplayCase {
  const char* what;
  const char* scene;
  int setupLevel;
  int laps;
  double limitSeconds;
  float dt;
  const char* sameReplayAs;  // a case at 60 fps this one must keep byte for byte, or null
  long pauseAtFrame = 0;     // paused from this frame on, for 45 frames (0: never)
};

const ReplayCase kCases[] = {
    {"Italy (Engine)", "Italy", 3, 1, 25, 1.0f / 60, nullptr},
    {"Spain (Engine)", "Spain", 1, 1, 65, 1.0f / 60, nullptr},
    {"France (Engine)", "France", 2, 1, 80, 1.0f / 60, nullptr},
    {"Finland (EngineSpec)", "Finland", 4, 1, 70, 1.0f / 60, nullptr},
    {"SpecialTrack (EngineSpecial)", "SpecialTrack", 3, 1, 22, 1.0f / 60, nullptr},
    {"Italy at 30 fps", "Italy", 3, 1, 25, 1.0f / 30, "Italy (Engine)"},
    {"Italy paused mid-lap", "Italy", 3, 1, 25, 1.0f / 60, nullptr, 600},
};

TEST(Replays, PlayBackToTheDumpTheRaceEndedWith) {
  testsupport::TempDir temp;
  std::map<std::string, std::string> replays;
  for (const ReplayCase& c : kCases) {
    refdriver::RaceSetup setup;
    setup.scene = c.scene;
    setup.setupLevel = c.setupLevel;
    setup.laps = c.laps;
    setup.timeLimitTicks = static_cast<std::int64_t>(c.limitSeconds * 1e7);
    setup.dt = c.dt;
    const EndedRace ended = RaceAndKeep(setup, c.pauseAtFrame, 45);
    ASSERT_TRUE(ended.result.booted) << c.what << ": " << ended.result.failure;
    ASSERT_TRUE(ended.result.won) << c.what << ": " << ended.result.result;
    ASSERT_FALSE(ended.replayText.empty()) << c.what << ": no replay kept";
    EXPECT_TRUE(ended.replayFile == ended.replayText) << c.what << ": the file beside the store";
    if (c.sameReplayAs != nullptr) {
      EXPECT_TRUE(ended.replayText == replays[c.sameReplayAs]) << c.what << ": another replay";
      continue;  // the same replay plays back as that case's did
    }
    replays[c.what] = ended.replayText;

    std::string problem;
    const std::optional<race::RaceReplay> replay = race::ReadReplay(ended.replayText, problem);
    ASSERT_TRUE(replay) << c.what << ": " << problem << "\n" << ended.replayText;
    EXPECT_TRUE(race::HoldsReplayContent(
        *replay, engine::ContentLibrary({contenttest::GeneratedContentDir()}), problem))
        << c.what << ": " << problem;

    contenttest::BootedTrack track(
        c.scene, [&](engine::PreferencesStore& prefs) { race::SeedReplayStore(*replay, prefs); });
    ASSERT_TRUE(track.Booted()) << c.what << ": " << track.Failure();
    ASSERT_TRUE(race::PlayReplay(track.GetPlatform(), *replay, problem))
        << c.what << ": " << problem;
    EXPECT_EQ(testsupport::WithoutFrameLine(engine::DumpState(track.GetPlatform())), ended.dump)
        << c.what;
    // Driven again, the race records the very replay it was fed and ends at the same time.
    const race::RaceController* again = ControllerOf(track.Scene());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->State().replay.keptText == ended.replayText)
        << c.what << ": the playback recorded another replay";
    EXPECT_EQ(common::ToTicks(again->State().timing.raceTime), ended.raceTicks)
        << c.what << ": the race time, to the tick";

    const std::filesystem::path file = temp.Path() / (std::string(c.scene) + ".replay");
    std::ofstream(file) << ended.replayText;
    const ProgramRun run =
        RunGame("--headless --replay " + file.string() + " --dump", temp.Path() / "err.txt");
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
    EXPECT_EQ(testsupport::WithoutFrameLine(run.out), ended.dump)
        << c.what << " through the command line";
  }
}

// Each refused replay is made from a real one by one change.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The whole line (with its line break) that starts with `start`, or the one after it.
std::string LineOf(const std::string& text, const std::string& start, bool next = false) {
  std::size_t at = text.find("\n" + start) + 1;
  if (next) at = text.find('\n', at) + 1;
  return text.substr(at, text.find('\n', at) + 1 - at);
}

TEST(Replays, RefuseWhatTheyCannotHoldWithoutRunning) {
  refdriver::RaceSetup setup;
  setup.scene = "Italy";
  setup.timeLimitTicks = 250000000;
  const EndedRace ended = RaceAndKeep(setup);
  ASSERT_FALSE(ended.replayText.empty()) << ended.result.failure << ended.result.result;
  const std::string& good = ended.replayText;
  const std::string stepsLine = LineOf(good, "steps ");
  ASSERT_TRUE(stepsLine.starts_with("steps ")) << good;
  const std::string firstRun = LineOf(good, "steps ", true);
  std::istringstream runFields(firstRun);
  std::string count, pedals, steering, tilt;
  runFields >> count >> pedals >> steering >> tilt;
  // The same replay, one step longer than its time limit allows.
  const std::int64_t budget = race::StepBudget(250000000);
  const std::int64_t steps = std::stoll(stepsLine.substr(6));
  const std::string tooLong =
      Replaced(good, stepsLine, "steps " + std::to_string(budget + 1) + "\n") +
      std::to_string(budget + 1 - steps) + " 0 0 0\n";
  const std::string digest = LineOf(good, "content ").substr(8, 16);

  struct Refusal {
    const char* what;
    std::string text;
    const char* says;  // in the message
  };
  const Refusal refusals[] = {
      {"larger than 64 KiB", good + std::string(race::kMostReplayBytes, '#'), "bytes"},
      {"more steps than its time limit allows", tooLong, "time limit"},
      {"another content version",
       Replaced(good, digest,
                digest == "0000000000000000" ? "1111111111111111" : "0000000000000000"),
       "content version"},
      {"no header", Replaced(good, "tiltrace-replay 1", "tiltrace-replay 2"), "line 1"},
      {"a step with a steering beyond the axis", good + "1 0 1.5 0\n", "COUNT"},
      {"a step of no pedals digit",
       Replaced(good, firstRun, count + " g " + steering + " " + tilt + "\n"), "COUNT"},
      {"a run of no steps", good + "0 0 0 0\n", "COUNT"},
      {"fewer steps than it says", good.substr(0, good.rfind('\n', good.size() - 2) + 1),
       "steps end"},
      {"a cut-off last line", good.substr(0, good.size() - 1), "line break"},
      {"a store value twice", Replaced(good, "int TotLap 1\n", "int TotLap 1\nint TotLap 2\n"),
       "twice"},
      {"a tilt that is no number",
       Replaced(good, firstRun, count + " " + pedals + " " + steering + " nan\n"), "COUNT"},
  };
  testsupport::TempDir temp;
  for (const Refusal& r : refusals) {
    ASSERT_NE(r.text, good) << r.what << ": the change did not apply";
    const std::filesystem::path file = temp.Path() / "refused.replay";
    std::ofstream(file, std::ios::trunc) << r.text;
    const ProgramRun run =
        RunGame("--headless --replay " + file.string() + " --dump", temp.Path() / "err.txt");
    EXPECT_EQ(run.exitCode, 2) << r.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << r.what << ": a refused replay is not run";
    EXPECT_TRUE(run.err.starts_with("tiltrace: replay ")) << r.what << ": " << run.err;
    EXPECT_NE(run.err.find(r.says), std::string::npos) << r.what << ": " << run.err;
  }

  // A good replay on a command line that asks for more than a playback.
  const std::filesystem::path file = temp.Path() / "good.replay";
  std::ofstream(file, std::ios::trunc) << good;
  const std::string replay = " --replay " + file.string();
  for (const std::string& line :
       {replay + " --dump", "--headless --scene Italy" + replay, "--headless --frames 10" + replay,
        "--headless --set-int TotLap=3" + replay}) {
    const ProgramRun run = RunGame(line, temp.Path() / "err.txt");
    EXPECT_EQ(run.exitCode, 2) << line << ": " << run.err;
    EXPECT_EQ(run.out, "") << line;
    EXPECT_NE(run.err.find("--replay"), std::string::npos) << line << ": " << run.err;
  }
}

}  // namespace

// A race with no stored limit may take the opening and a minute's run-up: one that waits longer
// at the start before it drives keeps no replay, and leaves the last one on its file.
TEST(Replays, ARaceLongerThanItsStepBudgetKeepsNone) {
  struct WaitCase {
    const char* what;
    long waitSteps;
    bool keeps;
  };
  const WaitCase cases[] = {
      {"driven off at once", 1, true},
      {"driven off after 64 s", 64 * 60, false},
  };
  for (const WaitCase& c : cases) {
    contenttest::BootedTrack track("Italy", [](engine::PreferencesStore& prefs) {
      prefs.SetInt("TotLap", 0);  // the first timed crossing ends the race
    });
    ASSERT_TRUE(track.Booted()) << track.Failure();
    engine::Platform& platform = track.GetPlatform();
    const std::filesystem::path file = race::ReplayFile(platform.Prefs().File(), "ITA");
    std::ofstream(file) << "the last race's replay\n";
    engine::ScriptedInput input;
    std::string error;
    ASSERT_TRUE(input.Parse(std::to_string(c.waitSteps) + " key up down\n", c.what, error))
        << error;
    platform.UseScriptedInput(std::move(input));
    const race::RaceController* controller = ControllerOf(track.Scene());
    ASSERT_NE(controller, nullptr);
    for (long step = 0; step < c.waitSteps + 30 * 60 && !controller->State().replay.kept; ++step)
      platform.RunFrame(engine::Platform::kStepDeltaSeconds);
    ASSERT_TRUE(controller->State().timing.ended) << c.what << ": the race did not end";
    EXPECT_EQ(!controller->State().replay.keptText.empty(), c.keeps) << c.what;
    EXPECT_EQ(contenttest::ReadText(file) == "the last race's replay\n", !c.keeps) << c.what;
  }
}
