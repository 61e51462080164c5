// tiltrace_score_server: serves the version query, leaderboards and score writes over HTTP.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "score_requests.h"
#include "score_store.h"

namespace {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string database = "scores.sqlite";
  std::string version = "1.0";
};

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: tiltrace_score_server [--port N] [--db PATH] [--version TEXT] "
               "[--host ADDRESS]\n"
               "  --port 0 picks a free port; the chosen port is printed as "
               "\"listening on PORT\"\n");
}

bool ParsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  port = std::stoi(text);
  return port <= 65535;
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
    } else {
      std::fprintf(stderr, "unknown flag: %s\n", flag.c_str());
      return false;
    }
  }
  return true;
}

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

  httplib::Server server;
  // The game sends one short request at a time; closing each connection after its answer also
  // lets the server stop at once instead of waiting out idle kept-alive connections.
  server.set_keep_alive_max_count(1);
  server.Get("/", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_content(scoreserver::Answer(request.params, store, options.version),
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
