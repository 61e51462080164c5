// Load and attack runs of the reference score server on 127.0.0.1, each beside its peer in the
// same run:
// - BM_ScoreServerLoad: 64 clients share 100 000 leaderboard reads and 10 000 score writes (one
//   request at a time each, a new connection per request as the server closes every one), against
//   SQLite with one server process and PostgreSQL (the tests' own cluster, with fsync) with one
//   and with four processes. Requests per second, p50 and p99 of a request, and of a write alone.
// - BM_BoardReads: 64 clients send 100 000 leaderboard reads of a 50-record board to the score
//   server and as many to a constant-reply server built from the same HTTP library (same
//   threads, same backlog, one connection per request) that answers every request with the same
//   bytes, in alternating turns; the ratio of their rates.
// - BM_ReadUnderAttack: bad clients hold connections open (slow header lines, slow TLS handshakes,
//   idle connections) while one well-behaved client reads a board ten times; the slowest read
//   and the reads that got no reply. Bounded: the attack ends with the reads, within 40 s.
// The server program is $TILTRACE_SCORE_SERVER (else the build's); $TILTRACE_BENCH_SERVER_ARGS
// replaces the flags it is given beyond its store (default "--address-writes 0
// --connections-per-address 256": every bench client is 127.0.0.1, where a real server sees 64
// addresses; set it empty for a server that does not know these flags).
// Run: ./build/release/bench/score_server_load_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "support/headless_session.h"
#include "support/loopback_socket.h"
#include "support/test_http_server.h"
#include "support/test_postgres.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int kClients = 64;
constexpr int kReads = 100000;
constexpr int kWrites = 10000;
static_assert(kReads == 10 * kWrites, "every eleventh request is a write");
// Each track with a time between its floor and its online limit.
struct BenchTrack {
  const char* id;
  std::int64_t time;
};
const BenchTrack kTracks[] = {{"TrackITA", 200000000},
                              {"TrackSPA", 500000000},
                              {"TrackFRA", 700000000},
                              {"TrackFIN", 600000000}};

std::vector<std::string> ServerArgs() {
  const char* text = std::getenv("TILTRACE_BENCH_SERVER_ARGS");
  std::istringstream words(text ? text : "--address-writes 0 --connections-per-address 256");
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  return args;
}

testsupport::ScoreServerSetup Setup(const testsupport::TestCertificates* https = nullptr) {
  return {"", https, ServerArgs()};
}

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

struct ClientRun {
  std::vector<double> latencies;  // seconds
  std::vector<double> writeLatencies;
  int failures = 0;
};

// One blocking GET through the game's client; its latency in seconds, or a negative one when it
// failed or `expected` is not in the body.
double TimedGet(engine::HttpClient& http, const std::string& url, const std::string& expected) {
  std::optional<engine::HttpResult> result;
  const auto start = Clock::now();
  http.Start(url, [&](engine::HttpResult r) { result = std::move(r); });
  while (!result) http.Poll(std::chrono::milliseconds(1000));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const bool ok = result->Ok() && result->body.find(expected) != std::string::npos;
  return ok ? seconds : -seconds;
}

void Record(ClientRun& run, double latency, bool write) {
  run.latencies.push_back(std::abs(latency));
  if (write) run.writeLatencies.push_back(std::abs(latency));
  if (latency < 0) ++run.failures;
}

// One client of the mixed run: requests client, client + kClients, ... of the run, where every
// eleventh request is a write; each is waited for before the next. Every write comes from a
// device of its own, so the write interval refuses none.
void RunMixedClient(int client, const std::string& base, ClientRun& out) {
  engine::HttpClient http;
  for (int request = client; request < kReads + kWrites; request += kClients) {
    const bool write = request % 11 == 10;
    const BenchTrack& track = kTracks[request % 4];
    const std::string url = write ? base + "?Stato=Scrivi&OnTrack=" + track.id +
                                        "&Time=" + std::to_string(track.time + request) +
                                        "&User=Bench%20Driver%20" + std::to_string(client) +
                                        "&DeviceId=bench-" + std::to_string(request)
                                  : base + "?Stato=Leggi&Track=" + track.id;
    Record(out, TimedGet(http, url, write ? "terminata" : "FineDatiTracciato"), write);
  }
}

