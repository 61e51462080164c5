// Load run of the reference score server on 127.0.0.1: 64 clients share 100 000 leaderboard reads
// and 10 000 score writes (one request at a time each, a new connection per request as the server
// closes every one), against SQLite with one server process and PostgreSQL (the tests' own
// cluster, with fsync) with one and with four processes, the clients spread over them. Reports
// requests per second and the p50 and p99 latency of a request.
// Run: ./build/release/bench/score_server_load_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "support/headless_session.h"
#include "support/test_http_server.h"
#include "support/test_postgres.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 64;
constexpr int kReads = 100000;
constexpr int kWrites = 10000;
static_assert(kReads == 10 * kWrites, "every eleventh request is a write");
const char* kTracks[] = {"TrackITA", "TrackSPA", "TrackFRA", "TrackFIN"};

struct ClientRun {
  std::vector<double> latencies;  // seconds
  int failures = 0;
};

// One client: requests client, client + kClients, client + 2 kClients ... of the run, where every
// eleventh request is a write; each is waited for before the next. Every write comes from a
// device of its own, so the write interval refuses none.
void RunClient(int client, const std::string& base, ClientRun& out) {
  engine::HttpClient http;
  for (int request = client; request < kReads + kWrites; request += kClients) {
    const bool write = request % 11 == 10;
    const std::string track = kTracks[request % 4];
    const std::string url = write ? base + "?Stato=Scrivi&OnTrack=" + track +
                                        "&Time=" + std::to_string(400000000 + request) +
                                        "&User=Bench%20Driver%20" + std::to_string(client) +
                                        "&DeviceId=bench-" + std::to_string(request)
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

// state.range(0): 0 SQLite, 1 PostgreSQL; state.range(1): server processes.
void BM_ScoreServerLoad(benchmark::State& state) {
  const bool postgres = state.range(0) != 0;
  const int processes = static_cast<int>(state.range(1));
  testsupport::TempDir temp;
  std::string database = (temp.Path() / "scores.sqlite").string();
  if (postgres) {
    testsupport::TestPostgres& cluster = testsupport::TestPostgres::Shared();
    if (!cluster.Ok()) {
      state.SkipWithError(cluster.Failure().c_str());
      return;
    }
    database = cluster.NewDatabase();
  }
  const testsupport::ScoreServerSetup setup{"1.0", nullptr, {}};
  std::vector<std::unique_ptr<testsupport::ScoreServerProcess>> servers;
  for (int p = 0; p < processes; ++p) {
    servers.push_back(std::make_unique<testsupport::ScoreServerProcess>(database, setup));
    if (!servers.back()->Started()) {
      state.SkipWithError(servers.back()->Failure().c_str());
      return;
    }
  }
  std::vector<double> all;
  int failures = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    std::vector<ClientRun> runs(kClients);
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back(RunClient, c, servers[c % processes]->BaseUrl(), std::ref(runs[c]));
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
    ->ArgNames({"postgres", "processes"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
