// Draws a scene's meshes: lit materials, fog, a sky gradient, blob shadows; meshes merged per
// material.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/blob_shadows.h"
#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/draw_passes.h"
#include "engine/sdl/moving_groups.h"
#include "engine/sdl/quad_renderer.h"
#include "engine/sdl/scene_programs.h"
#include "engine/sdl/shadow_renderer.h"
#include "engine/sdl/static_batches.h"
#include "engine/sdl/view_frustum.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace engine::sdl {

class PictureCache;

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current GL context. False with `error` when the shaders do not build.
  bool Init(PictureCache& pictures, std::string& error);

  // Merges the scene's static meshes and lists the moving ones and the cameras; forgets them
  // again when the scene goes.
  void SceneLoaded(const Scene& scene);
  void SceneUnloading();

  // Draws every shown mesh over the sky's gradient, and the shadows found for this frame,
  // from the first shown camera. Returns the number of draw calls made.
  int Draw(const Scene& scene, const std::vector<BlobShadow>& shadows, Vec2 viewportSize);

  // Before a scene's first frame: each program drawn in every state a race draws it with, the
  // first triangle of every batch (its buffers and its material's picture), a shadow and a
  // quad; then the screen cleared. A driver that compiles per pipeline state or makes a
  // texture ready at its first use (SwiftShader, llvmpipe) does it now, not in the race.
  void WarmUp(const Scene& scene, Vec2 viewportSize);

  // The passes later frames draw (all of them unless a measuring run says otherwise).
  void SetPasses(const DrawPasses& passes) { passes_ = passes; }

  // Vertices the last Draw sent (3D meshes and shadows).
  std::int64_t LastFrameVertices() const { return vertices_; }

  // Merged batches currently held (per material, of the static meshes).
  std::size_t StaticBatchCount() const { return static_.Batches().size(); }

 private:
  // What every pass of a frame draws from.
  struct FrameView {
    const Environment& environment;
    Mat4 viewProjection;
    Vec3 cameraPosition;
    ViewFrustum frustum;
    float fullFog;      // where the fog hides everything
    float focalPixels;  // pixels a world unit covers one unit ahead of the camera
  };

  void ClearFrame(const Environment& environment, Vec2 viewportSize);
  const Object* ShownCamera() const;
  void RefreshBatches(const Scene& scene);
  void BeginOpaque(const FrameView& frame);
  void DrawMoving(bool translucent);
  void DrawStatic(const FrameView& frame, bool translucent);
  void DrawStaticBatch(const FrameView& frame, const StaticBatch& batch);
  // The sky's gradient behind everything opaque drawn so far, over the part of the screen above
  // the horizon (or all of it, for the warm-up): one draw call, none for a sky of one colour.
  void DrawSky(const FrameView& frame, Vec2 viewportSize, bool wholeScreen);
  void DrawShadows(const FrameView& frame, const std::vector<BlobShadow>& shadows);
  void BeginTranslucent();
  void DrawQuads(const Scene& scene, const FrameView& frame);
  void EndFrame();
  void WarmUpMeshes();

  void SetFrameUniforms(const MeshProgram& program, const FrameView& frame);
  const MeshProgram& UseMaterial(const Material* material);
  void DrawRange(const GpuMesh& mesh, GLsizei first, GLsizei count);

  PictureCache* pictures_ = nullptr;
  ScenePrograms programs_;
  const MeshProgram* current_ = nullptr;  // in use since the last UseMaterial
  GLuint skyVao_ = 0;
  ShadowRenderer shadows_;
  QuadRenderer quads_;  // effects: sparks, tyre marks

  StaticBatches static_;
  MovingGroups moving_;
  std::vector<const Object*> cameras_;  // in scene order: the first shown one draws
  DrawPasses passes_;
  Vec3 sunColor_{0.0f}, ambient_{0.0f};  // the frame's light, for lit materials
  std::int64_t vertices_ = 0;
  int drawCalls_ = 0;
};

}  // namespace engine::sdl
