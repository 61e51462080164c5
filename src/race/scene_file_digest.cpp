// The scene file's digest, remembered by file, size and modification time.
#include "race/scene_file_digest.h"

#include <map>
#include <mutex>
#include <system_error>

#include "race/replay_format.h"

namespace race {

namespace {

// What the file looked like when it was hashed; the digest holds as long as both size and time
// match.
struct Hashed {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  std::string digest;
};

}  // namespace

std::string SceneFileDigest(const std::filesystem::path& file) {
  static std::mutex guard;
  static std::map<std::filesystem::path, Hashed> hashed;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // Taken before hashing, so a file that changes during the read is stored under its old stamp and
  // hashed again next time.
  const std::filesystem::file_time_type modified =
      error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(file, error);
  // Held through the hashing too, so two threads asking for the same file do not both read it.
  const std::lock_guard<std::mutex> lock(guard);
  if (!error) {
    const auto known = hashed.find(file);
    if (known != hashed.end() && known->second.size == size && known->second.modified == modified)
      return known->second.digest;
  }
  std::string digest = FileContentDigest(file);
  if (!error) hashed[file] = {size, modified, digest};
  return digest;
}

}  // namespace race
