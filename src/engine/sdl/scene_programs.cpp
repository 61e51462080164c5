// The scene's GLSL and the building of its programs: compiled, linked, uniforms looked up.
#include "engine/sdl/scene_programs.h"

#include <cstdint>

#include "engine/sdl/gl_program.h"

namespace engine::sdl {

namespace {

// Every material draws with its picture: one without draws with a white texel. One program, not one
// with the lookup and one without, as a software GPU keeps the state and the compiled code of each
// program and of each variant of it it draws with. What a uniform decides is decided once a vertex
// or blended in without a branch.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform float uTextureScale;  // > 0: the picture laid on the ground from above, repeating
uniform vec3 uToSun;          // unit length
// An unlit material (its own colour, whatever the light) gets no sun and an ambient of one.
uniform vec3 uSunColor;
uniform vec3 uAmbient;
// Linear across a triangle, unlike its length: the distance itself is taken per pixel.
out vec3 vFromCamera;
// The light is taken per vertex: the same on a flat face, smooth enough across a round one,
// and a pixel is left only the fetch, the product and the fog.
out vec3 vLight;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vFromCamera = world.xyz - uCameraPosition;
  vec3 normal = normalize(uNormalMatrix * aNormal);
  vLight = uAmbient + uSunColor * max(dot(normal, uToSun), 0.0);
  vUv = uTextureScale > 0.0 ? world.xz / uTextureScale : aUv;
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(#version 300 es
precision highp float;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
uniform vec2 uFog;  // the fog's share at a distance d: d * x + y, clamped
in vec3 vFromCamera;
in vec3 vLight;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 color = base.rgb * vLight;
  float fog = clamp(length(vFromCamera) * uFog.x + uFog.y, 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog), base.a);
}
)";

// The sky: the part of the screen above the horizon (a fan of up to five corners) at the far
// plane, drawn after the opaque scene so only the pixels nothing covers are shaded. Each pixel's
// colour follows how high its view ray points: the horizon colour up to the horizon, fading to
// the top colour overhead.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
uniform vec2 uCorners[5];
out vec4 vNear;  // the pixel's point on the near plane, before the divide: linear on screen
void main() {
  vec2 corner = uCorners[gl_VertexID];
  vNear = uInverseViewProjection * vec4(corner, -1.0, 1.0);
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
uniform vec3 uCameraPosition;
uniform vec3 uHorizon;
uniform vec3 uTop;
in vec4 vNear;
out vec4 fragColor;
void main() {
  vec3 ray = normalize(vNear.xyz / vNear.w - uCameraPosition);
  float height = clamp(ray.y, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, sqrt(height)), 1.0);
}
)";

const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aStrength;  // x: how dark this blob is
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec3 vWorld;
out float vStrength;
void main() {
  vUv = aUv;
  vStrength = aStrength.x;
  vWorld = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kShadowFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
uniform vec2 uFog;
uniform vec3 uCameraPosition;
in vec2 vUv;
in vec3 vWorld;
in float vStrength;
out vec4 fragColor;
void main() {
  float vDistance = distance(vWorld, uCameraPosition);
  float fade = 1.0 - clamp((vDistance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(0.0, 0.0, 0.0, 0.55 * vStrength * texture(uTexture, vUv).a * fade);
}
)";

bool BuildMeshProgram(MeshProgram& program, std::string& error) {
  program.id = BuildProgram(kMeshVertex, kMeshFragment, error);
  if (program.id == 0) return false;
  auto at = [&](const char* name) { return glGetUniformLocation(program.id, name); };
  program.uModel = at("uModel");
  program.uNormal = at("uNormalMatrix");
  program.uViewProj = at("uViewProjection");
  program.uCamera = at("uCameraPosition");
  program.uColor = at("uColor");
  program.uToSun = at("uToSun");
  program.uSunColor = at("uSunColor");
  program.uAmbient = at("uAmbient");
  program.uFogColor = at("uFogColor");
  program.uFog = at("uFog");
  program.uTex = at("uTexture");
  program.uTexScale = at("uTextureScale");
  return true;
}

bool BuildSkyProgram(SkyProgram& program, std::string& error) {
  program.id = BuildProgram(kSkyVertex, kSkyFragment, error);
  if (program.id == 0) return false;
  program.uInverse = glGetUniformLocation(program.id, "uInverseViewProjection");
  program.uCamera = glGetUniformLocation(program.id, "uCameraPosition");
  program.uHorizon = glGetUniformLocation(program.id, "uHorizon");
  program.uTop = glGetUniformLocation(program.id, "uTop");
  program.uCorners = glGetUniformLocation(program.id, "uCorners");
  return true;
}

bool BuildShadowProgram(ShadowProgram& program, std::string& error) {
  program.id = BuildProgram(kShadowVertex, kShadowFragment, error);
  if (program.id == 0) return false;
  program.uViewProj = glGetUniformLocation(program.id, "uViewProjection");
  program.uCamera = glGetUniformLocation(program.id, "uCameraPosition");
  program.uFog = glGetUniformLocation(program.id, "uFog");
  program.uTex = glGetUniformLocation(program.id, "uTexture");
  return true;
}

GLuint MakeWhiteTexel() {
  const std::uint8_t white[4] = {255, 255, 255, 255};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return texture;
}

}  // namespace

ScenePrograms::~ScenePrograms() {
  if (whiteTexel != 0) glDeleteTextures(1, &whiteTexel);
  for (GLuint id : {mesh.id, sky.id, shadow.id}) {
    if (id != 0) glDeleteProgram(id);
  }
}

bool ScenePrograms::Build(std::string& error) {
  whiteTexel = MakeWhiteTexel();
  return BuildMeshProgram(mesh, error) && BuildSkyProgram(sky, error) &&
         BuildShadowProgram(shadow, error);
}

}  // namespace engine::sdl
