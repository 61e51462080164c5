// The verifier workers: a job taken, its replay written to a private file, handed to the worker
// verifier process and answered within a bound, the verdict kept.
#include "verifier_pool.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace scoreserver {
namespace {

// A temporary file holding one replay, removed when it goes out of scope.
class ReplayFile {
 public:
  // Failure is shown by an empty Path(), not by an exception. mkstemp fills in the X's in place,
  // so the pattern must be a writable string, and it creates the file open to its owner alone.
  explicit ReplayFile(const std::string& text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tiltrace-job-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A partly
    // written file is removed and never offered to the verifier.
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
  // A copy would remove the same file a second time, possibly while the other object still needs
  // it.
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::vector<std::string> VerifierCommand(const VerifierSettings& settings) {
  std::vector<std::string> command{settings.program};
  if (!settings.content.empty()) command.insert(command.end(), {"--content", settings.content});
  return command;
}

// The file lives until this function returns, so it is there while the verifier works on it. A
// failed verdict carries its reason.
Verdict VerifyReplay(VerifierProcess& verifier, const std::string& program,
                     const std::string& replay, std::int64_t claimed,
                     std::chrono::milliseconds limit) {
  ReplayFile file(replay);
  if (file.Path().empty()) return {false, "cannot write the replay to a temporary file"};
  const std::optional<std::string> line = verifier.Ask(file.Path(), limit);
  if (!line) return {false, "the verifier " + program + " did not start or did not answer"};
  long long ticks = 0;
  char rest = 0;
  // The %c catches trailing text: "won 480000000" converts one value and is accepted, while "won
  // 480000000x" converts two and falls through, making the whole line the reason.
  if (std::sscanf(line->c_str(), "won %lld%c", &ticks, &rest) == 1) {
    if (ticks == claimed) return {true, {}};
    return {false, "the race driven again was won in " + std::to_string(ticks) +
                       " ticks; the write says " + std::to_string(claimed)};
  }
  return {false, *line};
}

VerifierPool::VerifierPool(ScoreStore& store, VerifierSettings settings, LogLine log)
    : store_(store), settings_(std::move(settings)), log_(std::move(log)) {
  // Started in the constructor's body, when the members that Work uses are already initialised.
  for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this] { Work(); });
}

// A worker looks at stopping_ only between jobs, so the join waits for a verification under way to
// end and its verdict to be stored.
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
  // One verifier process object per thread, kept from job to job, so workers do not share one.
  VerifierProcess verifier(VerifierCommand(settings_));
  unsigned seen = 0;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      // Noted before the store is asked. A Wake that arrives during the take makes wakes_ differ
      // from `seen`, so the wait below ends at once and the new job is not missed.
      seen = wakes_;
    }
    std::optional<ReplayJob> job;
    std::string error;
    if (!store_.TakeReplayJob(settings_.lease, job, error)) {
      log_("verifier: cannot take a job: " + error);
    } else if (job) {
      // A verifier run past the lease would see its job taken again: it ends before then.
      const Verdict verdict = VerifyReplay(verifier, settings_.program, job->replay,
                                           job->write.time, settings_.lease / 2);
      const std::string what = "replay of " + job->write.track + " " +
                               std::to_string(job->write.time) + " by \"" + job->write.user +
                               "\" (" + job->write.device + ")";
      log_("verifier: " + what + (verdict.verified ? ": verified" : ": failed: " + verdict.reason));
      if (!store_.FinishReplayJob(job->id, verdict.verified, verdict.reason, error)) {
        // The job stays 'running' in the store, so it can be taken again once its lease has
        // passed.
        log_("verifier: cannot keep the verdict on the " + what + ": " + error);
      }
      continue;  // another job may be waiting
    }
    std::unique_lock lock(mutex_);
    // Reached when no job was waiting or the take failed, so a failing database is not asked in a
    // tight loop. The timeout also finds jobs queued by other processes, which do not call Wake
    // here, and jobs whose lease ran out.
    wake_.wait_for(lock, settings_.idlePoll, [&] { return stopping_ || wakes_ != seen; });
  }
}

}  // namespace scoreserver
