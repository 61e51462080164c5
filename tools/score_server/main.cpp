// tiltrace_score_server: serves the version query, leaderboards and score writes over HTTP or
// HTTPS, its scores kept in SQLite or PostgreSQL.
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "address_write_limit.h"
#include "cached_boards.h"
#include "connection_gate.h"
#include "engine/settings.h"
#include "gated_http_server.h"
#include "log_queue.h"
#include "race/replay_format.h"
#include "replay_requests.h"
#include "score_requests.h"
#include "score_store.h"
#include "server_options.h"
#include "track_floors.h"
#include "verifier_pool.h"
#include "web_files.h"

namespace {

using scoreserver::Options;

// The one request with a body is a replay's upload: a body past the largest replay (and some room
// so that the upload's own refusal names it) is refused with 413 before it is read.
constexpr std::size_t kLongestBody = race::kMostReplayBytes + 4 * 1024;
constexpr const char* kTooLarge = "Error9990: request too large";
// How long a board read stays good for the next reads of the same track. A write through this
// process drops it at once; other processes' writes show within this.
constexpr auto kBoardFreshFor = std::chrono::milliseconds(1000);

// The floors of every online track, from the descriptions and the --floor settings; false (with
// the reasons on standard error) when a track is left without one.
bool LoadFloors(const Options& options, scoreserver::TrackFloors& floors) {
  const std::string folder = options.tracks.empty() ? scoreserver::DefaultTracks() : options.tracks;
  std::vector<std::string> problems;
  floors = scoreserver::FloorsFromDescriptions(folder, problems);
  for (const auto& [track, ticks] : options.floors) floors[track] = ticks;
  const std::vector<std::string> missing = scoreserver::TracksWithoutFloor(floors);
  if (missing.empty()) return true;
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "score server: %s\n", problem.c_str());
  }
  std::string names;
  for (const std::string& track : missing) names += " " + track;
  std::fprintf(stderr,
               "score server: no floor for%s from the track descriptions in %s (--tracks DIR, or "
               "--floor TRACK=TICKS)\n",
               names.c_str(), folder.c_str());
  return false;
}

// The content version of each online track, which an uploaded replay must have been driven on;
// false (with the reason on standard error) when a track's scene is not in the content.
bool LoadDigests(const Options& options, scoreserver::ReplayRules& replays) {
  std::vector<std::string> folders;
  if (!options.content.empty()) folders.push_back(options.content);
  for (const std::filesystem::path& folder : engine::DefaultContentDirs()) {
    folders.push_back(folder.string());
  }
  std::vector<std::string> missing;
  replays.digests = scoreserver::OnlineTrackDigests(folders, missing);
  if (missing.empty()) return true;
  std::string names;
  for (const std::string& scene : missing) names += " " + scene;
  std::fprintf(stderr, "score server: no scene for%s in the content (--content DIR)\n",
               names.c_str());
  return false;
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

// When the request this thread serves arrived, and what its store access reported.
thread_local std::chrono::steady_clock::time_point requestStarted;
thread_local std::string requestStoreError;
thread_local std::string requestNote;

// One line per request: method, target, status, duration, and why the store failed when it did.
std::string RequestLine(const httplib::Request& request, const httplib::Response& response) {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStarted)
          .count();
  char duration[32];
  std::snprintf(duration, sizeof duration, " %d %.2f ms", response.status, ms);
  std::string line = request.method + " " + request.target + duration;
  if (!requestStoreError.empty()) line += " store: " + requestStoreError;
  if (!requestNote.empty()) line += " " + requestNote;
  return line;
}

// A refusal the library itself makes (no such path, a body too long, a failed handler): a short
// text with no detail of the server, as the game shows refusals to the player.
void SetPlainRefusal(httplib::Response& response) {
  const char* text = response.status == 413   ? kTooLarge
                     : response.status == 404 ? "Error9990: not found"
                     : response.status >= 500 ? "Error9998: server failure"
                                              : "Error9990: bad request";
  response.set_content(text, "text/plain; charset=utf-8");
}

