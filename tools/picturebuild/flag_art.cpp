// Flags as bands and crosses of flat colour.
#include "flag_art.h"

namespace picturebuild {

using engine::Rgba;
using engine::shape::Box;

// Checks the country code before the canvas is made, so an unknown code returns false with `out`
// untouched, then fills plain boxes in order, later ones over earlier ones. A new country has to
// be added to this check as well as to the chain below, whose last branch takes whatever code is
// left.
bool DrawFlag(const std::string& country, engine::Picture& out) {
  if (country != "ita" && country != "spa" && country != "fra" && country != "fin") return false;
  engine::PictureCanvas c(192, 128, out);
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  // Fills stripe i of n equal ones, counted from the left or the top: band(1, 3, ..., true) on 192
  // pixels covers x from 64 to 128.
  auto band = [&](int i, int n, Rgba color, bool vertical) {
    if (vertical)
      c.Fill(Box(w * i / n, 0, w * (i + 1) / n, h), color);
    else
      c.Fill(Box(0, h * i / n, w, h * (i + 1) / n), color);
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
    // The middle stripe is as high as two quarter bands: on 128 rows, red ends at 32, yellow runs
    // to 96 and red fills the rest.
    c.Fill(Box(0, h * 0.25f, w, h * 0.75f), {0.98f, 0.75f, 0.0f, 1});
    band(3, 4, {0.67f, 0.08f, 0.11f, 1}, false);
  } else {
    c.Fill(Box(0, 0, w, h), {0.97f, 0.97f, 0.97f, 1});
    const Rgba blue{0.0f, 0.21f, 0.5f, 1};
    c.Fill(Box(0, h * 0.36f, w, h * 0.64f), blue);
    c.Fill(Box(w * 0.28f, 0, w * 0.45f, h), blue);
  }
  return true;
}

}  // namespace picturebuild
