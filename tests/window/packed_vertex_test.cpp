// A mesh vertex packed for the GPU reads back, as GL ES 3 turns normalized components into floats,
// within a step of each packed field of what was merged: normals to 1/511, texture coordinates to
// 1/65535, each component in its own bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/sdl/gpu_mesh.h"

namespace windowtest {
namespace {

// A signed 10-bit field as GL ES 3 reads a normalized one: max(c / 511, -1).
float Signed10At(std::uint32_t bits, int shift) {
  auto c = static_cast<std::int32_t>((bits >> shift) & 0x3ffu);
  if (c >= 512) c -= 1024;
  return std::max(static_cast<float>(c) / 511.0f, -1.0f);
}

TEST(PackedVertex, ReadsBackWithinAStepOfWhatWasMerged) {
  struct Case {
    const char* what;
    engine::sdl::MeshVertex vertex;
    engine::Vec3 normal;  // as read back
    engine::Vec2 uv;
  };
  const Case cases[] = {
      {"up, a corner", {{1.5f, -2, 300}, {0, 1, 0}, {0, 1}}, {0, 1, 0}, {0, 1}},
      {"down and left, the other corner", {{0, 0, 0}, {-1, 0, 0}, {1, 0}}, {-1, 0, 0}, {1, 0}},
      {"a slope, a cap's centre",
       {{0, 0, 0}, {0.6f, -0.48f, -0.64f}, {0.5f, 0.5f}},
       {0.6f, -0.48f, -0.64f},
       {0.5f, 0.5f}},
      {"a side of a 24-sided cylinder",
       {{0, 0, 0}, {0.9659f, 0, 0.2588f}, {1.0f / 24, 1}},
       {0.9659f, 0, 0.2588f},
       {1.0f / 24, 1}},
      {"beyond the ranges: clamped",
       {{0, 0, 0}, {1.2f, -1.5f, 0}, {-0.25f, 1.5f}},
       {1, -1, 0},
       {0, 1}},
  };
  for (const Case& c : cases) {
    const engine::sdl::PackedVertex packed = engine::sdl::PackVertex(c.vertex);
    EXPECT_EQ(packed.position, c.vertex.position) << c.what;
    const engine::Vec3 normal{Signed10At(packed.normal, 0), Signed10At(packed.normal, 10),
                              Signed10At(packed.normal, 20)};
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(normal[axis], c.normal[axis], 0.5f / 511) << c.what << ", axis " << axis;
    }
    EXPECT_EQ(packed.normal >> 30, 0u) << c.what << ": the fourth field stays clear";
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_NEAR(packed.uv[axis] / 65535.0f, c.uv[axis], 0.5f / 65535) << c.what;
    }
  }
}

}  // namespace
}  // namespace windowtest
