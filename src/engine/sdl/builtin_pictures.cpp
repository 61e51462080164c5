// A tiny anti-aliased rasterizer (distance-based coverage) and the built-in pictures made with it.
#include "engine/sdl/builtin_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/sdl/font.h"

namespace engine::sdl {

namespace {

// Draws the named built-in pictures in software, pixel by pixel, into a Picture's byte buffer.
// DrawBuiltinPicture picks a size and a routine for the name; most routines pass signed-distance
// functions to Canvas, which turns distance into edge coverage and blends each shape over what is
// already there, so the order of the Fill calls decides what lies on top. The asphalt and kerb
// surfaces skip Canvas and write their bytes straight from a formula. Colours here are floats from
// 0 to 1 with straight alpha, turned into bytes as they are stored.
struct Rgba {
  float r, g, b, a;
};

// Holds a reference to the caller's Picture, which must outlive the canvas. Making a canvas sizes
// that picture and clears it to fully transparent, so whatever a routine does not paint stays
// see-through.
class Canvas {
 public:
  Canvas(int width, int height, Picture& out) : out_(out) {
    out_.width = width;
    out_.height = height;
    out_.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  }

  // Paints `color` where `distance(x, y)` (negative inside, in pixels) says the shape is.
  void Fill(const std::function<float(float, float)>& distance, Rgba color) {
    for (int y = 0; y < out_.height; ++y) {
      for (int x = 0; x < out_.width; ++x) {
        // The distance is taken at the pixel's centre, hence the added half. Coverage falls from 1
        // at half a pixel inside the edge to 0 at half a pixel outside: d = -0.5 gives 1, d = 0
        // gives 0.5, d = 0.3 gives 0.2. Distance functions must therefore be in true pixels near
        // their edge, or the edge turns blurred or jagged.
        const float d = distance(x + 0.5f, y + 0.5f);
        const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
        if (coverage > 0.0f) Blend(x, y, color, coverage);
      }
    }
  }

  // Lays the colour over the stored pixel with the usual "over" rule for straight alpha. There is
  // no bounds check, so x and y must already lie on the canvas.
  void Blend(int x, int y, Rgba c, float coverage) {
    std::uint8_t* p = &out_.rgba[(static_cast<std::size_t>(y) * out_.width + x) * 4];
    const float srcA = c.a * coverage;
    const float dstA = p[3] / 255.0f;
    const float outA = srcA + dstA * (1.0f - srcA);
    auto mix = [&](int i, float src) {
      const float dst = p[i] / 255.0f;
      // Dividing by the resulting alpha keeps the colour unpremultiplied. White at half coverage
      // on an empty pixel stays white with alpha 128, so edges get no dark fringe; on opaque black
      // it gives grey 128 with alpha 255. The test avoids 0/0 when both alphas are zero.
      const float v = outA > 0 ? (src * srcA + dst * dstA * (1.0f - srcA)) / outA : 0.0f;
      p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    mix(0, c.r);
    mix(1, c.g);
    mix(2, c.b);
    p[3] = static_cast<std::uint8_t>(std::lround(outA * 255.0f));
  }

  int Width() const { return out_.width; }
  int Height() const { return out_.height; }

 private:
  Picture& out_;
};

// Signed distances, in pixels.
std::function<float(float, float)> RoundedRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The box is shrunk by r on each side, then r is taken off the distance to that inner box,
    // which rounds the corners. For a 64 by 64 box with r = 16 the inner half size is 16: the
    // middle of the left edge gives 16 - 16 = 0, the sharp corner gives 22.6 - 16 = 6.6 and so
    // falls outside. r must not exceed half the shorter side, or the half size goes negative.
    const float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The first term is zero inside the inner box and the second is zero outside it, so the
    // distance stays continuous across the two cases.
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
  };
}

std::function<float(float, float)> Rect(float x0, float y0, float x1, float y1) {
  // With a radius of zero the corners stay square. Sides on whole pixels come out crisp, since the
  // nearest pixel centre is half a pixel inside and gets full coverage.
  return RoundedRect(x0, y0, x1, y1, 0.0f);
}

// A convex polygon given clockwise on screen (y down).
std::function<float(float, float)> Polygon(std::vector<std::array<float, 2>> points) {
  // Takes the largest of the signed distances to the edges' lines, so a point is inside only when
  // it is behind every edge. This holds for convex shapes alone. Points in the opposite order
  // would turn the normals inward, and two equal neighbouring points would divide by a zero
  // length.
  return [points = std::move(points)](float x, float y) {
    float d = -1e9f;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto& a = points[i];
      const auto& b = points[(i + 1) % points.size()];
      const float ex = b[0] - a[0], ey = b[1] - a[1];
      const float len = std::hypot(ex, ey);
      // Outward normal of a clockwise edge on a y-down screen.
      const float nx = ey / len, ny = -ex / len;
      d = std::max(d, (x - a[0]) * nx + (y - a[1]) * ny);
    }
    return d;
  };
}

