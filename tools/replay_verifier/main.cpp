// tiltrace_replay_verifier: a race's replay driven again headless, the way the game drove it.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/program_flags.h"
#include "engine/content.h"
#include "engine/settings.h"
#include "game_platform.h"
#include "race/replay_playback.h"
#include "scratch_folder.h"

namespace {

const cli::Program kProgram{
    "tiltrace_replay_verifier",
    "usage: tiltrace_replay_verifier [--content DIR] FILE\n"
    "Drives the race of the replay in FILE again with the game's race code and content (DIR\n"
    "first, then the game's own) and prints \"won TICKS\": the race time it was won in. Exits 1\n"
    "with \"not-won REASON\" when the race was lost, left or never ended, and 2 with \"refused\n"
    "REASON\" for a replay it does not run: too large, too long for its time limit, of content it\n"
    "does not hold, or malformed.\n"
    "       tiltrace_replay_verifier --help | --version\n"};

int Refused(const std::string& why) {
  std::printf("refused %s\n", why.c_str());
  return 2;
}

int NotWon(const std::string& why) {
  std::printf("not-won %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> contentDirs = engine::DefaultContentDirs();
  std::filesystem::path file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (cli::AnswerHelpOrVersion(kProgram, arg)) return 0;
    if (arg == "--content") {
      if (i + 1 >= argc) return cli::BadCommandLine(kProgram, "--content needs a folder");
      contentDirs.insert(contentDirs.begin(), argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      return cli::BadCommandLine(kProgram, "unknown option '" + arg + "'");
    }
  }
  if (file.empty()) return cli::BadCommandLine(kProgram, "no replay file");

  std::string problem;
  const std::optional<race::RaceReplay> replay = race::LoadReplayFile(file, problem);
  if (!replay) return Refused(problem);
  if (!race::HoldsReplayContent(*replay, engine::ContentLibrary(contentDirs), problem))
    return Refused(problem);

  checkcontent::ScratchFolder scratch("tiltrace-verify");
  engine::Settings settings;
  settings.contentDirs = contentDirs;
  settings.dataDir = scratch.Path();
  settings.prefsFile = scratch.Path() / "prefs.sqlite";
  settings.serverUrl.clear();  // a re-drive sends nothing
  const auto game = checkcontent::HeadlessGame(std::move(settings));
  race::SeedReplayStore(*replay, game->Prefs());
  if (!game->Boot(replay->track)) return NotWon("the track did not start: " + game->Failure());
  if (!race::PlayReplay(*game, *replay, problem)) return NotWon(problem);
  const std::optional<common::Ticks> time = race::WonRaceTime(game->CurrentScene());
  if (!time) return NotWon("the race was not won by its last step");
  std::printf("won %lld\n", static_cast<long long>(*time));
  return 0;
}
