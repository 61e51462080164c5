// Glyphs rendered one by one with stb_truetype and laid side by side on one baseline.
#include "picture_font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace picturebuild {

// Keeps the raw bytes of a font file and turns words into coverage maps from them. Load stores the
// bytes and checks that stb_truetype accepts them, clearing them if it does not. Render sets up
// its own stbtt_fontinfo from those bytes on each call, because that struct points into the buffer
// it was given. Without a loaded font, Render returns an empty map and a size of 0 by 0.
bool PictureFont::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "font file " + file.string() + " cannot be read";
    return false;
  }
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data_.empty() || !stbtt_InitFont(&info, data_.data(), 0)) {
    error = "font file " + file.string() + " is not a TrueType font";
    data_.clear();
    return false;
  }
  return true;
}

std::vector<std::uint8_t> PictureFont::Render(std::string_view word, float pixelHeight, int& width,
                                              int& height) const {
  width = height = 0;
  stbtt_fontinfo info;
  if (data_.empty() || !stbtt_InitFont(&info, data_.data(), 0)) return {};
  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  float penX = 0.0f;
  // First pass: adds up the advances to size the map before anything is drawn. The cast keeps a
  // char above 127 from becoming a negative code point.
  for (const char letter : word) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<unsigned char>(letter), &advance, &bearing);
    penX += advance * scale;
  }
  width = static_cast<int>(std::ceil(penX)) + 2;
  // The descent is negative below the baseline, so subtracting it adds its depth. With ascent 800,
  // descent -200 and a pixelHeight of 100, scale is 0.1, the height 102 and the baseline 80.
  height = static_cast<int>(std::ceil((ascent - descent) * scale)) + 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height, 0);
  const int baseline = static_cast<int>(std::round(ascent * scale));
  // Starts one pixel in, which leaves the clear column on the left; the + 1 in gy does the same
  // for the top row.
  penX = 1.0f;
  for (const char letter : word) {
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<unsigned char>(letter), &advance, &bearing);
    stbtt_GetCodepointBitmapBox(&info, static_cast<unsigned char>(letter), scale, scale, &x0, &y0,
                                &x1, &y1);
    // y0 is negative above the baseline: with the baseline at 80, a glyph whose box starts at -70
    // has its top row at 11.
    const int gx = static_cast<int>(std::round(penX)) + x0, gy = baseline + y0 + 1;
    const int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box: nothing is drawn, but the pen still moves on.
    if (gw > 0 && gh > 0) {
      std::vector<std::uint8_t> glyph(static_cast<std::size_t>(gw) * gh, 0);
      stbtt_MakeCodepointBitmap(&info, glyph.data(), gw, gh, gw, scale, scale,
                                static_cast<unsigned char>(letter));
      for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
          const int ox = gx + x, oy = gy + y;
          if (ox < 0 || oy < 0 || ox >= width || oy >= height) continue;
          std::uint8_t& dst = out[static_cast<std::size_t>(oy) * width + ox];
          // Neighbouring glyph boxes can overlap; keeping the larger coverage stops the empty
          // corner of one letter from erasing the edge of another.
          dst = std::max(dst, glyph[static_cast<std::size_t>(y) * gw + x]);
        }
      }
    }
    penX += advance * scale;
  }
  return out;
}

}  // namespace picturebuild
