// The road's surfaces, grey round white so that each material's colour tints them.
#pragma once

#include "engine/picture_canvas.h"

namespace picturebuild {

// Asphalt at 128 × 128: grain over soft patches; it repeats without a seam (every noise lattice
// wraps at the picture's edge).
void DrawAsphalt(engine::Picture& out);

// A kerb's top across its width (left to right) at 32 × 32: a rounded hump, lighter on its crown
// and shaded towards both edges, so a flat strip reads as raised.
void DrawKerb(engine::Picture& out);

}  // namespace picturebuild
