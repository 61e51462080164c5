// The race's pictures: the two pedals and the result badges.
#pragma once

#include "engine/picture_canvas.h"
#include "picture_font.h"

namespace picturebuild {

// A pedal seen from above: the accelerator tall and narrow with a green mark, the brake wide
// with a red one.
void DrawPedal(bool accelerator, engine::Picture& out);

// A rounded badge in `color` with `word` written across it in white.
void DrawBadge(const PictureFont& font, const char* word, engine::Rgba color, engine::Picture& out);

}  // namespace picturebuild
