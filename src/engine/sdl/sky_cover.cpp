// Cutting the screen along the horizon's line, so the sky shades only what lies above it.
#include "engine/sdl/sky_cover.h"

#include <cmath>

namespace engine::sdl {

namespace {

constexpr std::array<Vec2, 4> kScreen = {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)};

}  // namespace

SkyCover WholeScreen() {
  SkyCover cover;
  for (const Vec2 corner : kScreen) cover.corners[cover.count++] = corner;
  return cover;
}

SkyCover AboveHorizon(const Mat4& inverseViewProjection, Vec3 cameraPosition, Vec2 viewportSize) {
  // A pixel's view ray goes from the camera through its point on the near plane, p / p.w with
  // p = inverse * (x, y, -1, 1). The ray points up where p.y - camera.y * p.w has the sign of
  // p.w, which is the same all over the near plane; that expression is linear on screen.
  auto nearPoint = [&](Vec2 at) { return inverseViewProjection * Vec4(at, -1.0f, 1.0f); };
  const float side = nearPoint(Vec2(0.0f)).w < 0.0f ? -1.0f : 1.0f;
  auto height = [&](Vec2 at) {
    const Vec4 p = nearPoint(at);
    return (p.y - cameraPosition.y * p.w) * side;
  };
  const float h0 = height(Vec2(0.0f));
  const float perX = height(Vec2(1.0f, 0.0f)) - h0, perY = height(Vec2(0.0f, 1.0f)) - h0;
  // Two pixels' worth below the line, so every pixel that looks even a little up is covered.
  const float margin =
      std::abs(perX) * 4.0f / viewportSize.x + std::abs(perY) * 4.0f / viewportSize.y;
  auto above = [&](Vec2 at) { return h0 + perX * at.x + perY * at.y + margin; };

  SkyCover cover;
  for (std::size_t i = 0; i < kScreen.size(); ++i) {
    const Vec2 a = kScreen[i], b = kScreen[(i + 1) % kScreen.size()];
    const float da = above(a), db = above(b);
    if (da >= 0.0f) cover.corners[cover.count++] = a;
    if ((da >= 0.0f) != (db >= 0.0f)) cover.corners[cover.count++] = a + (b - a) * (da / (da - db));
  }
  if (cover.count < 3) cover.count = 0;
  return cover;
}

}  // namespace engine::sdl
