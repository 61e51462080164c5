// A run's own temporary folder.
#include "app/scratch_folder.h"

#include <stdlib.h>

#include <system_error>

namespace app {

// Makes a uniquely named temporary folder on construction and deletes it with its contents on
// destruction; if making it fails, path_ stays empty and nothing is removed.
ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::string pattern = (temp / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the final name over the X's in pattern.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

}  // namespace app
