// Glyph atlas baking and text layout with stb_truetype.
#include "engine/sdl/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine::sdl {

// Bakes a font's glyphs once at kBakePixels and then measures and places text from those stored
// figures, scaled to the wanted height. Load must succeed first; until then Find returns null, so
// lines have no width and no quads. Measuring and layout both run text through DecodeUtf8 and
// Find, which keeps their widths in agreement.
std::vector<std::uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t cp = byte;
    if (byte >= 0x80) {
      if ((byte >> 5) == 0x6)
        extra = 1, cp = byte & 0x1F;
      else if ((byte >> 4) == 0xE)
        extra = 2, cp = byte & 0x0F;
      else if ((byte >> 3) == 0x1E)
        extra = 3, cp = byte & 0x07;
      else
        extra = -1;
    }
    // A sequence cut short by the end of the text is malformed. The bytes C3 A8 give 3, then 3 *
    // 64 + 40 = 232.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(ok ? cp : '?');
    // After a bad sequence only one byte is skipped, so valid text right behind it is still read.
    // A lone E2 82 gives two question marks.
    i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

bool Font::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "font file " + file.string() + " cannot be read";
    return false;
  }
  const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  stbtt_fontinfo info;
  if (data.empty() || !stbtt_InitFont(&info, data.data(), 0)) {
    error = "font file " + file.string() + " is not a TrueType font";
    return false;
  }
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
  ascentUnits_ = ascent * scale;
  descentUnits_ = descent * scale;
  lineGapUnits_ = lineGap * scale;

  std::vector<std::uint8_t> atlas(kAtlasSize * kAtlasSize, 0);
  stbtt_pack_context pack;
  // The 2 leaves empty pixels between glyphs, so filtered sampling at a glyph's edge does not pick
  // up its neighbour.
  if (!stbtt_PackBegin(&pack, atlas.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
    error = "font atlas cannot be set up";
    return false;
  }
  std::vector<stbtt_packedchar> asciiChars(95), latinChars(96);
  stbtt_pack_range ranges[2] = {};
  ranges[0].font_size = kBakePixels;
  ranges[0].first_unicode_codepoint_in_range = 32;
  ranges[0].num_chars = 95;
  ranges[0].chardata_for_range = asciiChars.data();
  ranges[1].font_size = kBakePixels;
  ranges[1].first_unicode_codepoint_in_range = 160;
  ranges[1].num_chars = 96;
  ranges[1].chardata_for_range = latinChars.data();
  const int packed = stbtt_PackFontRanges(&pack, data.data(), 0, ranges, 2);
  // Ends the packing before the result is tested, so its working memory is freed on failure too.
  stbtt_PackEnd(&pack);
  if (!packed) {
    error = "font atlas is too small for the glyphs";
    return false;
  }
  auto copy = [](const std::vector<stbtt_packedchar>& from, std::vector<Baked>& to) {
    to.clear();
    for (const auto& c : from) to.push_back({c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance});
  };
  // The glyph tables change only after packing has worked, so a first load that fails leaves
  // Loaded() false.
  copy(asciiChars, ascii_);
  copy(latinChars, latin1_);
  atlas_ = std::move(atlas);
  return true;
}

// Characters outside both baked ranges fall back to the question mark's glyph; null comes back
// only when no ASCII glyphs are loaded.
const Font::Baked* Font::Find(std::uint32_t codepoint) const {
  if (codepoint >= 32 && codepoint < 127 && !ascii_.empty()) return &ascii_[codepoint - 32];
  if (codepoint >= 160 && codepoint < 256 && !latin1_.empty()) return &latin1_[codepoint - 160];
  return ascii_.empty() ? nullptr : &ascii_['?' - 32];
}

float Font::Ascent(float pixelHeight) const {
  return ascentUnits_ * pixelHeight / kBakePixels;
}

float Font::LineAdvance(float pixelHeight) const {
  // The descent is negative, below the baseline, so subtracting it adds its depth.
  return (ascentUnits_ - descentUnits_ + lineGapUnits_) * pixelHeight / kBakePixels;
}

float Font::LineWidth(std::string_view line, float pixelHeight) const {
  float width = 0.0f;
  for (std::uint32_t cp : DecodeUtf8(line)) {
    if (const Baked* g = Find(cp)) width += g->xadvance;
  }
  return width * pixelHeight / kBakePixels;
}

std::vector<GlyphQuad> Font::LayoutLine(std::string_view line, float pixelHeight,
                                        Vec2 topLeft) const {
  std::vector<GlyphQuad> quads;
  const float s = pixelHeight / kBakePixels;
  float penX = topLeft.x;
  const float baseline = topLeft.y + Ascent(pixelHeight);
  const float inv = 1.0f / kAtlasSize;
  for (std::uint32_t cp : DecodeUtf8(line)) {
    const Baked* g = Find(cp);
    if (g == nullptr) continue;
    // A glyph with an empty box makes no quad, but the pen still moves on by its advance.
    if (g->x1 > g->x0) {
      // yoff counts from the baseline down to the glyph's top, so it is negative for most letters.
      // At 24 pixels s is 0.5, and a baked offset of -34 puts the top 17 pixels above the
      // baseline.
      const float x0 = penX + g->xoff * s, y0 = baseline + g->yoff * s;
      quads.push_back({x0, y0, x0 + (g->x1 - g->x0) * s, y0 + (g->y1 - g->y0) * s, g->x0 * inv,
                       g->y0 * inv, g->x1 * inv, g->y1 * inv});
    }
    penX += g->xadvance * s;
  }
  return quads;
}

}  // namespace engine::sdl
