// A headless career: its ten races (stages 0 to 9, each on its track with its laps, setup and
// time limit) driven by the ideal reference driver, each from a fresh game's start to its
// result, beside the same races' frame steps alone, timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "career/stage_table.h"
#include "common/scene_names.h"
#include "common/ticks.h"
#include "race_run.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string TrackOf(const std::string& location) {
  static const std::map<std::string, std::string> kTracks = {{"ita", common::scenes::kItaly},
                                                             {"spa", common::scenes::kSpain},
                                                             {"fra", common::scenes::kFrance},
                                                             {"fin", common::scenes::kFinland}};
  const auto found = kTracks.find(location);
  return found != kTracks.end() ? found->second : std::string();
}

// One iteration is the whole career. The benchmark's time is the career's; the counters give
// the seconds of its frame steps (from each race's first frame shown to its result), the whole
// career's, and their ratio, the figure to hold against its limit of 1.3.
void BM_CareerTenRaces(benchmark::State& state) {
  double stepSeconds = 0.0, careerSeconds = 0.0;
  int races = 0, won = 0;
  for (auto _ : state) {
    const Clock::time_point careerStart = Clock::now();
    for (int stage = 0; stage < career::kClosingStage; ++stage) {
      const std::optional<career::StageRow> row = career::FindStage(stage);
      refdriver::RaceSetup setup;
      setup.scene = TrackOf(row->location);
      setup.setupLevel = row->setupLevel;
      setup.laps = row->totLap;
      setup.timeLimitTicks = common::ParseTicks(row->timeLimit).value_or(0);
      setup.game = stage;
      std::optional<Clock::time_point> lastFrame;
      const refdriver::RaceResult result = refdriver::RunRace(
          setup, refdriver::DriverStyle::Ideal(),
          [&](engine::Platform&, const refdriver::ReferenceDriver&) {
            const Clock::time_point now = Clock::now();
            if (lastFrame) stepSeconds += std::chrono::duration<double>(now - *lastFrame).count();
            lastFrame = now;
          });
      if (!result.booted) {
        state.SkipWithError(("stage " + std::to_string(stage) + ": " + result.failure).c_str());
        return;
      }
      ++races;
      if (result.won) ++won;
    }
    careerSeconds += std::chrono::duration<double>(Clock::now() - careerStart).count();
  }
  state.counters["steps_s"] = benchmark::Counter(stepSeconds, benchmark::Counter::kAvgIterations);
  state.counters["career_s"] =
      benchmark::Counter(careerSeconds, benchmark::Counter::kAvgIterations);
  state.counters["career_per_steps"] = stepSeconds > 0 ? careerSeconds / stepSeconds : 0.0;
  state.counters["races_won"] = benchmark::Counter(won, benchmark::Counter::kAvgIterations);
  state.counters["races"] = benchmark::Counter(races, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CareerTenRaces)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
