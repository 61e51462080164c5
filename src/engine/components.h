// Components that hang on scene objects: mesh with material, collider, camera.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

// Shared by reference: replacing an object's material swaps what it is drawn with, and editing a
// material changes every object that uses it.
struct Material {
  std::string name;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string texture;  // PNG path relative to content/, or a built-in picture name; empty: none
  bool unlit = false;   // drawn in its flat colour (markers, sky decorations)
  // World units one repeat of the picture covers, laid on the ground from above (x, z) so long
  // road pieces are not stretched; 0 takes the mesh's own texture coordinates.
  float textureScale = 0.0f;
};

enum class Shape { Box, Cylinder, Plane, Wedge, Cone };

// A primitive drawn at the object's transform, `size` in own units (box: full extents;
// cylinder: diameter x, height y, diameter z, axis along y; plane: x by z, facing +y;
// wedge: a box whose top slopes from full height at -z to zero at +z; cone: a cylinder's size,
// narrowing to a point at the top).
struct MeshRenderer {
  Shape shape = Shape::Box;
  Vec3 size{1.0f, 1.0f, 1.0f};
  Vec3 center{0.0f, 0.0f, 0.0f};  // offset in own space
  std::shared_ptr<Material> material;
  bool castsShadow = false;  // draws a soft blob shadow under the object
};

// A box collider, `size` full extents in own units around `center`. A trigger reports overlaps
// (trigger stay) and is not hit by ray casts.
struct Collider {
  Vec3 size{1.0f, 1.0f, 1.0f};
  Vec3 center{0.0f, 0.0f, 0.0f};
  bool trigger = false;
};

struct Camera {
  float fovDegrees = 60.0f;  // vertical
  float nearPlane = 0.1f;
  float farPlane = 1500.0f;
  // The view's centre moved up (+) or down (-) by this share of half its height, as a shifted
  // lens does: more of the ground shows without tilting the camera.
  float lensShift = 0.0f;
};

// How the scene looks around its objects.
struct Environment {
  Vec3 skyColor{0.55f, 0.72f, 0.92f};     // at the horizon
  Vec3 skyTopColor{0.55f, 0.72f, 0.92f};  // straight up: the sky fades to it from the horizon
  Vec3 sunDirection{-0.4f, -1.0f, 0.3f};  // the direction the light travels
  Vec3 sunColor{1.0f, 0.97f, 0.9f};
  Vec3 ambientColor{0.35f, 0.38f, 0.42f};
  Vec3 fogColor{0.7f, 0.78f, 0.88f};
  float fogStart = 150.0f;
  float fogEnd = 700.0f;
};

}  // namespace engine
