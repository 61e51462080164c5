// Recording a race's input step by step, feeding a replay back, keeping the finished race's replay.
#include "race/replay_tape.h"

#include <fstream>
#include <system_error>

#include "common/store_keys.h"
#include "engine/log.h"
#include "race/pedals.h"
#include "race/race_state.h"
#include "race/scene_file_digest.h"
#include "race/track_tag.h"

namespace race {

namespace {

// The shortest run line is "1 0 0 0\n": no replay that fits its bound holds more runs, so the
// recording never grows past this (and, reserved at the start, never allocates while racing).
constexpr std::size_t kMostRuns = kMostReplayBytes / 8;

// The playback has no keys held: a pedal pressed by key or finger is fed as a finger, which the
// race reads the same way.
void Feed(const ReplayStep& step, DriverInput& input, Pedals& pedals) {
  pedals.fingerOnThrottle = (step.pedals & (kThrottleKey | kThrottleFinger)) != 0;
  pedals.fingerOnBrake = (step.pedals & (kBrakeKey | kBrakeFinger)) != 0;
  input.pedal = PedalCommand(pedals.fingerOnThrottle, pedals.fingerOnBrake);
  input.steering = step.steering;
  input.tilt = step.tilt;
  input.pedals = step.pedals;
}

// The next step of the playback, or nothing once it is all fed.
const ReplayStep* NextPlayed(ReplayTape& tape) {
  const std::vector<ReplayRun>& runs = tape.playback->runs;
  while (tape.playRun < runs.size() && tape.playedInRun >= runs[tape.playRun].count) {
    ++tape.playRun;
    tape.playedInRun = 0;
  }
  if (tape.playRun == runs.size()) return nullptr;
  ++tape.playedInRun;
  ++tape.playedSteps;
  return &runs[tape.playRun].step;
}

std::string TrackSceneDigest(RaceContext& context) {
  const std::optional<std::filesystem::path> file =
      context.platform.Content().SceneFile(context.scene.Name());
  if (!file) return std::string(16, '0');
  return SceneFileDigest(*file);
}

void StartRecording(ReplayTape& tape, RaceContext& context) {
  tape.started = true;
  engine::PreferencesStore& prefs = context.platform.Prefs();
  RaceReplay& r = tape.recording;
  r.gameVersion = context.platform.GetDevice().VersionText();
  r.track = context.scene.Name();
  for (const std::string& key : RaceStoreKeys(TrackTagOf(context.scene))) {
    if (std::optional<engine::PreferencesStore::Value> value = prefs.Find(key)) {
      r.store.push_back({key, std::move(*value)});
    }
  }
  tape.budget = StepBudget(r.TimeLimitTicks());
  r.runs.reserve(kMostRuns);
  // Read while the race opens, not in the step that ends it (a track's scene is up to 1.3 MB).
  r.contentVersion = TrackSceneDigest(context);
}

bool WriteThroughPart(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(part, file, error);
  if (error) std::filesystem::remove(part, error);
  return !error;
}

void KeepReplay(ReplayTape& tape, RaceContext& context) {
  tape.kept = true;
  const std::string who = context.settings.className;
  if (tape.overBudget) {
    engine::Log(who + ": the race took more than its " + std::to_string(tape.budget) +
                " steps; it keeps no replay");
    return;
  }
  std::string text = tape.tooLarge ? std::string() : ReplayText(tape.recording);
  if (tape.tooLarge || text.size() > kMostReplayBytes) {
    engine::Log(who + ": the race's replay is larger than the " + std::to_string(kMostReplayBytes) +
                " bytes a replay holds; it keeps none");
    return;
  }
  tape.keptText = std::move(text);
  const std::string tag = TrackTagOf(context.scene);
  const std::filesystem::path& store = context.platform.Prefs().File();
  if (tag.empty() || store.empty()) return;
  const std::filesystem::path file = ReplayFile(store, tag);
  if (!WriteThroughPart(file, tape.keptText)) engine::Log(who + ": cannot write " + file.string());
}

}  // namespace

std::vector<std::string> RaceStoreKeys(const std::string& trackTag) {
  namespace k = common::keys;
  std::vector<std::string> keys = {
      k::kBestLap,        k::kCareerStage, k::kOnlineRace, k::kSetupLevel, k::kCameraRoll,
      k::kTiltCorrection, k::kTiltInvert,  k::kTiltCentre, k::kTimeLimit,  k::kTotalLaps};
  if (!trackTag.empty()) keys.push_back(k::kBestLap + trackTag);
  return keys;
}

std::filesystem::path ReplayFile(const std::filesystem::path& storeFile, const std::string& tag) {
  return storeFile.parent_path() / ("replay" + tag + ".txt");
}

void FeedPlayback(ReplayTape& tape, DriverInput& input, Pedals& pedals) {
  if (tape.playback == nullptr) return;
  ReplayStep step{input.pedals, input.steering, input.tilt};
  if (const ReplayStep* played = NextPlayed(tape)) step = *played;
  Feed(step, input, pedals);
}

void RecordInput(RaceState& state, RaceContext& context) {
  ReplayTape& tape = state.replay;
  if (!tape.started) StartRecording(tape, context);
  const ReplayStep step{state.input.pedals, state.input.steering, state.input.tilt};
  if (!tape.kept) {
    std::vector<ReplayRun>& runs = tape.recording.runs;
    if (tape.recordedSteps == tape.budget) {
      tape.overBudget = true;
    } else if (runs.size() == kMostRuns && !(runs.back().step == step)) {
      tape.tooLarge = true;
    } else if (!tape.overBudget && !tape.tooLarge) {
      AppendStep(runs, step);
      ++tape.recordedSteps;
    }
    if (state.timing.ended) KeepReplay(tape, context);
  }
}

void StartPlayback(ReplayTape& tape, const RaceReplay& replay) {
  tape.playback = &replay;
  tape.playRun = 0;
  tape.playedInRun = 0;
  tape.playedSteps = 0;
  tape.playSteps = replay.Steps();
}

bool PlaybackFinished(const ReplayTape& tape) {
  return tape.playback != nullptr && tape.playedSteps >= tape.playSteps;
}

}  // namespace race
