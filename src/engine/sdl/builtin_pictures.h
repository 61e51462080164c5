// The pictures drawn at start-up (builtin:NAME): pedals, badges, arrows, flags, panels, and the
// road's asphalt and kerb surfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

class Font;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, straight (not premultiplied) alpha
  bool tiles = false;              // made to repeat without a seam (surfaces laid over the ground)
};

// Every built-in picture name, as scene files write it after "builtin:".
const std::vector<std::string>& BuiltinPictureNames();

// Draws the named picture; false for an unknown name. `font` (may be null) writes the badges'
// words; without it the badges are plain.
bool DrawBuiltinPicture(const std::string& name, const Font* font, Picture& out);

}  // namespace engine::sdl
