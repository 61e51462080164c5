// 3D drawing: one program for lit and unlit materials with fog, one for soft blob shadows.
#include "engine/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sdl/gl_program.h"
#include "engine/sdl/picture_cache.h"

namespace engine::sdl {

namespace {

const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;  // the distance to the camera is not linear across a triangle: take it per pixel
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(#version 300 es
precision highp float;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform float uUnlit;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCameraPosition;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
out vec4 fragColor;
void main() {
  float vDistance = distance(vWorld, uCameraPosition);
  vec4 base = uColor * mix(vec4(1.0), texture(uTexture, vUv), uUseTexture);
  vec3 color = base.rgb;
  if (uUnlit < 0.5) {
    float diffuse = max(dot(normalize(vNormal), -normalize(uSunDirection)), 0.0);
    color = base.rgb * (uAmbient + uSunColor * diffuse);
  }
  float fog = clamp((vDistance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog), base.a);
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

constexpr int kBlobSize = 64;

GLuint MakeBlobTexture() {
  std::vector<std::uint8_t> rgba(kBlobSize * kBlobSize * 4, 0);
  for (int y = 0; y < kBlobSize; ++y) {
    for (int x = 0; x < kBlobSize; ++x) {
      const float dx = (x + 0.5f) / kBlobSize * 2 - 1, dy = (y + 0.5f) / kBlobSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
      rgba[(y * kBlobSize + x) * 4 + 3] = static_cast<std::uint8_t>(a * a * (3 - 2 * a) * 255);
    }
  }
  return UploadTexture(rgba.data(), kBlobSize, kBlobSize, false);
}

void SetVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
}

bool IsTranslucent(const Material* material) {
  return material != nullptr && material->color.w < 0.999f;
}

// The world as drawn is left-handed (z forward, into the screen); GL looks down -z, so the
// view flips z once here.
Mat4 ViewMatrix(const Object& camera) {
  const Mat4 cameraToWorld =
      glm::translate(Mat4(1.0f), camera.WorldPosition()) * glm::mat4_cast(camera.WorldRotation());
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  SceneUnloading();
  for (GpuMesh& mesh : unitShapes_) Release(mesh);
  if (meshProgram_ != 0) glDeleteProgram(meshProgram_);
  if (shadowProgram_ != 0) glDeleteProgram(shadowProgram_);
  if (blobTexture_ != 0) glDeleteTextures(1, &blobTexture_);
  if (shadowVbo_ != 0) glDeleteBuffers(1, &shadowVbo_);
  if (shadowVao_ != 0) glDeleteVertexArrays(1, &shadowVao_);
}

bool SceneRenderer::Init(PictureCache& pictures, std::string& error) {
  pictures_ = &pictures;
  meshProgram_ = BuildProgram(kMeshVertex, kMeshFragment, error);
  if (meshProgram_ == 0) return false;
  shadowProgram_ = BuildProgram(kShadowVertex, kShadowFragment, error);
  if (shadowProgram_ == 0) return false;
  auto at = [&](const char* name) { return glGetUniformLocation(meshProgram_, name); };
  uModel_ = at("uModel");
  uNormal_ = at("uNormalMatrix");
  uViewProj_ = at("uViewProjection");
  uCamera_ = at("uCameraPosition");
  uColor_ = at("uColor");
  uUseTex_ = at("uUseTexture");
  uUnlit_ = at("uUnlit");
  uSunDir_ = at("uSunDirection");
  uSunColor_ = at("uSunColor");
  uAmbient_ = at("uAmbient");
  uFogColor_ = at("uFogColor");
  uFog_ = at("uFog");
  uTex_ = at("uTexture");
  uShadowViewProj_ = glGetUniformLocation(shadowProgram_, "uViewProjection");
  uShadowCamera_ = glGetUniformLocation(shadowProgram_, "uCameraPosition");
  uShadowFog_ = glGetUniformLocation(shadowProgram_, "uFog");
  uShadowTex_ = glGetUniformLocation(shadowProgram_, "uTexture");
  for (Shape shape : {Shape::Box, Shape::Cylinder, Shape::Plane, Shape::Wedge}) {
    unitShapes_[static_cast<int>(shape)] = Upload(UnitShape(shape));
  }
  blobTexture_ = MakeBlobTexture();
  glGenVertexArrays(1, &shadowVao_);
  glGenBuffers(1, &shadowVbo_);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  SetVertexLayout();
  glBindVertexArray(0);
  return true;
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const std::vector<MeshVertex>& vertices) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  glBindVertexArray(0);
  mesh.count = static_cast<GLsizei>(vertices.size());
  return mesh;
}

void SceneRenderer::Release(GpuMesh& mesh) {
  if (mesh.vbo != 0) glDeleteBuffers(1, &mesh.vbo);
  if (mesh.vao != 0) glDeleteVertexArrays(1, &mesh.vao);
  mesh = {};
}

void SceneRenderer::SceneLoaded(const Scene& scene) {
  SceneUnloading();
  for (const Object* object : scene.Objects()) {
    if (object->GetCamera() != nullptr) cameras_.push_back(object);
    if (object->Mesh() == nullptr) continue;
    if (object->isStatic) {
      members_.push_back({object, object->GetMaterial(), object->ChangeStamp(), object->Shown()});
    } else {
      moving_.push_back(object);
    }
  }
  RebuildBatches();
}

void SceneRenderer::SceneUnloading() {
  for (Batch& batch : batches_) Release(batch.mesh);
  batches_.clear();
  members_.clear();
  moving_.clear();
  cameras_.clear();
}

// A static object that was moved, shown, hidden or given another material after all: merge again.
bool SceneRenderer::BatchesStale() const {
  for (const StaticMember& m : members_) {
    if (m.object->ChangeStamp() != m.stamp || m.object->GetMaterial() != m.material ||
        m.object->Shown() != m.shown) {
      return true;
    }
  }
  return false;
}

void SceneRenderer::RebuildBatches() {
  for (Batch& batch : batches_) Release(batch.mesh);
  batches_.clear();
  std::vector<std::pair<std::shared_ptr<Material>, std::vector<MeshVertex>>> groups;
  for (StaticMember& m : members_) {
    m.stamp = m.object->ChangeStamp();
    m.material = m.object->GetMaterial();
    m.shown = m.object->Shown();
    if (!m.shown) continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& g) { return g.first == m.material; });
    if (group == groups.end()) {
      groups.push_back({m.material, {}});
      group = groups.end() - 1;
    }
    const Mat4 model = m.object->WorldMatrix() * ShapeMatrix(*m.object->Mesh());
    const glm::mat3 normalMatrix = NormalMatrix(model);
    for (const MeshVertex& v : UnitShape(m.object->Mesh()->shape)) {
      group->second.push_back(
          {Vec3(model * Vec4(v.position, 1.0f)), glm::normalize(normalMatrix * v.normal), v.uv});
    }
  }
  for (auto& [material, vertices] : groups) batches_.push_back({material, Upload(vertices)});
}

