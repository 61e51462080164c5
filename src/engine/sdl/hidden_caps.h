// Which flat ends of the scenery's round shapes nobody can see: those inside another round shape.
#pragma once

#include <vector>

#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/shape_meshes.h"

namespace engine::sdl {

// A static shape as drawn: the unit shape `model` places, a round one with `segments` sides.
struct PlacedShape {
  Shape shape;
  Mat4 model;
  int segments;
};

// For each shape, the caps worth drawing: a cylinder's or cone's flat end that lies wholly
// inside or on another round shape as drawn (a trunk's top inside its tree's crown, the ends
// where two parts of a tree stand one on the other) is never seen from anywhere, so it is left
// out. Every other shape keeps all of its caps.
std::vector<RoundCaps> ShownCaps(const std::vector<PlacedShape>& shapes);

}  // namespace engine::sdl
