// Playing a replay back: its file checked, the store it raced on, its steps driven again.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/ticks.h"
#include "engine/content.h"
#include "engine/platform.h"
#include "race/replay_format.h"

namespace race {

class RaceController;

// The replay in `file`; nothing, with `problem` set, when it cannot be read, is larger than a
// replay holds (refused before it is read), or is not a replay (ReadReplay).
std::optional<RaceReplay> LoadReplayFile(const std::filesystem::path& file, std::string& problem);
// False, with `problem` set, when the content has no such track or a different version of it.
bool HoldsReplayContent(const RaceReplay& replay, const engine::ContentLibrary& content,
                        std::string& problem);
// Writes the store values the race read at its start (into a store of the playback's own).
void SeedReplayStore(const RaceReplay& replay, engine::PreferencesStore& prefs);
// A replay driven through the booted track scene one frame at a time, so that its caller can
// spread the drive over frames of its own. `replay` must outlive it.
class ReplayDrive {
 public:
  enum class Stage { kDriving, kFinished, kFailed };

  ReplayDrive(engine::Platform& platform, const RaceReplay& replay);
  // Runs one frame of the playback (none once it has finished or failed); the stage after it.
  Stage Step();
  Stage Current() const { return stage_; }
  // Why it failed: the scene has no race controller, was left before the last step, or the race
  // did not take the replay's steps.
  const std::string& Problem() const { return problem_; }
  // How far it has got, 0 to 1, by the replay's steps fed.
  float Progress() const;

 private:
  engine::Platform& platform_;
  const RaceReplay& replay_;
  RaceController* controller_ = nullptr;
  std::string track_;
  std::int64_t framesRun_ = 0;
  std::int64_t mostFrames_ = 0;
  Stage stage_ = Stage::kDriving;
  std::string problem_;
};

// Drives the booted track scene through every step of `replay`, one step a frame; false, with
// `problem` set, when the scene has no race controller or is left before the last step.
// `afterFrame`, when given, runs after every frame of the playback.
bool PlayReplay(engine::Platform& platform, const RaceReplay& replay, std::string& problem,
                const std::function<void()>& afterFrame = {});
// The scene's race controller, or null.
const RaceController* RaceControllerOf(engine::Scene& scene);
// The race time of the scene's race once it has ended as a win (not disqualified); nothing while
// it runs, or when it was lost.
std::optional<common::Ticks> WonRaceTime(engine::Scene& scene);

}  // namespace race
