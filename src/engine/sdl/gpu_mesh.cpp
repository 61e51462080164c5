// Mesh upload to GPU buffers, their release, the shared vertex layout and index-range draws.
#include "engine/sdl/gpu_mesh.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine::sdl {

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
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  SetMeshVertexLayout();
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