// Runs `clients` threads of `client` and gathers what they measured.
template <typename Client>
ClientRun RunClients(int clients, Client client, double& seconds) {
  std::vector<ClientRun> runs(clients);
  std::vector<std::thread> threads;
  threads.reserve(clients);
  const auto start = Clock::now();
  for (int c = 0; c < clients; ++c) threads.emplace_back([&, c] { client(c, runs[c]); });
  for (std::thread& t : threads) t.join();
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ClientRun all;
  for (const ClientRun& run : runs) {
    all.latencies.insert(all.latencies.end(), run.latencies.begin(), run.latencies.end());
    all.writeLatencies.insert(all.writeLatencies.end(), run.writeLatencies.begin(),
                              run.writeLatencies.end());
    all.failures += run.failures;
  }
  return all;
}

void Report(benchmark::State& state, ClientRun& all, double seconds) {
  state.counters["requests"] = static_cast<double>(all.latencies.size());
  state.counters["failures"] = all.failures;
  state.counters["requests_per_s"] = seconds > 0 ? all.latencies.size() / seconds : 0.0;
  state.counters["p50_ms"] = Percentile(all.latencies, 0.50) * 1000.0;
  state.counters["p99_ms"] = Percentile(all.latencies, 0.99) * 1000.0;
  if (!all.writeLatencies.empty()) {
    state.counters["write_p99_ms"] = Percentile(all.writeLatencies, 0.99) * 1000.0;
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
  std::vector<std::unique_ptr<testsupport::ScoreServerProcess>> servers;
  for (int p = 0; p < processes; ++p) {
    servers.push_back(std::make_unique<testsupport::ScoreServerProcess>(database, Setup()));
    if (!servers.back()->Started()) {
      state.SkipWithError(servers.back()->Failure().c_str());
      return;
    }
  }
  ClientRun all;
  double seconds = 0.0;
  for (auto _ : state) {
    all = RunClients(
        kClients,
        [&](int c, ClientRun& run) { RunMixedClient(c, servers[c % processes]->BaseUrl(), run); },
        seconds);
  }
  Report(state, all, seconds);
}

BENCHMARK(BM_ScoreServerLoad)
    ->ArgNames({"postgres", "processes"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A server from the same HTTP library that answers every request with `body`: the ceiling a score
// server on that library can reach. 16 threads, one connection per request, and the listen
// backlog raised to 1024 as the score server's.
class ConstantReplyServer {
 public:
  explicit ConstantReplyServer(std::string body) : body_(std::move(body)) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.set_keep_alive_max_count(1);
    server_.set_socket_options([this](socket_t socket) {
      const int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      socket_ = socket;
    });
    server_.Get("/", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(body_, "text/html; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    listen(socket_, 1024);  // the library listens with a backlog of 5; a second listen raises it
    serving_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~ConstantReplyServer() {
    server_.stop();
    serving_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  std::string body_;
  httplib::Server server_;
  int socket_ = -1;
  int port_ = 0;
  std::thread serving_;
};

// The score server (SQLite, a board of 50) and the constant-reply server with the same reply, in
// turns of 10 000 reads each (ten turns each, the order alternating), so a change in the machine's
// load falls on both alike.
void BM_BoardReads(benchmark::State& state) {
  testsupport::TempDir temp;
  testsupport::ScoreServerProcess scores(temp.Path() / "scores.sqlite", Setup());
  if (!scores.Started()) {
    state.SkipWithError(scores.Failure().c_str());
    return;
  }
  const std::string board = scores.BaseUrl() + "?Stato=Leggi&Track=TrackFIN";
  std::optional<engine::HttpResult> reply;
  {
    engine::HttpClient http;
    for (int i = 0; i < 50; ++i) {
      TimedGet(http,
               scores.BaseUrl() + "?Stato=Scrivi&OnTrack=TrackFIN&Time=" +
                   std::to_string(300000000 + i) + "&User=Board%20Driver%20" + std::to_string(i) +
                   "&DeviceId=board-" + std::to_string(i),
               "terminata");
    }
    http.Start(board, [&](engine::HttpResult r) { reply = std::move(r); });
    while (!reply) http.Poll(1s);
  }
  ConstantReplyServer constant(reply->body);
  const std::string urls[] = {board, constant.BaseUrl() + "?Stato=Leggi&Track=TrackFIN"};
  constexpr int kTurnReads = 10000;
  ClientRun all[2];
  double seconds[2] = {0.0, 0.0};
  for (auto _ : state) {
    for (int turn = 0; turn < 20; ++turn) {
      const int which = (turn / 2 + turn) % 2;  // score, constant, constant, score, ...
      double turnSeconds = 0.0;
      ClientRun run = RunClients(
          kClients,
          [&](int c, ClientRun& out) {
            engine::HttpClient http;
            for (int request = c; request < kTurnReads; request += kClients) {
              Record(out, TimedGet(http, urls[which], "Board Driver 49"), false);
            }
          },
          turnSeconds);
      seconds[which] += turnSeconds;
      all[which].latencies.insert(all[which].latencies.end(), run.latencies.begin(),
                                  run.latencies.end());
      all[which].failures += run.failures;
    }
  }
  const double scoreRate = all[0].latencies.size() / seconds[0];
  const double constantRate = all[1].latencies.size() / seconds[1];
  state.counters["score_reads_per_s"] = scoreRate;
  state.counters["constant_reads_per_s"] = constantRate;
  state.counters["ratio"] = scoreRate / constantRate;
  state.counters["score_p99_ms"] = Percentile(all[0].latencies, 0.99) * 1000.0;
  state.counters["constant_p99_ms"] = Percentile(all[1].latencies, 0.99) * 1000.0;
  state.counters["failures"] = all[0].failures + all[1].failures;
}

BENCHMARK(BM_BoardReads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

struct AttackKind {
  bool https;
  int connections;
  int addresses;        // spread over 127.0.1.1, 127.0.1.2, ...
  std::string opening;  // sent on connecting
  std::string trickle;  // then one piece every `every` (empty: the connection stays idle)
  std::chrono::milliseconds every;
};

const AttackKind kAttackKinds[] = {
    // 40 clients that send one header line every 3 s.
    {false, 40, 1, "GET /?Stato=Versione HTTP/1.1\r\n", "X-Slow: one line\r\n", 3000ms},
    // The same from 40 addresses.
    {false, 40, 40, "GET /?Stato=Versione HTTP/1.1\r\n", "X-Slow: one line\r\n", 3000ms},
    // 20 TLS handshakes fed a byte every 4 s.
    {true, 20, 1, std::string("\x16\x03\x01\x02\x00", 5), "\x01", 4000ms},
    // 3000 idle connections.
    {false, 3000, 1, "", "", 0ms},
};

// state.range(0): the attack (kAttackKinds).
void BM_ReadUnderAttack(benchmark::State& state) {
  const AttackKind& attack = kAttackKinds[state.range(0)];
  testsupport::TempDir temp;
  std::optional<testsupport::TestCertificates> certificates;
  if (attack.https) {
    certificates = testsupport::MakeTestCertificates(temp.Path());
    if (!certificates->Ok()) {
      state.SkipWithError(certificates->failure.c_str());
      return;
    }
  }
  testsupport::ScoreServerProcess server(temp.Path() / "scores.sqlite",
                                         Setup(certificates ? &*certificates : nullptr));
  if (!server.Started()) {
    state.SkipWithError(server.Failure().c_str());
    return;
  }
  std::vector<double> latencies;
  int failures = 0;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> attackers;
    attackers.reserve(attack.addresses);
    const auto attackEnds = Clock::now() + 40s;
    for (int a = 0; a < attack.addresses; ++a) {
      attackers.emplace_back([&, a] {
        const std::string from = "127.0.1." + std::to_string(a + 1);
        std::vector<int> fds;
        for (int c = a; c < attack.connections; c += attack.addresses) {
          const int fd = testsupport::ConnectFrom(from, server.Port());
          if (fd < 0) continue;
          send(fd, attack.opening.data(), attack.opening.size(), MSG_NOSIGNAL);
          fds.push_back(fd);
        }
        auto next = Clock::now() + attack.every;
        while (!stop && Clock::now() < attackEnds) {
          std::this_thread::sleep_for(20ms);
          if (attack.trickle.empty() || Clock::now() < next) continue;
          next += attack.every;
          for (const int fd : fds) {
            send(fd, attack.trickle.data(), attack.trickle.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          }
        }
        for (const int fd : fds) close(fd);
      });
    }
    std::this_thread::sleep_for(1s);  // the attack is in place
    engine::HttpClient http(
        engine::HttpOptions{.connectTimeout = 3s,
                            .totalTimeout = 3s,
                            .caFile = certificates ? certificates->caFile.string() : ""});
    for (int read = 0; read < 10; ++read) {
      const double latency =
          TimedGet(http, server.BaseUrl() + "?Stato=Leggi&Track=TrackITA", "FineDatiTracciato");
      latencies.push_back(std::abs(latency));
      if (latency < 0) ++failures;
      std::this_thread::sleep_for(200ms);
    }
    stop = true;
    for (std::thread& attacker : attackers) attacker.join();
  }
  state.counters["reads"] = static_cast<double>(latencies.size());
  state.counters["unanswered"] = failures;
  state.counters["slowest_ms"] = Percentile(latencies, 1.0) * 1000.0;
  state.counters["p50_ms"] = Percentile(latencies, 0.5) * 1000.0;
}

BENCHMARK(BM_ReadUnderAttack)
    ->ArgNames({"attack"})
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
