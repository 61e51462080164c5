// Draws a scene's meshes: lit materials, fog, sky, blob shadows; static meshes merged per material.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/blob_shadows.h"
#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/shape_meshes.h"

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

  // Clears to the sky colour and draws every shown mesh, and the shadows found for this frame,
  // from the first shown camera. Returns the number of draw calls made.
  int Draw(const Scene& scene, const std::vector<BlobShadow>& shadows, Vec2 viewportSize);

  // Vertices the last Draw sent (3D meshes and shadows).
  std::int64_t LastFrameVertices() const { return vertices_; }

  // Merged batches currently held (one per material of the static meshes).
  std::size_t StaticBatchCount() const { return batches_.size(); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
  };
  struct StaticMember {
    const Object* object;
    std::shared_ptr<Material> material;
    std::uint64_t stamp;
    bool shown;
  };
  struct Batch {
    std::shared_ptr<Material> material;
    GpuMesh mesh;
  };

  static GpuMesh Upload(const std::vector<MeshVertex>& vertices);
  static void Release(GpuMesh& mesh);
  void RebuildBatches();
  bool BatchesStale() const;
  void UseMaterial(const Material* material);
  int DrawShadows(const std::vector<BlobShadow>& shadows, const Environment& environment,
                  const Mat4& viewProjection, Vec3 cameraPosition);

  PictureCache* pictures_ = nullptr;
  GLuint meshProgram_ = 0, shadowProgram_ = 0;
  GLint uModel_ = -1, uNormal_ = -1, uViewProj_ = -1, uCamera_ = -1, uColor_ = -1, uUseTex_ = -1,
        uUnlit_ = -1, uSunDir_ = -1, uSunColor_ = -1, uAmbient_ = -1, uFogColor_ = -1, uFog_ = -1,
        uTex_ = -1;
  GLint uShadowViewProj_ = -1, uShadowCamera_ = -1, uShadowFog_ = -1, uShadowTex_ = -1;
  GpuMesh unitShapes_[4];
  GLuint blobTexture_ = 0;
  GLuint shadowVao_ = 0, shadowVbo_ = 0;

  std::vector<StaticMember> members_;
  std::vector<Batch> batches_;
  std::vector<const Object*> moving_;   // meshes drawn one by one, in scene order
  std::vector<const Object*> cameras_;  // in scene order: the first shown one draws
  std::vector<MeshVertex> shadowQuads_;
  std::int64_t vertices_ = 0;
};

}  // namespace engine::sdl
