// Content folders: scene files and pictures.
#include "engine/content.h"

#include <algorithm>
#include <set>

namespace engine {

namespace fs = std::filesystem;

// The order of the roots is their priority: the file lookups return the first hit, so a file in an
// earlier folder hides one of the same name in a later folder.
ContentLibrary::ContentLibrary(std::vector<fs::path> roots) : roots_(std::move(roots)) {}

namespace {

// `extension` carries its dot and is appended as text, so a dot inside the name survives: "a.b"
// with ".json" looks for "a.b.json".
std::optional<fs::path> FindScene(const std::vector<fs::path>& roots, const std::string& name,
                                  const char* extension) {
  // Scene names are plain names: nothing that could walk out of the scenes folder.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.') {
    return std::nullopt;
  }
  for (const fs::path& root : roots) {
    fs::path candidate = root / "scenes" / (name + extension);
    // With an error code the check does not throw: a missing or unreadable folder counts as not
    // found, and the next root is tried.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> ContentLibrary::SceneFile(const std::string& name) const {
  return FindScene(roots_, name, ".json");
}

std::optional<fs::path> ContentLibrary::CompactSceneFile(const std::string& name) const {
  return FindScene(roots_, name, ".scene");
}

std::optional<fs::path> ContentLibrary::ColliderTreeFile(const std::string& name) const {
  return FindScene(roots_, name, ".tree");
}

std::vector<std::string> ContentLibrary::SceneNames() const {
  // The set both sorts the names and merges a scene present in several roots.
  std::set<std::string> names;
  for (const fs::path& root : roots_) {
    std::error_code ec;
    fs::directory_iterator it(root / "scenes", ec), end;
    // A root without a scenes folder sets `ec` and is skipped; an error midway ends that root's
    // listing but keeps the names already found.
    for (; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == ".json") names.insert(it->path().stem().string());
    }
  }
  return {names.begin(), names.end()};
}

std::optional<fs::path> ContentLibrary::Resolve(const std::string& relative) const {
  const fs::path rel(relative);
  // Joining a root with an absolute path would drop the root altogether.
  if (rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel) {
    // Whole parts are compared, so "a/../b.png" is refused while "a..b.png" passes.
    if (part == "..") return std::nullopt;
  }
  for (const fs::path& root : roots_) {
    fs::path candidate = root / rel;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace engine
