// Playing a replay back through the track's own race controller.
#include "race/replay_playback.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "race/race_controller.h"
#include "race/replay_tape.h"
#include "race/scene_file_digest.h"

namespace race {

namespace {

// Steps before the first car step: the longest opening of any controller, with room to spare.
constexpr std::int64_t kMostOpeningSteps = 200;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

RaceController* FindRaceController(engine::Scene& scene) {
  for (const auto& script : scene.Scripts()) {
    if (auto* controller = dynamic_cast<RaceController*>(script.get())) return controller;
  }
  return nullptr;
}

}  // namespace

std::optional<RaceReplay> LoadReplayFile(const std::filesystem::path& file, std::string& problem) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) {
    problem = "cannot be read (" + error.message() + ")";
    return std::nullopt;
  }
  if (size > kMostReplayBytes) {
    problem = "it is " + std::to_string(size) + " bytes, more than a replay holds (" +
              std::to_string(kMostReplayBytes) + ")";
    return std::nullopt;
  }
  return ReadReplay(ReadAll(file), problem);
}

bool HoldsReplayContent(const RaceReplay& replay, const engine::ContentLibrary& content,
                        std::string& problem) {
  const std::optional<std::filesystem::path> scene = content.SceneFile(replay.track);
  if (!scene) {
    problem = "its track \"" + replay.track + "\" is not in this game's content";
    return false;
  }
  const std::string held = SceneFileDigest(*scene);
  if (held != replay.contentVersion) {
    problem = "it was driven on content version " + replay.contentVersion + " of \"" +
              replay.track + "\"; this game holds " + held;
    return false;
  }
  return true;
}

void SeedReplayStore(const RaceReplay& replay, engine::PreferencesStore& prefs) {
  for (const auto& entry : replay.store) {
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      prefs.SetInt(entry.key, *number);
    } else {
      prefs.SetString(entry.key, std::get<std::string>(entry.value));
    }
  }
}

const RaceController* RaceControllerOf(engine::Scene& scene) {
  return FindRaceController(scene);
}

ReplayDrive::ReplayDrive(engine::Platform& platform, const RaceReplay& replay)
    : platform_(platform),
      replay_(replay),
      controller_(FindRaceController(platform.CurrentScene())) {
  if (controller_ == nullptr) {
    stage_ = Stage::kFailed;
    problem_ = "\"" + replay.track + "\" has no race controller";
    return;
  }
  track_ = platform.CurrentScene().Name();
  mostFrames_ = kMostOpeningSteps + replay.Steps();
  controller_->PlayBack(replay);
}

ReplayDrive::Stage ReplayDrive::Step() {
  if (stage_ != Stage::kDriving) return stage_;
  platform_.RunFrame(engine::Platform::kStepDeltaSeconds);
  ++framesRun_;
  if (platform_.Failed() || !platform_.HasScene() || platform_.CurrentScene().Name() != track_) {
    stage_ = Stage::kFailed;
    problem_ = "the race left its scene before the replay's last step";
  } else if (PlaybackFinished(controller_->State().replay)) {
    stage_ = Stage::kFinished;
  } else if (framesRun_ >= mostFrames_) {
    stage_ = Stage::kFailed;
    problem_ = "the race did not take the replay's steps";
  }
  return stage_;
}

float ReplayDrive::Progress() const {
  if (stage_ == Stage::kFinished) return 1.0f;
  const std::int64_t steps = replay_.Steps();
  if (controller_ == nullptr || steps <= 0) return 0.0f;
  return static_cast<float>(controller_->State().replay.playedSteps) / static_cast<float>(steps);
}

bool PlayReplay(engine::Platform& platform, const RaceReplay& replay, std::string& problem,
                const std::function<void()>& afterFrame) {
  ReplayDrive drive(platform, replay);
  while (drive.Current() == ReplayDrive::Stage::kDriving) {
    drive.Step();
    if (afterFrame) afterFrame();
  }
  problem = drive.Problem();
  return drive.Current() == ReplayDrive::Stage::kFinished;
}

std::optional<common::Ticks> WonRaceTime(engine::Scene& scene) {
  const RaceController* controller = FindRaceController(scene);
  if (controller == nullptr) return std::nullopt;
  const LapTiming& timing = controller->State().timing;
  const common::Ticks time = common::ToTicks(timing.raceTime);
  if (!timing.ended || timing.disqualified || time >= timing.timeLimit) return std::nullopt;
  return time;
}

}  // namespace race
