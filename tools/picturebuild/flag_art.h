// The flags of the four countries the career races in.
#pragma once

#include <string>

#include "engine/picture_canvas.h"

namespace picturebuild {

// The flag of `country` ("ita", "spa", "fra" or "fin") at 192 × 128; false for another.
bool DrawFlag(const std::string& country, engine::Picture& out);

}  // namespace picturebuild
