// 3D drawing: one program for lit and unlit materials with fog, one for soft blob shadows.
#include "engine/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sdl/gl_program.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/scenery_detail.h"

namespace engine::sdl {

namespace {

// Both built with TEXTURED defined for materials with a picture. What a uniform decides is
// decided once a vertex or blended in without a branch, so a pixel does only what it needs.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform float uTextureScale;  // > 0: the picture laid on the ground from above, repeating
// Linear across a triangle, unlike its length: the distance itself is taken per pixel.
out vec3 vFromCamera;
out vec3 vNormal;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vFromCamera = world.xyz - uCameraPosition;
  vNormal = uNormalMatrix * aNormal;
#ifdef TEXTURED
  vUv = uTextureScale > 0.0 ? world.xz / uTextureScale : aUv;
#endif
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(
precision highp float;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uUnlit;  // 1: the material's own colour, whatever the light
uniform vec3 uToSun;   // unit length
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;  // the fog's share at a distance d: d * x + y, clamped
in vec3 vFromCamera;
in vec3 vNormal;
#ifdef TEXTURED
in vec2 vUv;
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 base = uColor * texture(uTexture, vUv);
#else
  vec4 base = uColor;
#endif
  vec3 light = uAmbient + uSunColor * max(dot(normalize(vNormal), uToSun), 0.0);
  vec3 color = base.rgb * mix(light, vec3(1.0), uUnlit);
  float fog = clamp(length(vFromCamera) * uFog.x + uFog.y, 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog), base.a);
}
)";

// The sky: one triangle over the whole screen at the far plane, drawn after the opaque scene so
// only the pixels nothing covers are shaded. Each pixel's colour follows how high its view ray
// points: the horizon colour up to the horizon, fading to the top colour overhead.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
out vec4 vNear;  // the pixel's point on the near plane, before the divide: linear on screen
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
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
  for (const MeshProgram* program : {&plain_, &textured_}) {
    if (program->id != 0) glDeleteProgram(program->id);
  }
  if (shadowProgram_ != 0) glDeleteProgram(shadowProgram_);
  if (skyProgram_ != 0) glDeleteProgram(skyProgram_);
  if (skyVao_ != 0) glDeleteVertexArrays(1, &skyVao_);
  if (blobTexture_ != 0) glDeleteTextures(1, &blobTexture_);
  if (shadowVbo_ != 0) glDeleteBuffers(1, &shadowVbo_);
  if (shadowVao_ != 0) glDeleteVertexArrays(1, &shadowVao_);
}

bool SceneRenderer::BuildMeshProgram(bool textured, MeshProgram& program, std::string& error) {
  const std::string defines =
      std::string("#version 300 es\n") + (textured ? "#define TEXTURED 1\n" : "");
  program.id =
      BuildProgram((defines + kMeshVertex).c_str(), (defines + kMeshFragment).c_str(), error);
  if (program.id == 0) return false;
  auto at = [&](const char* name) { return glGetUniformLocation(program.id, name); };
  program.uModel = at("uModel");
  program.uNormal = at("uNormalMatrix");
  program.uViewProj = at("uViewProjection");
  program.uCamera = at("uCameraPosition");
  program.uColor = at("uColor");
  program.uUnlit = at("uUnlit");
  program.uToSun = at("uToSun");
  program.uSunColor = at("uSunColor");
  program.uAmbient = at("uAmbient");
  program.uFogColor = at("uFogColor");
  program.uFog = at("uFog");
  program.uTex = at("uTexture");
  program.uTexScale = at("uTextureScale");
  return true;
}

