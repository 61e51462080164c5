// The shape painter: each pixel covered by how far inside the shape its centre lies.
#include "engine/picture_canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

// Shape functions return closures holding their own copy of the geometry. Fill evaluates one at
// every pixel, and Blend composites the result in place over what earlier calls left, so later
// fills lie on top. The canvas keeps only a reference, so the caller's picture must outlive it.
PictureCanvas::PictureCanvas(int width, int height, Picture& out) : out_(out) {
  out_.width = width;
  out_.height = height;
  out_.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

void PictureCanvas::Fill(const ShapeDistance& distance, Rgba color) {
  for (int y = 0; y < out_.height; ++y) {
    for (int x = 0; x < out_.width; ++x) {
      const float d = distance(x + 0.5f, y + 0.5f);
      // The edge fades over one pixel: d = -0.5 gives 1, d = 0.25 gives 0.25, d = 0.5 gives 0.
      const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (coverage > 0.0f) Blend(x, y, color, coverage);
    }
  }
}

void PictureCanvas::Blend(int x, int y, Rgba c, float coverage) {
  std::uint8_t* p = &out_.rgba[(static_cast<std::size_t>(y) * out_.width + x) * 4];
  const float srcA = c.a * coverage;
  const float dstA = p[3] / 255.0f;
  const float outA = srcA + dstA * (1.0f - srcA);
  auto mix = [&](int i, float src) {
    const float dst = p[i] / 255.0f;
    // Dividing by outA keeps alpha straight: white at alpha 0.5 over a transparent pixel stays
    // 1.0, not 0.5.
    const float v = outA > 0 ? (src * srcA + dst * dstA * (1.0f - srcA)) / outA : 0.0f;
    p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  mix(0, c.r);
  mix(1, c.g);
  mix(2, c.b);
  p[3] = static_cast<std::uint8_t>(std::lround(outA * 255.0f));
}

namespace shape {

ShapeDistance RoundedBox(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The box shrinks by r here and the final subtraction grows it back, rounding the corners; r
    // must not exceed half the shorter side.
    const float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // At most one of the first two terms is non-zero: outside or inside the shrunken box.
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

ShapeDistance Box(float x0, float y0, float x1, float y1) {
  return RoundedBox(x0, y0, x1, y1, 0.0f);
}

ShapeDistance ConvexPolygon(std::vector<std::array<float, 2>> corners) {
  return [corners = std::move(corners)](float x, float y) {
    float d = -1e9f;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const auto& a = corners[i];
      const auto& b = corners[(i + 1) % corners.size()];
      const float ex = b[0] - a[0], ey = b[1] - a[1];
      const float len = std::hypot(ex, ey);
      // Outward normal of a clockwise edge on a y-down picture.
      const float nx = ey / len, ny = -ex / len;
      // The largest edge distance wins, so corners stay sharp. Neighbouring corners must differ,
      // as len divides.
      d = std::max(d, (x - a[0]) * nx + (y - a[1]) * ny);
    }
    return d;
  };
}

ShapeDistance Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

}  // namespace shape

}  // namespace engine
