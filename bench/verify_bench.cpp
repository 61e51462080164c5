// Verifying online races, each figure beside its peer in the same run:
// - BM_VerifyOnlineRace/TRACK/HANDS: each online track's race by the "human" reference driver
//   (setup level 5, one lap, the track's online limit) steering with the keys' axis (HANDS 0), a
//   phone (1) or a phone read raw (2), driven again by one kept tiltrace_replay_verifier process
//   (as a server's worker keeps one), one after another: verifications per second of the
//   verifier's own CPU time (per core; goal 50) and of wall time, and the replay's bytes.
// - BM_ReadsWhileVerifying: one client reading a board from the reference server for 2 s while
//   the server is idle (a queue of replays taken, none verified), then for 2 s while the same
//   store's workers (one per core) verify that queue at full rate: the ratio of the two rates.
// Run: ./build/release/bench/verify_bench (TILTRACE_VERIFIER=PATH: that verifier instead)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "online/online_tracks.h"
#include "race/race_controller.h"
#include "race_run.h"
#include "support/test_http_server.h"
#include "verifier_pool.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct OnlineLap {
  std::string replay;
  std::string time;  // the race time the replay ends in, as written
  bool won = false;
};

// The "human" reference driver steering with the keys' axis, with a phone (its tilt on the
// thousandths' grid, as the game's sensors read it), and with a phone read raw (as before that
// grid): the bench's second argument.
refdriver::DriverStyle StyleNumber(std::int64_t number) {
  refdriver::DriverStyle style = refdriver::DriverStyle::HumanTilting();
  if (number == 0) return refdriver::DriverStyle::Human();
  if (number == 2) style.steersWith = refdriver::SteersWith::UngriddedPhone;
  return style;
}

const OnlineLap& LapOn(const online::OnlineTrackLimit& track, std::int64_t styleNumber = 0) {
  static std::map<std::string, OnlineLap> laps;
  const refdriver::DriverStyle style = StyleNumber(styleNumber);
  const auto placed = laps.try_emplace(std::string(track.id) + " " + std::to_string(styleNumber));
  OnlineLap& lap = placed.first->second;
  if (!placed.second) return lap;
  refdriver::RaceSetup setup;
  setup.scene = track.scene;
  setup.setupLevel = 5;
  setup.netWar = 1;
  setup.timeLimitTicks = track.timeLimit;
  const refdriver::RaceResult result = refdriver::RunRace(
      setup, style, [&](engine::Platform& platform, const refdriver::ReferenceDriver&) {
        for (const auto& script : platform.CurrentScene().Scripts()) {
          auto* c = dynamic_cast<const race::RaceController*>(script.get());
          if (c == nullptr || !c->State().replay.kept || !lap.replay.empty()) continue;
          lap.replay = c->State().replay.keptText;
          lap.time = std::to_string(common::ToTicks(c->State().timing.raceTime));
        }
      });
  lap.won = result.won;
  return lap;
}

// The verifier beside the server's program; TILTRACE_VERIFIER names another one (an earlier
// build's, run in turns with this one for a figure beside its peer).
fs::path Verifier() {
  if (const char* other = std::getenv("TILTRACE_VERIFIER"); other != nullptr && *other != '\0')
    return other;
  return testsupport::ScoreServerProcess::Program().parent_path().parent_path() /
         "replay_verifier" / "tiltrace_replay_verifier";
}

