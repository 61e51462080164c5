// The engine's own pictures (builtin:NAME), drawn when first asked for: plain white, a disc, a
// rounded box and a dark panel, the pieces widgets are drawn with. A game's own artwork comes
// from its content folders as PNG files.
#pragma once

#include <string>
#include <vector>

#include "engine/picture_canvas.h"

namespace engine {

// Every built-in picture name, as scene files write it after "builtin:".
const std::vector<std::string>& BuiltinPictureNames();

// Draws the named picture; false for an unknown name.
bool DrawBuiltinPicture(const std::string& name, Picture& out);

}  // namespace engine
