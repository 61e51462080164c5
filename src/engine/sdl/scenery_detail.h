// The far look of static scenery: what a chunk keeps when the camera is far from it.
#pragma once

#include <cstddef>

#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/shape_meshes.h"
#include "engine/sdl/view_frustum.h"

namespace engine::sdl {

// How one object is drawn in its chunk's far mesh, over the vertices of its near one.
struct FarDetail {
  bool kept = true;  // false: too small to be seen from that far, left out
  int sideStep = 1;  // a cylinder or cone keeps every step-th side
  RoundCaps caps;    // and these of its flat ends
};

// Chunks whose nearest point lies farther than this from the camera draw their far mesh. Fog
// starts about here on every track, and a tree trunk there is a few pixels wide.
constexpr float kFarChunkDistance = 150.0f;

// The far detail of an object whose unit shape `model` places in the world, a cylinder's drawn
// near with `cylinderSegments` sides.
FarDetail FarDetailFor(Shape shape, const Mat4& model, int cylinderSegments);

// A far mesh costs a draw call or two more; it is made only when it saves enough vertices.
bool WorthAFarMesh(std::size_t nearIndices, std::size_t farIndices);

// Whether the chunk in `box` is drawn with its far mesh from a camera at `camera`.
bool SeenFromFar(const WorldBox& box, Vec3 camera);

// Whether a chunk of small things (none larger than `largest` across) lies wholly beyond the
// fog's end, where it would be drawn as nothing but fog: it is left out.
bool LostInFog(const WorldBox& box, float largest, Vec3 camera, float fogEnd);

}  // namespace engine::sdl
