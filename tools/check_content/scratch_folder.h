// A private folder for one headless run's store, removed when the run is over.
#pragma once

#include <filesystem>
#include <string>

namespace checkcontent {

// A fresh folder under the system's temporary folder, named `prefix`-PID-N so that runs of one
// process, and of processes side by side, never share one.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace checkcontent
