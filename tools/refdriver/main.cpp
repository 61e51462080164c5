// refdriver: races a track scene headless with the reference driver and prints its lap times.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cli/program_flags.h"
#include "input_recorder.h"
#include "race_run.h"

namespace {

const cli::Program kProgram{
    "refdriver",
    "usage: refdriver --scene NAME [--level 0..5] [--laps N] [--driver ideal|human|human-tilt]\n"
    "                 [--limit SECONDS] [--game STAGE] [--online] [--dt SECONDS]\n"
    "                 [--yaw DEGREES]   (the car set off askew)\n"
    "                 [--record FILE]   (the driver's keys and tilt as a scripted input)\n"
    "Races a track scene headless through the real controls and prints its lap times; exits 1\n"
    "when the race has no result, 2 when the scene cannot be raced.\n"
    "       refdriver --help | --version\n"};

// The whole text must be a number: "3x" and an empty text are refused, and then `value` keeps what
// it had.
bool ReadInt(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

// Unlike ReadInt, this writes `value` even when it refuses the text, so a caller must not use the
// number after a false.
bool ReadDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  refdriver::RaceSetup setup;
  refdriver::DriverStyle style = refdriver::DriverStyle::Ideal();
  // `dt` is kept as a double so that ReadDouble can fill it. It starts from the setup's float and
  // goes back into it after the loop.
  double limitSeconds = 0.0, dt = setup.dt;
  std::string recordFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (cli::AnswerHelpOrVersion(kProgram, arg)) return 0;
    if (arg == "--online") {
      setup.netWar = 1;
      continue;
    }
    // An option listed here needs its own branch below as well: `good` starts out true, so without
    // one its value would be accepted and dropped.
    const bool takesValue = arg == "--scene" || arg == "--level" || arg == "--laps" ||
                            arg == "--game" || arg == "--driver" || arg == "--limit" ||
                            arg == "--yaw" || arg == "--dt" || arg == "--record";
    if (!takesValue) return cli::BadCommandLine(kProgram, "unknown option '" + arg + "'");
    if (i + 1 >= argc) return cli::BadCommandLine(kProgram, arg + " needs a value");
    // Taking the value moves `i` past it, so it is never read as an option itself: "--yaw -90"
    // works.
    const char* value = argv[++i];
    bool good = true;
    if (arg == "--scene") {
      setup.scene = value;
    } else if (arg == "--level") {
      good = ReadInt(value, setup.setupLevel) && setup.setupLevel >= 0 && setup.setupLevel <= 5;
    } else if (arg == "--laps") {
      good = ReadInt(value, setup.laps) && setup.laps >= 1;
    } else if (arg == "--game") {
      good = ReadInt(value, setup.game);
    } else if (arg == "--driver") {
      good = refdriver::DriverStyle::FromName(value, style);
    } else if (arg == "--limit") {
      good = ReadDouble(value, limitSeconds) && limitSeconds > 0;
    } else if (arg == "--yaw") {
      double yaw = 0.0;
      good = ReadDouble(value, yaw);
      setup.startYawDegrees = static_cast<float>(yaw);
    } else if (arg == "--record") {
      recordFile = value;
    } else if (arg == "--dt") {
      // Zero has to be refused: RunRace measures its time limit as frames times `dt`, which would
      // then never grow.
      good = ReadDouble(value, dt) && dt > 0 && dt <= 0.1;
    }
    if (!good) return cli::BadCommandLine(kProgram, arg + " does not take '" + value + "'");
  }
  if (setup.scene.empty()) return cli::BadCommandLine(kProgram, "--scene NAME is needed");
  setup.dt = static_cast<float>(dt);
  // A tick is 100 ns, so 90 seconds become 900000000. Without --limit this stays 0, for which
  // RunRace stores 36000000000 ticks, an hour.
  setup.timeLimitTicks = std::llround(limitSeconds * 1e7);

  // The recorded hands replay as a scripted input, one event line per frame at 60 a second.
  std::ofstream recording;
  refdriver::InputRecorder recorder;
  if (!recordFile.empty()) {
    // Checked after the loop, so --dt and --record may come in either order. The tolerance absorbs
    // the float rounding of the default; 0.016667 passes, 0.0167 does not.
    if (std::fabs(dt - 1.0 / 60.0) > 1e-6)
      return cli::BadCommandLine(kProgram, "--record needs the default --dt");
    // Opened before the race, so a path that cannot be written ends the run before any driving. An
    // existing file is emptied here.
    recording.open(recordFile);
    if (!recording) return cli::BadCommandLine(kProgram, "cannot write '" + recordFile + "'");
    // The callback holds `recorder` by reference and runs inside RunRace, so the recorder must
    // outlive that call. The lines gather in memory until the race is over.
    setup.hands = [&recorder](std::int64_t frame, const race::DriverInput& input) {
      recorder.Step(frame, input);
    };
  }

  const refdriver::RaceResult r = refdriver::RunRace(setup, style);
  // Why the scene could not be raced is on the log already; like the game, a scene that cannot
  // be loaded ends the run with 2.
  if (!r.booted) return 2;
  std::printf("%s, setup level %d, %d lap%s, %s driver\n", setup.scene.c_str(), setup.setupLevel,
              setup.laps, setup.laps == 1 ? "" : "s", style.name.c_str());
  // The first entry is the run-up, so the index is also the lap number: three entries print the
  // run-up, lap 1 and lap 2.
  for (std::size_t i = 0; i < r.lapSeconds.size(); ++i) {
    if (i == 0)
      std::printf("  run-up to the first crossing: %.3f s\n", r.lapSeconds[i]);
    else
      std::printf("  lap %zu: %.3f s\n", i, r.lapSeconds[i]);
  }
  std::printf("  result: %s\n", r.result.empty() ? "(no result)" : r.result.c_str());
  // No frame is counted when the scene is left during the first one, hence the guard against
  // dividing by zero.
  std::printf("  guide line seen on %.1f %% of %d frames; %d wall recoveries\n",
              r.framesDriven ? 100.0 * r.framesSeeingLine / r.framesDriven : 0.0, r.framesDriven,
              r.recoveries);
  if (recording.is_open()) {
    recording << "# " << setup.scene << " at setup level " << setup.setupLevel << ", " << setup.laps
              << " lap" << (setup.laps == 1 ? "" : "s") << ": the " << style.name
              << " driver's hands as a phone player's arrow keys and tilt.\n"
              << recorder.Text();
    // Flushing brings out a failed write while it can still change the exit code.
    if (!recording.flush()) {
      std::fprintf(stderr, "refdriver: cannot write %s\n", recordFile.c_str());
      return 2;
    }
  }
  // Any result text counts, so a lost race exits with 0 too.
  return r.result.empty() ? 1 : 0;
}
