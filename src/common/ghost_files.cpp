// Ghost file names, and their removal on a career reset.
#include "common/ghost_files.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>
#include <vector>

namespace common {

namespace {

// "ghost", a tag of letters and digits, ".txt", optionally ".part".
bool IsGhostFileName(std::string_view name) {
  // Dropping the suffix first lets a half-written copy pass the same test: "ghostITA.txt.part" is
  // judged as "ghostITA.txt".
  if (name.ends_with(".part")) name.remove_suffix(5);
  if (!name.starts_with("ghost") || !name.ends_with(".txt")) return false;
  // The 9 is "ghost" (5) plus ".txt" (4). The two cannot overlap, so the size is at least 9 here;
  // "ghost.txt" leaves an empty tag and is refused.
  const std::string_view tag = name.substr(5, name.size() - 9);
  return !tag.empty() && std::all_of(tag.begin(), tag.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace

std::filesystem::path GhostFile(const std::filesystem::path& storeFile, const std::string& tag) {
  return storeFile.parent_path() / ("ghost" + tag + ".txt");
}

std::filesystem::path LeaderGhostFile(const std::filesystem::path& storeFile,
                                      const std::string& tag) {
  return storeFile.parent_path() / ("leader" + tag + ".txt");
}

std::filesystem::path GhostPartFile(const std::filesystem::path& ghostFile) {
  std::filesystem::path part = ghostFile;
  // Appends to the file name itself; the / operator would make ".part" an entry inside a folder.
  part += ".part";
  return part;
}

void RemoveGhostFiles(const std::filesystem::path& storeFile) {
  std::error_code error;
  // A store given as a bare file name has an empty parent path, which cannot be listed as a
  // folder.
  const std::filesystem::path folder =
      storeFile.parent_path().empty() ? std::filesystem::path(".") : storeFile.parent_path();
  // Collected first and removed afterwards, so the folder does not change while it is being
  // listed.
  std::vector<std::filesystem::path> ghosts;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && IsGhostFileName(entry.path().filename().string())) {
      ghosts.push_back(entry.path());
    }
  }
  for (const auto& ghost : ghosts) std::filesystem::remove(ghost, error);
}

}  // namespace common
