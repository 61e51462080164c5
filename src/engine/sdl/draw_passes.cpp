// The names of the drawing passes a measuring run can switch off.
#include "engine/sdl/draw_passes.h"

namespace engine::sdl {

// Looks each listed name up in a table that pairs it with a pointer to its DrawPasses member, and
// clears that flag. Empty entries are skipped, so "sky,,ui" turns off two passes.
DrawPasses PassesWithout(std::string_view off, std::string& error) {
  DrawPasses passes;
  const std::pair<std::string_view, bool DrawPasses::*> names[] = {
      {"moving", &DrawPasses::moving},
      {"scenery", &DrawPasses::scenery},
      {"sky", &DrawPasses::sky},
      {"shadows", &DrawPasses::shadows},
      {"translucent", &DrawPasses::translucent},
      {"ui", &DrawPasses::ui}};
  while (!off.empty()) {
    const std::size_t comma = off.find(',');
    const std::string_view name = off.substr(0, comma);
    off = comma == std::string_view::npos ? std::string_view() : off.substr(comma + 1);
    if (name.empty()) continue;
    bool known = false;
    for (const auto& [passName, member] : names) {
      if (name != passName) continue;
      passes.*member = false;
      known = true;
    }
    if (!known) {
      // Only the first unknown name brings the opening words: "fog,rain" gives unknown drawing
      // pass "fog", "rain".
      error += (error.empty() ? "unknown drawing pass \"" : ", \"") + std::string(name) + "\"";
    }
  }
  return passes;
}

}  // namespace engine::sdl
