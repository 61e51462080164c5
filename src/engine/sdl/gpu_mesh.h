// A mesh held by the GPU (vertex array, vertex and index buffers) and the vertex layout every
// scene program reads.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>

#include "engine/components.h"
#include "engine/sdl/shape_meshes.h"

namespace engine::sdl {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;  // indices
  // 16-bit indices when the vertices allow, which halves the index memory.
  GLenum indexType = GL_UNSIGNED_INT;
  GLsizei indexBytes = sizeof(GLuint);
};

// One material's merged mesh.
struct MaterialMesh {
  std::shared_ptr<Material> material;
  GpuMesh mesh;
};

// A vertex as the GPU keeps a mesh's: the position as it is, the normal in 10 bits a component
// (signed, normalized: GL_INT_2_10_10_10_REV) and the texture coordinates in 16 bits each
// (unsigned, normalized, 0..1, which every shape's are): 20 bytes instead of MeshVertex's 32. The
// driver keeps its own copy of every buffer, and the mesh program reads the same vec3 and vec2.
// A mesh whose material reads no texture coordinates keeps only the first 16 bytes.
struct PackedVertex {
  Vec3 position;
  std::uint32_t normal;
  std::uint16_t uv[2];
};
static_assert(sizeof(PackedVertex) == 20);
PackedVertex PackVertex(const MeshVertex& vertex);

// Whether the mesh program reads a mesh's own texture coordinates with `material`: only for a
// picture laid by them, not for one laid on the ground from above nor for none (null: none).
// Taken as a mesh is uploaded: an object given another material is merged and uploaded again.
bool ReadsMeshUv(const Material* material);

// Uploads the mesh's vertices packed, with their texture coordinates only when `withUv`, and
// 16-bit indices when they reach no further.
GpuMesh UploadMesh(const MeshData& data, bool withUv);
void ReleaseMesh(GpuMesh& mesh);

// Position, normal and texture coordinates of MeshVertex at attributes 0, 1 and 2 of the bound
// array buffer (vertices streamed every frame, which the driver does not keep).
void SetMeshVertexLayout();

// Draws `count` indices of `mesh` from index `first` on; its vertex array is bound.
void DrawIndexRange(const GpuMesh& mesh, GLsizei first, GLsizei count);

}  // namespace engine::sdl
