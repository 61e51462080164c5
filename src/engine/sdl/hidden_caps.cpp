// Finding the caps of round scenery that lie inside other round scenery.
#include "engine/sdl/hidden_caps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace engine::sdl {

namespace {

// How far outside a solid, in its unit shape's own units, a point may lie and still count as
// on it: the rounding of points placed by one matrix and taken back by another's inverse.
constexpr float kOnSurface = 1e-4f;
// Round shapes are looked up by the ground squares (world units) their boxes cover.
constexpr float kSquare = 8.0f;

bool IsRound(Shape shape) {
  return shape == Shape::Cylinder || shape == Shape::Cone;
}

// A rim point of the unit shape, as shape_meshes lays it out: `step` of `segments` round.
Vec3 RimPoint(int step, int segments, float y) {
  const float a =
      2.0f * std::numbers::pi_v<float> * static_cast<float>(step) / static_cast<float>(segments);
  return {0.5f * std::sin(a), y, 0.5f * std::cos(a)};
}

// Whether a point in a round shape's unit space lies inside or on that shape as drawn (its
// flat sides between the rim points, not the true circle).
bool InsideDrawn(const PlacedShape& solid, Vec3 p) {
  const bool cone = solid.shape == Shape::Cone;
  if (p.y < -0.5f - kOnSurface || p.y > 0.5f + kOnSurface) return false;
  // Most points are settled by the circles round and inside the drawn sides at that height.
  const float rim = cone ? 0.5f * (0.5f - std::min(p.y, 0.5f)) : 0.5f;
  const float across = std::sqrt(p.x * p.x + p.z * p.z);
  if (across > rim + kOnSurface) return false;
  const float inner =
      rim * std::cos(std::numbers::pi_v<float> / static_cast<float>(solid.segments));
  if (across <= inner) return true;
  const Vec3 apex{0.0f, 0.5f, 0.0f};
  for (int i = 0; i < solid.segments; ++i) {
    const Vec3 a = RimPoint(i, solid.segments, -0.5f);
    const Vec3 b = RimPoint(i + 1, solid.segments, -0.5f);
    // The side's outward normal: across the rim edge, leaning up on a cone.
    const Vec3 up = cone ? apex - a : Vec3(0.0f, 1.0f, 0.0f);
    Vec3 normal = glm::normalize(glm::cross(b - a, up));
    if (glm::dot(normal, a + b) < 0.0f) normal = -normal;
    if (glm::dot(p - a, normal) > kOnSurface) return false;
  }
  return true;
}

// A step out of a cap, in its shape's unit space: what lies just beyond a hidden cap is the
// other solid's inside, not the outside of a face the two share (two shapes in one place).
constexpr float kBeyondCap = 1e-3f;

// Whether the cap of `shape` at unit height y (+0.5 the top, -0.5 the bottom) lies inside
// `solid`: its centre and every rim point, since both are convex, with the solid going on
// beyond it.
bool CapInside(const PlacedShape& shape, float y, const PlacedShape& solid) {
  const Mat4 toSolid = glm::inverse(solid.model) * shape.model;
  const float beyond = y + (y > 0.0f ? kBeyondCap : -kBeyondCap);
  if (!InsideDrawn(solid, Vec3(toSolid * Vec4(0.0f, beyond, 0.0f, 1.0f)))) return false;
  for (int i = 0; i < shape.segments; ++i) {
    if (!InsideDrawn(solid, Vec3(toSolid * Vec4(RimPoint(i, shape.segments, y), 1.0f)))) {
      return false;
    }
  }
  return true;
}

// The ground squares a round shape's box covers.
template <typename Visit>
void ForSquares(const Mat4& model, Visit visit) {
  Vec3 low{1e30f}, high{-1e30f};
  for (int corner = 0; corner < 8; ++corner) {
    const Vec4 local{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                     corner & 4 ? 0.5f : -0.5f, 1.0f};
    const Vec3 world = Vec3(model * local);
    low = glm::min(low, world);
    high = glm::max(high, world);
  }
  for (int x = static_cast<int>(std::floor(low.x / kSquare));
       x <= static_cast<int>(std::floor(high.x / kSquare)); ++x) {
    for (int z = static_cast<int>(std::floor(low.z / kSquare));
         z <= static_cast<int>(std::floor(high.z / kSquare)); ++z) {
      visit(std::pair{x, z});
    }
  }
}

}  // namespace

std::vector<RoundCaps> ShownCaps(const std::vector<PlacedShape>& shapes) {
  std::vector<RoundCaps> caps(shapes.size());
  std::map<std::pair<int, int>, std::vector<std::size_t>> bySquare;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (!IsRound(shapes[i].shape)) continue;
    ForSquares(shapes[i].model, [&](std::pair<int, int> square) { bySquare[square].push_back(i); });
  }
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const PlacedShape& shape = shapes[i];
    if (!IsRound(shape.shape)) continue;
    std::vector<std::size_t> near;
    ForSquares(shape.model, [&](std::pair<int, int> square) {
      for (std::size_t other : bySquare[square]) {
        if (other != i) near.push_back(other);
      }
    });
    auto hidden = [&](float y) {
      for (std::size_t other : near) {
        if (CapInside(shape, y, shapes[other])) return true;
      }
      return false;
    };
    // A cone has no top: its base is its bottom cap.
    if (shape.shape == Shape::Cylinder) caps[i].top = !hidden(0.5f);
    caps[i].bottom = !hidden(-0.5f);
  }
  return caps;
}

}  // namespace engine::sdl
