// The collision world's tree of collider bounds laid flat: made at build time, checked at load.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A box's low x, y, z and high x, y, z.
using BoxBounds = std::array<float, 6>;

// The shape of the world's tree: its inner nodes in preorder (node 0 is the root), each naming
// its two children. A child is an inner node by its index (always past its parent's) or, as
// ~k (a negative number), the k-th collider in the world in scene order. The leaves' bounds say
// which colliders, where and how large, the shape was made for.
struct ColliderTree {
  std::uint32_t leafCount = 0;
  std::vector<std::array<std::int32_t, 2>> children;  // leafCount - 1 of them (none for 0 or 1)
  std::vector<BoxBounds> leafBounds;                  // leafCount of them

  // The bounds of each inner node, as the world holds them; filled by PhysicsWorld::Tree for
  // comparisons, neither written nor read.
  std::vector<BoxBounds> bounds;

  // Null, with `error` saying what is wrong, when the file is missing, cut short, of another
  // version, damaged, or does not describe one tree over all its leaves.
  static std::optional<ColliderTree> Read(const std::filesystem::path& file, std::string& error);
  bool Write(const std::filesystem::path& file) const;

  // Empty when the children make one tree with every leaf once and every leaf has its bounds,
  // else what is wrong.
  std::string Check() const;
};

// A child word naming the k-th leaf, and the leaf a (negative) child word names.
inline std::int32_t LeafChild(std::size_t leaf) {
  return ~static_cast<std::int32_t>(leaf);
}
inline std::size_t LeafOfChild(std::int32_t child) {
  const std::int32_t leaf = ~child;
  return static_cast<std::size_t>(leaf);
}

}  // namespace engine
