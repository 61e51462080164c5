// Draws the scene's quad lists (sparks, tyre marks): blended, unlit, faded by the fog, one call.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/math.h"

namespace engine {
class Scene;
}

namespace engine::sdl {

class QuadRenderer {
 public:
  QuadRenderer() = default;
  ~QuadRenderer();
  QuadRenderer(const QuadRenderer&) = delete;
  QuadRenderer& operator=(const QuadRenderer&) = delete;

  // Needs a current GL context. False with `error` when the shaders do not build.
  bool Init(std::string& error);

  // Every visible quad of every shown carrier, over what is drawn already (depth tested, not
  // written). Returns the draw calls made: 1, or 0 with nothing to draw.
  int Draw(const Scene& scene, const Mat4& viewProjection, Vec3 cameraPosition,
           const Environment& environment);
  std::int64_t LastFrameVertices() const { return vertices_; }

  // One small quad at the camera through the same program and state, so that a driver that
  // compiles per pipeline state does it before the first quad of a race (a first skid).
  void WarmUp(const Mat4& viewProjection, Vec3 cameraPosition, const Environment& environment);

 private:
  int Submit(const Mat4& viewProjection, Vec3 cameraPosition, const Environment& environment);

  struct Vertex {
    Vec3 position;
    Vec4 colour;
  };

  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint uViewProj_ = -1, uCamera_ = -1, uFog_ = -1;
  std::vector<Vertex> staging_;  // kept between frames: a steady frame allocates nothing
  GLsizeiptr bufferBytes_ = 0;
  std::int64_t vertices_ = 0;
};

}  // namespace engine::sdl
