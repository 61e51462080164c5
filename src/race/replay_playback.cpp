// Playing a replay back through the track's own race controller.
#include "race/replay_playback.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "race/race_controller.h"
#include "race/replay_tape.h"

namespace race {

namespace {

// Steps before the first car step: the longest opening of any controller, with room to spare.
constexpr std::int64_t kMostOpeningSteps = 200;

// Binary mode keeps the bytes as stored, with no line-end translation. A file that cannot be
// opened gives an empty string and no error, so the caller has to notice.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the first script whose class is or derives from RaceController. The pointer belongs to the
// scene's scripts, so it must not be kept past the scene.
RaceController* FindRaceController(engine::Scene& scene) {
  for (const auto& script : scene.Scripts()) {
    if (auto* controller = dynamic_cast<RaceController*>(script.get())) return controller;
  }
  return nullptr;
}

}  // namespace

std::optional<RaceReplay> LoadReplayFile(const std::filesystem::path& file, std::string& problem) {
  std::error_code error;
  // The error_code overload reports a missing file through `problem` instead of throwing. A file
  // of exactly 65536 bytes still passes the check below; one byte more is refused.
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
  // An unreadable scene file digests as no bytes, so it normally ends up here as a version
  // mismatch, not as a read error.
  const std::string held = FileContentDigest(*scene);
  if (held != replay.contentVersion) {
    problem = "it was driven on content version " + replay.contentVersion + " of \"" +
              replay.track + "\"; this game holds " + held;
    return false;
  }
  return true;
}

// Writes only the keys the replay holds and removes none, so a key that was absent in the race
// stays absent only if `prefs` lacks it beforehand. Call it before the track scene starts, since
// the start reads these values.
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

bool PlayReplay(engine::Platform& platform, const RaceReplay& replay, std::string& problem,
                const std::function<void()>& afterFrame) {
  RaceController* controller = FindRaceController(platform.CurrentScene());
  if (controller == nullptr) {
    problem = "\"" + replay.track + "\" has no race controller";
    return false;
  }
  // A copy, because the scene may be replaced while frames run.
  const std::string track = platform.CurrentScene().Name();
  controller->PlayBack(replay);
  // Opening frames feed no step, so they need room of their own: a replay of 3000 steps gets at
  // most 3200 frames. The bound also ends the loop when the race never takes the steps.
  const std::int64_t mostFrames = kMostOpeningSteps + replay.Steps();
  for (std::int64_t frame = 0; frame < mostFrames; ++frame) {
    platform.RunFrame(engine::Platform::kStepDeltaSeconds);
    if (afterFrame) afterFrame();
    // HasScene comes before CurrentScene, and the whole check before the controller is read again,
    // because the controller goes with its scene. A last step that also leaves the scene therefore
    // counts as a failure.
    if (platform.Failed() || !platform.HasScene() || platform.CurrentScene().Name() != track) {
      problem = "the race left its scene before the replay's last step";
      return false;
    }
    if (PlaybackFinished(controller->State().replay)) return true;
  }
  problem = "the race did not take the replay's steps";
  return false;
}

// A time equal to the limit has lost: the win needs `time` below `timeLimit`. With a limit of 0 no
// time qualifies.
std::optional<common::Ticks> WonRaceTime(engine::Scene& scene) {
  const RaceController* controller = FindRaceController(scene);
  if (controller == nullptr) return std::nullopt;
  const LapTiming& timing = controller->State().timing;
  const common::Ticks time = common::ToTicks(timing.raceTime);
  if (!timing.ended || timing.disqualified || time >= timing.timeLimit) return std::nullopt;
  return time;
}

}  // namespace race
