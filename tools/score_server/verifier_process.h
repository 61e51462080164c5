// One tiltrace_replay_verifier kept running (--serve): a replay file's path in, its verdict line
// out, each answer bounded in time; a verifier that fails or runs late is killed and the next
// question starts a fresh one.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace scoreserver {

class VerifierProcess {
 public:
  // `command` is the program and its arguments before --serve.
  explicit VerifierProcess(std::vector<std::string> command) : command_(std::move(command)) {}
  ~VerifierProcess() { Stop(); }
  VerifierProcess(const VerifierProcess&) = delete;
  VerifierProcess& operator=(const VerifierProcess&) = delete;

  // The verdict line on the replay in `file`; nothing when the verifier could not be started,
  // ended, or did not answer within `limit` (it is then killed).
  std::optional<std::string> Ask(const std::string& file, std::chrono::milliseconds limit);
  // Closes the verifier's input and waits for it to end.
  void Stop();

 private:
  bool Start();
  void Kill();

  std::vector<std::string> command_;
  pid_t pid_ = -1;
  int toVerifier_ = -1;
  int fromVerifier_ = -1;
  std::string pending_;  // read past the last answer's line break
};

}  // namespace scoreserver
