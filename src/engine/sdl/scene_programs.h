// The 3D scene's shader programs with their uniform locations: the lit mesh, the sky's gradient
// and the blob shadows.
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace engine::sdl {

struct MeshProgram {
  GLuint id = 0;
  GLint uModel = -1, uNormal = -1, uViewProj = -1, uCamera = -1, uColor = -1, uToSun = -1,
        uSunColor = -1, uAmbient = -1, uFogColor = -1, uFog = -1, uTex = -1, uTexScale = -1;
};

struct SkyProgram {
  GLuint id = 0;
  GLint uInverse = -1, uCamera = -1, uHorizon = -1, uTop = -1, uCorners = -1;
};

struct ShadowProgram {
  GLuint id = 0;
  GLint uViewProj = -1, uCamera = -1, uFog = -1, uTex = -1;
};

// Every program the scene draws with, built together and deleted together.
class ScenePrograms {
 public:
  ScenePrograms() = default;
  ~ScenePrograms();
  ScenePrograms(const ScenePrograms&) = delete;
  ScenePrograms& operator=(const ScenePrograms&) = delete;

  // Needs a current GL context. False with `error` when a shader does not build.
  bool Build(std::string& error);

  // Every material's: one without a picture draws with `whiteTexel`.
  MeshProgram mesh;
  // One white texel without mip levels, read nearest: the lookup costs a pixel little more than
  // no lookup at all, and samples as one exactly.
  GLuint whiteTexel = 0;
  SkyProgram sky;
  ShadowProgram shadow;
};

}  // namespace engine::sdl
