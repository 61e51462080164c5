// The leader's race driven again with its car's poses recorded, spread over the caller's frames.
#include "app/leader_ghost.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/game_scripts.h"
#include "app/scratch_folder.h"
#include "engine/headless/headless_backend.h"
#include "race/lap_ghost.h"
#include "race/race_controller.h"
#include "race/replay_playback.h"

namespace app {

namespace {

class LeaderGhostPreparation : public online::GhostPreparation {
 public:
  LeaderGhostPreparation(engine::Platform& game, std::string replayText,
                         std::filesystem::path ghostFile)
      : replayText_(std::move(replayText)),
        ghostFile_(std::move(ghostFile)),
        settings_(game.GetSettings()) {}

  bool Advance(int steps) override {
    if (ended_) return true;
    // Once the race has ended, putting the re-drive's game away and writing the ghost take a
    // frame each too; the ghost is written last, so a preparation dropped before has stored
    // nothing.
    if (finished_ && redrive_ != nullptr) {
      drive_.reset();
      redrive_.reset();
      scratch_.reset();
      return ended_;
    }
    if (finished_) {
      Save();
      return ended_;
    }
    // Reading the replay, making the re-drive's game and loading the track take a frame's share
    // each: they are the largest pieces.
    if (!replay_) {
      Read();
      return ended_;
    }
    if (redrive_ == nullptr) {
      MakeGame();
      return ended_;
    }
    if (drive_ == nullptr) {
      Boot();
      return ended_;
    }
    for (int step = 0; step < steps && !finished_ && !ended_; ++step) {
      const race::ReplayDrive::Stage stage = drive_->Step();
      RecordPose();
      if (stage == race::ReplayDrive::Stage::kFailed) {
        Fail("the race did not finish", drive_->Problem());
      } else if (stage == race::ReplayDrive::Stage::kFinished) {
        finished_ = true;
      }
    }
    return ended_;
  }

  bool Made() const override { return made_; }
  const std::string& ShortProblem() const override { return shortProblem_; }
  const std::string& Problem() const override { return problem_; }
  int Percent() const override {
    if (made_) return 100;
    if (finished_) return 99;
    return drive_ == nullptr ? 0 : static_cast<int>(drive_->Progress() * 99.0f);
  }

 private:
  void Fail(const char* shortProblem, std::string problem) {
    ended_ = true;
    shortProblem_ = shortProblem;
    problem_ = std::move(problem);
  }

  void Read() {
    std::string problem;
    replay_ = race::ReadReplay(replayText_, problem);
    if (!replay_) {
      Fail("the replay is damaged", problem);
    } else if (!race::HoldsReplayContent(*replay_, engine::ContentLibrary(settings_.contentDirs),
                                         problem)) {
      Fail("another version of the track", problem);
    }
  }

  void MakeGame() {
    scratch_ = std::make_unique<ScratchFolder>("tiltrace-ghost");
    if (scratch_->Path().empty()) {
      Fail("no room to prepare it", "no temporary folder for the re-drive's store");
      return;
    }
    engine::Settings settings = settings_;
    settings.dataDir = scratch_->Path();
    settings.prefsFile = scratch_->Path() / "prefs.sqlite";
    settings.prefsInMemory = true;  // a store made and synced would take a frame's time
    settings.serverUrl.clear();     // the re-drive sends nothing
    settings.ghost = false;         // nor keeps a best lap of its own
    engine::ScriptRegistry registry;
    RegisterGameScripts(registry);
    redrive_ = std::make_unique<engine::Platform>(std::move(settings), std::move(registry),
                                                  std::make_unique<engine::HeadlessBackend>());
    race::SeedReplayStore(*replay_, redrive_->Prefs());
  }

  void Boot() {
    if (!redrive_->Boot(replay_->track)) {
      Fail("the track did not start", "the track did not start: " + redrive_->Failure());
      return;
    }
    drive_ = std::make_unique<race::ReplayDrive>(*redrive_, *replay_);
    if (drive_->Current() == race::ReplayDrive::Stage::kFailed) {
      Fail("the track did not start", drive_->Problem());
    }
  }

  // The car's pose at each step the race clock ran, on that clock.
  void RecordPose() {
    if (!redrive_->HasScene()) return;
    const race::RaceController* controller = race::RaceControllerOf(redrive_->CurrentScene());
    if (controller == nullptr) return;
    const race::RaceState& state = controller->State();
    if (state.parts.car == nullptr || !state.timing.raceClock.IsRunning()) return;
    const float seconds = std::chrono::duration<float>(state.timing.raceClock.Elapsed()).count();
    if (!poses_.empty() && seconds <= poses_.back().seconds) return;
    poses_.push_back({seconds, state.parts.car->WorldPosition(), state.parts.car->WorldRotation()});
  }

  void Save() {
    if (poses_.size() < 2) {
      Fail("the race did not finish", "the race clock never ran");
    } else if (!race::SaveGhostLap(ghostFile_, poses_)) {
      Fail("cannot store it", "cannot write " + ghostFile_.string());
    } else {
      ended_ = true;
      made_ = true;
    }
  }

  std::string replayText_;
  std::filesystem::path ghostFile_;
  engine::Settings settings_;
  std::optional<race::RaceReplay> replay_;
  // Declared in this order so that the game of the re-drive ends before its folder goes.
  std::unique_ptr<ScratchFolder> scratch_;
  std::unique_ptr<engine::Platform> redrive_;
  std::unique_ptr<race::ReplayDrive> drive_;
  std::vector<race::GhostPose> poses_;
  bool finished_ = false;  // the race has run to its end
  bool ended_ = false;
  bool made_ = false;
  std::string shortProblem_;
  std::string problem_;
};

}  // namespace

std::unique_ptr<online::GhostPreparation> PrepareLeaderGhost(engine::Platform& game,
                                                             std::string replayText,
                                                             std::filesystem::path ghostFile) {
  return std::make_unique<LeaderGhostPreparation>(game, std::move(replayText),
                                                  std::move(ghostFile));
}

}  // namespace app
