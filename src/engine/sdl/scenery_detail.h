// The far look of static scenery: what a chunk keeps when the camera is far from it.
#pragma once

#include <cstddef>

#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/shape_meshes.h"
#include "engine/sdl/view_frustum.h"

namespace engine::sdl {

// How far a far mesh strays from the near one it stands for, in world units: from a camera
// this much farther off, it strays by this many times less on the screen.
struct FarError {
  float outline = 0.0f;  // its outline lies at most this far from the near one's
  // Flat ends facing down that it leaves out, at most this wide, the highest at this height:
  // seen only from below that height, squeezed by the angle they are seen at.
  float undersideWidth = 0.0f, undersideHeight = -1e30f;
  // And the same of flat ends facing up, seen only from above the lowest of them.
  float topsideWidth = 0.0f, topsideHeight = 1e30f;
  void Add(const FarError& other);
};

// How one object is drawn in its chunk's far mesh, over the vertices of its near one.
struct FarDetail {
  bool kept = true;  // false: too small to be seen from that far, left out
  int sideStep = 1;  // a cylinder or cone keeps every step-th side
  RoundCaps caps;    // and these of its flat ends
  FarError error;    // what that costs the look against the near mesh
};

// Chunks whose nearest point lies farther than this from the camera draw their far mesh. Fog
// starts about here on every track, and a tree trunk there is a few pixels wide.
constexpr float kFarChunkDistance = 150.0f;

// The far detail of an object whose unit shape `model` places in the world, drawn near with
// `cylinderSegments` sides if round and the flat ends `nearCaps` (the others are hidden).
FarDetail FarDetailFor(Shape shape, const Mat4& model, int cylinderSegments,
                       RoundCaps nearCaps = {});

// A far mesh costs a draw call or two more; it is made only when it saves enough vertices.
bool WorthAFarMesh(std::size_t nearIndices, std::size_t farIndices);

// Whether the chunk in `box`, whose far mesh strays from its near one by `error`, is drawn with
// its far mesh from a camera at `camera` whose view is `focalPixels` pixels from its eye (the
// pixels one world unit covers one unit ahead): past kFarChunkDistance always, nearer where
// the far mesh strays by a pixel at most.
bool SeenFromFar(const WorldBox& box, const FarError& error, Vec3 camera, float focalPixels);

// Whether a chunk of small things (none larger than `largest` across) lies wholly beyond the
// fog's end, where it would be drawn as nothing but fog: it is left out.
bool LostInFog(const WorldBox& box, float largest, Vec3 camera, float fogEnd);

}  // namespace engine::sdl
