// A mesh held by the GPU (vertex array, vertex and index buffers) and the vertex layout every
// scene program reads.
#pragma once

#include <GLES3/gl3.h>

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

GpuMesh UploadMesh(const MeshData& data);
void ReleaseMesh(GpuMesh& mesh);

// Position, normal and texture coordinates of MeshVertex at attributes 0, 1 and 2 of the bound
// array buffer.
void SetMeshVertexLayout();

// Draws `count` indices of `mesh` from index `first` on; its vertex array is bound.
void DrawIndexRange(const GpuMesh& mesh, GLsizei first, GLsizei count);

}  // namespace engine::sdl
