// Mip levels of RGBA pictures and of coverage maps made on the CPU (a software GPU's own mipmap
// pass is slow).
#pragma once

#include <cstdint>
#include <vector>

namespace engine::sdl {

// The next smaller mip level of a `width` × `height` RGBA picture: half the size (at least 1),
// each pixel the alpha-weighted mean of the up to 2 × 2 pixels it covers, so transparent
// pixels lend no colour to the edges of what is drawn.
std::vector<std::uint8_t> HalfSizeLevel(const std::uint8_t* rgba, int width, int height,
                                        int& halfWidth, int& halfHeight);

// The next smaller mip level of a one-channel coverage map: each value the mean of the up to
// 2 × 2 values it covers.
std::vector<std::uint8_t> HalfSizeCoverage(const std::uint8_t* coverage, int width, int height,
                                           int& halfWidth, int& halfHeight);

}  // namespace engine::sdl
