// The parts of a stretched picture a widget must draw: clear stretches left out, one-colour
// stretches drawn without fetching a texel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine::sdl {

// A rectangle of the picture in texture coordinates (v down the rows). A solid one is `colour`
// (0..1) wherever it is sampled; any other holds texels that differ.
struct CoverPart {
  Vec4 uv;  // u0, v0, u1, v1
  bool solid = false;
  Vec4 colour{0.0f};
};

// A picture cut into small cells, each found clear, of one colour or mixed, including the texels
// around it that filtering reads; runs of alike cells are joined into rectangles. How far
// filtering reaches depends on the mip levels it reads, so there is one cover per reach.
class PictureCover {
 public:
  // Level 0: a picture sampled from its largest level alone (drawn at or above its size, or
  // through a one-level sampler); level n: trilinear filtering reading levels n - 1 and n.
  static constexpr int kLevels = 4;

  PictureCover(const std::uint8_t* rgba, int width, int height);

  // The parts to draw, in no particular order (none overlaps another); empty for a clear
  // picture. Null past the last level: a picture drawn that small is drawn whole.
  const std::vector<CoverPart>* Parts(int level) const;

  // The level whose texels filtering reads for a picture drawn at `texelsPerPixel` of its full
  // size's texels a pixel (one level alone when `oneLevel`).
  static int LevelFor(float texelsPerPixel, bool oneLevel);

 private:
  std::array<std::vector<CoverPart>, kLevels> parts_;
};

}  // namespace engine::sdl