bool SceneRenderer::Init(PictureCache& pictures, std::string& error) {
  pictures_ = &pictures;
  if (!BuildMeshProgram(false, plain_, error) || !BuildMeshProgram(true, textured_, error)) {
    return false;
  }
  skyProgram_ = BuildProgram(kSkyVertex, kSkyFragment, error);
  if (skyProgram_ == 0) return false;
  uSkyInverse_ = glGetUniformLocation(skyProgram_, "uInverseViewProjection");
  uSkyCamera_ = glGetUniformLocation(skyProgram_, "uCameraPosition");
  uSkyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
  uSkyTop_ = glGetUniformLocation(skyProgram_, "uTop");
  glGenVertexArrays(1, &skyVao_);
  shadowProgram_ = BuildProgram(kShadowVertex, kShadowFragment, error);
  if (shadowProgram_ == 0 || !quads_.Init(error)) return false;
  uShadowViewProj_ = glGetUniformLocation(shadowProgram_, "uViewProjection");
  uShadowCamera_ = glGetUniformLocation(shadowProgram_, "uCameraPosition");
  uShadowFog_ = glGetUniformLocation(shadowProgram_, "uFog");
  uShadowTex_ = glGetUniformLocation(shadowProgram_, "uTexture");
  blobTexture_ = MakeBlobTexture();
  glGenVertexArrays(1, &shadowVao_);
  glGenBuffers(1, &shadowVbo_);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  SetVertexLayout();
  glBindVertexArray(0);
  return true;
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const MeshData& data) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ibo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  if (data.vertices.size() <= std::numeric_limits<std::uint16_t>::max() + std::size_t{1}) {
    const std::vector<std::uint16_t> shortIndices(data.indices.begin(), data.indices.end());
    mesh.indexType = GL_UNSIGNED_SHORT;
    mesh.indexBytes = sizeof(std::uint16_t);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(shortIndices.size() * sizeof(std::uint16_t)),
                 shortIndices.data(), GL_STATIC_DRAW);
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
  mesh.count = static_cast<GLsizei>(data.indices.size());
  return mesh;
}

void SceneRenderer::Release(GpuMesh& mesh) {
  if (mesh.vbo != 0) glDeleteBuffers(1, &mesh.vbo);
  if (mesh.ibo != 0) glDeleteBuffers(1, &mesh.ibo);
  if (mesh.vao != 0) glDeleteVertexArrays(1, &mesh.vao);
  mesh = {};
}

void SceneRenderer::ReleaseAll(std::vector<Batch>& batches) {
  for (Batch& batch : batches) Release(batch.mesh);
  batches.clear();
}

namespace {

// The topmost object above `object` (itself when it has no parent).
const Object* TopOf(const Object* object) {
  while (object->Parent() != nullptr) object = object->Parent();
  return object;
}

// Merges meshes per material, in the order first seen.
class MaterialMerger {
 public:
  struct Member {
    WorldBox box;
    GLsizei count, farCount;  // indices in the mesh and in the far mesh
  };
  struct Group {
    std::shared_ptr<Material> material;
    MeshData mesh;
    std::vector<std::uint32_t> farIndices;  // the far mesh, over the vertices of `mesh`
    std::vector<Member> members;            // in order
  };

  // Adds the object's mesh, placed by `model`; a cylinder gets `segments` sides. With `far`,
  // the group's far mesh gets its triangles too, as that says, over the same vertices.
  void Add(const Object& object, const Mat4& model, int segments, const FarDetail* far = nullptr) {
    const std::shared_ptr<Material> material = object.GetMaterial();
    auto group = std::find_if(groups_.begin(), groups_.end(),
                              [&](const Group& g) { return g.material == material; });
    if (group == groups_.end()) {
      groups_.push_back({material, {}, {}, {}});
      group = groups_.end() - 1;
    }
    const MeshData& shape = Shape(object.Mesh()->shape, segments);
    const glm::mat3 normalMatrix = NormalMatrix(model);
    const auto base = static_cast<std::uint32_t>(group->mesh.vertices.size());
    WorldBox box;
    for (const MeshVertex& v : shape.vertices) {
      const Vec3 position = Vec3(model * Vec4(v.position, 1.0f));
      box.Add(position);
      group->mesh.vertices.push_back({position, glm::normalize(normalMatrix * v.normal), v.uv});
    }
    for (std::uint32_t index : shape.indices) group->mesh.indices.push_back(base + index);
    GLsizei farCount = 0;
    if (far != nullptr && far->kept) {
      const std::vector<std::uint32_t>& farIndices =
          far->sideStep > 1 ? Coarse(object.Mesh()->shape, segments, far->sideStep) : shape.indices;
      for (std::uint32_t index : farIndices) group->farIndices.push_back(base + index);
      farCount = static_cast<GLsizei>(farIndices.size());
    }
    group->members.push_back({box, static_cast<GLsizei>(shape.indices.size()), farCount});
  }
  std::vector<Group>& Groups() { return groups_; }