void Badge(Canvas& c, const Font* font, const char* word, Rgba color) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  // Three nested boxes, back to front: a translucent dark border, the badge's colour, and a
  // lighter face. The radius shrinks with the inset so that the corners stay roughly parallel.
  c.Fill(RoundedRect(2, 2, w - 2, h - 2, h * 0.25f), {0.05f, 0.05f, 0.05f, 0.55f});
  c.Fill(RoundedRect(6, 6, w - 6, h - 6, h * 0.22f), color);
  c.Fill(RoundedRect(14, 14, w - 14, h - 14, h * 0.16f),
         {std::min(color.r + 0.15f, 1.0f), std::min(color.g + 0.15f, 1.0f),
          std::min(color.b + 0.15f, 1.0f), 1.0f});
  if (font == nullptr || !font->Loaded()) return;
  int tw = 0, th = 0;
  const std::vector<std::uint8_t> text = font->Render(word, h * 0.6f, tw, th);
  // Centres the word. The offsets go negative when it is larger than the badge, so the loop must
  // drop pixels off the canvas before calling Blend.
  const int ox = (c.Width() - tw) / 2, oy = (c.Height() - th) / 2;
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      const std::uint8_t cov = text[static_cast<std::size_t>(y) * tw + x];
      const int px = ox + x, py = oy + y;
      if (cov == 0 || px < 0 || py < 0 || px >= c.Width() || py >= c.Height()) continue;
      c.Blend(px, py, {1, 1, 1, 1}, cov / 255.0f);
    }
  }
}

void Pedal(Canvas& c, bool accelerator) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  // Accelerator: tall and narrow; brake: wide and square.
  const float px0 = accelerator ? w * 0.26f : w * 0.1f, px1 = w - px0;
  const float py0 = accelerator ? h * 0.06f : h * 0.14f, py1 = h - py0;
  c.Fill(RoundedRect(px0 - 4, py0 - 2, px1 + 4, py1 + 6, 24), {0, 0, 0, 0.45f});
  c.Fill(RoundedRect(px0, py0, px1, py1, 22), {0.22f, 0.23f, 0.25f, 1});
  c.Fill(RoundedRect(px0 + 8, py0 + 8, px1 - 8, py1 - 8, 16), {0.36f, 0.37f, 0.4f, 1});
  const int ribs = accelerator ? 7 : 5;
  // The 40 pixels held back, with the 24 pixel start below, keep the last rib clear of the accent
  // strip. For the accelerator the span is about 26.5, so the last rib ends near py0 + 195 while
  // the strip starts near py0 + 203.
  const float span = (py1 - py0 - 40) / ribs;
  for (int i = 0; i < ribs; ++i) {
    const float y = py0 + 24 + span * i;
    c.Fill(RoundedRect(px0 + 20, y, px1 - 20, y + span * 0.45f, span * 0.2f),
           {0.16f, 0.16f, 0.18f, 1});
  }
  const Rgba accent = accelerator ? Rgba{0.25f, 0.85f, 0.35f, 1} : Rgba{0.95f, 0.25f, 0.2f, 1};
  c.Fill(RoundedRect(px0 + 8, py1 - 22, px1 - 8, py1 - 10, 6), accent);
}

void Arrow(Canvas& c, bool right) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  std::vector<std::array<float, 2>> tip;
  if (right) {
    tip = {{w * 0.2f, h * 0.18f}, {w * 0.85f, h * 0.5f}, {w * 0.2f, h * 0.82f}};
  } else {
    // Not just the right arrow with x mirrored: the points are also listed from the bottom up,
    // because mirroring alone would make them anticlockwise and Polygon would find no inside.
    tip = {{w * 0.8f, h * 0.82f}, {w * 0.15f, h * 0.5f}, {w * 0.8f, h * 0.18f}};
  }
  c.Fill(Polygon(tip), {1, 1, 1, 1});
}

