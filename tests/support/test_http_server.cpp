// HTTP peers for tests: the canned-reply server and the score server child process.
#include "test_http_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

// Gives tests HTTP peers on loopback: an in-process server with canned replies, a socket server
// that sends fixed bytes, and the score server program as a child process. The two in-process
// servers answer from threads of their own, and the canned-reply one guards its replies, counters
// and release set with one mutex. The child reports its port through a pipe on its standard output
// and writes its errors to a temp file. Ports are picked at run time, so a test takes the address
// from BaseUrl.
constexpr const char* kLoopback = "127.0.0.1";

std::string LoopbackUrl(int port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    // The target includes the query string, so "/a" and "/a?x=1" have separate replies and counts.
    // Counting comes before holding, so a test can see that a held request has arrived.
    const CannedReply reply = ChooseAndCount(request.target);
    Hold(request.target, reply);
    response.status = reply.status;
    if (!reply.location.empty()) response.set_header("Location", reply.location);
    response.set_content(reply.body, "text/html; charset=utf-8");
  });
  // One request per connection: an idle kept-alive connection would hold Stop() for seconds.
  server_->set_keep_alive_max_count(1);
  // The socket listens once bound, so requests made before the serving thread runs just queue.
  port_ = server_->bind_to_any_port(kLoopback);
  if (port_ <= 0) throw std::runtime_error("test http server: cannot bind 127.0.0.1");
  serving_ = std::thread([this] {
    server_->listen_after_bind();
    // Also set when listening fails, so that the wait below ends in that case too.
    servingEnded_ = true;
  });
  // Stop() only takes effect once the server runs; wait for that so it can never be missed.
  while (!server_->is_running() && !servingEnded_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
  Stop();
}

void TestHttpServer::Reply(const std::string& target, CannedReply reply) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier reply for the target; a request already being answered keeps the copy it
  // took.
  replies_[target] = std::move(reply);
}

void TestHttpServer::Fallback(CannedReply reply) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(reply);
}

std::string TestHttpServer::BaseUrl() const {
  return LoopbackUrl(port_);
}

int TestHttpServer::Requests(const std::string& target) const {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(target);
  return it == counts_.end() ? 0 : it->second;
}

int TestHttpServer::TotalRequests() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void TestHttpServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex and before the notify, so a handler about to wait in Hold cannot miss
    // it. Held handlers have to return before the serving thread can be joined.
    stopped_ = true;
  }
  wakeUp_.notify_all();
  server_->stop();
  // The check lets the destructor call Stop again after an earlier call.
  if (serving_.joinable()) serving_.join();
}

int TestHttpServer::ClosedPort() {
  const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
  if (socketFd < 0) throw std::runtime_error("test http server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 asks the kernel for a free port; getsockname below reads which one it chose.
  address.sin_port = 0;
  inet_pton(AF_INET, kLoopback, &address.sin_addr);
  socklen_t length = sizeof(address);
  // Bound but never listening, then closed: the kernel refuses connections to this port.
  const bool ok = bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(socketFd);
  if (!ok) throw std::runtime_error("test http server: cannot pick a port");
  return ntohs(address.sin_port);
}

CannedReply TestHttpServer::ChooseAndCount(const std::string& target) {
  std::lock_guard lock(mutex_);
  ++counts_[target];
  ++total_;
  const auto it = replies_.find(target);
  // Returned by value, so the handler can use the reply after the lock is gone.
  return it == replies_.end() ? fallback_ : it->second;
}

void TestHttpServer::Release(const std::string& target) {
  {
    std::lock_guard lock(mutex_);
    // The target stays released: later requests for it are not held either, and a release may come
    // before the request.
    released_.insert(target);
  }
  wakeUp_.notify_all();
}

void TestHttpServer::Hold(const std::string& target, const CannedReply& reply) {
  std::unique_lock lock(mutex_);
  if (reply.delay > std::chrono::milliseconds(0)) {
    // Only stopping cuts the delay short. With a delay of 200 ms on a held reply, a release after
    // 50 ms still answers at 200 ms, and one after 500 ms answers at 500 ms. Waiting gives up the
    // mutex, so other requests go on being counted.
    wakeUp_.wait_for(lock, reply.delay, [this] { return stopped_; });
  }
  if (reply.held) {
    wakeUp_.wait(lock, [&] { return stopped_ || released_.count(target) > 0; });
  }
}

// Sends the given bytes unchanged, so a test can answer with something that is not valid HTTP.
// Connections are served one at a time; others wait in the listen queue.
RawReplyServer::RawReplyServer(std::string rawReply) : reply_(std::move(rawReply)) {
  listening_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, kLoopback, &address.sin_addr);
  socklen_t length = sizeof(address);
  if (listening_ < 0 ||
      bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listening_, 16) != 0 ||
      getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("raw reply server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  serving_ = std::thread([this] {
    while (!stopping_) {
      pollfd ready{listening_, POLLIN, 0};
      // The 50 ms limit makes the loop look at the stop flag regularly; a bare accept would block
      // until a client came.
      if (poll(&ready, 1, 50) <= 0) continue;
      const int client = accept(listening_, nullptr, nullptr);
      if (client < 0) continue;
      // Read the request head, then answer and close.
      std::string request;
      char chunk[1024];
      // The whole text is searched each time because the blank line that ends the head may be
      // split across two reads.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{client, POLLIN, 0};
        // A client silent for 2 seconds ends the reading, and the reply is sent all the same.
        if (poll(&readable, 1, 2000) <= 0) break;
        const ssize_t got = read(client, chunk, sizeof(chunk));
        if (got <= 0) break;
        request.append(chunk, static_cast<size_t>(got));
      }
      // Without MSG_NOSIGNAL, a client that has already closed could raise SIGPIPE and end the
      // test program.
      const ssize_t sent = send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      (void)sent;
      close(client);
    }
  });
}

