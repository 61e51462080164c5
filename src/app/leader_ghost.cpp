// The leader's race driven again with its car's poses recorded.
#include "app/leader_ghost.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/game_scripts.h"
#include "app/scratch_folder.h"
#include "engine/headless/headless_backend.h"
#include "race/lap_ghost.h"
#include "race/race_controller.h"
#include "race/replay_playback.h"

namespace app {

bool MakeLeaderGhost(engine::Platform& game, const std::string& replayText,
                     const std::filesystem::path& ghostFile, std::string& problem) {
  const std::optional<race::RaceReplay> replay = race::ReadReplay(replayText, problem);
  if (!replay) return false;
  engine::Settings settings = game.GetSettings();
  if (!race::HoldsReplayContent(*replay, engine::ContentLibrary(settings.contentDirs), problem))
    return false;
  ScratchFolder scratch("tiltrace-ghost");
  if (scratch.Path().empty()) {
    problem = "no temporary folder for the re-drive's store";
    return false;
  }
  settings.dataDir = scratch.Path();
  settings.prefsFile = scratch.Path() / "prefs.sqlite";
  settings.serverUrl.clear();  // the re-drive sends nothing
  settings.ghost = false;      // nor keeps a best lap of its own
  engine::ScriptRegistry registry;
  RegisterGameScripts(registry);
  engine::Platform redrive(std::move(settings), std::move(registry),
                           std::make_unique<engine::HeadlessBackend>());
  race::SeedReplayStore(*replay, redrive.Prefs());
  if (!redrive.Boot(replay->track)) {
    problem = "the track did not start: " + redrive.Failure();
    return false;
  }
  std::vector<race::GhostPose> poses;
  const auto record = [&] {
    const race::RaceController* controller = race::RaceControllerOf(redrive.CurrentScene());
    if (controller == nullptr) return;
    const race::RaceState& state = controller->State();
    if (state.parts.car == nullptr || !state.timing.raceClock.IsRunning()) return;
    const float seconds = std::chrono::duration<float>(state.timing.raceClock.Elapsed()).count();
    if (!poses.empty() && seconds <= poses.back().seconds) return;
    poses.push_back({seconds, state.parts.car->WorldPosition(), state.parts.car->WorldRotation()});
  };
  if (!race::PlayReplay(redrive, *replay, problem, record)) return false;
  if (poses.size() < 2) {
    problem = "the race clock never ran";
    return false;
  }
  if (!race::SaveGhostLap(ghostFile, poses)) {
    problem = "cannot write " + ghostFile.string();
    return false;
  }
  return true;
}

}  // namespace app
