// tiltrace_score_server: serves the version query, leaderboards and score writes over HTTP or
// HTTPS, its scores kept in SQLite or PostgreSQL.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "score_requests.h"
#include "score_store.h"
#include "track_floors.h"
#include "web_files.h"

namespace {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string database = "scores.sqlite";  // a file path, or a postgresql:// address
  std::string version = "1.0";
  std::string certificate;  // with `key`: HTTPS
  std::string key;
  std::string tracks = TILTRACE_TRACK_DESCRIPTIONS;  // lap estimates give the default floors
  std::vector<std::pair<std::string, std::int64_t>> floors;  // --floor TRACK=TICKS
  long writeIntervalSeconds = 10;
  std::string record;   // every request target is appended here, one a line
  std::string webRoot;  // the web build's files, served under /play/
  int threads = 16;     // requests served at once, and the most database connections kept
  bool check = false;   // open the store (creating or migrating it) and exit
};

void PrintUsage(std::FILE* to) {
  std::fprintf(
      to,
      "usage: tiltrace_score_server [FLAG VALUE]... [--check]\n"
      "Serves the game's version query, leaderboard reads and score writes.\n"
      "\n"
      "  --db ADDRESS          the score store: the path of an SQLite file (created when\n"
      "                        missing), or a PostgreSQL address "
      "postgresql://[USER@]HOST[:PORT]/DB\n"
      "                        (passwords belong in ~/.pgpass or PGPASSFILE, not here);\n"
      "                        default scores.sqlite. Its schema is created or migrated at start\n"
      "  --host ADDRESS        the address to listen on; default 127.0.0.1\n"
      "  --port N              the port to listen on, 0 picks a free one; default 8080. The\n"
      "                        chosen port is printed as \"listening on PORT\"\n"
      "  --cert PEM --key PEM  serve HTTPS with this certificate (chain) and its private key\n"
      "  --version TEXT        the game version announced to the version query; default 1.0\n"
      "  --tracks DIR          the track descriptions whose lap estimates give each track's\n"
      "                        floor (60 %% of the best car's estimated lap); default\n"
      "                        %s\n"
      "  --floor TRACK=TICKS   overrides one track's floor (100 ns units); may repeat\n"
      "  --write-interval S    one write per device in S seconds, across every process on the\n"
      "                        same database; 0 lifts it; default 10\n"
      "  --threads N           requests served at once (and the most database connections\n"
      "                        kept); default 16\n"
      "  --record FILE         appends every request target to FILE, one a line\n"
      "  --web-root DIR        also serves the files of DIR (the web build) under /play/\n"
      "  --check               opens the store (creating or migrating its schema) and exits:\n"
      "                        0 when it is usable, 1 when not\n"
      "  --help                shows this text\n"
      "\n"
      "Logs one line per request to standard error (method, target, status, milliseconds).\n"
      "SIGTERM or SIGINT stops it: the requests being served are answered in full (connections\n"
      "not yet read are closed unanswered), then the store is closed.\n",
      TILTRACE_TRACK_DESCRIPTIONS);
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
    if (flag == "--check") {
      options.check = true;
      continue;
    }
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
    } else if (flag == "--web-root") {
      options.webRoot = value;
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
    } else if (flag == "--threads") {
      long long threads = 0;
      if (!ParseCount(value, 256, threads) || threads < 1) {
        std::fprintf(stderr, "--threads takes 1 to 256: %s\n", value.c_str());
        return false;
      }
      options.threads = static_cast<int>(threads);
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

// One line per request on standard error: method, target, status, duration, and why the store
// failed when it did. Each line is written with one call, so lines of parallel requests do not mix.
void LogRequest(const httplib::Request& request, const httplib::Response& response,
                std::chrono::steady_clock::time_point started, const std::string& storeError) {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "%s %s %d %.2f ms%s%s\n", request.method.c_str(), request.target.c_str(),
               response.status, ms, storeError.empty() ? "" : " store: ", storeError.c_str());
}

// When the request this thread serves arrived, and what its store access reported.
thread_local std::chrono::steady_clock::time_point requestStarted;
thread_local std::string requestStoreError;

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
  std::string storeError;
  const std::unique_ptr<scoreserver::ScoreStore> store =
      scoreserver::OpenScoreStore(options.database, options.threads, storeError);
  if (!store) {
    std::fprintf(stderr, "score server: %s\n", storeError.c_str());
    return 1;
  }
  if (options.check) {
    // The address may carry a password, so it is not repeated here.
    std::printf("score store ready (%s, schema version %d)\n",
                scoreserver::IsPostgresAddress(options.database) ? "PostgreSQL" : "SQLite",
                scoreserver::kSchemaVersion);
    return 0;
  }

  // SIGINT and SIGTERM are taken by the main thread with sigwait, so every server thread
  // (created after this) leaves them blocked and the server stops in an orderly way.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const scoreserver::ServerRules rules{options.version, Floors(options),
                                       std::chrono::seconds(options.writeIntervalSeconds)};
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
  const int threads = options.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // The game sends one short request at a time; closing each connection after its answer also
  // lets the server stop at once instead of waiting out idle kept-alive connections.
  server.set_keep_alive_max_count(1);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStarted = std::chrono::steady_clock::now();
    requestStoreError.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    LogRequest(request, response, requestStarted, requestStoreError);
  });
  server.Get("/", [&](const httplib::Request& request, httplib::Response& response) {
    record.Add(request.target);
    scoreserver::Answered answered = scoreserver::Answer(request.params, *store, rules);
    requestStoreError = std::move(answered.storeError);
    response.set_content(answered.body, "text/html; charset=utf-8");
  });
  if (!options.webRoot.empty()) {
    const std::filesystem::path webRoot = options.webRoot;
    server.Get("/play", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(std::string(scoreserver::kWebPrefix));
    });
    server.Get(std::string(scoreserver::kWebPrefix) + ".*",
               [webRoot](const httplib::Request& request, httplib::Response& response) {
                 scoreserver::WebReply reply = scoreserver::ServeWebFile(
                     webRoot, request.path, request.get_header_value("Accept-Encoding"));
                 response.status = reply.status;
                 if (!reply.contentEncoding.empty()) {
                   response.set_header("Content-Encoding", reply.contentEncoding);
                   response.set_header("Vary", "Accept-Encoding");
                 }
                 response.set_content(std::move(reply.body), reply.contentType);
               });
  }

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
  // Stops accepting; the server threads answer the requests they hold before `serving` ends.
  // The store is closed after that, when `store` goes out of scope.
  server.stop();
  serving.join();
  std::fprintf(stderr, "score server: stopped\n");
  return 0;
}
