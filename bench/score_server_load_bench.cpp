// Load run of the reference score server on 127.0.0.1: 16 clients share 20 000 leaderboard reads
// and 2 000 score writes (one request at a time each, a new connection per request as the server
// closes every one), over HTTP and over HTTPS. Reports requests per second and the p50 and p99
// latency of a request. Run: ./build/release/bench/score_server_load_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "support/headless_session.h"
#include "support/test_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 16;
constexpr int kReads = 20000;
constexpr int kWrites = 2000;
const char* kTracks[] = {"TrackITA", "TrackSPA", "TrackFRA", "TrackFIN"};

struct ClientRun {
  std::vector<double> latencies;  // seconds
  int failures = 0;
};

// One client: its share of reads with a write after every tenth, each waited for before the next.
void RunClient(int client, const std::string& base, const std::string& caFile, ClientRun& out) {
  engine::HttpClient http(engine::HttpOptions{.caFile = caFile});
  const int reads = kReads / kClients;
  const int writes = kWrites / kClients;
  for (int i = 0; i < reads + writes; ++i) {
    const bool write = i % (reads / writes + 1) == reads / writes;
    const std::string track = kTracks[i % 4];
    const std::string url = write ? base + "?Stato=Scrivi&OnTrack=" + track +
                                        "&Time=" + std::to_string(200000000 + client * 100000 + i) +
                                        "&User=Bench%20Driver%20" + std::to_string(client) +
                                        "&DeviceId=bench-" + std::to_string(client) + "-" +
                                        std::to_string(i)
                                  : base + "?Stato=Leggi&Track=" + track;
    std::optional<engine::HttpResult> result;
    const auto start = Clock::now();
    http.Start(url, [&](engine::HttpResult r) { result = std::move(r); });
    while (!result) http.Poll(std::chrono::milliseconds(1000));
    out.latencies.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    const bool expected = write ? result->body.find("terminata") != std::string::npos
                                : result->body.find("FineDatiTracciato") != std::string::npos;
    if (!result->Ok() || !expected) ++out.failures;
  }
}

void BM_ScoreServerLoad(benchmark::State& state) {
  const bool https = state.range(0) != 0;
  testsupport::TempDir temp;
  std::optional<testsupport::TestCertificates> certificates;
  if (https) {
    certificates = testsupport::MakeTestCertificates(temp.Path());
    if (!certificates->Ok()) {
      state.SkipWithError(certificates->failure.c_str());
      return;
    }
  }
  testsupport::ScoreServerProcess server(
      temp.Path() / "scores.sqlite",
      testsupport::ScoreServerSetup{"1.0", certificates ? &*certificates : nullptr, {}});
  if (!server.Started()) {
    state.SkipWithError(server.Failure().c_str());
    return;
  }
  const std::string caFile = certificates ? certificates->caFile.string() : "";
  std::vector<double> all;
  int failures = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    std::vector<ClientRun> runs(kClients);
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back(RunClient, c, server.BaseUrl(), caFile, std::ref(runs[c]));
    }
    for (std::thread& t : clients) t.join();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const ClientRun& run : runs) {
      all.insert(all.end(), run.latencies.begin(), run.latencies.end());
      failures += run.failures;
    }
  }
  std::sort(all.begin(), all.end());
  auto percentile = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
  };
  state.counters["requests"] = static_cast<double>(all.size());
  state.counters["failures"] = failures;
  state.counters["requests_per_s"] = seconds > 0 ? all.size() / seconds : 0.0;
  state.counters["p50_ms"] = percentile(0.50) * 1000.0;
  state.counters["p99_ms"] = percentile(0.99) * 1000.0;
}

BENCHMARK(BM_ScoreServerLoad)
    ->ArgName("https")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
