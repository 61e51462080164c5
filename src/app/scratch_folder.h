// A folder of a run's own under the system's temporary folder, removed when the run ends.
#pragma once

#include <filesystem>
#include <string>

namespace app {

// Made by mkdtemp as `prefix`-XXXXXX (only this user may enter it), so runs of one process, and
// of processes side by side, never share one.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "tiltrace-run");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Empty when no folder could be made.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace app
