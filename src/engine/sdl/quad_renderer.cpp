// The quad lists' own small program: a colour per corner, no light, faded out with the fog.
#include "engine/sdl/quad_renderer.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/object.h"
#include "engine/quad_list.h"
#include "engine/scene.h"
#include "engine/sdl/gl_program.h"

namespace engine::sdl {

namespace {

// Turns a scene's visible quads into one array of world-space triangles and sends them to GL as a
// single blended draw. Draw and WarmUp each refill the shared staging array and hand it to Submit,
// which uploads it and sets the state. Init must have succeeded before either, since Submit binds
// the program, vertex array and buffer it makes. Submit leaves its program in use, blending on and
// depth writes off, so the caller has to allow for that.
const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
out vec4 vColour;
out vec3 vWorld;
void main() {
  vColour = aColour;
  vWorld = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Faded rather than tinted by the fog: a dark tyre mark must not turn into a light patch.
const char* kQuadFragment = R"(#version 300 es
precision highp float;
uniform vec2 uFog;
uniform vec3 uCameraPosition;
in vec4 vColour;
in vec3 vWorld;
out vec4 fragColor;
void main() {
  float fog = clamp((distance(vWorld, uCameraPosition) - uFog.x) / max(uFog.y - uFog.x, 0.001),
                    0.0, 1.0);
  fragColor = vec4(vColour.rgb, vColour.a * (1.0 - fog));
}
)";

}  // namespace

QuadRenderer::~QuadRenderer() {
  // The ids stay zero until Init makes them; once it has, the GL context must still be current
  // here.
  if (program_ != 0) glDeleteProgram(program_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

bool QuadRenderer::Init(std::string& error) {
  program_ = BuildProgram(kQuadVertex, kQuadFragment, error);
  if (program_ == 0) return false;
  uViewProj_ = glGetUniformLocation(program_, "uViewProjection");
  uCamera_ = glGetUniformLocation(program_, "uCameraPosition");
  uFog_ = glGetUniformLocation(program_, "uFog");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // The vertex array records the buffer bound at this moment, so vbo_ has to be bound first;
  // locations 0 and 1 match the vertex shader's layout.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, colour)));
  glBindVertexArray(0);
  return true;
}

int QuadRenderer::Draw(const Scene& scene, const Mat4& viewProjection, Vec3 cameraPosition,
                       const Environment& environment) {
  staging_.clear();
  for (const Object* carrier : scene.QuadCarriers()) {
    if (!carrier->Shown()) continue;
    const QuadList& quads = *carrier->Quads();
    for (std::size_t i = 0; i < quads.Capacity(); ++i) {
      const ColouredQuad& q = quads[i];
      // Negated so that a NaN alpha is skipped along with zero and negative ones.
      if (!(q.colour.w > 0.0f)) continue;
      const auto& c = q.corners;
      // Corners run around the quad, and both triangles share the diagonal 0-2: ten visible quads
      // give 60 vertices.
      for (const Vec3& corner : {c[0], c[1], c[2], c[0], c[2], c[3]}) {
        staging_.push_back({corner, q.colour});
      }
    }
  }
  return Submit(viewProjection, cameraPosition, environment);
}

void QuadRenderer::WarmUp(const Mat4& viewProjection, Vec3 cameraPosition,
                          const Environment& environment) {
  staging_.clear();
  const Vec4 colour{0, 0, 0, 0.5f};
  const Vec3 c = cameraPosition;
  for (const Vec3& corner : {c + Vec3(-1, -1, 2), c + Vec3(1, -1, 2), c + Vec3(1, 1, 2),
                             c + Vec3(-1, -1, 2), c + Vec3(1, 1, 2), c + Vec3(-1, 1, 2)}) {
    staging_.push_back({corner, colour});
  }
  Submit(viewProjection, cameraPosition, environment);
}

int QuadRenderer::Submit(const Mat4& viewProjection, Vec3 cameraPosition,
                         const Environment& environment) {
  // Set before the early return, so an empty frame reports zero and not the previous count.
  vertices_ = static_cast<std::int64_t>(staging_.size());
  if (staging_.empty()) return 0;
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(uCamera_, 1, glm::value_ptr(cameraPosition));
  glUniform2f(uFog_, environment.fogStart, environment.fogEnd);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  WriteStreamVertices(bufferBytes_, staging_.data(),
                      static_cast<GLsizeiptr>(staging_.size() * sizeof(Vertex)));
  glEnable(GL_BLEND);
  // Alpha has its own factors to keep an opaque target opaque: source 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);  // seen from either side
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(staging_.size()));
  // Translucent moving meshes are drawn after the quads and count on culling.
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  return 1;
}

}  // namespace engine::sdl
