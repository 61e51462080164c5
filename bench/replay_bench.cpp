// Replays on each track: the size of a lap's replay as the reference driver leaves it, how fast a
// playback drives its steps beside the same race's steps driven live, in the same run, and the
// online ghost's preparation: its largest frame's share against the whole and a frame's time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/leader_ghost.h"
#include "engine/platform.h"
#include "game_platform.h"
#include "race/race_controller.h"
#include "race/replay_playback.h"
#include "race_run.h"

namespace {

namespace fs = std::filesystem;

const char* const kTracks[] = {"Italy", "Spain", "France", "Finland", "SpecialTrack"};

// One lap of the track by the "human" reference driver, and the replay it kept.
struct DrivenLap {
  std::string text;
  std::optional<race::RaceReplay> replay;
};

const DrivenLap& LapOn(const std::string& track) {
  static std::map<std::string, DrivenLap> laps;
  const auto placed = laps.try_emplace(track);
  DrivenLap& lap = placed.first->second;
  if (!placed.second) return lap;
  refdriver::RaceSetup setup;
  setup.scene = track;
  setup.timeLimitTicks = 900000000;
  refdriver::RunRace(setup, refdriver::DriverStyle::Human(),
                     [&](engine::Platform& platform, const refdriver::ReferenceDriver&) {
                       for (const auto& script : platform.CurrentScene().Scripts()) {
                         auto* c = dynamic_cast<const race::RaceController*>(script.get());
                         if (c != nullptr && c->State().replay.kept && lap.text.empty())
                           lap.text = c->State().replay.keptText;
                       }
                     });
  std::string problem;
  lap.replay = race::ReadReplay(lap.text, problem);
  return lap;
}

// A headless game on a store of its own, seeded as the replay's race was.
struct Game {
  explicit Game(const race::RaceReplay& replay)
      : folder(fs::temp_directory_path() /
               ("tiltrace-replay-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
    engine::Settings settings;
    settings.dataDir = folder;
    settings.prefsFile = folder / "prefs.sqlite";
    settings.contentDirs = engine::DefaultContentDirs();
    platform = checkcontent::HeadlessGame(std::move(settings));
    race::SeedReplayStore(replay, platform->Prefs());
    booted = platform->Boot(replay.track);
  }
  ~Game() {
    platform.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
  std::unique_ptr<engine::Platform> platform;
  bool booted = false;
};

// Bytes of a one-lap replay and its steps; the playback of all its steps is one iteration.
void BM_ReplayPlayback(benchmark::State& state) {
  const DrivenLap& lap = LapOn(kTracks[state.range(0)]);
  if (!lap.replay) {
    state.SkipWithError("the reference driver kept no replay");
    return;
  }
  std::int64_t steps = 0;
  std::unique_ptr<Game> game;
  for (auto _ : state) {
    state.PauseTiming();
    game.reset();  // the last iteration's game goes outside the timing
    game = std::make_unique<Game>(*lap.replay);
    state.ResumeTiming();
    std::string problem;
    if (!game->booted || !race::PlayReplay(*game->platform, *lap.replay, problem)) {
      state.SkipWithError(("the playback failed: " + problem).c_str());
      return;
    }
    steps += game->platform->FrameNumber();
  }
  state.counters["bytes/lap"] = static_cast<double>(lap.text.size());
  state.counters["bytes/step"] =
      static_cast<double>(lap.text.size()) / static_cast<double>(lap.replay->Steps());
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.SetLabel(kTracks[state.range(0)]);
}
BENCHMARK(BM_ReplayPlayback)->DenseRange(0, std::size(kTracks) - 1)->Unit(benchmark::kMillisecond);

// The peer: the same track's race stepped live on the same platform path, the up arrow held.
void BM_LiveRaceSteps(benchmark::State& state) {
  const DrivenLap& lap = LapOn(kTracks[state.range(0)]);
  if (!lap.replay) {
    state.SkipWithError("the reference driver kept no replay");
    return;
  }
  std::int64_t steps = 0;
  std::unique_ptr<Game> game;
  for (auto _ : state) {
    state.PauseTiming();
    game.reset();
    game = std::make_unique<Game>(*lap.replay);
    game->platform->GetInput().SetKey(engine::Key::Up, true);
    state.ResumeTiming();
    for (std::int64_t step = 0; step < lap.replay->Steps(); ++step)
      game->platform->RunFrame(engine::Platform::kStepDeltaSeconds);
    steps += game->platform->FrameNumber();
  }
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.SetLabel(kTracks[state.range(0)]);
}
BENCHMARK(BM_LiveRaceSteps)->DenseRange(0, std::size(kTracks) - 1)->Unit(benchmark::kMillisecond);

// The ghost of the lap prepared as "NetWars" does it, one screen frame's share of steps at a time:
// each iteration is the whole preparation; the counters hold its largest frame, on average over
// the iterations, against the whole preparation and against the 16.7 ms a frame has at 60 Hz,
// and the largest frame of all the iterations against those 16.7 ms.
void BM_GhostPreparation(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kStepsPerFrame = 90;  // online::Ranking::kGhostStepsPerFrame
  const DrivenLap& lap = LapOn(kTracks[state.range(0)]);
  if (!lap.replay) {
    state.SkipWithError("the reference driver kept no replay");
    return;
  }
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::unique_ptr<Game> game;
  double largestSum = 0.0, shareSum = 0.0, worst = 0.0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.reset();
    game = std::make_unique<Game>(*lap.replay);
    state.ResumeTiming();
    auto preparation =
        app::PrepareLeaderGhost(*game->platform, lap.text, game->folder / "leaderBENCH.txt");
    const Clock::time_point start = Clock::now();
    double largest = 0.0;
    for (bool ended = false; !ended; ++frames) {
      const Clock::time_point before = Clock::now();
      ended = preparation->Advance(kStepsPerFrame);
      largest = std::max(largest, seconds(Clock::now() - before));
    }
    largestSum += largest;
    worst = std::max(worst, largest);
    shareSum += largest / seconds(Clock::now() - start);
    if (!preparation->Made()) {
      state.SkipWithError(("no ghost: " + preparation->Problem()).c_str());
      return;
    }
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frames) / iterations;
  state.counters["largest frame / whole"] = shareSum / iterations;
  state.counters["largest frame / 16.7 ms"] = largestSum / iterations / (1.0 / 60.0);
  state.counters["worst frame / 16.7 ms"] = worst / (1.0 / 60.0);
  state.SetLabel(kTracks[state.range(0)]);
}
BENCHMARK(BM_GhostPreparation)
    ->DenseRange(0, std::size(kTracks) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
