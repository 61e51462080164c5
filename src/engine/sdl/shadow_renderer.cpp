// Blob shadows: the blob's soft round picture, and the frame's quads streamed and drawn at once.
#include "engine/sdl/shadow_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/sdl/gl_program.h"
#include "engine/sdl/gpu_mesh.h"

namespace engine::sdl {

namespace {

// Bakes a round alpha falloff into a texture once, then each frame expands the blob list into
// quads, uploads them and draws them in one call. Init must run before Draw, which uses its
// texture, vertex array and buffer. A shadow's strength travels in the x of the vertex normal, so
// the quads fit the ordinary mesh vertex layout.
constexpr int kBlobSize = 64;

GLuint MakeBlobTexture() {
  std::vector<std::uint8_t> rgba(kBlobSize * kBlobSize * 4, 0);
  for (int y = 0; y < kBlobSize; ++y) {
    for (int x = 0; x < kBlobSize; ++x) {
      const float dx = (x + 0.5f) / kBlobSize * 2 - 1, dy = (y + 0.5f) / kBlobSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
      // Smoothstep flattens the fade at centre and rim, so no edge shows: a = 0.5 stores 127, and
      // corners beyond radius 1 store 0.
      rgba[(y * kBlobSize + x) * 4 + 3] = static_cast<std::uint8_t>(a * a * (3 - 2 * a) * 255);
    }
  }
  return UploadTexture(rgba.data(), kBlobSize, kBlobSize, false);
}

}  // namespace

ShadowRenderer::~ShadowRenderer() {
  if (blobTexture_ != 0) glDeleteTextures(1, &blobTexture_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

void ShadowRenderer::Init() {
  blobTexture_ = MakeBlobTexture();
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  SetMeshVertexLayout();
  glBindVertexArray(0);
}

int ShadowRenderer::Draw(const ShadowProgram& program, const std::vector<BlobShadow>& shadows,
                         const Environment& environment, const Mat4& viewProjection,
                         Vec3 cameraPosition) {
  // Reset before the early return, so a frame without shadows reports zero vertices.
  vertices_ = 0;
  quads_.clear();
  for (const BlobShadow& shadow : shadows) {
    const Vec3 c = shadow.centre, across = shadow.across, along = shadow.along;
    const Vec3 n{shadow.strength, 0, 0};
    // across and along are half extents: the quad spans twice each.
    const MeshVertex a{c - across - along, n, {0, 0}}, b{c + across - along, n, {1, 0}},
        d{c + across + along, n, {1, 1}}, e{c - across + along, n, {0, 1}};
    quads_.insert(quads_.end(), {a, b, d, a, d, e});
  }
  if (quads_.empty()) return 0;
  glUseProgram(program.id);
  glUniformMatrix4fv(program.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(program.uCamera, 1, glm::value_ptr(cameraPosition));
  glUniform2f(program.uFog, environment.fogStart, environment.fogEnd);
  glUniform1i(program.uTex, 0);
  glBindTexture(GL_TEXTURE_2D, blobTexture_);
  glBindVertexArray(vao_);
  // The vertex array does not restore this binding, so the upload needs it set.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  WriteStreamVertices(bufferBytes_, quads_.data(),
                      static_cast<GLsizeiptr>(quads_.size() * sizeof(MeshVertex)));
  glEnable(GL_BLEND);
  // Alpha adds with factor one, so an opaque target stays opaque: 0.5 + 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Winding depends on how across and along are oriented, so both faces must draw.
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads_.size()));
  vertices_ = static_cast<std::int64_t>(quads_.size());
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return 1;
}

}  // namespace engine::sdl