 private:
  const std::vector<std::uint32_t>& Coarse(engine::Shape shape, int segments, int step) {
    const std::tuple key{shape, segments, step};
    auto it = coarse_.find(key);
    if (it == coarse_.end()) {
      it = coarse_
               .emplace(key, shape == engine::Shape::Cone ? ConeIndices(segments, step)
                                                          : CylinderIndices(segments, step))
               .first;
    }
    return it->second;
  }
  const MeshData& Shape(engine::Shape shape, int segments) {
    const int key =
        static_cast<int>(shape) * 1000 +
        (shape == engine::Shape::Cylinder || shape == engine::Shape::Cone ? segments : 0);
    auto it = shapes_.find(key);
    if (it == shapes_.end()) it = shapes_.emplace(key, UnitShape(shape, segments)).first;
    return it->second;
  }

  std::vector<Group> groups_;
  std::map<int, MeshData> shapes_;
  std::map<std::tuple<engine::Shape, int, int>, std::vector<std::uint32_t>> coarse_;
};

// Scenery is cut into chunks of nearby objects in scene order (a track's builder writes it
// along the track), each culled against the view on its own.
constexpr int kChunkMembers = 32;
constexpr float kChunkExtent = 80.0f;  // world units across, at most, unless one object is larger

}  // namespace

void SceneRenderer::SceneLoaded(const Scene& scene) {
  SceneUnloading();
  for (const Object* object : scene.Objects()) {
    if (object->GetCamera() != nullptr) cameras_.push_back(object);
    if (object->Mesh() == nullptr) continue;
    if (object->isStatic) {
      members_.push_back({object, object->GetMaterial(), object->ChangeStamp(), object->Shown()});
      continue;
    }
    const Object* top = TopOf(object);
    auto group = std::find_if(groups_.begin(), groups_.end(),
                              [&](const MovingGroup& g) { return g.root == top; });
    if (group == groups_.end()) {
      groups_.push_back({top, {}, {}, {}});
      group = groups_.end() - 1;
    }
    group->members.push_back({object, object->GetMaterial(), object->Shown()});
  }
  RebuildBatches();
  for (MovingGroup& group : groups_) MergeGroup(group);
}

