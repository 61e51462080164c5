// Draws the frame's blob shadows: one soft dark quad each, blended over the ground, one call.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "engine/blob_shadows.h"
#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/scene_programs.h"
#include "engine/sdl/shape_meshes.h"

namespace engine::sdl {

class ShadowRenderer {
 public:
  ShadowRenderer() = default;
  ~ShadowRenderer();
  ShadowRenderer(const ShadowRenderer&) = delete;
  ShadowRenderer& operator=(const ShadowRenderer&) = delete;

  // Needs a current GL context: makes the blob's picture and the stream buffer.
  void Init();

  // Returns the draw calls made: 1, or 0 with no shadow. Leaves blending off, culling on and
  // depth writes on, as the opaque passes have them.
  int Draw(const ShadowProgram& program, const std::vector<BlobShadow>& shadows,
           const Environment& environment, const Mat4& viewProjection, Vec3 cameraPosition);
  std::int64_t LastFrameVertices() const { return vertices_; }

 private:
  GLuint blobTexture_ = 0, vao_ = 0, vbo_ = 0;
  GLsizeiptr bufferBytes_ = 0;     // what the stream buffer holds
  std::vector<MeshVertex> quads_;  // kept between frames: a steady frame allocates nothing
  std::int64_t vertices_ = 0;
};

}  // namespace engine::sdl