double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_VerifyOnlineRace(benchmark::State& state) {
  const online::OnlineTrackLimit& track = online::kOnlineTrackLimits[state.range(0)];
  const OnlineLap& lap = LapOn(track, state.range(1));
  if (lap.replay.empty()) {
    state.SkipWithError("the reference driver kept no replay (over 64 KiB?)");
    return;
  }
  const double cpuBefore = ChildCpuSeconds();
  std::int64_t verified = 0;
  {
    // As a server's worker does: one verifier process kept for every job.
    scoreserver::VerifierProcess verifier({Verifier().string()});
    for (auto _ : state) {
      const scoreserver::Verdict verdict = scoreserver::VerifyReplay(
          verifier, Verifier().string(), lap.replay, std::stoll(lap.time), 30s);
      if (verdict.verified) ++verified;
    }
  }  // the verifier has ended here, so its CPU time is counted
  const double cpu = ChildCpuSeconds() - cpuBefore;
  state.counters["verified/cpu_s"] = cpu > 0 ? static_cast<double>(state.iterations()) / cpu : 0;
  state.counters["verified/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["all_verified"] = verified == static_cast<std::int64_t>(state.iterations());
  state.counters["won"] = lap.won;
  state.counters["bytes/lap"] = static_cast<double>(lap.replay.size());
  state.SetLabel(std::string(track.scene) + " " + StyleNumber(state.range(1)).name +
                 (state.range(1) == 2 ? " raw" : ""));
}
BENCHMARK(BM_VerifyOnlineRace)
    ->ArgsProduct(
        {benchmark::CreateDenseRange(0, static_cast<int>(online::kOnlineTrackLimits.size()) - 1, 1),
         {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Board reads one after another for `span`: reads a second.
double ReadRate(const std::string& base, std::chrono::milliseconds span) {
  engine::HttpClient http;
  int reads = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < span) {
    bool ok = false;
    http.Start(base + "?Stato=Leggi&Track=TrackITA",
               [&](const engine::HttpResult& result) { ok = result.Ok(); });
    http.WaitForAll(5s);
    if (ok) ++reads;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return reads / seconds;
}

void BM_ReadsWhileVerifying(benchmark::State& state) {
  const online::OnlineTrackLimit& italy = online::kOnlineTrackLimits[0];
  const OnlineLap& lap = LapOn(italy);
  const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state) {
    const fs::path folder =
        fs::temp_directory_path() / ("tiltrace-verify-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path store = folder / "scores.sqlite";
    const std::vector<std::string> rules = {"--address-writes", "0", "--write-interval", "0"};
    double idle = 0, busy = 0;
    {
      // A server that takes replays but verifies none: the queue fills, the reads are idle.
      std::vector<std::string> taking = rules;
      taking.push_back("--take-replays");
      testsupport::ScoreServerProcess server(store, {"", nullptr, taking});
      if (!server.Started()) {
        state.SkipWithError(server.Failure().c_str());
        return;
      }
      engine::HttpClient http;
      // More jobs than the workers finish in the busy span.
      for (int i = 0; i < workers * 150; ++i) {
        const std::string query = "OnTrack=TrackITA&Time=" + lap.time +
                                  "&User=Bench%20Driver&DeviceId=d" + std::to_string(i);
        http.Start(server.BaseUrl() + "?Stato=Scrivi&" + query, nullptr);
        http.Start(server.BaseUrl() + "?Stato=Replay&" + query, nullptr,
                   engine::HttpPostBody{"text/plain", lap.replay});
        http.WaitForAll(5s);
      }
      idle = ReadRate(server.BaseUrl(), 2000ms);
    }
    {
      // The same store with a worker per core: they start on the queue at once.
      std::vector<std::string> verifying = rules;
      verifying.insert(verifying.end(), {"--verify-workers", std::to_string(workers)});
      testsupport::ScoreServerProcess server(store, {"", nullptr, verifying});
      if (!server.Started()) {
        state.SkipWithError(server.Failure().c_str());
        return;
      }
      busy = ReadRate(server.BaseUrl(), 2000ms);
      const std::string log = server.Log();
      int verified = 0;
      for (std::size_t at = log.find(": verified"); at != std::string::npos;
           at = log.find(": verified", at + 1)) {
        ++verified;
      }
      state.counters["verified in the span"] = verified;
    }
    fs::remove_all(folder);
    state.counters["reads/s idle"] = idle;
    state.counters["reads/s verifying"] = busy;
    state.counters["verifying/idle"] = idle > 0 ? busy / idle : 0;
    state.counters["workers"] = workers;
  }
}
BENCHMARK(BM_ReadsWhileVerifying)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
