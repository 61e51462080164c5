// The workers that drive uploaded replays again: each takes a job from the store, hands it to
// its own replay verifier process, and marks the write verified or failed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"
#include "verifier_process.h"

namespace scoreserver {

struct VerifierSettings {
  std::string program;                      // tiltrace_replay_verifier
  std::string content;                      // --content for it; empty: none
  int workers = 0;                          // jobs run at once
  std::chrono::milliseconds lease{60000};   // a taken job goes to another taker after this
  std::chrono::milliseconds idlePoll{250};  // how often an idle worker looks for new jobs
};

// What driving a replay again showed, and the time the write claims.
struct Verdict {
  bool verified = false;
  std::string reason;  // why not, for the store and the log
};

// The verifier's command for these settings, before --serve.
std::vector<std::string> VerifierCommand(const VerifierSettings& settings);

// Hands `replay` to `verifier` (`program`, for the reason of a failure), waits at most `limit`
// for its verdict and compares the time it reports with `claimed`: verified only when the race
// driven again was won in exactly that many ticks.
Verdict VerifyReplay(VerifierProcess& verifier, const std::string& program,
                     const std::string& replay, std::int64_t claimed,
                     std::chrono::milliseconds limit);

class VerifierPool {
 public:
  using LogLine = std::function<void(const std::string&)>;
  VerifierPool(ScoreStore& store, VerifierSettings settings, LogLine log);
  // Stops taking jobs and waits for the running ones (each is bounded by the lease).
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  // A job was queued: an idle worker looks at once instead of at its next poll.
  void Wake();

 private:
  void Work();

  ScoreStore& store_;
  VerifierSettings settings_;
  LogLine log_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  unsigned wakes_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace scoreserver
