// Starting, asking and ending a kept verifier process.
#include "verifier_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Keeps one child process running across questions and talks to it over two pipes, one line out
// and one line back. Ask spawns the child when pid_ is negative. A failed write, a timeout, an end
// of output or an overlong answer goes through Kill, which leaves pid_ at -1, so the next Ask
// spawns again. No lock guards this state, so calls on one object must not overlap.
extern char** environ;

namespace scoreserver {

bool VerifierProcess::Start() {
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The child must not keep its own copy of in[1]: its standard input would then never reach its
  // end, and the wait in Stop could last forever.
  for (const int fd : {in[0], in[1], out[0], out[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  // The server blocks its stop signals and ignores SIGPIPE; the verifier starts with neither.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> args = command_;
  args.emplace_back("--serve");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers lead into args, which must stay unchanged until posix_spawn returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While the parent held out[1], a dead verifier would never show up as end of output.
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    pid_ = -1;
    return false;
  }
  toVerifier_ = in[1];
  fromVerifier_ = out[0];
  pending_.clear();
  return true;
}

std::optional<std::string> VerifierProcess::Ask(const std::string& file,
                                                std::chrono::milliseconds limit) {
  if (pid_ < 0 && !Start()) return std::nullopt;
  const std::string question = file + "\n";
  if (write(toVerifier_, question.data(), question.size()) !=
      static_cast<ssize_t>(question.size())) {
    Kill();
    return std::nullopt;
  }
  // The deadline is fixed once, so partial answers and interrupted polls do not extend the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pending_.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fromVerifier_, POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    char buffer[512];
    const ssize_t n = polled > 0 ? read(fromVerifier_, buffer, sizeof buffer) : 0;
    if (n <= 0 || pending_.size() > 4096) {  // late, ended, or not a verdict
      Kill();
      return std::nullopt;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t end = pending_.find('\n');
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return line;
}

// The kill comes first because Stop waits without a limit of its own.
void VerifierProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
  Stop();
}

// The closed input tells the verifier to end, and waitpid then reaps it. Repeating the call does
// nothing, since every field is back at -1.
void VerifierProcess::Stop() {
  if (toVerifier_ >= 0) close(toVerifier_);
  if (fromVerifier_ >= 0) close(fromVerifier_);
  toVerifier_ = fromVerifier_ = -1;
  if (pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

}  // namespace scoreserver
