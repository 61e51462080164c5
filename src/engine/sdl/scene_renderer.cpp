// 3D drawing, pass by pass: the moving meshes and the static batches opaque, the sky behind
// them, the shadows, then everything translucent over it.
#include "engine/sdl/scene_renderer.h"

#include <algorithm>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/scenery_detail.h"
#include "engine/sdl/shape_meshes.h"
#include "engine/sdl/sky_cover.h"

namespace engine::sdl {

namespace {

// Indices of chunks out of view a draw call takes along to join the ranges on either side of
// them: a few hundred vertices rejected outside the view are taken to cost a software renderer
// less than one more draw call's set-up (a chosen figure: it joins a few houses' or kerbs'
// chunks, never a stretch of trees).
constexpr GLsizei kJoinedOutOfView = 512;

// The indices of a chunk's range (near or far) from its first piece in view to the end of its
// last one, counted from the range's start; begin == end when no piece is in view.
struct PartInView {
  GLsizei begin = 0, end = 0;
};

PartInView PiecesInView(const Chunk& chunk, bool far, const ViewFrustum& frustum) {
  PartInView part;
  bool found = false;
  for (const ChunkPiece& piece : chunk.pieces) {
    const GLsizei count = far ? piece.farCount : piece.count;
    if (count == 0 || !frustum.MayShow(piece.box)) continue;
    const GLsizei offset = far ? piece.farOffset : piece.offset;
    if (!found) part.begin = offset;
    part.end = offset + count;
    found = true;
  }
  return part;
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

Mat4 ViewProjection(const Object& camera, Vec2 viewportSize) {
  return ProjectionMatrix(*camera.GetCamera(), viewportSize.x / viewportSize.y) *
         ViewMatrix(camera);
}

// The projection scales a unit one unit ahead to this share of half the view's height.
float FocalPixels(const Object& camera, Vec2 viewportSize) {
  return ProjectionMatrix(*camera.GetCamera(), 1.0f)[1][1] * viewportSize.y * 0.5f;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
  SceneUnloading();
  if (skyVao_ != 0) glDeleteVertexArrays(1, &skyVao_);
}

bool SceneRenderer::Init(PictureCache& pictures, std::string& error) {
  pictures_ = &pictures;
  if (!programs_.Build(error) || !quads_.Init(error)) return false;
  glGenVertexArrays(1, &skyVao_);
  shadows_.Init();
  return true;
}

void SceneRenderer::SceneLoaded(const Scene& scene) {
  SceneUnloading();
  for (const Object* object : scene.Objects()) {
    if (object->GetCamera() != nullptr) cameras_.push_back(object);
    if (object->Mesh() == nullptr) continue;
    if (object->IsStatic()) {
      static_.Add(*object);
    } else {
      moving_.Add(*object);
    }
  }
  static_.Build(scene.SceneryStamp());
  moving_.MergeAll();
}

void SceneRenderer::SceneUnloading() {
  static_.Clear();
  moving_.Clear();
  cameras_.clear();
}

int SceneRenderer::Draw(const Scene& scene, const std::vector<BlobShadow>& shadows,
                        Vec2 viewportSize) {
  ClearFrame(scene.environment, viewportSize);
  const Object* camera = ShownCamera();
  if (camera == nullptr || viewportSize.x <= 0 || viewportSize.y <= 0) return 0;
  RefreshBatches(scene);
  const Environment& env = scene.environment;
  const Mat4 viewProjection = ViewProjection(*camera, viewportSize);
  const FrameView frame{env,
                        viewProjection,
                        camera->WorldPosition(),
                        ViewFrustum(viewProjection),
                        std::max(env.fogStart, env.fogEnd),
                        FocalPixels(*camera, viewportSize)};
  // Near things first, so what they hide fails the depth test before it is shaded: the car
  // covers a good part of the road behind it.
  BeginOpaque(frame);
  if (passes_.moving) DrawMoving(false);
  if (passes_.scenery) DrawStatic(frame, false);
  if (passes_.sky) DrawSky(frame, viewportSize, false);
  if (passes_.shadows) DrawShadows(frame, shadows);
  if (passes_.translucent) {
    BeginTranslucent();
    DrawStatic(frame, true);
    DrawQuads(scene, frame);
    DrawMoving(true);
  }
  EndFrame();
  return drawCalls_;
}

void SceneRenderer::WarmUp(const Scene& scene, Vec2 viewportSize) {
  const Environment& env = scene.environment;
  if (viewportSize.x <= 0 || viewportSize.y <= 0) return;
  ClearFrame(env, viewportSize);
  const Object* camera = ShownCamera();
  const Mat4 viewProjection =
      camera != nullptr ? ViewProjection(*camera, viewportSize) : Mat4(1.0f);
  const Vec3 cameraPosition = camera != nullptr ? camera->WorldPosition() : Vec3(0.0f);
  const FrameView frame{env,
                        viewProjection,
                        cameraPosition,
                        ViewFrustum(viewProjection),
                        std::max(env.fogStart, env.fogEnd),
                        camera != nullptr ? FocalPixels(*camera, viewportSize) : 1.0f};
  BeginOpaque(frame);
  WarmUpMeshes();
  DrawSky(frame, viewportSize, true);
  const BlobShadow shadow{cameraPosition + Vec3(0, -1, 2), {1, 0, 0}, {0, 0, 1}, 0.5f};
  DrawShadows(frame, {shadow});
  BeginTranslucent();
  WarmUpMeshes();
  quads_.WarmUp(viewProjection, cameraPosition, env);
  current_ = nullptr;  // the quads' program is in use
  EndFrame();
  ClearFrame(env, viewportSize);
}

// The first triangle of every batch, static and moving, in the state set now.
void SceneRenderer::WarmUpMeshes() {
  auto drawFirst = [&](const Material* material, const GpuMesh& mesh) {
    const MeshProgram& program = UseMaterial(material);
    const Mat4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    glUniformMatrix4fv(program.uModel, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(program.uNormal, 1, GL_FALSE, glm::value_ptr(identity3));
    glBindVertexArray(mesh.vao);
    DrawRange(mesh, 0, std::min<GLsizei>(3, mesh.count));
  };
  for (const StaticBatch& batch : static_.Batches()) drawFirst(batch.material.get(), batch.mesh);
  for (const MovingGroups::Group& group : moving_.Groups()) {
    for (const MaterialMesh& batch : group.batches) drawFirst(batch.material.get(), batch.mesh);
  }
}

void SceneRenderer::ClearFrame(const Environment& env, Vec2 viewportSize) {
  glViewport(0, 0, static_cast<GLsizei>(viewportSize.x), static_cast<GLsizei>(viewportSize.y));
  glClearColor(env.skyColor.x, env.skyColor.y, env.skyColor.z, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vertices_ = 0;
  drawCalls_ = 0;
}

const Object* SceneRenderer::ShownCamera() const {
  const auto shown =
      std::find_if(cameras_.begin(), cameras_.end(), [](const Object* o) { return o->Shown(); });
  return shown != cameras_.end() ? *shown : nullptr;
}

// A static object moved, shown, hidden or given another material after all: merge again.
void SceneRenderer::RefreshBatches(const Scene& scene) {
  if (static_.Stale(scene.SceneryStamp())) static_.Build(scene.SceneryStamp());
  moving_.Refresh();
}

void SceneRenderer::BeginOpaque(const FrameView& frame) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the z flip of the view mirrors every triangle's winding
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  SetFrameUniforms(programs_.mesh, frame);
  current_ = &programs_.mesh;
}

void SceneRenderer::DrawMoving(bool translucent) {
  for (const MovingGroups::Group& group : moving_.Groups()) {
    if (!group.root->Shown()) continue;
    const Mat4 model = group.root->WorldMatrix();
    const glm::mat3 normalMatrix = NormalMatrix(model);
    for (const MaterialMesh& batch : group.batches) {
      if (IsTranslucent(batch.material.get()) != translucent) continue;
      const MeshProgram& program = UseMaterial(batch.material.get());
      glUniformMatrix4fv(program.uModel, 1, GL_FALSE, glm::value_ptr(model));
      glUniformMatrix3fv(program.uNormal, 1, GL_FALSE, glm::value_ptr(normalMatrix));
      glBindVertexArray(batch.mesh.vao);
      DrawRange(batch.mesh, 0, batch.mesh.count);
    }
  }
}

void SceneRenderer::DrawStatic(const FrameView& frame, bool translucent) {
  for (const StaticBatch& batch : static_.Batches()) {
    if (IsTranslucent(batch.material.get()) == translucent) DrawStaticBatch(frame, batch);
  }
}

// The batch's chunks in view, each near or far as its distance and its far mesh's error say,
// a run of them trimmed at both ends to the pieces in view; neighbouring ranges go out as one
// draw call, and so do two ranges with only a few indices of chunks out of view between them:
// those triangles fall outside the view and shade no pixel, and a draw call costs more than
// they do. A chunk left out for the fog is never drawn over: it would show in fog
// colour; nor is the far mesh joined to the near one over a gap: it would draw chunks twice.
void SceneRenderer::DrawStaticBatch(const FrameView& frame, const StaticBatch& batch) {
  bool bound = false;
  GLsizei first = 0, count = 0;
  GLsizei trail = 0;  // the range's last chunk's indices past its last piece in view
  bool rangeInFarMesh = false;
  bool onlyOutOfViewSince = true;  // every chunk skipped since the range's end lies out of view
  for (const Chunk& chunk : batch.chunks) {
    if (!frame.frustum.MayShow(chunk.box)) continue;
    if (LostInFog(chunk.box, chunk.largest, frame.cameraPosition, frame.fullFog)) {
      onlyOutOfViewSince = false;
      continue;
    }
    const bool far =
        SeenFromFar(chunk.box, chunk.farError, frame.cameraPosition, frame.focalPixels);
    const GLsizei chunkFirst = far ? chunk.farFirst : chunk.first;
    const GLsizei chunkCount = far ? chunk.farCount : chunk.count;
    if (chunkCount == 0) {  // only things too small to see from there
      onlyOutOfViewSince = false;
      continue;
    }
    // A chunk whose box reaches into the view but none of its pieces does is out of view: drawn
    // over only to join the range before it to what follows, as it was before it was in pieces.
    const PartInView part = PiecesInView(chunk, far, frame.frustum);
    const bool noneInView = part.begin == part.end;
    if (!bound) {
      const MeshProgram& program = UseMaterial(batch.material.get());
      const Mat4 identity(1.0f);
      const glm::mat3 identity3(1.0f);
      glUniformMatrix4fv(program.uModel, 1, GL_FALSE, glm::value_ptr(identity));
      glUniformMatrix3fv(program.uNormal, 1, GL_FALSE, glm::value_ptr(identity3));
      glBindVertexArray(batch.mesh.vao);
      bound = true;
    }
    const bool inFarMesh = far && batch.withFar;
    const GLsizei gap = chunkFirst - (first + count);
    const bool joins = gap == 0 || (onlyOutOfViewSince && inFarMesh == rangeInFarMesh && gap > 0 &&
                                    gap <= kJoinedOutOfView);
    if (count > 0 && joins) {
      count += gap + chunkCount;
      trail = noneInView ? trail + gap + chunkCount : chunkCount - part.end;
      onlyOutOfViewSince = true;
      continue;
    }
    if (noneInView) continue;
    onlyOutOfViewSince = true;
    if (count > 0) DrawRange(batch.mesh, first, count - trail);
    first = chunkFirst + part.begin;
    count = chunkCount - part.begin;
    trail = chunkCount - part.end;
    rangeInFarMesh = inFarMesh;
  }
  if (count > 0) DrawRange(batch.mesh, first, count - trail);
}

void SceneRenderer::DrawSky(const FrameView& frame, Vec2 viewportSize, bool wholeScreen) {
  const Environment& env = frame.environment;
  if (env.skyTopColor == env.skyColor) return;  // the clear colour is the sky
  const Mat4 inverse = glm::inverse(frame.viewProjection);
  const SkyCover cover =
      wholeScreen ? WholeScreen() : AboveHorizon(inverse, frame.cameraPosition, viewportSize);
  if (cover.count == 0) return;  // all of it the horizon colour, the clear colour
  const SkyProgram& sky = programs_.sky;
  glUseProgram(sky.id);
  current_ = nullptr;
  glUniformMatrix4fv(sky.uInverse, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform2fv(sky.uCorners, cover.count, glm::value_ptr(cover.corners[0]));
  glUniform3fv(sky.uCamera, 1, glm::value_ptr(frame.cameraPosition));
  glUniform3fv(sky.uHorizon, 1, glm::value_ptr(env.skyColor));
  glUniform3fv(sky.uTop, 1, glm::value_ptr(env.skyTopColor));
  glDepthMask(GL_FALSE);  // nothing drawn later lies behind the sky
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLE_FAN, 0, cover.count);
  vertices_ += cover.count;
  ++drawCalls_;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawShadows(const FrameView& frame, const std::vector<BlobShadow>& shadows) {
  drawCalls_ += shadows_.Draw(programs_.shadow, shadows, frame.environment, frame.viewProjection,
                              frame.cameraPosition);
  vertices_ += shadows_.LastFrameVertices();
  current_ = nullptr;  // the shadows' program may be in use
}

// Translucent things blend over what is drawn and write no depth, so that one does not hide
// another behind it.
void SceneRenderer::BeginTranslucent() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
}

void SceneRenderer::DrawQuads(const Scene& scene, const FrameView& frame) {
  drawCalls_ += quads_.Draw(scene, frame.viewProjection, frame.cameraPosition, frame.environment);
  vertices_ += quads_.LastFrameVertices();
  current_ = nullptr;  // the quads' program is in use
}

void SceneRenderer::EndFrame() {
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void SceneRenderer::SetFrameUniforms(const MeshProgram& program, const FrameView& frame) {
  const Environment& env = frame.environment;
  glUseProgram(program.id);
  glUniform1i(program.uTex, 0);
  glUniformMatrix4fv(program.uViewProj, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  glUniform3fv(program.uCamera, 1, glm::value_ptr(frame.cameraPosition));
  const float sunLength = glm::length(env.sunDirection);
  const Vec3 toSun = sunLength > 0.0f ? -env.sunDirection / sunLength : Vec3(0.0f);
  glUniform3fv(program.uToSun, 1, glm::value_ptr(toSun));
  sunColor_ = env.sunColor;
  ambient_ = env.ambientColor;
  glUniform3fv(program.uFogColor, 1, glm::value_ptr(env.fogColor));
  const float fogPerUnit = 1.0f / std::max(env.fogEnd - env.fogStart, 0.001f);
  glUniform2f(program.uFog, fogPerUnit, -env.fogStart * fogPerUnit);
}

const MeshProgram& SceneRenderer::UseMaterial(const Material* material) {
  static const Material kDefault;
  const Material& m = material != nullptr ? *material : kDefault;
  const MeshProgram& program = programs_.mesh;
  if (current_ != &program) {
    glUseProgram(program.id);
    current_ = &program;
  }
  glUniform4fv(program.uColor, 1, glm::value_ptr(m.color));
  // The light is set per material, so a pixel of either kind does the same few steps.
  glUniform3fv(program.uSunColor, 1, glm::value_ptr(m.unlit ? Vec3(0.0f) : sunColor_));
  glUniform3fv(program.uAmbient, 1, glm::value_ptr(m.unlit ? Vec3(1.0f) : ambient_));
  glUniform1f(program.uTexScale, m.textureScale);
  glBindTexture(GL_TEXTURE_2D,
                m.texture.empty() ? programs_.whiteTexel : pictures_->Get(m.texture).id);
  return program;
}

void SceneRenderer::DrawRange(const GpuMesh& mesh, GLsizei first, GLsizei count) {
  DrawIndexRange(mesh, first, count);
  vertices_ += count;
  ++drawCalls_;
}

}  // namespace engine::sdl
