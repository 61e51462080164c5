// HTTP peers for tests on 127.0.0.1: a server of chosen replies, and the reference score server.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

// What the server answers to one request target.
struct CannedReply {
  int status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};  // waits this long before answering (cut short by Stop)
  bool held = false;                   // waits until Release(target) (or Stop) before answering
  std::string location{};              // sent as a Location header when not empty
};

// A real HTTP server on 127.0.0.1 on a free port, serving on its own thread from construction
// until Stop() or destruction. Replies are chosen per request target, the path with its raw query
// exactly as sent: Reply("/?Stato=Leggi&Track=TrackITA", {200, "..."}). A target with no chosen
// reply gets the fallback (404 "not found" unless set). Safe to configure while serving.
//
//   testsupport::TestHttpServer server;
//   server.Reply("/?Stato=Versione", {200, "VersioneAttuale=1.4"});
//   settings.serverUrl = server.BaseUrl();   // "http://127.0.0.1:PORT/"
class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Reply(const std::string& target, CannedReply reply);
  void Fallback(CannedReply reply);
  // Lets every held request for `target` (and later ones) be answered.
  void Release(const std::string& target);

  int Port() const { return port_; }
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"
  // Requests that arrived for `target` (counted on arrival, before any delay), and in all.
  int Requests(const std::string& target) const;
  int TotalRequests() const;
  // Stops serving and waits for the serving thread; held replies are cut short. Idempotent.
  void Stop();

  // A port on 127.0.0.1 where nothing listens: connecting to it is refused.
  static int ClosedPort();

 private:
  CannedReply ChooseAndCount(const std::string& target);
  // Waits out the reply's delay and hold; returns early once Stop() was called.
  void Hold(const std::string& target, const CannedReply& reply);

  std::unique_ptr<httplib::Server> server_;
  std::thread serving_;
  std::atomic<bool> servingEnded_{false};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wakeUp_;  // Stop() and Release()
  bool stopped_ = false;
  std::map<std::string, CannedReply> replies_;
  CannedReply fallback_{404, "not found", {}};
  std::map<std::string, int> counts_;
  std::set<std::string> released_;
  int total_ = 0;
};

// A server on 127.0.0.1 that answers every connection with the same raw bytes and closes it, for
// replies no HTTP library would send (a body shorter than its Content-Length, garbage).
class RawReplyServer {
 public:
  explicit RawReplyServer(std::string rawReply);
  ~RawReplyServer();
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"

 private:
  std::string reply_;
  int listening_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread serving_;
};

// A certificate authority and one server certificate signed by it, made with the openssl tool in
// `folder` for a test. `subjectAltName` names the host the certificate is for ("IP:127.0.0.1",
// "DNS:other.example"). Ok() is false (and Failure() says why) when openssl failed.
struct TestCertificates {
  std::filesystem::path caFile;
  std::filesystem::path certificateFile;
  std::filesystem::path keyFile;
  std::string failure;
  bool Ok() const { return failure.empty(); }
};
TestCertificates MakeTestCertificates(const std::filesystem::path& folder,
                                      const std::string& subjectAltName = "IP:127.0.0.1");

// How a test runs the reference score server beyond its database and version.
struct ScoreServerSetup {
  std::string version = "1.0";  // announced to the version query; empty: the server's default
  const TestCertificates* https = nullptr;  // serve HTTPS with this certificate
  std::vector<std::string> extraArgs;       // further flags ("--write-interval", "0", ...)
};

// The reference score server (tools/score_server) run as a child process on a free port with its
// own store (a database file, or a postgresql:// address); stopped and reaped on destruction. Its
// standard error (the request log) goes to a temp file that Log() reads. Started() is false (and
// Failure() says why, with what it logged) when the program could not be found or did not come
// up.
class ScoreServerProcess {
 public:
  explicit ScoreServerProcess(const std::filesystem::path& database,
                              const std::string& version = "1.0");
  ScoreServerProcess(const std::filesystem::path& database, const ScoreServerSetup& setup);
  ~ScoreServerProcess();
  ScoreServerProcess(const ScoreServerProcess&) = delete;
  ScoreServerProcess& operator=(const ScoreServerProcess&) = delete;

  bool Started() const { return port_ > 0; }
  const std::string& Failure() const { return failure_; }
  int Port() const { return port_; }
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT/" ("https://..." with a certificate)
  // Asks the server to stop (SIGTERM) and reaps it: its exit status, or -1 when it did not exit
  // normally or was never started. Idempotent.
  int Stop();
  // Kills the server at once (SIGKILL), as a crash or a pulled plug would, and reaps it.
  void Kill();
  // Everything the server wrote to its standard error so far.
  std::string Log() const;

  // Where the program is: $TILTRACE_SCORE_SERVER, else tools/score_server/ of the build folder
  // that holds this test executable. Empty when not found.
  static std::filesystem::path Program();

 private:
  int pid_ = -1;
  int output_ = -1;  // read end of the child's standard output, kept open while it runs
  int port_ = 0;
  int exitStatus_ = -1;
  std::string failure_;
  std::string scheme_ = "http";
  std::string logFile_;
};

// One run of the score server program to its end with `args` (such as {"--check", "--db", ...}):
// its exit status (-1 when it did not exit normally) and its standard output and error together.
struct ScoreServerRun {
  int exitStatus = -1;
  std::string output;
};
ScoreServerRun RunScoreServer(const std::vector<std::string>& args);

}  // namespace testsupport