void SceneRenderer::UseMaterial(const Material* material) {
  static const Material kDefault;
  const Material& m = material != nullptr ? *material : kDefault;
  glUniform4fv(uColor_, 1, glm::value_ptr(m.color));
  glUniform1f(uUnlit_, m.unlit ? 1.0f : 0.0f);
  if (!m.texture.empty()) {
    glBindTexture(GL_TEXTURE_2D, pictures_->Get(m.texture).id);
    glUniform1f(uUseTex_, 1.0f);
  } else {
    glUniform1f(uUseTex_, 0.0f);
  }
}

int SceneRenderer::Draw(const Scene& scene, const std::vector<BlobShadow>& shadows,
                        Vec2 viewportSize) {
  const Environment& env = scene.environment;
  glViewport(0, 0, static_cast<GLsizei>(viewportSize.x), static_cast<GLsizei>(viewportSize.y));
  glClearColor(env.skyColor.x, env.skyColor.y, env.skyColor.z, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const auto shownCamera =
      std::find_if(cameras_.begin(), cameras_.end(), [](const Object* o) { return o->Shown(); });
  const Object* camera = shownCamera != cameras_.end() ? *shownCamera : nullptr;
  if (camera == nullptr || viewportSize.x <= 0 || viewportSize.y <= 0) return 0;

  if (BatchesStale()) RebuildBatches();

  const Camera& lens = *camera->GetCamera();
  const Mat4 projection = ProjectionMatrix(lens, viewportSize.x / viewportSize.y);
  const Mat4 viewProjection = projection * ViewMatrix(*camera);
  const Vec3 cameraPosition = camera->WorldPosition();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the z flip of the view mirrors every triangle's winding
  glDisable(GL_BLEND);

  glUseProgram(meshProgram_);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(uTex_, 0);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(uCamera_, 1, glm::value_ptr(cameraPosition));
  glUniform3fv(uSunDir_, 1, glm::value_ptr(env.sunDirection));
  glUniform3fv(uSunColor_, 1, glm::value_ptr(env.sunColor));
  glUniform3fv(uAmbient_, 1, glm::value_ptr(env.ambientColor));
  glUniform3fv(uFogColor_, 1, glm::value_ptr(env.fogColor));
  glUniform2f(uFog_, env.fogStart, env.fogEnd);

  int drawCalls = 0;
  const Mat4 identity(1.0f);
  const glm::mat3 identity3(1.0f);
  auto drawBatches = [&](bool translucent) {
    for (const Batch& batch : batches_) {
      if (IsTranslucent(batch.material.get()) != translucent) continue;
      UseMaterial(batch.material.get());
      glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(identity));
      glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(identity3));
      glBindVertexArray(batch.mesh.vao);
      glDrawArrays(GL_TRIANGLES, 0, batch.mesh.count);
      ++drawCalls;
    }
  };
  auto drawMoving = [&](bool translucent) {
    for (const Object* object : moving_) {
      const MeshRenderer* mesh = object->Mesh();
      if (!object->Shown()) continue;
      const std::shared_ptr<Material> material = object->GetMaterial();
      if (IsTranslucent(material.get()) != translucent) continue;
      UseMaterial(material.get());
      const Mat4 model = object->WorldMatrix() * ShapeMatrix(*mesh);
      const glm::mat3 normalMatrix = NormalMatrix(model);
      glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
      glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
      const GpuMesh& shape = unitShapes_[static_cast<int>(mesh->shape)];
      glBindVertexArray(shape.vao);
      glDrawArrays(GL_TRIANGLES, 0, shape.count);
      ++drawCalls;
    }
  };
  drawBatches(false);
  drawMoving(false);
  drawCalls += DrawShadows(shadows, env, viewProjection, cameraPosition);
  glUseProgram(meshProgram_);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawBatches(true);
  drawMoving(true);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return drawCalls;
}

// One quad per shadow, all in one draw call.
int SceneRenderer::DrawShadows(const std::vector<BlobShadow>& shadows,
                               const Environment& environment, const Mat4& viewProjection,
                               Vec3 cameraPosition) {
  std::vector<MeshVertex>& quads = shadowQuads_;
  quads.clear();
  for (const BlobShadow& shadow : shadows) {
    const Vec3 c = shadow.centre, across = shadow.across, along = shadow.along;
    const Vec3 n{shadow.strength, 0, 0};
    const MeshVertex a{c - across - along, n, {0, 0}}, b{c + across - along, n, {1, 0}},
        d{c + across + along, n, {1, 1}}, e{c - across + along, n, {0, 1}};
    quads.insert(quads.end(), {a, b, d, a, d, e});
  }
  if (quads.empty()) return 0;
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(uShadowViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(uShadowCamera_, 1, glm::value_ptr(cameraPosition));
  glUniform2f(uShadowFog_, environment.fogStart, environment.fogEnd);
  glUniform1i(uShadowTex_, 0);
  glBindTexture(GL_TEXTURE_2D, blobTexture_);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(MeshVertex)),
               quads.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return 1;
}

}  // namespace engine::sdl
