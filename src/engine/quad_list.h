// A fixed number of flat coloured quads that game code rewrites while the scene runs: sparks,
// tyre marks. The renderer draws every shown object's quads together, blended, in one call.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace engine {

// Four corners in world space, in order round the quad, and one colour; alpha 0 draws nothing.
struct ColouredQuad {
  std::array<Vec3, 4> corners{};
  Vec4 colour{0.0f};
};

// Made with its capacity and never resized: a long race reuses its slots instead of growing.
class QuadList {
 public:
  explicit QuadList(std::size_t capacity) : quads_(capacity) {}

  std::size_t Capacity() const { return quads_.size(); }
  ColouredQuad& operator[](std::size_t slot) { return quads_[slot]; }
  const ColouredQuad& operator[](std::size_t slot) const { return quads_[slot]; }
  // Slots whose quad would be drawn (alpha above 0).
  std::size_t VisibleCount() const;
  // Every slot empty again (alpha 0).
  void Clear();

 private:
  std::vector<ColouredQuad> quads_;
};

}  // namespace engine
