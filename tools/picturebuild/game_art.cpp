// The game's pictures by file name: the race's pedals and badges, the flags, the rewards and the
// road's surfaces.
#include "game_art.h"

#include <string_view>

#include "flag_art.h"
#include "race_art.h"
#include "reward_art.h"
#include "surface_art.h"

namespace picturebuild {

bool DrawGameArt(const std::string& fileName, const PictureFont& font, engine::Picture& out) {
  constexpr std::string_view kPng = ".png";
  if (!std::string_view(fileName).ends_with(kPng)) return false;
  const std::string name = fileName.substr(0, fileName.size() - kPng.size());
  if (name == "pedal-accelerator" || name == "pedal-brake") {
    DrawPedal(name == "pedal-accelerator", out);
  } else if (name == "win") {
    DrawBadge(font, "WIN", {0.1f, 0.62f, 0.22f, 1}, out);
  } else if (name == "lose") {
    DrawBadge(font, "LOSE", {0.78f, 0.12f, 0.1f, 1}, out);
  } else if (name.starts_with("flag-")) {
    return DrawFlag(name.substr(5), out);
  } else if (name.starts_with("reward-")) {
    return DrawReward(name.substr(7), out);
  } else if (name == "asphalt.tile") {
    // The renderer repeats a picture named so; the asphalt is laid over the ground.
    DrawAsphalt(out);
  } else if (name == "kerb") {
    DrawKerb(out);
  } else {
    return false;
  }
  return true;
}

}  // namespace picturebuild
