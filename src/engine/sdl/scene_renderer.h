// Draws a scene's meshes: lit materials, fog, a sky gradient, blob shadows; meshes merged per
// material.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/blob_shadows.h"
#include "engine/components.h"
#include "engine/math.h"
#include "engine/sdl/quad_renderer.h"
#include "engine/sdl/shape_meshes.h"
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

  // Vertices the last Draw sent (3D meshes and shadows).
  std::int64_t LastFrameVertices() const { return vertices_; }

  // Merged batches currently held (per material, of the static meshes).
  std::size_t StaticBatchCount() const { return batches_.size(); }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
    // 16-bit indices when the vertices allow, which halves the index memory.
    GLenum indexType = GL_UNSIGNED_INT;
    GLsizei indexBytes = sizeof(GLuint);
  };
  // A run of a batch's triangles lying close together (a stretch of track): culled as one, and
  // drawn from the batch's far mesh when far from the camera (the same range when it has none).
  struct Chunk {
    WorldBox box;
    GLsizei first = 0, count = 0;
    GLsizei farFirst = 0, farCount = 0;
    float largest = 0.0f;  // the largest extent of any one of its objects
  };
  struct Batch {
    std::shared_ptr<Material> material;
    GpuMesh mesh;
    std::vector<Chunk> chunks;
  };
  struct StaticMember {
    const Object* object;
    std::shared_ptr<Material> material;
    std::uint64_t stamp;
    bool shown;
  };
  // Moving meshes under one object that carries them all (the car's chassis, the car itself),
  // merged per material in that object's space: a frame moves the group, not each part. A part
  // that moves on its own below the group's object takes the part of the tree that moved into
  // a group of its own.
  struct MovingMember {
    const Object* object;
    std::shared_ptr<Material> material;
    bool shown;
  };
  struct MovingGroup {
    const Object* root;
    std::vector<MovingMember> members;
    // Every object between a member and the root (members included): its own stamp when merged.
    std::vector<std::pair<const Object*, std::uint64_t>> between;
    std::vector<Batch> batches;
  };

  static GpuMesh Upload(const MeshData& mesh);
  static void Release(GpuMesh& mesh);
  static void ReleaseAll(std::vector<Batch>& batches);
  void RebuildBatches();
  bool BatchesStale() const;
  void MergeGroup(MovingGroup& group);
  void RegroupMoving();
  bool GroupStale(const MovingGroup& group) const;
  // The sky's gradient behind everything opaque drawn so far: one draw call, none for a sky of
  // one colour (the clear colour).
  int DrawSky(const Environment& environment, const Mat4& viewProjection, Vec3 cameraPosition);
  int DrawShadows(const std::vector<BlobShadow>& shadows, const Environment& environment,
                  const Mat4& viewProjection, Vec3 cameraPosition);

  PictureCache* pictures_ = nullptr;
  // The mesh program built twice: with the texture lookup and without, as a software GPU pays
  // for every sample and most materials have no picture.
  struct MeshProgram {
    GLuint id = 0;
    GLint uModel = -1, uNormal = -1, uViewProj = -1, uCamera = -1, uColor = -1, uUnlit = -1,
          uToSun = -1, uSunColor = -1, uAmbient = -1, uFogColor = -1, uFog = -1, uTex = -1,
          uTexScale = -1;
  };
  static bool BuildMeshProgram(bool textured, MeshProgram& program, std::string& error);
  const MeshProgram& UseMaterial(const Material* material);
  void SetFrameUniforms(const MeshProgram& program, const Environment& environment,
                        const Mat4& viewProjection, Vec3 cameraPosition);

  MeshProgram plain_, textured_;
  const MeshProgram* current_ = nullptr;  // in use since the last UseMaterial
  GLuint skyProgram_ = 0, skyVao_ = 0;
  GLint uSkyInverse_ = -1, uSkyCamera_ = -1, uSkyHorizon_ = -1, uSkyTop_ = -1;
  GLuint shadowProgram_ = 0;
  GLint uShadowViewProj_ = -1, uShadowCamera_ = -1, uShadowFog_ = -1, uShadowTex_ = -1;
  GLuint blobTexture_ = 0;
  GLuint shadowVao_ = 0, shadowVbo_ = 0;
  GLsizeiptr shadowBytes_ = 0;  // what the shadow buffer holds

  std::vector<StaticMember> members_;
  std::vector<Batch> batches_;
  std::vector<MovingGroup> groups_;
  std::vector<const Object*> cameras_;  // in scene order: the first shown one draws
  std::vector<MeshVertex> shadowQuads_;
  QuadRenderer quads_;  // effects: sparks, tyre marks
  std::int64_t vertices_ = 0;
};

}  // namespace engine::sdl