void Flag(Canvas& c, const std::string& country) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  auto band = [&](int i, int n, Rgba color, bool vertical) {
    // w and h are floats, so the division keeps fractions. At 192 by 128 the thirds and quarters
    // land on whole pixels (64 and 32), so neighbouring bands meet without a half-covered,
    // see-through line.
    if (vertical)
      c.Fill(Rect(w * i / n, 0, w * (i + 1) / n, h), color);
    else
      c.Fill(Rect(0, h * i / n, w, h * (i + 1) / n), color);
  };
  if (country == "ita") {
    band(0, 3, {0.0f, 0.57f, 0.27f, 1}, true);
    band(1, 3, {0.96f, 0.96f, 0.94f, 1}, true);
    band(2, 3, {0.81f, 0.17f, 0.22f, 1}, true);
  } else if (country == "fra") {
    band(0, 3, {0.0f, 0.14f, 0.58f, 1}, true);
    band(1, 3, {0.96f, 0.96f, 0.96f, 1}, true);
    band(2, 3, {0.93f, 0.16f, 0.22f, 1}, true);
  } else if (country == "spa") {
    band(0, 4, {0.67f, 0.08f, 0.11f, 1}, false);
    // The yellow band is two of the four quarters high, so it is drawn as one box instead of
    // through band().
    c.Fill(Rect(0, h * 0.25f, w, h * 0.75f), {0.98f, 0.75f, 0.0f, 1});
    band(3, 4, {0.67f, 0.08f, 0.11f, 1}, false);
  } else if (country == "fin") {
    c.Fill(Rect(0, 0, w, h), {0.97f, 0.97f, 0.97f, 1});
    const Rgba blue{0.0f, 0.21f, 0.5f, 1};
    c.Fill(Rect(0, h * 0.36f, w, h * 0.64f), blue);
    c.Fill(Rect(w * 0.28f, 0, w * 0.45f, h), blue);
  }
}

// The career's reward pictures: the car seen from its side, with the new part drawn in gold.
std::function<float(float, float)> Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

constexpr Rgba kRewardGold{1.0f, 0.78f, 0.18f, 1};
constexpr Rgba kRewardBody{0.86f, 0.87f, 0.9f, 1};
constexpr Rgba kRewardDark{0.1f, 0.1f, 0.12f, 1};
constexpr Rgba kRewardGlass{0.35f, 0.5f, 0.62f, 1};
constexpr Rgba kRewardRim{0.72f, 0.74f, 0.78f, 1};

void RewardWheel(Canvas& c, float cx, float cy, float r, Rgba rim) {
  // Each smaller disc covers the middle of the one before. With r = 30 the rim reaches 18.6 pixels
  // and the hub 6, leaving a tyre about 11 pixels thick.
  c.Fill(Circle(cx, cy, r), kRewardDark);
  c.Fill(Circle(cx, cy, r * 0.62f), rim);
  c.Fill(Circle(cx, cy, r * 0.2f), kRewardDark);
}

// What to add to the stock car. The flags are independent here; DrawRewardPicture is what makes
// the upgrades build on each other.
struct RewardCar {
  bool bodyKit = false, spoiler = false, bigWheels = false, exhaust = false;
  Rgba gold = kRewardGold;
};

