// A private folder for one headless run's store.
#include "scratch_folder.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

namespace checkcontent {

// Creates a temp folder whose name joins prefix, process id and a running count, so runs side by
// side stay apart; destruction deletes it with its contents.
ScratchFolder::ScratchFolder(const std::string& prefix) {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // Takes the error instead of letting a destructor throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace checkcontent
