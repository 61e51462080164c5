// tiltrace_replay_verifier: a race's replay driven again headless, the way the game drove it.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/scratch_folder.h"
#include "cli/program_flags.h"
#include "engine/content.h"
#include "engine/settings.h"
#include "game_platform.h"
#include "race/replay_playback.h"

namespace {

const cli::Program kProgram{
    "tiltrace_replay_verifier",
    "usage: tiltrace_replay_verifier [--content DIR] FILE | --serve\n"
    "Drives the race of the replay in FILE again with the game's race code and content (DIR\n"
    "first, then the game's own) and prints \"won TICKS\": the race time it was won in. Exits 1\n"
    "with \"not-won REASON\" when the race was lost, left or never ended, and 2 with \"refused\n"
    "REASON\" for a replay it does not run: too large, too long for its time limit, of content it\n"
    "does not hold, or malformed. With --serve, reads one replay file a line on standard input\n"
    "and answers each with its line, until standard input ends.\n"
    "       tiltrace_replay_verifier --help | --version\n"};

// The verdict on one replay file: its line ("won TICKS", "not-won REASON", "refused REASON")
// and the exit code it ends a one-file run with.
struct Verdict {
  int code = 0;
  std::string line;
};

Verdict Refused(const std::string& why) {
  return {2, "refused " + why};
}

Verdict NotWon(const std::string& why) {
  return {1, "not-won " + why};
}

Verdict Verify(const std::filesystem::path& file,
               const std::vector<std::filesystem::path>& contentDirs) {
  std::string problem;
  const std::optional<race::RaceReplay> replay = race::LoadReplayFile(file, problem);
  if (!replay) return Refused(problem);
  if (!race::HoldsReplayContent(*replay, engine::ContentLibrary(contentDirs), problem))
    return Refused(problem);

  app::ScratchFolder scratch("tiltrace-verify");
  if (scratch.Path().empty()) return Refused("no temporary folder for the re-drive's store");
  engine::Settings settings;
  settings.contentDirs = contentDirs;
  settings.dataDir = scratch.Path();
  settings.prefsFile = scratch.Path() / "prefs.sqlite";
  settings.prefsInMemory = true;  // thrown away with the folder: nothing to write or sync
  settings.serverUrl.clear();     // a re-drive sends nothing
  settings.ghost = false;         // nor keeps a best lap's ghost (it has no collider to meet)
  const auto game = checkcontent::HeadlessGame(std::move(settings));
  race::SeedReplayStore(*replay, game->Prefs());
  if (!game->Boot(replay->track)) return NotWon("the track did not start: " + game->Failure());
  if (!race::PlayReplay(*game, *replay, problem)) return NotWon(problem);
  const std::optional<common::Ticks> time = race::WonRaceTime(game->CurrentScene());
  if (!time) return NotWon("the race was not won by its last step");
  return {0, "won " + std::to_string(*time)};
}

// One line a verdict: no line break of a reason may cut it.
std::string OneLine(std::string line) {
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> contentDirs = engine::DefaultContentDirs();
  std::filesystem::path file;
  bool serve = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (cli::AnswerHelpOrVersion(kProgram, arg)) return 0;
    if (arg == "--content") {
      if (i + 1 >= argc) return cli::BadCommandLine(kProgram, "--content needs a folder");
      contentDirs.insert(contentDirs.begin(), argv[++i]);
    } else if (arg == "--serve") {
      serve = true;
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      return cli::BadCommandLine(kProgram, "unknown option '" + arg + "'");
    }
  }
  if (serve) {
    // A verifier that stays: the score server's workers keep one each, so a job does not pay
    // for a program's start.
    for (std::string line; std::getline(std::cin, line);) {
      std::cout << OneLine(Verify(line, contentDirs).line) << std::endl;
    }
    return 0;
  }
  if (file.empty()) return cli::BadCommandLine(kProgram, "no replay file");
  const Verdict verdict = Verify(file, contentDirs);
  std::printf("%s\n", OneLine(verdict.line).c_str());
  return verdict.code;
}