// Paints from back to front, with the car facing right. The body goes over the lower edge of the
// cabin and windows, and the wheels come last so that they cover the arches' middles.
void RewardCarSide(Canvas& c, const RewardCar& car) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  const float ground = h * 0.8f;
  c.Fill(RoundedRect(w * 0.08f, ground - 6, w * 0.92f, ground + 8, 7), {0, 0, 0, 0.35f});
  c.Fill(Polygon({{w * 0.3f, h * 0.5f},
                  {w * 0.38f, h * 0.24f},
                  {w * 0.66f, h * 0.24f},
                  {w * 0.76f, h * 0.5f}}),
         kRewardBody);
  c.Fill(Polygon({{w * 0.36f, h * 0.48f},
                  {w * 0.41f, h * 0.3f},
                  {w * 0.52f, h * 0.3f},
                  {w * 0.52f, h * 0.48f}}),
         kRewardGlass);
  c.Fill(Polygon({{w * 0.55f, h * 0.48f},
                  {w * 0.55f, h * 0.3f},
                  {w * 0.64f, h * 0.3f},
                  {w * 0.7f, h * 0.48f}}),
         kRewardGlass);
  c.Fill(RoundedRect(w * 0.1f, h * 0.46f, w * 0.9f, h * 0.72f, h * 0.08f), kRewardBody);
  // Wheel centres sit at ground - r, so a wheel of either size touches the ground line.
  const float r = car.bigWheels ? h * 0.15f : h * 0.12f;
  if (car.bodyKit) {
    // Side skirt and flared arches: a gold rim around the top of each wheel.
    c.Fill(RoundedRect(w * 0.08f, h * 0.68f, w * 0.92f, h * 0.76f, h * 0.04f), car.gold);
    // A full disc; the wheel drawn later hides all but a ring h * 0.05 wide, 10 pixels on the 200
    // pixel high canvas.
    c.Fill(Circle(w * 0.26f, ground - r, r + h * 0.05f), car.gold);
    c.Fill(Circle(w * 0.76f, ground - r, r + h * 0.05f), car.gold);
  }
  if (car.spoiler) {
    // The post runs down into the body and up behind the wing, so no gap shows at either end.
    c.Fill(Rect(w * 0.12f, h * 0.3f, w * 0.15f, h * 0.48f), kRewardDark);
    c.Fill(RoundedRect(w * 0.04f, h * 0.24f, w * 0.24f, h * 0.32f, h * 0.03f), car.gold);
  }
  if (car.exhaust) {
    c.Fill(RoundedRect(w * 0.02f, h * 0.68f, w * 0.14f, h * 0.75f, h * 0.035f), car.gold);
    c.Fill(Circle(w * 0.03f, h * 0.715f, h * 0.03f), kRewardDark);
  }
  c.Fill(RoundedRect(w * 0.86f, h * 0.5f, w * 0.9f, h * 0.56f, 3), {1.0f, 0.95f, 0.7f, 1});
  c.Fill(RoundedRect(w * 0.1f, h * 0.5f, w * 0.13f, h * 0.57f, 3), {0.85f, 0.1f, 0.1f, 1});
  const Rgba rim = car.bigWheels ? car.gold : kRewardRim;
  RewardWheel(c, w * 0.26f, ground - r, r, rim);
  RewardWheel(c, w * 0.76f, ground - r, r, rim);
}

// Asphalt: grey grain round white, to be tinted by the road's colour; it repeats without a seam
// (every noise lattice wraps at the picture's edge).
void Asphalt(Picture& out) {
  constexpr int kSize = 128;
  out.width = out.height = kSize;
  out.tiles = true;
  // Filling with 255 makes the picture opaque; the loop below writes only red, green and blue.
  out.rgba.assign(kSize * kSize * 4, 255);
  auto hash = [](int x, int y, int seed) {
    // Unsigned arithmetic, so overflow wraps in a defined way. The same inputs always give the
    // same value from 0 to 1, which makes the picture identical on every run.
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
    // Smoothstep weights have zero slope at the lattice points, so no creases show where cells
    // meet.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // The modulo makes the noise wrap. With 4 cells, x = 127 lies between columns 3 and 4, and
    // column 4 reads column 0, the very value that x = 0 starts from in the next copy.
    auto at = [&](int i, int j) { return hash(i % cells, j % cells, seed); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float patches = noise(x, y, 4, 1) * 0.5f + noise(x, y, 16, 2) * 0.3f;
      const float grain = hash(x, y, 3);
      // patches reaches at most 0.8, so v runs from 0.88 to 1.012 and the clamp below trims the
      // top: bytes from 224 to 255.
      const float v = 0.88f + 0.09f * patches + 0.06f * grain;
      std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
  }
}

// A kerb's top across its width (left to right): a rounded hump, lighter on its crown and
// shaded towards both edges, so a flat strip reads as raised; tinted by the kerb's colour.
void Kerb(Picture& out) {
  constexpr int kSize = 32;
  out.width = out.height = kSize;
  out.rgba.assign(kSize * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float across = (x + 0.5f) / kSize * 2 - 1;  // -1 .. 1
      // The fourth power keeps the crown flat and drops the shade close to the edges: x = 15 gives
      // 255, x = 8 gives 252 and x = 0 gives 192. v stays between 0.72 and 1, so it needs no
      // clamp.
      const float v = 1.0f - 0.28f * across * across * across * across;
      std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(v * 255));
    }
  }
}

