// The widgets' quads of one frame, gathered into as few draw calls as the drawing order allows.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace engine::sdl {

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Vec4 color;
};

// Quads that share a texture go into one batch. A quad may join a batch made earlier than the
// last one when it overlaps nothing in the batches after that one: the frame then looks as if
// every quad were drawn in the order given, with fewer switches of texture and program.
class UiBatches {
 public:
  // The "texture" of quads of one colour, drawn without a picture (no GL name is this).
  static constexpr unsigned kSolid = ~0u;

  struct Batch {
    unsigned texture = kSolid;
    // Sampled from the picture's largest level alone (bilinear) rather than between two levels.
    bool oneLevel = false;
    std::vector<UiVertex> vertices;  // six a quad: two triangles
    // The box round every quad (left, top, right, bottom): most quads of a frame miss most
    // batches' boxes, and are then not tested against each of their quads.
    Vec4 bounds{0.0f};
  };

  void Clear();
  void Add(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
           Vec4 color, unsigned texture, bool oneLevel = false);

  // The batches in use, in drawing order; those past the count keep their storage for later.
  const std::vector<Batch>& All() const { return batches_; }
  std::size_t Count() const { return used_; }

 private:
  static bool Overlaps(const Batch& batch, float x0, float y0, float x1, float y1);

  std::vector<Batch> batches_;
  std::size_t used_ = 0;
};

}  // namespace engine::sdl
