// TrueType text: a baked glyph atlas for the UI and line measuring.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine::sdl {

// One glyph placed on the screen: a rectangle in pixels and its part of the atlas (0..1).
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// Latin text (ASCII and Latin-1: Italian, Spanish, French and Finnish letters) from one font.
class Font {
 public:
  // The 191 glyphs at 48 pixels fill about 380 rows of a 512-wide atlas (DejaVu Sans).
  static constexpr int kAtlasSize = 512;
  static constexpr float kBakePixels = 48.0f;

  // Reads the font file and bakes the atlas; false with `error` when the file is missing or bad.
  // The file's bytes are not kept: every glyph is baked and measured here.
  bool Load(const std::filesystem::path& file, std::string& error);
  bool Loaded() const { return !ascii_.empty(); }

  // kAtlasSize x kAtlasSize coverage values, 0..255, until ReleaseAtlas.
  const std::vector<std::uint8_t>& Atlas() const { return atlas_; }
  // Once the atlas is on the GPU, which keeps its own copy.
  void ReleaseAtlas() { atlas_ = {}; }

  // Width in pixels of one line at `pixelHeight` (the font's ascent to descent).
  float LineWidth(std::string_view line, float pixelHeight) const;
  // Distance between baselines, and from a line's top to its baseline.
  float LineAdvance(float pixelHeight) const;
  float Ascent(float pixelHeight) const;
  // The glyph quads of one line whose top-left corner is at `topLeft`.
  std::vector<GlyphQuad> LayoutLine(std::string_view line, float pixelHeight, Vec2 topLeft) const;

 private:
  struct Baked {
    std::uint16_t x0, y0, x1, y1;
    float xoff, yoff, xadvance;
  };
  const Baked* Find(std::uint32_t codepoint) const;

  std::vector<std::uint8_t> atlas_;
  std::vector<Baked> ascii_;   // 32..126
  std::vector<Baked> latin1_;  // 160..255
  float ascentUnits_ = 0, descentUnits_ = 0, lineGapUnits_ = 0;
};

// Splits UTF-8 text into code points; a malformed byte reads as '?'.
std::vector<std::uint32_t> DecodeUtf8(std::string_view text);

}  // namespace engine::sdl
