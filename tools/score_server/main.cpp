// tiltrace_score_server: serves the version query, leaderboards and score writes over HTTP or
// HTTPS.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_requests.h"
#include "score_store.h"
#include "track_floors.h"
#include "write_limit.h"

namespace {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string database = "scores.sqlite";
  std::string version = "1.0";
  std::string certificate;  // with `key`: HTTPS
  std::string key;
  std::string tracks = TILTRACE_TRACK_DESCRIPTIONS;  // lap estimates give the default floors
  std::vector<std::pair<std::string, std::int64_t>> floors;  // --floor TRACK=TICKS
  long writeIntervalSeconds = 10;
  std::string record;  // every request target is appended here, one a line
};

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: tiltrace_score_server [--port N] [--db PATH] [--version TEXT] "
               "[--host ADDRESS]\n"
               "         [--cert PEM --key PEM] [--tracks DIR] [--floor TRACK=TICKS]...\n"
               "         [--write-interval SECONDS] [--record FILE]\n"
               "  --port 0 picks a free port; the chosen port is printed as "
               "\"listening on PORT\"\n"
               "  --cert and --key serve HTTPS; --floor overrides the floor computed from "
               "--tracks\n"
               "  (60 %% of the best car's estimated lap); --write-interval 0 lifts the limit "
               "of one\n"
               "  write per device\n");
}

bool ParsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  port = std::stoi(text);
  return port <= 65535;
}

// Digits only, within `limit`.
bool ParseCount(const std::string& text, long long limit, long long& out) {
  if (text.empty() || text.size() > 18) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  out = std::stoll(text);
  return out <= limit;
}

bool ParseFloor(const std::string& text, Options& options) {
  const auto equals = text.find('=');
  long long ticks = 0;
  if (equals == std::string::npos || equals == 0 ||
      !ParseCount(text.substr(equals + 1), 1'000'000'000'000'000LL, ticks)) {
    return false;
  }
  options.floors.emplace_back(text.substr(0, equals), ticks);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "missing value after %s\n", flag.c_str());
      return false;
    }
    const std::string value = argv[++i];
    if (flag == "--port") {
      if (!ParsePort(value, options.port)) {
        std::fprintf(stderr, "bad port: %s\n", value.c_str());
        return false;
      }
    } else if (flag == "--db") {
      options.database = value;
    } else if (flag == "--version") {
      options.version = value;
    } else if (flag == "--host") {
      options.host = value;
    } else if (flag == "--cert") {
      options.certificate = value;
    } else if (flag == "--key") {
      options.key = value;
    } else if (flag == "--tracks") {
      options.tracks = value;
    } else if (flag == "--record") {
      options.record = value;
    } else if (flag == "--floor") {
      if (!ParseFloor(value, options)) {
        std::fprintf(stderr, "--floor takes TRACK=TICKS: %s\n", value.c_str());
        return false;
      }
    } else if (flag == "--write-interval") {
      long long seconds = 0;
      if (!ParseCount(value, 86400, seconds)) {
        std::fprintf(stderr, "--write-interval takes whole seconds: %s\n", value.c_str());
        return false;
      }
      options.writeIntervalSeconds = static_cast<long>(seconds);
    } else {
      std::fprintf(stderr, "unknown flag: %s\n", flag.c_str());
      return false;
    }
  }
  if (options.certificate.empty() != options.key.empty()) {
    std::fprintf(stderr, "--cert and --key go together\n");
    return false;
  }
  return true;
}

scoreserver::TrackFloors Floors(const Options& options) {
  std::vector<std::string> problems;
  scoreserver::TrackFloors floors =
      options.tracks.empty() ? scoreserver::TrackFloors{}
                             : scoreserver::FloorsFromDescriptions(options.tracks, problems);
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "score server: no floor from %s\n", problem.c_str());
  }
  for (const auto& [track, ticks] : options.floors) floors[track] = ticks;
  return floors;
}

std::unique_ptr<httplib::Server> MakeServer(const Options& options) {
  if (options.certificate.empty()) return std::make_unique<httplib::Server>();
  auto server =
      std::make_unique<httplib::SSLServer>(options.certificate.c_str(), options.key.c_str());
  if (!server->is_valid()) return nullptr;
  return server;
}

// Appends every request target as it arrived, for tests and for looking at what clients send.
class RequestRecord {
 public:
  explicit RequestRecord(const std::string& file) : file_(file) {
    if (!file.empty()) out_.open(file, std::ios::app);
  }
  bool Failed() const { return !file_.empty() && !out_; }
  void Add(const std::string& target) {
    if (!out_.is_open()) return;
    std::lock_guard lock(mutex_);
    out_ << target << '\n' << std::flush;
  }

 private:
  std::string file_;
  std::mutex mutex_;
  std::ofstream out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    PrintUsage(stderr);
    return 2;
  }
  scoreserver::ScoreStore store;
  if (!store.Open(options.database)) {
    std::fprintf(stderr, "score server: %s\n", store.Error().c_str());
    return 1;
  }

  // SIGINT and SIGTERM are taken by the main thread with sigwait, so every server thread
  // (created after this) leaves them blocked and the server stops in an orderly way.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  scoreserver::WriteLimit limit(std::chrono::seconds(options.writeIntervalSeconds));
  scoreserver::ServerRules rules{options.version, Floors(options),
                                 options.writeIntervalSeconds > 0 ? &limit : nullptr};
  RequestRecord record(options.record);
  if (record.Failed()) {
    std::fprintf(stderr, "score server: cannot write %s\n", options.record.c_str());
    return 1;
  }
  std::unique_ptr<httplib::Server> made = MakeServer(options);
  if (!made) {
    std::fprintf(stderr, "score server: cannot use the certificate %s with the key %s\n",
                 options.certificate.c_str(), options.key.c_str());
    return 1;
  }
  httplib::Server& server = *made;
  // The game sends one short request at a time; closing each connection after its answer also
  // lets the server stop at once instead of waiting out idle kept-alive connections.
  server.set_keep_alive_max_count(1);
  server.Get("/", [&](const httplib::Request& request, httplib::Response& response) {
    record.Add(request.target);
    response.set_content(scoreserver::Answer(request.params, store, rules),
                         "text/html; charset=utf-8");
  });

  const int port = options.port == 0
                       ? server.bind_to_any_port(options.host)
                       : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "score server: cannot listen on %s:%d\n", options.host.c_str(),
                 options.port);
    return 1;
  }
  std::printf("listening on %d\n", port);
  std::fflush(stdout);

  std::atomic<bool> servingEnded{false};
  std::thread serving([&] {
    server.listen_after_bind();
    servingEnded = true;
  });
  int received = 0;
  sigwait(&stopSignals, &received);
  // stop() only acts on a running server; the accept loop may not have begun yet.
  while (!server.is_running() && !servingEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server.stop();
  serving.join();
  return 0;
}