void SceneRenderer::SceneUnloading() {
  ReleaseAll(batches_);
  for (MovingGroup& group : groups_) ReleaseAll(group.batches);
  groups_.clear();
  members_.clear();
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
  ReleaseAll(batches_);
  MaterialMerger merger;
  for (StaticMember& m : members_) {
    m.stamp = m.object->ChangeStamp();
    m.material = m.object->GetMaterial();
    m.shown = m.object->Shown();
    if (!m.shown) continue;
    const Mat4 model = m.object->WorldMatrix() * ShapeMatrix(*m.object->Mesh());
    const float across = std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
    const int segments = CylinderSegmentsFor(across);
    const FarDetail far = FarDetailFor(m.object->Mesh()->shape, model, segments);
    merger.Add(*m.object, model, segments, &far);
  }
  std::vector<float> largestMember;  // per batch: the ground area of its largest object
  for (MaterialMerger::Group& group : merger.Groups()) {
    // The far mesh, when worth it, follows the near one in the same index buffer.
    const bool withFar = WorthAFarMesh(group.mesh.indices.size(), group.farIndices.size());
    const auto farStart = static_cast<GLsizei>(group.mesh.indices.size());
    if (withFar) {
      group.mesh.indices.insert(group.mesh.indices.end(), group.farIndices.begin(),
                                group.farIndices.end());
    }
    Batch batch{group.material, Upload(group.mesh), {}};
    GLsizei first = 0, farFirst = farStart;
    int inChunk = 0;
    for (const auto& [box, count, farCount] : group.members) {
      WorldBox grown = batch.chunks.empty() ? box : batch.chunks.back().box;
      grown.Add(box);
      const Vec3 extent = grown.max - grown.min;
      if (batch.chunks.empty() || inChunk == kChunkMembers ||
          std::max(extent.x, extent.z) > kChunkExtent) {
        batch.chunks.push_back({box, first, 0, withFar ? farFirst : first, 0});
        inChunk = 0;
      } else {
        batch.chunks.back().box = grown;
      }
      Chunk& chunk = batch.chunks.back();
      const Vec3 size = box.max - box.min;
      chunk.largest = std::max({chunk.largest, size.x, size.y, size.z});
      chunk.count += count;
      chunk.farCount += withFar ? farCount : count;
      first += count;
      farFirst += farCount;
      ++inChunk;
    }
    batches_.push_back(std::move(batch));
    float largest = 0.0f;
    for (const auto& [box, count, farCount] : group.members) {
      const Vec3 extent = box.max - box.min;
      largest = std::max(largest, extent.x * extent.z);
    }
    largestMember.push_back(largest);
  }
  // Small things first, the ground last: most of a large plane then lies behind what was
  // drawn already and fails the depth test before it is shaded.
  std::vector<std::size_t> order(batches_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return largestMember[a] < largestMember[b];
  });
  std::vector<Batch> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(std::move(batches_[i]));
  batches_ = std::move(sorted);
}

bool SceneRenderer::GroupStale(const MovingGroup& group) const {
  for (const auto& [object, stamp] : group.between) {
    if (object->OwnChangeStamp() != stamp) return true;
  }
  for (const MovingMember& m : group.members) {
    if (m.object->GetMaterial() != m.material || m.object->Shown() != m.shown) return true;
  }
  return false;
}

void SceneRenderer::MergeGroup(MovingGroup& group) {
  ReleaseAll(group.batches);
  group.between.clear();
  MaterialMerger merger;
  const Mat4 toRoot = glm::inverse(group.root->WorldMatrix());
  for (MovingMember& m : group.members) {
    for (const Object* o = m.object; o != group.root; o = o->Parent()) {
      const bool listed = std::any_of(group.between.begin(), group.between.end(),
                                      [&](const auto& entry) { return entry.first == o; });
      if (!listed) group.between.emplace_back(o, o->OwnChangeStamp());
    }
    m.material = m.object->GetMaterial();
    m.shown = m.object->Shown();
    if (!m.shown) continue;
    merger.Add(*m.object, toRoot * m.object->WorldMatrix() * ShapeMatrix(*m.object->Mesh()),
               kRoundCylinderSegments);
  }
  for (MaterialMerger::Group& merged : merger.Groups()) {
    group.batches.push_back({merged.material, Upload(merged.mesh), {}});
  }
}

// Parts that moved within their group: the topmost object that moved below the group's root
// carries them from now on, in a group of its own. Then stale groups merge again.
void SceneRenderer::RegroupMoving() {
  std::vector<MovingGroup> split;
  for (MovingGroup& group : groups_) {
    auto moved = [&](const Object* o) {
      for (const auto& [object, stamp] : group.between) {
        if (object == o) return object->OwnChangeStamp() != stamp;
      }
      return false;
    };
    std::vector<MovingMember> staying;
    for (const MovingMember& m : group.members) {
      const Object* carrier = nullptr;
      for (const Object* o = m.object; o != group.root; o = o->Parent()) {
        if (moved(o)) carrier = o;
      }
      if (carrier == nullptr) {
        staying.push_back(m);
        continue;
      }
      auto target = std::find_if(split.begin(), split.end(),
                                 [&](const MovingGroup& g) { return g.root == carrier; });
      if (target == split.end()) {
        split.push_back({carrier, {}, {}, {}});
        target = split.end() - 1;
      }
      target->members.push_back(m);
    }
    group.members = std::move(staying);
  }
  for (MovingGroup& group : split) groups_.push_back(std::move(group));
  for (MovingGroup& group : groups_) {
    if (group.batches.empty() || GroupStale(group)) MergeGroup(group);
  }
  std::erase_if(groups_, [](const MovingGroup& g) { return g.members.empty(); });
}

