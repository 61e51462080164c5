// Recording, keeping and replaying the best lap's ghost.
#include "race/lap_ghost.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "common/ghost_files.h"
#include "engine/log.h"
#include "race/general_digits.h"
#include "race/race_state.h"
#include "race/track_tag.h"

namespace race {

namespace {

constexpr const char* kHeader = "tiltrace-ghost 1";
constexpr std::size_t kMostPoses = 60 * 60 * 10;  // ten minutes at 60 steps a second
constexpr float kUnitSlack = 1e-3f;  // nine digits written: far more than rounding leaves

float Seconds(engine::Duration d) {
  return std::chrono::duration<float>(d).count();
}

std::filesystem::path GhostFile(engine::Scene& scene, engine::PreferencesStore& prefs) {
  const std::string tag = TrackTagOf(scene);
  if (tag.empty()) return {};
  return common::GhostFile(prefs.File(), tag);
}

// An online race shows the leader's race fetched on "NetWars", when there is one.
bool TakeLeaderGhost(LapGhost& g, RaceContext& context) {
  const std::string tag = TrackTagOf(context.scene);
  const std::filesystem::path& store = context.platform.Prefs().File();
  if (tag.empty() || store.empty()) return false;
  const std::filesystem::path file = common::LeaderGhostFile(store, tag);
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return false;
  std::string problem;
  std::optional<std::vector<GhostPose>> race = LoadGhostLap(file, problem);
  if (!race) {
    engine::Log("ghost: " + problem + "; racing without the leader's ghost");
    return false;
  }
  g.best = std::move(*race);
  g.leader = true;
  return true;
}

void Bind(LapGhost& g, RaceContext& context, bool online) {
  g.bound = true;
  g.ghostCar = context.scene.FindIncludingHidden("Ghost");
  if (g.ghostCar == nullptr) return;
  g.ghostCar->SetShown(false);
  if (!context.platform.GetSettings().ghost) return;
  g.file = GhostFile(context.scene, context.platform.Prefs());
  if (g.file.empty()) return;
  // A run killed while saving left its half-written copy: the ghost file itself is whole.
  std::error_code error;
  std::filesystem::remove(common::GhostPartFile(g.file), error);
  // A track's first race has no ghost file yet: normal, so nothing is said; a damaged one is.
  if (online && TakeLeaderGhost(g, context)) return;
  if (!std::filesystem::exists(g.file, error)) return;
  std::string problem;
  if (std::optional<std::vector<GhostPose>> lap = LoadGhostLap(g.file, problem)) {
    g.best = std::move(*lap);
  } else {
    engine::Log("ghost: " + problem + "; racing without a ghost");
  }
}

void Record(LapGhost& g, const LapTiming& timing, const engine::Object& car) {
  const float lapSeconds = Seconds(timing.lapClock.Elapsed());
  // The lap clock restarts at every finish-line frame: a new lap's recording begins.
  if (lapSeconds < g.lastLapSeconds) g.recording.clear();
  g.lastLapSeconds = lapSeconds;
  if (g.recording.size() < kMostPoses) {
    g.recording.push_back({lapSeconds, car.WorldPosition(), car.WorldRotation()});
  }
}

// A lap timed this frame that is now the best: the recording up to this frame is that lap.
void KeepNewBest(LapGhost& g, const LapTiming& timing) {
  if (timing.lapTicks == g.lastActTimeLong) return;
  g.lastActTimeLong = timing.lapTicks;
  if (timing.bestLapTicks != timing.lapTicks || g.recording.size() < 2) return;
  if (!g.leader) g.best = g.recording;  // the leader's ghost stays on for the whole race
  if (!g.file.empty() && !SaveGhostLap(g.file, g.best)) {
    engine::Log("ghost: cannot write " + g.file.string());
  }
}

void Replay(LapGhost& g, const LapTiming& timing) {
  const bool drives = !g.best.empty() && timing.raceClock.IsRunning();
  g.ghostCar->SetShown(drives);
  if (!drives) return;
  const float length = g.best.back().seconds;
  const float raced = Seconds(timing.raceClock.Elapsed());
  const GhostPose pose = GhostPoseAt(g.best, length > 0.0f ? std::fmod(raced, length) : 0.0f);
  g.ghostCar->SetWorldPosition(pose.position);
  g.ghostCar->SetWorldRotation(pose.rotation);
}

}  // namespace

bool SaveGhostLap(const std::filesystem::path& file, const std::vector<GhostPose>& lap) {
  const std::filesystem::path part = common::GhostPartFile(file);
  {
    std::ofstream out(part, std::ios::trunc);
    if (!out) return false;
    out << kHeader << "\n" << lap.size() << "\n";
    // Nine digits read back as the same float; written as a stream's "%.9g" would, without the
    // stream's locale machinery for every number (a lap is thousands of poses).
    std::string text;
    text.reserve(lap.size() * 8 * 16);
    char number[32];
    for (const GhostPose& p : lap) {
      const float values[] = {p.seconds,    p.position.x, p.position.y, p.position.z,
                              p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z};
      for (std::size_t i = 0; i < std::size(values); ++i) {
        char* end =
            GeneralDigits(number, number + sizeof number, static_cast<double>(values[i]), 9);
        text.append(number, end);
        text += i + 1 < std::size(values) ? ' ' : '\n';
      }
    }
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(part, file, error);
  return !error;
}

std::optional<std::vector<GhostPose>> LoadGhostLap(const std::filesystem::path& file,
                                                   std::string& problem) {
  std::ifstream in(file);
  if (!in) {
    problem = "no ghost lap in " + file.string();
    return std::nullopt;
  }
  std::string header;
  std::size_t count = 0;
  std::getline(in, header);
  if (header != kHeader || !(in >> count) || count < 2 || count > kMostPoses) {
    problem = "ghost file " + file.string() + " is damaged (header)";
    return std::nullopt;
  }
  std::vector<GhostPose> lap(count);
  for (std::size_t i = 0; i < count; ++i) {
    GhostPose& p = lap[i];
    in >> p.seconds >> p.position.x >> p.position.y >> p.position.z >> p.rotation.w >>
        p.rotation.x >> p.rotation.y >> p.rotation.z;
    const float values[] = {p.seconds,    p.position.x, p.position.y, p.position.z,
                            p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z};
    bool finite = true;
    for (float v : values) finite = finite && std::isfinite(v);
    if (!in || !finite || (i > 0 && p.seconds < lap[i - 1].seconds)) {
      problem = "ghost file " + file.string() + " is damaged (pose " + std::to_string(i) + ")";
      return std::nullopt;
    }
    // Written from the car's pose, a rotation is a unit quaternion; anything else (all zeros)
    // would turn into no pose at all.
    if (std::abs(glm::length(p.rotation) - 1.0f) > kUnitSlack) {
      problem = "ghost file " + file.string() + " is damaged (pose " + std::to_string(i) +
                ": its rotation is not a unit quaternion)";
      return std::nullopt;
    }
    p.rotation = glm::normalize(p.rotation);
  }
  return lap;
}

GhostPose GhostPoseAt(const std::vector<GhostPose>& lap, float seconds) {
  if (lap.empty()) return {};
  if (seconds <= lap.front().seconds) return lap.front();
  for (std::size_t i = 1; i < lap.size(); ++i) {
    if (lap[i].seconds < seconds) continue;
    const GhostPose& a = lap[i - 1];
    const GhostPose& b = lap[i];
    const float span = b.seconds - a.seconds;
    const float t = span > 0.0f ? (seconds - a.seconds) / span : 1.0f;
    return {seconds, glm::mix(a.position, b.position, t), glm::slerp(a.rotation, b.rotation, t)};
  }
  return lap.back();
}

void RunLapGhost(RaceState& state, RaceContext& context) {
  LapGhost& g = state.ghost;
  if (!g.bound) Bind(g, context, state.online.onlineRace == 1);
  if (g.ghostCar == nullptr || state.parts.car == nullptr) return;
  KeepNewBest(g, state.timing);
  Record(g, state.timing, *state.parts.car);
  Replay(g, state.timing);
}

}  // namespace race