void SetAnswer(scoreserver::Answered answered, httplib::Response& response) {
  requestStoreError = std::move(answered.storeError);
  requestNote = std::move(answered.note);
  response.status = answered.status;
  response.set_content(answered.body,
                       answered.refused ? "text/plain; charset=utf-8" : "text/html; charset=utf-8");
}

void AddRoutes(httplib::Server& server, const Options& options, scoreserver::ScoreStore& store,
               const scoreserver::ServerRules& rules, scoreserver::AddressWriteLimit& writeLimit,
               RequestRecord& record, scoreserver::VerifierPool* verifiers) {
  server.Get("/", [&](const httplib::Request& request, httplib::Response& response) {
    record.Add(request.target);
    SetAnswer(
        scoreserver::Answer(request.params, scoreserver::Sender{request.remote_addr, &writeLimit},
                            store, rules),
        response);
  });
  server.Post("/", [&, verifiers](const httplib::Request& request, httplib::Response& response) {
    record.Add(request.target);
    scoreserver::Answered answered =
        scoreserver::AnswerReplayUpload(request.params, request.body, store, rules);
    if (answered.status == 200 && verifiers != nullptr) verifiers->Wake();
    SetAnswer(std::move(answered), response);
  });
  if (options.webRoot.empty()) return;
  const std::filesystem::path webRoot = options.webRoot;
  server.Get("/play", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(std::string(scoreserver::kWebPrefix));
  });
  server.Get(std::string(scoreserver::kWebPrefix) + ".*",
             [webRoot](const httplib::Request& request, httplib::Response& response) {
               scoreserver::WebReply reply = scoreserver::ServeWebFile(
                   webRoot, request.path, request.get_header_value("Accept-Encoding"));
               response.status = reply.status;
               if (reply.contentEncoding.empty()) {
                 response.set_content(reply.body, reply.contentType);
                 return;
               }
               response.set_header("Content-Encoding", reply.contentEncoding);
               response.set_header("Vary", "Accept-Encoding");
               // A body of a known length is sent as it stands: the library compresses only a
               // plain body, and a gzip'd copy must not be compressed a second time.
               auto body = std::make_shared<std::string>(std::move(reply.body));
               response.set_content_provider(
                   body->size(), reply.contentType,
                   [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                     return sink.write(body->data() + offset, length);
                   });
             });
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  switch (scoreserver::ParseOptions(argc, argv, options)) {
    case scoreserver::Command::Help:
      scoreserver::PrintUsage(stdout);
      return 0;
    case scoreserver::Command::Version:
      std::printf("tiltrace_score_server %s\n", TILTRACE_VERSION);
      return 0;
    case scoreserver::Command::Bad:
      return 2;
    case scoreserver::Command::Serve:
      break;
  }
  if (options.database.empty()) {
    options.database = scoreserver::DefaultDatabase();
    std::error_code error;
    if (options.database.empty() ||
        (std::filesystem::create_directories(std::filesystem::path(options.database).parent_path(),
                                             error),
         error)) {
      std::fprintf(stderr, "score server: no data folder for the default store%s%s (use --db)\n",
                   error ? ": " : "", error.message().c_str());
      return 1;
    }
  }
  std::string storeError;
  std::unique_ptr<scoreserver::ScoreStore> opened =
      scoreserver::OpenScoreStore(options.database, options.threads, storeError);
  if (!opened) {
    std::fprintf(stderr, "score server: %s\n", storeError.c_str());
    return 1;
  }
  const auto store = std::make_unique<scoreserver::CachedBoards>(std::move(opened), kBoardFreshFor);
  scoreserver::ServerRules rules;
  rules.version = options.gameVersion;
  rules.writeInterval = std::chrono::seconds(options.writeIntervalSeconds);
  if (!LoadFloors(options, rules.floors)) return 1;
  rules.verifiedOnly = options.verifiedOnly;
  rules.replays.taken = options.takeReplays || options.verifyWorkers > 0;
  if (rules.replays.taken && !LoadDigests(options, rules.replays)) return 1;
  if (options.check) {
    // The address may carry a password, so it is not repeated here.
    std::printf("score store ready (%s, schema version %d); floors for every track\n",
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
  // A client that goes away mid-reply must not end the process.
  signal(SIGPIPE, SIG_IGN);

  RequestRecord record(options.record);
  if (record.Failed()) {
    std::fprintf(stderr, "score server: cannot write %s\n", options.record.c_str());
    return 1;
  }
  std::unique_ptr<httplib::Server> made =
      scoreserver::MakeGatedServer(options.certificate, options.key);
  if (!made) {
    std::fprintf(stderr, "score server: cannot use the certificate %s with the key %s\n",
                 options.certificate.c_str(), options.key.c_str());
    return 1;
  }
  httplib::Server& server = *made;
  scoreserver::AddressWriteLimit writeLimit(options.addressWritesPerMinute);
  scoreserver::LogQueue log(stderr);

  const auto deadline = std::chrono::milliseconds(options.requestDeadlineMs);
  // The gate holds the whole request to its deadline; the library's own per-read bounds match.
  server.set_read_timeout(deadline);
  server.set_write_timeout(deadline);
  server.set_payload_max_length(kLongestBody);
  // The game sends one short request at a time; closing each connection after its answer also
  // lets the server stop at once instead of waiting out idle kept-alive connections.
  server.set_keep_alive_max_count(1);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStarted = std::chrono::steady_clock::now();
    requestStoreError.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, const std::exception_ptr&) {
        response.status = 500;
        SetPlainRefusal(response);
      });
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        SetPlainRefusal(response);
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_logger([&log](const httplib::Request& request, const httplib::Response& response) {
    log.Add(RequestLine(request, response));
  });
  std::unique_ptr<scoreserver::VerifierPool> verifiers;
  if (options.verifyWorkers > 0) {
    scoreserver::VerifierSettings settings;
    settings.program = options.verifier.empty() ? scoreserver::DefaultVerifier() : options.verifier;
    settings.content = options.content;
    settings.workers = options.verifyWorkers;
    settings.lease = std::chrono::seconds(options.verifyLeaseSeconds);
    verifiers = std::make_unique<scoreserver::VerifierPool>(
        *store, std::move(settings), [&log](const std::string& line) { log.Add(line); });
  }
  AddRoutes(server, options, *store, rules, writeLimit, record, verifiers.get());

  scoreserver::ConnectionGate gate(
      scoreserver::GateLimits{options.threads, options.maxConnections,
                              options.connectionsPerAddress, deadline, 1024,
                              !options.certificate.empty(), kLongestBody, kTooLarge},
      [&server](int socket) { scoreserver::ServeConnection(server, socket); });
  std::string listenError;
  const int port = gate.Listen(options.host, options.port, listenError);
  if (port <= 0) {
    std::fprintf(stderr, "score server: %s\n", listenError.c_str());
    return 1;
  }
  scoreserver::ListenThrough(server, gate.ListeningSocket());
  std::printf("listening on %d\n", port);
  std::fflush(stdout);

  std::thread serving([&gate] { gate.Run(); });
  int received = 0;
  sigwait(&stopSignals, &received);
  // Stops accepting; the serving threads answer the requests they hold before `serving` ends.
  // The store is closed after that, when `store` goes out of scope.
  gate.Stop();
  serving.join();
  const scoreserver::GateCounts counts = gate.Counts();
  log.Add("score server: stopped (" + std::to_string(counts.accepted) + " connections; refused " +
          std::to_string(counts.refusedForAddress) + " for their address, " +
          std::to_string(counts.refusedForTotal) + " for the total; " +
          std::to_string(counts.expiredWaiting + counts.expiredServing) + " past the deadline)");
  return 0;
}
