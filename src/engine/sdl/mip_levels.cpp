// Box-filtered mip levels: alpha-weighted colour for pictures, plain means for coverage.
#include "engine/sdl/mip_levels.h"

#include <algorithm>

namespace engine::sdl {

// Halves a picture by averaging blocks of two by two texels, once for RGBA and once for a single
// channel. Both functions return a new tightly packed vector and set the half sizes, so the result
// can be the source of the next call until 1 by 1 is reached. Sizes must be at least 1.
std::vector<std::uint8_t> HalfSizeLevel(const std::uint8_t* rgba, int width, int height,
                                        int& halfWidth, int& halfHeight) {
  halfWidth = std::max(1, width / 2);
  halfHeight = std::max(1, height / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(halfWidth) * halfHeight * 4);
  for (int y = 0; y < halfHeight; ++y) {
    // The limit matters for a side of length 1, where the same row is read twice. An odd side
    // loses its last line: a height of 5 gives 2 rows, made from rows 0 to 3.
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < halfWidth; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const std::uint8_t* texels[4] = {rgba + (static_cast<std::size_t>(y0) * width + x0) * 4,
                                       rgba + (static_cast<std::size_t>(y0) * width + x1) * 4,
                                       rgba + (static_cast<std::size_t>(y1) * width + x0) * 4,
                                       rgba + (static_cast<std::size_t>(y1) * width + x1) * 4};
      // Four products of 255 * 255 add up to 260100, well within an unsigned.
      unsigned alpha = 0, plain[3] = {0, 0, 0}, weighted[3] = {0, 0, 0};
      for (const std::uint8_t* t : texels) {
        alpha += t[3];
        for (int c = 0; c < 3; ++c) {
          // Weighting by alpha keeps the colour of see-through texels from bleeding in: one opaque
          // texel of red 255 beside three clear black ones gives 65025 / 255 = 255, where a plain
          // mean gives 64.
          weighted[c] += t[c] * t[3];
          plain[c] += t[c];
        }
      }
      std::uint8_t* o = &out[(static_cast<std::size_t>(y) * halfWidth + x) * 4];
      for (int c = 0; c < 3; ++c) {
        // Fully transparent blocks keep their plain mean (nothing shows it, but it stays tidy).
        o[c] = static_cast<std::uint8_t>(alpha > 0 ? (weighted[c] + alpha / 2) / alpha
                                                   : (plain[c] + 2) / 4);
      }
      // Adding 2 before dividing by 4 rounds to nearest: a sum of 255 gives 64, not 63.
      o[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
    }
  }
  return out;
}

// Coverage has no colour to weight, so each output byte is the rounded mean of its block.
std::vector<std::uint8_t> HalfSizeCoverage(const std::uint8_t* coverage, int width, int height,
                                           int& halfWidth, int& halfHeight) {
  halfWidth = std::max(1, width / 2);
  halfHeight = std::max(1, height / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(halfWidth) * halfHeight);
  for (int y = 0; y < halfHeight; ++y) {
    const std::uint8_t* row0 =
        coverage + static_cast<std::size_t>(std::min(2 * y, height - 1)) * width;
    const std::uint8_t* row1 =
        coverage + static_cast<std::size_t>(std::min(2 * y + 1, height - 1)) * width;
    for (int x = 0; x < halfWidth; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const unsigned sum = row0[x0] + row0[x1] + row1[x0] + row1[x1];
      // Two full and two empty texels sum to 510 and give 128.
      out[static_cast<std::size_t>(y) * halfWidth + x] = static_cast<std::uint8_t>((sum + 2) / 4);
    }
  }
  return out;
}

}  // namespace engine::sdl
