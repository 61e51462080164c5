// Words written into the game's pictures, with the font the game's text is drawn in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace picturebuild {

class PictureFont {
 public:
  // Reads a TrueType file; false with `error` when it is missing or no font.
  bool Load(const std::filesystem::path& file, std::string& error);

  // A coverage map (0..255, rows top to bottom) of an ASCII `word` whose ascent to descent is
  // `pixelHeight`, with one clear pixel round it.
  std::vector<std::uint8_t> Render(std::string_view word, float pixelHeight, int& width,
                                   int& height) const;

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace picturebuild
