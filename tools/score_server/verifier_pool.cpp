// The verifier workers: a job taken, its replay written to a private file, the verifier run in a
// process of its own and bounded in time, the verdict kept.
#include "verifier_pool.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

extern char** environ;

namespace scoreserver {
namespace {

// A temporary file holding one replay, removed when it goes out of scope.
class ReplayFile {
 public:
  explicit ReplayFile(const std::string& text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tiltrace-job-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = write(fd, text.data() + written, text.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    close(fd);
    if (written == text.size())
      path_ = pattern;
    else
      std::remove(pattern.c_str());
  }
  ~ReplayFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// What the program printed on standard output before it ended, and how it ended; nothing when
// it could not be started or ran past `limit` (then it is killed).
struct ProgramRun {
  std::string out;
  int exitCode = -1;
};

std::optional<ProgramRun> RunProgram(std::vector<std::string> args,
                                     std::chrono::milliseconds limit) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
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
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return std::nullopt;
  }
  ProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool overdue = false;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      overdue = true;
      break;
    }
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    char buffer[512];
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the program closed its output: it is ending
    if (run.out.size() < 4096) run.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  if (overdue) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (overdue) return std::nullopt;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

}  // namespace

Verdict VerifyReplay(const VerifierSettings& settings, const std::string& replay,
                     std::int64_t claimed, std::chrono::milliseconds limit) {
  ReplayFile file(replay);
  if (file.Path().empty()) return {false, "cannot write the replay to a temporary file"};
  std::vector<std::string> args{settings.program};
  if (!settings.content.empty()) args.insert(args.end(), {"--content", settings.content});
  args.push_back(file.Path());
  const std::optional<ProgramRun> run = RunProgram(std::move(args), limit);
  if (!run) return {false, "the verifier " + settings.program + " did not start or run to its end"};
  const std::string line = FirstLine(run->out);
  long long ticks = 0;
  char rest = 0;
  if (run->exitCode == 0 && std::sscanf(line.c_str(), "won %lld%c", &ticks, &rest) == 1) {
    if (ticks == claimed) return {true, {}};
    return {false, "the race driven again was won in " + std::to_string(ticks) +
                       " ticks; the write says " + std::to_string(claimed)};
  }
  return {false,
          line.empty() ? "the verifier ended with code " + std::to_string(run->exitCode) : line};
}

VerifierPool::VerifierPool(ScoreStore& store, VerifierSettings settings, LogLine log)
    : store_(store), settings_(std::move(settings)), log_(std::move(log)) {
  for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this] { Work(); });
}

VerifierPool::~VerifierPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void VerifierPool::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  wake_.notify_one();
}

void VerifierPool::Work() {
  unsigned seen = 0;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      seen = wakes_;
    }
    std::optional<ReplayJob> job;
    std::string error;
    if (!store_.TakeReplayJob(settings_.lease, job, error)) {
      log_("verifier: cannot take a job: " + error);
    } else if (job) {
      // A verifier run past the lease would see its job taken again: it ends before then.
      const Verdict verdict =
          VerifyReplay(settings_, job->replay, job->write.time, settings_.lease / 2);
      const std::string what = "replay of " + job->write.track + " " +
                               std::to_string(job->write.time) + " by \"" + job->write.user +
                               "\" (" + job->write.device + ")";
      log_("verifier: " + what + (verdict.verified ? ": verified" : ": failed: " + verdict.reason));
      if (!store_.FinishReplayJob(job->id, verdict.verified, verdict.reason, error)) {
        log_("verifier: cannot keep the verdict on the " + what + ": " + error);
      }
      continue;  // another job may be waiting
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, settings_.idlePoll, [&] { return stopping_ || wakes_ != seen; });
  }
}

}  // namespace scoreserver
