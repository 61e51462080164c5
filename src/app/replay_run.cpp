// The headless playback of a race's replay.
#include "app/replay_run.h"

#include "app/scratch_folder.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "engine/dump.h"
#include "engine/headless/headless_backend.h"
#include "race/replay_playback.h"

namespace app {

namespace {

// Plays a recorded race back without a window and turns the outcome into an exit code. The replay
// is read and matched against the content folders first, so a refused one gets no temporary folder
// or platform. Then a temporary store takes the replay's values, the track boots and the race is
// driven. A playback that fails gives 1; a refusal, a failed boot or a failed platform gives 2.
int Refuse(const CommandLine& cl, const std::string& problem) {
  std::cerr << "tiltrace: replay " << cl.replayFile << " refused: " << problem << '\n';
  return 2;
}

}  // namespace

int RunReplay(const CommandLine& cl, engine::Settings settings, engine::ScriptRegistry registry) {
  std::string problem;
  const std::optional<race::RaceReplay> replay = race::LoadReplayFile(cl.replayFile, problem);
  if (!replay) return Refuse(cl, problem);
  if (!race::HoldsReplayContent(*replay, engine::ContentLibrary(settings.contentDirs), problem))
    return Refuse(cl, problem);

  ScratchFolder scratch("tiltrace-replay");
  if (scratch.Path().empty()) {
    std::cerr << "tiltrace: no temporary folder for the replay's store\n";
    return 2;
  }
  settings.dataDir = scratch.Path();
  settings.prefsFile = scratch.Path() / "prefs.sqlite";
  settings.prefsInMemory = true;  // thrown away with the folder: nothing to write or sync
  settings.serverUrl.clear();     // a playback sends nothing
  int code = 0;
  {
    engine::Platform platform(std::move(settings), std::move(registry),
                              std::make_unique<engine::HeadlessBackend>());
    // Must come before Boot, so that the track starts on the store values of the recorded race.
    race::SeedReplayStore(*replay, platform.Prefs());
    if (!platform.Boot(replay->track)) return 2;  // the platform logged why
    if (!race::PlayReplay(platform, *replay, problem)) {
      std::cerr << "tiltrace: replay " << cl.replayFile << ": " << problem << '\n';
      code = 1;
    }
    if (cl.dump) std::cout << engine::DumpState(platform);
    // Overrides a 1 from the playback: a failed platform gives 2 either way.
    if (platform.Failed()) code = 2;
  }
  return code;
}

}  // namespace app
