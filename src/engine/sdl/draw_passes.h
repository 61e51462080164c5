// Which of a frame's drawing passes run: all of them in play; a measuring run can switch some
// off (TILTRACE_PASSES_OFF) to see what each one costs.
#pragma once

#include <string>
#include <string_view>

namespace engine::sdl {

struct DrawPasses {
  bool moving = true;       // the car and other moving meshes, opaque
  bool scenery = true;      // the static batches, opaque
  bool sky = true;          // the sky's gradient
  bool shadows = true;      // the blob shadows
  bool translucent = true;  // translucent meshes and the effects' quads
  bool ui = true;           // the widgets over the 3D scene
};

// The passes left on when the comma-separated names in `off` are switched off (moving,
// scenery, sky, shadows, translucent, ui). An unknown name is named in `error` and ignored.
DrawPasses PassesWithout(std::string_view off, std::string& error);

}  // namespace engine::sdl