RawReplyServer::~RawReplyServer() {
  stopping_ = true;
  // Joined before the socket is closed, because the thread polls that descriptor until it ends.
  if (serving_.joinable()) serving_.join();
  if (listening_ >= 0) close(listening_);
}

std::string RawReplyServer::BaseUrl() const {
  return LoopbackUrl(port_);
}

TestCertificates MakeTestCertificates(const std::filesystem::path& folder,
                                      const std::string& subjectAltName) {
  TestCertificates made;
  made.caFile = folder / "test-ca.pem";
  made.certificateFile = folder / "server.pem";
  made.keyFile = folder / "server.key";
  const std::string dir = folder.string();
  // The -nodes option leaves the keys unencrypted, so openssl never asks for a passphrase.
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  const std::vector<std::string> steps = {
      "openssl req -x509" + key + " -keyout '" + dir + "/test-ca.key' -out '" + dir +
          "/test-ca.pem' -days 2 -subj '/CN=Tiltrace test CA'",
      "openssl req" + key + " -keyout '" + dir + "/server.key' -out '" + dir +
          "/server.csr' -subj '/CN=tiltrace test server'",
      "openssl x509 -req -in '" + dir + "/server.csr' -CA '" + dir + "/test-ca.pem' -CAkey '" +
          dir + "/test-ca.key' -CAcreateserial -out '" + dir + "/server.pem' -days 2 -extfile '" +
          dir + "/server.ext'",
  };
  // The last step reads this file. The temporary stream closes at the end of the statement, so the
  // text is on disk by then.
  std::ofstream(folder / "server.ext") << "subjectAltName=" << subjectAltName << "\n";
  for (const std::string& step : steps) {
    if (std::system((step + " >/dev/null 2>&1").c_str()) != 0) {
      // Each step needs the files of the ones before it, so the first failure ends the run and its
      // command is kept for the test to show.
      made.failure = "failed: " + step;
      break;
    }
  }
  return made;
}

ScoreServerProcess::ScoreServerProcess(const std::filesystem::path& database,
                                       const std::string& version)
    : ScoreServerProcess(database, ScoreServerSetup{version, nullptr, {}}) {}

