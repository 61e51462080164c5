// Pedals and badges as rounded boxes in layers: a shadow, a face, a lighter inset.
#include "race_art.h"

#include <algorithm>

namespace picturebuild {

using engine::Rgba;
using engine::shape::RoundedBox;

// Paints each picture from back to front on a canvas of fixed size, so the order of the Fill calls
// decides what stays visible. Sizes mix fractions of the canvas with fixed pixel margins, and the
// margins assume the canvas sizes set here. DrawBadge also takes a coverage map from PictureFont
// and blends it over the finished badge.
void DrawPedal(bool accelerator, engine::Picture& out) {
  engine::PictureCanvas c(256, 256, out);
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  // px1 and py1 mirror px0 and py0, which centres the pedal: the accelerator spans about 67 to 189
  // across, the brake about 26 to 230.
  const float px0 = accelerator ? w * 0.26f : w * 0.1f, px1 = w - px0;
  const float py0 = accelerator ? h * 0.06f : h * 0.14f, py1 = h - py0;
  c.Fill(RoundedBox(px0 - 4, py0 - 2, px1 + 4, py1 + 6, 24), {0, 0, 0, 0.45f});
  c.Fill(RoundedBox(px0, py0, px1, py1, 22), {0.22f, 0.23f, 0.25f, 1});
  c.Fill(RoundedBox(px0 + 8, py0 + 8, px1 - 8, py1 - 8, 16), {0.36f, 0.37f, 0.4f, 1});
  const int ribs = accelerator ? 7 : 5;
  // Shares the height left after 40 pixels of margin among the ribs: for the accelerator (225.28 -
  // 40) / 7, about 26.5 each. The last rib then ends near y = 210, above the accent strip that
  // starts near 219.
  const float span = (py1 - py0 - 40) / ribs;
  for (int i = 0; i < ribs; ++i) {
    const float y = py0 + 24 + span * i;
    c.Fill(RoundedBox(px0 + 20, y, px1 - 20, y + span * 0.45f, span * 0.2f),
           {0.16f, 0.16f, 0.18f, 1});
  }
  const Rgba accent = accelerator ? Rgba{0.25f, 0.85f, 0.35f, 1} : Rgba{0.95f, 0.25f, 0.2f, 1};
  c.Fill(RoundedBox(px0 + 8, py1 - 22, px1 - 8, py1 - 10, 6), accent);
}

void DrawBadge(const PictureFont& font, const char* word, Rgba color, engine::Picture& out) {
  engine::PictureCanvas c(512, 192, out);
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  c.Fill(RoundedBox(2, 2, w - 2, h - 2, h * 0.25f), {0.05f, 0.05f, 0.05f, 0.55f});
  c.Fill(RoundedBox(6, 6, w - 6, h - 6, h * 0.22f), color);
  c.Fill(RoundedBox(14, 14, w - 14, h - 14, h * 0.16f),
         {std::min(color.r + 0.15f, 1.0f), std::min(color.g + 0.15f, 1.0f),
          std::min(color.b + 0.15f, 1.0f), 1.0f});
  int tw = 0, th = 0;
  const std::vector<std::uint8_t> text = font.Render(word, h * 0.6f, tw, th);
  // Centres the map: at 115.2 pixels high, th is 118 and oy is 37. A word wider than the badge
  // makes ox negative, and the bounds test below cuts it off at both sides.
  const int ox = (c.Width() - tw) / 2, oy = (c.Height() - th) / 2;
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      const std::uint8_t cov = text[static_cast<std::size_t>(y) * tw + x];
      const int px = ox + x, py = oy + y;
      if (cov == 0 || px < 0 || py < 0 || px >= c.Width() || py >= c.Height()) continue;
      // Coverage acts as opacity, so half-covered edge pixels mix white with the badge and the
      // letters stay smooth.
      c.Blend(px, py, {1, 1, 1, 1}, cov / 255.0f);
    }
  }
}

}  // namespace picturebuild