// Each upgrade keeps the ones before it, so "spoiler" also shows the body kit and big wheels. The
// canvas is made before the part is checked, so an unknown part returns false with the picture
// already blank at the canvas's size.
bool DrawRewardPicture(const std::string& part, Canvas&& c) {
  RewardCar car;
  if (part == "car") {
    car.gold = kRewardBody;
  } else if (part == "wheels") {
    car.bigWheels = true;
  } else if (part == "bodykit") {
    car.bodyKit = car.bigWheels = true;
  } else if (part == "spoiler") {
    car.bodyKit = car.bigWheels = car.spoiler = true;
  } else if (part == "exhaust") {
    car.bodyKit = car.bigWheels = car.spoiler = car.exhaust = true;
  } else {
    return false;
  }
  RewardCarSide(c, car);
  return true;
}

}  // namespace

const std::vector<std::string>& BuiltinPictureNames() {
  // Built on the first call and kept for the rest of the run, so the reference stays valid. A name
  // added here also needs its branch in DrawBuiltinPicture, and the other way round.
  static const std::vector<std::string> names = {
      "white", "panel", "pedal-accelerator", "pedal-brake", "win", "lose", "arrow-left",
      "arrow-right", "flag-ita", "flag-spa", "flag-fra", "flag-fin",
      // Used by the widgets themselves: slider knobs and plain rounded boxes.
      "disc", "rounded",
      // Surfaces of the track: tinted by their materials' colours.
      "asphalt", "kerb",
      // The career's rewards: the stock car, then each upgrade in gold.
      "reward-car", "reward-wheels", "reward-bodykit", "reward-spoiler", "reward-exhaust"};
  return names;
}

bool DrawBuiltinPicture(const std::string& name, const Font* font, Picture& out) {
  if (name == "white") {
    Canvas c(8, 8, out);
    c.Fill(Rect(0, 0, 8, 8), {1, 1, 1, 1});
  } else if (name == "disc") {
    Canvas c(64, 64, out);
    // A radius of 30 about the centre leaves a clear 2 pixel margin, so the soft edge is not cut
    // off by the picture's sides.
    c.Fill([](float x, float y) { return std::hypot(x - 32, y - 32) - 30; }, {1, 1, 1, 1});
  } else if (name == "rounded") {
    Canvas c(64, 64, out);
    c.Fill(RoundedRect(0, 0, 64, 64, 16), {1, 1, 1, 1});
  } else if (name == "panel") {
    Canvas c(64, 64, out);
    c.Fill(RoundedRect(0, 0, 64, 64, 16), {0.07f, 0.08f, 0.11f, 0.78f});
  } else if (name == "pedal-accelerator" || name == "pedal-brake") {
    Canvas c(256, 256, out);
    Pedal(c, name == "pedal-accelerator");
  } else if (name == "win" || name == "lose") {
    Canvas c(512, 192, out);
    const bool win = name == "win";
    Badge(c, font, win ? "WIN" : "LOSE",
          win ? Rgba{0.1f, 0.62f, 0.22f, 1} : Rgba{0.78f, 0.12f, 0.1f, 1});
  } else if (name == "arrow-left" || name == "arrow-right") {
    Canvas c(128, 128, out);
    Arrow(c, name == "arrow-right");
  } else if (name.rfind("flag-", 0) == 0 && name.size() == 8) {
    const std::string country = name.substr(5);
    // Checked before the canvas is made, so an unknown country leaves `out` untouched.
    if (country != "ita" && country != "spa" && country != "fra" && country != "fin") return false;
    Canvas c(192, 128, out);
    Flag(c, country);
  } else if (name == "asphalt") {
    Asphalt(out);
  } else if (name == "kerb") {
    Kerb(out);
  } else if (name.rfind("reward-", 0) == 0) {
    return DrawRewardPicture(name.substr(7), Canvas(320, 200, out));
  } else {
    return false;
  }
  return true;
}

}  // namespace engine::sdl
