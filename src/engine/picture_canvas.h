// Pictures drawn on the CPU: RGBA pixels, and an anti-aliased painter of shapes given by their
// signed distance (boxes with or without rounded corners, convex polygons, circles).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, straight (not premultiplied) alpha
};

struct Rgba {
  float r, g, b, a;
};

// Signed distance from a point (x right, y down, in pixels) to a shape's edge: negative inside.
using ShapeDistance = std::function<float(float, float)>;

// Paints into a picture it clears to transparent at `width` × `height`.
class PictureCanvas {
 public:
  PictureCanvas(int width, int height, Picture& out);

  // Paints `color` where `distance` says the shape is, its edge covering pixels in part.
  void Fill(const ShapeDistance& distance, Rgba color);
  // Lays `color` over one pixel with `coverage` (0..1) of its alpha.
  void Blend(int x, int y, Rgba color, float coverage);

  int Width() const { return out_.width; }
  int Height() const { return out_.height; }

 private:
  Picture& out_;
};

namespace shape {

ShapeDistance RoundedBox(float x0, float y0, float x1, float y1, float radius);
ShapeDistance Box(float x0, float y0, float x1, float y1);
// Corners clockwise on the picture (y down).
ShapeDistance ConvexPolygon(std::vector<std::array<float, 2>> corners);
ShapeDistance Circle(float cx, float cy, float radius);

}  // namespace shape

}  // namespace engine