// Problems are left in the failure text rather than thrown, so a test has to check it before using
// the server.
ScoreServerProcess::ScoreServerProcess(const std::filesystem::path& database,
                                       const ScoreServerSetup& setup) {
  const std::string& version = setup.version;
  const std::filesystem::path program = Program();
  if (program.empty()) {
    failure_ =
        "tiltrace_score_server not found: build it (target tiltrace_score_server) or set "
        "TILTRACE_SCORE_SERVER";
    return;
  }
  std::vector<std::string> args = {program.string(), "--port", "0", "--db", database.string()};
  if (!version.empty()) args.insert(args.end(), {"--game-version", version});
  if (setup.https != nullptr) {
    args.insert(args.end(), {"--cert", setup.https->certificateFile.string(), "--key",
                             setup.https->keyFile.string()});
    scheme_ = "https";
  }
  args.insert(args.end(), setup.extraArgs.begin(), setup.extraArgs.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers refer into the strings of args, which must not change from here until execv.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    failure_ = "no pipe";
    return;
  }
  char logName[] = "/tmp/tiltrace-score-log-XXXXXX";
  // mkstemp replaces the X characters in place, which is why the name is a writable array.
  const int log = mkstemp(logName);
  if (log < 0) {
    failure_ = "no temp file for the server's log";
    return;
  }
  logFile_ = logName;
  pid_ = fork();
  if (pid_ == 0) {
    // The copies on the standard descriptors survive execv, so the originals can be closed.
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    close(log);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test program.
    _exit(127);
  }
  close(log);
  // While the parent held a write end, reading would never report the end of output after the
  // child died.
  close(pipeFds[1]);
  output_ = pipeFds[0];
  if (pid_ < 0) {
    failure_ = "fork failed";
    return;
  }

  // The server prints "listening on PORT" once it accepts connections.
  std::string line;
  while (line.find('\n') == std::string::npos) {
    pollfd readable{output_, POLLIN, 0};
    if (poll(&readable, 1, 20000) <= 0) break;  // a safety bound for a server that hangs
    char chunk[256];
    const ssize_t got = read(output_, chunk, sizeof(chunk));
    if (got <= 0) break;
    line.append(chunk, static_cast<size_t>(got));
  }
  const std::string marker = "listening on ";
  const auto at = line.find(marker);
  // For "listening on 40123" the marker is found at 0 and is 13 characters long, so atoi starts at
  // the digits and gives 40123.
  if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + marker.size());
  if (port_ <= 0) {
    // Stopping first means the child has ended, so Log then reads everything it wrote.
    Stop();
    failure_ = "score server did not come up; it printed: " + line + Log();
  }
}

ScoreServerProcess::~ScoreServerProcess() {
  Stop();
  if (!logFile_.empty()) std::remove(logFile_.c_str());
}

std::string ScoreServerProcess::BaseUrl() const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/";
}

int ScoreServerProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Only a normal exit updates the status; after a death by signal the earlier value stays.
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
    // Makes a second Stop return the same status without signalling a process id that may since
    // belong to another process.
    pid_ = -1;
  }
  if (output_ >= 0) {
    close(output_);
    output_ = -1;
  }
  return exitStatus_;
}

void ScoreServerProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
  // Stop still has to collect the dead child and close the pipe.
  Stop();
}

std::string ScoreServerProcess::Log() const {
  std::ifstream in(logFile_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScoreServerRun RunScoreServer(const std::vector<std::string>& args) {
  ScoreServerRun run;
  const std::filesystem::path program = ScoreServerProcess::Program();
  if (program.empty()) {
    run.output = "tiltrace_score_server not found";
    return run;
  }
  std::vector<std::string> all = {program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    // Both streams share one pipe, so the output holds normal and error text together.
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  char chunk[4096];
  ssize_t got = 0;
  // Reads to the end before waiting: a child that filled the pipe would block on writing and never
  // exit.
  while ((got = read(pipeFds[0], chunk, sizeof(chunk))) > 0) {
    run.output.append(chunk, static_cast<size_t>(got));
  }
  close(pipeFds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
  }
  return run;
}

std::filesystem::path ScoreServerProcess::Program() {
  if (const char* chosen = std::getenv("TILTRACE_SCORE_SERVER"); chosen && *chosen) {
    // A chosen path that does not exist gives an empty result; the search below is not tried.
    return std::filesystem::exists(chosen) ? std::filesystem::path(chosen)
                                           : std::filesystem::path();
  }
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // Climbs from the test program's folder: for /b/tests/unit it tries /b/tests/unit, /b/tests, /b
  // and then the root, each with the tools path added.
  for (auto folder = self.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    auto candidate = folder / "tools" / "score_server" / "tiltrace_score_server";
    if (std::filesystem::exists(candidate)) return candidate;
    // The parent of the root is the root itself, so without this the loop would not end.
    if (folder == folder.root_path()) break;
  }
  return {};
}

}  // namespace testsupport
