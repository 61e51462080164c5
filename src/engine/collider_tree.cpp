// The collider tree's file: a 24-byte header, two little-endian 32-bit children a node, then six
// 32-bit floats a leaf.
#include "engine/collider_tree.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Saves a collider tree as a header and two raw arrays, and loads it back only if it passes a
// chain of tests. Write copies the arrays as they lie in memory, so the format is that of a
// little-endian machine. Read tests the magic, version, file size, checksum and finally the tree's
// shape through Check, each step relying on the ones before it. The first failure ends the load
// with its reason in the error text.
constexpr char kMagic[8] = {'T', 'I', 'L', 'T', 'T', 'R', 'E', 'E'};
// Read accepts this number alone, so raising it turns away the files already built.
constexpr std::uint32_t kVersion = 1;

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t leafCount;
  std::uint32_t nodeCount;
  std::uint32_t checksum;  // FNV-1a (32 bits) of the children and the leaves' bounds
};
static_assert(sizeof(Header) == 24, "the header is laid out without padding");

using Children = std::array<std::int32_t, 2>;

// Takes the hash so far, so calls can be chained over several arrays; an empty array leaves it
// unchanged. The product wraps at 32 bits by design.
template <class T>
std::uint32_t Fnv1a(std::uint32_t hash, const std::vector<T>& values) {
  const auto* p = reinterpret_cast<const unsigned char*>(values.data());
  for (std::size_t i = 0; i < values.size() * sizeof(T); ++i) hash = (hash ^ p[i]) * 16777619u;
  return hash;
}

// The header's counts are not hashed. Three nodes take the same 24 bytes as one leaf, so a wrong
// pair of counts can pass the size test, but Check then finds the wrong number of nodes.
std::uint32_t Checksum(const ColliderTree& tree) {
  return Fnv1a(Fnv1a(2166136261u, tree.children), tree.leafBounds);
}

}  // namespace

bool ColliderTree::Write(const std::filesystem::path& file) const {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  // The count comes from the field, not from the array: if leafBounds has another size, Read will
  // refuse the file.
  header.leafCount = leafCount;
  header.nodeCount = static_cast<std::uint32_t>(children.size());
  header.checksum = Checksum(*this);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(children.data()),
            static_cast<std::streamsize>(children.size() * sizeof(Children)));
  out.write(reinterpret_cast<const char*>(leafBounds.data()),
            static_cast<std::streamsize>(leafBounds.size() * sizeof(BoxBounds)));
  // A stream keeps its failed state, so this one test covers the opening, the three writes and the
  // flush.
  return static_cast<bool>(out.flush());
}

std::optional<ColliderTree> ColliderTree::Read(const std::filesystem::path& file,
                                               std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  Header header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  if (!in || std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
    error = "not a collider tree file";
    return std::nullopt;
  }
  if (header.version != kVersion) {
    error = "of version " + std::to_string(header.version) + " where this game reads " +
            std::to_string(kVersion);
    return std::nullopt;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // Widened before multiplying, so large counts do not wrap at 32 bits. A tree of 3 leaves and 2
  // nodes needs 24 + 16 + 72 = 112 bytes.
  const std::uintmax_t expected = sizeof header +
                                  std::uintmax_t{header.nodeCount} * sizeof(Children) +
                                  std::uintmax_t{header.leafCount} * sizeof(BoxBounds);
  // Has to come before the resizes below, or a damaged count could ask for gigabytes of memory.
  if (ec || size != expected) {
    error = "cut short or padded (" + std::to_string(size) + " bytes where its header says " +
            std::to_string(expected) + ")";
    return std::nullopt;
  }
  ColliderTree tree;
  tree.leafCount = header.leafCount;
  tree.children.resize(header.nodeCount);
  tree.leafBounds.resize(header.leafCount);
  in.read(reinterpret_cast<char*>(tree.children.data()),
          static_cast<std::streamsize>(tree.children.size() * sizeof(Children)));
  in.read(reinterpret_cast<char*>(tree.leafBounds.data()),
          static_cast<std::streamsize>(tree.leafBounds.size() * sizeof(BoxBounds)));
  if (!in) {
    error = "cannot be read to its end";
    return std::nullopt;
  }
  if (Checksum(tree) != header.checksum) {
    error = "damaged (its checksum does not match)";
    return std::nullopt;
  }
  // A matching checksum shows only that the bytes are as written, not that they form a tree. On
  // success this also clears the caller's error text.
  error = tree.Check();
  if (!error.empty()) return std::nullopt;
  return tree;
}

// Children after their parent, each inner node but the root and each leaf named exactly once:
// with leafCount - 1 inner nodes that is one tree, and a walk from the root meets everything.
std::string ColliderTree::Check() const {
  // The case of 0 leaves is kept apart because 0 - 1 would wrap to a huge unsigned number.
  const std::size_t expectedNodes = leafCount > 1 ? leafCount - 1 : 0;
  if (children.size() != expectedNodes) {
    return std::to_string(children.size()) + " inner nodes for " + std::to_string(leafCount) +
           " leaves";
  }
  if (leafBounds.size() != leafCount) {
    return std::to_string(leafBounds.size()) + " leaf boxes for " + std::to_string(leafCount) +
           " leaves";
  }
  for (std::size_t leaf = 0; leaf < leafBounds.size(); ++leaf) {
    const BoxBounds& box = leafBounds[leaf];
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // NaN compares false with everything, so the order test alone would let it through. Equal
      // ends pass: a flat box is allowed.
      if (!std::isfinite(box[axis]) || !std::isfinite(box[axis + 3]) || box[axis] > box[axis + 3]) {
        return "leaf " + std::to_string(leaf) + " has no box";
      }
    }
  }
  std::vector<bool> nodeSeen(children.size(), false);
  std::vector<bool> leafSeen(leafCount, false);
  for (std::size_t node = 0; node < children.size(); ++node) {
    for (const std::int32_t child : children[node]) {
      if (child >= 0) {
        const auto index = static_cast<std::size_t>(child);
        // An index at or below its parent's would allow a cycle, and this also keeps the root, 0,
        // from being anyone's child. The range test guards the lookup in nodeSeen after it.
        if (index <= node || index >= children.size() || nodeSeen[index]) {
          return "node " + std::to_string(node) + " names inner node " + std::to_string(child) +
                 " out of order or twice";
        }
        nodeSeen[index] = true;
      } else {
        // The complement turns -1 into leaf 0 and -3 into leaf 2.
        const std::size_t leaf = LeafOfChild(child);
        if (leaf >= leafCount || leafSeen[leaf]) {
          return "node " + std::to_string(node) + " names leaf " + std::to_string(leaf) +
                 " out of range or twice";
        }
        leafSeen[leaf] = true;
      }
    }
  }
  // Nothing has to look for unnamed leaves. With 3 leaves, 2 nodes hold 4 child words, and without
  // repeats these can only be inner node 1 and the 3 leaves.
  return {};
}

}  // namespace engine