void SceneRenderer::SetFrameUniforms(const MeshProgram& program, const Environment& env,
                                     const Mat4& viewProjection, Vec3 cameraPosition) {
  glUseProgram(program.id);
  glUniform1i(program.uTex, 0);
  glUniformMatrix4fv(program.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(program.uCamera, 1, glm::value_ptr(cameraPosition));
  const float sunLength = glm::length(env.sunDirection);
  const Vec3 toSun = sunLength > 0.0f ? -env.sunDirection / sunLength : Vec3(0.0f);
  glUniform3fv(program.uToSun, 1, glm::value_ptr(toSun));
  glUniform3fv(program.uSunColor, 1, glm::value_ptr(env.sunColor));
  glUniform3fv(program.uAmbient, 1, glm::value_ptr(env.ambientColor));
  glUniform3fv(program.uFogColor, 1, glm::value_ptr(env.fogColor));
  const float fogPerUnit = 1.0f / std::max(env.fogEnd - env.fogStart, 0.001f);
  glUniform2f(program.uFog, fogPerUnit, -env.fogStart * fogPerUnit);
}

const SceneRenderer::MeshProgram& SceneRenderer::UseMaterial(const Material* material) {
  static const Material kDefault;
  const Material& m = material != nullptr ? *material : kDefault;
  const MeshProgram& program = m.texture.empty() ? plain_ : textured_;
  if (current_ != &program) {
    glUseProgram(program.id);
    current_ = &program;
  }
  glUniform4fv(program.uColor, 1, glm::value_ptr(m.color));
  glUniform1f(program.uUnlit, m.unlit ? 1.0f : 0.0f);
  if (!m.texture.empty()) {
    glUniform1f(program.uTexScale, m.textureScale);
    glBindTexture(GL_TEXTURE_2D, pictures_->Get(m.texture).id);
  }
  return program;
}

int SceneRenderer::Draw(const Scene& scene, const std::vector<BlobShadow>& shadows,
                        Vec2 viewportSize) {
  const Environment& env = scene.environment;
  glViewport(0, 0, static_cast<GLsizei>(viewportSize.x), static_cast<GLsizei>(viewportSize.y));
  glClearColor(env.skyColor.x, env.skyColor.y, env.skyColor.z, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vertices_ = 0;
  const auto shownCamera =
      std::find_if(cameras_.begin(), cameras_.end(), [](const Object* o) { return o->Shown(); });
  const Object* camera = shownCamera != cameras_.end() ? *shownCamera : nullptr;
  if (camera == nullptr || viewportSize.x <= 0 || viewportSize.y <= 0) return 0;

  if (BatchesStale()) RebuildBatches();
  if (std::any_of(groups_.begin(), groups_.end(),
                  [&](const MovingGroup& g) { return GroupStale(g); })) {
    RegroupMoving();
  }

  const Camera& lens = *camera->GetCamera();
  const Mat4 projection = ProjectionMatrix(lens, viewportSize.x / viewportSize.y);
  const Mat4 viewProjection = projection * ViewMatrix(*camera);
  const Vec3 cameraPosition = camera->WorldPosition();
  const ViewFrustum view(viewProjection);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the z flip of the view mirrors every triangle's winding
  glDisable(GL_BLEND);

  glActiveTexture(GL_TEXTURE0);
  SetFrameUniforms(textured_, env, viewProjection, cameraPosition);
  SetFrameUniforms(plain_, env, viewProjection, cameraPosition);
  current_ = &plain_;

  int drawCalls = 0;
  auto drawRange = [&](const GpuMesh& mesh, GLsizei first, GLsizei count) {
    glDrawElements(GL_TRIANGLES, count, mesh.indexType,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * mesh.indexBytes));
    vertices_ += count;
    ++drawCalls;
  };
  const float fullFog = std::max(env.fogStart, env.fogEnd);  // where the fog hides everything
  auto drawStatic = [&](bool translucent) {
    const Mat4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    for (const Batch& batch : batches_) {
      if (IsTranslucent(batch.material.get()) != translucent) continue;
      bool bound = false;
      GLsizei first = 0, count = 0;  // neighbouring chunks in view: one draw call
      for (const Chunk& chunk : batch.chunks) {
        if (!view.MayShow(chunk.box) ||
            LostInFog(chunk.box, chunk.largest, cameraPosition, fullFog)) {
          continue;
        }
        const bool far = SeenFromFar(chunk.box, cameraPosition);
        const GLsizei chunkFirst = far ? chunk.farFirst : chunk.first;
        const GLsizei chunkCount = far ? chunk.farCount : chunk.count;
        if (chunkCount == 0) continue;  // only things too small to see from there
        if (!bound) {
          const MeshProgram& program = UseMaterial(batch.material.get());
          glUniformMatrix4fv(program.uModel, 1, GL_FALSE, glm::value_ptr(identity));
          glUniformMatrix3fv(program.uNormal, 1, GL_FALSE, glm::value_ptr(identity3));
          glBindVertexArray(batch.mesh.vao);
          bound = true;
        }
        if (count > 0 && first + count == chunkFirst) {
          count += chunkCount;
          continue;
        }
        if (count > 0) drawRange(batch.mesh, first, count);
        first = chunkFirst;
        count = chunkCount;
      }
      if (count > 0) drawRange(batch.mesh, first, count);
    }
  };
  auto drawMoving = [&](bool translucent) {
    for (const MovingGroup& group : groups_) {
      if (!group.root->Shown()) continue;
      const Mat4 model = group.root->WorldMatrix();
      const glm::mat3 normalMatrix = NormalMatrix(model);
      for (const Batch& batch : group.batches) {
        if (IsTranslucent(batch.material.get()) != translucent) continue;
        const MeshProgram& program = UseMaterial(batch.material.get());
        glUniformMatrix4fv(program.uModel, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(program.uNormal, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glBindVertexArray(batch.mesh.vao);
        drawRange(batch.mesh, 0, batch.mesh.count);
      }
    }
  };
  // Near things first, so what they hide fails the depth test before it is shaded: the car
  // covers a good part of the road behind it.
  drawMoving(false);
  drawStatic(false);
  drawCalls += DrawSky(env, viewProjection, cameraPosition);
  drawCalls += DrawShadows(shadows, env, viewProjection, cameraPosition);
  current_ = nullptr;  // the shadows' program is in use
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawStatic(true);
  drawCalls += quads_.Draw(scene, viewProjection, cameraPosition, env);
  vertices_ += quads_.LastFrameVertices();
  current_ = nullptr;  // the quads' program is in use
  drawMoving(true);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return drawCalls;
}

int SceneRenderer::DrawSky(const Environment& environment, const Mat4& viewProjection,
                           Vec3 cameraPosition) {
  if (environment.skyTopColor == environment.skyColor) return 0;  // the clear colour is the sky
  glUseProgram(skyProgram_);
  current_ = nullptr;
  glUniformMatrix4fv(uSkyInverse_, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProjection)));
  glUniform3fv(uSkyCamera_, 1, glm::value_ptr(cameraPosition));
  glUniform3fv(uSkyHorizon_, 1, glm::value_ptr(environment.skyColor));
  glUniform3fv(uSkyTop_, 1, glm::value_ptr(environment.skyTopColor));
  glDepthMask(GL_FALSE);  // nothing drawn later lies behind the sky
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  vertices_ += 3;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  return 1;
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
  WriteStreamVertices(shadowBytes_, quads.data(),
                      static_cast<GLsizeiptr>(quads.size() * sizeof(MeshVertex)));
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
  vertices_ += static_cast<std::int64_t>(quads.size());
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return 1;
}

}  // namespace engine::sdl
