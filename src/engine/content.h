// Where content lives: scene files and pictures, searched through the content folders in order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ContentLibrary {
 public:
  explicit ContentLibrary(std::vector<std::filesystem::path> roots);

  // content-root/scenes/NAME.json of the first root that has it.
  std::optional<std::filesystem::path> SceneFile(const std::string& name) const;
  // content-root/scenes/NAME.scene, the compact form made at build time, of the first root that
  // has it.
  std::optional<std::filesystem::path> CompactSceneFile(const std::string& name) const;
  // content-root/scenes/NAME.tree, the shape of the scene's collider tree made at build time, of
  // the first root that has it.
  std::optional<std::filesystem::path> ColliderTreeFile(const std::string& name) const;
  // Every scene name, sorted, without duplicates.
  std::vector<std::string> SceneNames() const;
  // A file relative to a content root (pictures), or nothing.
  std::optional<std::filesystem::path> Resolve(const std::string& relative) const;
  const std::vector<std::filesystem::path>& Roots() const { return roots_; }

 private:
  std::vector<std::filesystem::path> roots_;
};

}  // namespace engine
