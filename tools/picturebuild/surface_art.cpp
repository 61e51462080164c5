// Surfaces made pixel by pixel: value noise for the asphalt, a quartic hump for the kerb.
#include "surface_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace picturebuild {

// Fills each picture directly as opaque RGBA bytes: the buffer starts at 255 throughout and the
// loops overwrite only red, green and blue with one shared grey. The asphalt comes from a hash of
// position and seed, without any random state, so each run gives the same pixels. The kerb is a
// plain function of the column.
void DrawAsphalt(engine::Picture& out) {
  constexpr int kSize = 128;
  out.width = out.height = kSize;
  out.rgba.assign(kSize * kSize * 4, 255);
  auto hash = [](int x, int y, int seed) {
    // Unsigned arithmetic wraps on overflow, which the mixing relies on; the low 16 bits are then
    // scaled to 0..1.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
  };
  // Smooth value noise on a lattice of `cells` across the picture, wrapping at its edge.
  auto noise = [&](float x, float y, int cells, int seed) {
    const float fx = x * cells / kSize, fy = y * cells / kSize;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = fx - x0, ty = fy - y0;
    // Eases the blend so that its slope is zero at the lattice points and no creases show there:
    // 0.25 becomes about 0.16, while 0.5 stays 0.5.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // The modulo makes the right edge lead back to the left: with 4 cells, x = 127 lies in cell 3
    // and blends towards cell 4 % 4 = 0.
    auto at = [&](int i, int j) { return hash(i % cells, j % cells, seed); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float patches = noise(x, y, 4, 1) * 0.5f + noise(x, y, 16, 2) * 0.3f;
      const float grain = hash(x, y, 3);
      // `patches` reaches at most 0.8, so v runs from 0.88 to 1.012, and the clamp below keeps the
      // top end from overflowing the byte.
      const float v = 0.88f + 0.09f * patches + 0.06f * grain;
      std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
  }
}

void DrawKerb(engine::Picture& out) {
  constexpr int kSize = 32;
  out.width = out.height = kSize;
  out.rgba.assign(kSize * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The half pixel samples column centres, which keeps both sides alike: columns 0 and 31 give
      // -0.96875 and 0.96875.
      const float across = (x + 0.5f) / kSize * 2 - 1;  // -1 .. 1
      // The fourth power stays nearly flat in the middle and drops near the edges: column 16 gives
      // 255, column 8 gives 252 and column 0 gives 192.
      const float v = 1.0f - 0.28f * across * across * across * across;
      std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(v * 255));
    }
  }
}

}  // namespace picturebuild
