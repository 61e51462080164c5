// Mesh upload to GPU buffers in the packed vertex form, their release, the vertex layouts and
// index-range draws.
#include "engine/sdl/gpu_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine::sdl {

namespace {

// A signed normalized 10-bit component reads back as c / 511.
std::uint32_t Signed10(float value) {
  const auto c = static_cast<std::int32_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 511.0f));
  return static_cast<std::uint32_t>(c) & 0x3ffu;
}

// An unsigned normalized 16-bit component reads back as c / 65535.
std::uint16_t Unsigned16(float value) {
  return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 65535.0f));
}

void SetPackedVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PackedVertex),
                        reinterpret_cast<void*>(offsetof(PackedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, sizeof(PackedVertex),
                        reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_UNSIGNED_SHORT, GL_TRUE, sizeof(PackedVertex),
                        reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
}

}  // namespace

PackedVertex PackVertex(const MeshVertex& vertex) {
  const Vec3& n = vertex.normal;
  return {vertex.position,
          Signed10(n.x) | Signed10(n.y) << 10 | Signed10(n.z) << 20,
          {Unsigned16(vertex.uv.x), Unsigned16(vertex.uv.y)}};
}

void SetMeshVertexLayout() {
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

GpuMesh UploadMesh(const MeshData& data) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ibo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  {
    std::vector<PackedVertex> packed(data.vertices.size());
    std::transform(data.vertices.begin(), data.vertices.end(), packed.begin(), PackVertex);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)),
                 packed.data(), GL_STATIC_DRAW);
  }
  SetPackedVertexLayout();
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

void ReleaseMesh(GpuMesh& mesh) {
  if (mesh.vbo != 0) glDeleteBuffers(1, &mesh.vbo);
  if (mesh.ibo != 0) glDeleteBuffers(1, &mesh.ibo);
  if (mesh.vao != 0) glDeleteVertexArrays(1, &mesh.vao);
  mesh = {};
}

void DrawIndexRange(const GpuMesh& mesh, GLsizei first, GLsizei count) {
  glDrawElements(GL_TRIANGLES, count, mesh.indexType,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * mesh.indexBytes));
}

}  // namespace engine::sdl
