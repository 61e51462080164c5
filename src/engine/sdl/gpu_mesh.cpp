// Mesh upload to GPU buffers in the packed vertex form, their release, the vertex layouts and
// index-range draws.
#include "engine/sdl/gpu_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace engine::sdl {

namespace {

// A signed normalized 10-bit component reads back as c / 511.
std::uint32_t Signed10(float value) {
  // Clamping first keeps the rounded product within -511..511, so it always fits ten signed bits:
  // 1.0 gives 511, 0.5 gives 256 and -1.0 gives -511.
  const auto c = static_cast<std::int32_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 511.0f));
  // The mask cuts the sign extension that would spill into the neighbouring components: -511 is
  // 0xfffffe01 as 32 bits and becomes 0x201.
  return static_cast<std::uint32_t>(c) & 0x3ffu;
}

// An unsigned normalized 16-bit component reads back as c / 65535.
std::uint16_t Unsigned16(float value) {
  return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 65535.0f));
}

// Without its texture coordinates a vertex ends where they would start; the program then reads
// the attribute's constant value, which no material that draws it looks at.
constexpr std::size_t kVertexBytesWithoutUv = offsetof(PackedVertex, uv);

// Needs the mesh's vertex array and vertex buffer bound, since each attribute pointer records the
// array buffer bound at the time of the call. The stride must match the one UploadMesh wrote the
// bytes with.
void SetPackedVertexLayout(bool withUv) {
  const GLsizei stride = withUv ? sizeof(PackedVertex) : kVertexBytesWithoutUv;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(PackedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
  if (!withUv) return;
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
}

}  // namespace

// Puts x in the lowest ten bits, y in the next ten and z above them, the order
// GL_INT_2_10_10_10_REV reads; the top two bits stay zero. A normal of (0, 1, 0) packs to 511 <<
// 10, or 0x7fc00. Texture coordinates outside 0..1 are clamped, so a repeat count cannot be kept
// in them.
PackedVertex PackVertex(const MeshVertex& vertex) {
  const Vec3& n = vertex.normal;
  return {vertex.position,
          Signed10(n.x) | Signed10(n.y) << 10 | Signed10(n.z) << 20,
          {Unsigned16(vertex.uv.x), Unsigned16(vertex.uv.y)}};
}

// The attribute numbers match the packed layout's, so one program can read either form; here
// everything is plain floats at MeshVertex's full stride.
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

// A textureScale above zero makes the answer false even when a texture is named.
bool ReadsMeshUv(const Material* material) {
  return material != nullptr && !material->texture.empty() && material->textureScale <= 0.0f;
}

GpuMesh UploadMesh(const MeshData& data, bool withUv) {
  GpuMesh mesh;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ibo);
  // Bound before the buffers, because the vertex array records the attribute pointers and the
  // index buffer set below.
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  {
    const std::size_t stride = withUv ? sizeof(PackedVertex) : kVertexBytesWithoutUv;
    std::vector<std::uint8_t> bytes(data.vertices.size() * stride);
    for (std::size_t i = 0; i < data.vertices.size(); ++i) {
      const PackedVertex packed = PackVertex(data.vertices[i]);
      // Copies only the first `stride` bytes of the packed vertex, so without texture coordinates
      // the trailing `uv` is dropped and the next vertex starts 16 bytes on.
      std::memcpy(bytes.data() + i * stride, &packed, stride);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                 GL_STATIC_DRAW);
  }
  SetPackedVertexLayout(withUv);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  // The limit is 65536 vertices and not 65535, as the highest index is one less than the count;
  // 65537 vertices need 32-bit indices.
  if (data.vertices.size() <= std::numeric_limits<std::uint16_t>::max() + std::size_t{1}) {
    const std::vector<std::uint16_t> shortIndices(data.indices.begin(), data.indices.end());
    mesh.indexType = GL_UNSIGNED_SHORT;
    mesh.indexBytes = sizeof(std::uint16_t);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(shortIndices.size() * sizeof(std::uint16_t)),
                 shortIndices.data(), GL_STATIC_DRAW);
  } else {
    // The 32-bit case leaves indexType and indexBytes at GpuMesh's defaults, which already
    // describe it.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
  }
  // Unbound so that a later index buffer binding does not replace the one this vertex array holds.
  glBindVertexArray(0);
  mesh.count = static_cast<GLsizei>(data.indices.size());
  return mesh;
}

// Clearing the names and the count makes a second release of the same mesh do nothing.
void ReleaseMesh(GpuMesh& mesh) {
  if (mesh.vbo != 0) glDeleteBuffers(1, &mesh.vbo);
  if (mesh.ibo != 0) glDeleteBuffers(1, &mesh.ibo);
  if (mesh.vao != 0) glDeleteVertexArrays(1, &mesh.vao);
  mesh = {};
}

// The offset is given to GL in bytes: index 6 of a mesh with 16-bit indices starts at byte 12,
// with 32-bit ones at byte 24.
void DrawIndexRange(const GpuMesh& mesh, GLsizei first, GLsizei count) {
  glDrawElements(GL_TRIANGLES, count, mesh.indexType,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * mesh.indexBytes));
}

}  // namespace engine::sdl
