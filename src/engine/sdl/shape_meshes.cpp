// Indexed triangle meshes of the primitive shapes, with flat faces and per-face texture
// coordinates.
#include "engine/sdl/shape_meshes.h"

#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::sdl {

namespace {

std::uint32_t AddVertex(MeshData& mesh, Vec3 position, Vec3 normal, Vec2 uv) {
  mesh.vertices.push_back({position, normal, uv});
  return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// A quad a-b-c-d (counter-clockwise seen from the side `normal` points to).
void AddQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
  const std::uint32_t ia = AddVertex(mesh, a, normal, {0, 1}),
                      ib = AddVertex(mesh, b, normal, {1, 1}),
                      ic = AddVertex(mesh, c, normal, {1, 0}),
                      id = AddVertex(mesh, d, normal, {0, 0});
  mesh.indices.insert(mesh.indices.end(), {ia, ib, ic, ia, ic, id});
}

void AddTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
  const Vec3 normal = glm::normalize(glm::cross(b - a, c - a));
  mesh.indices.insert(mesh.indices.end(),
                      {AddVertex(mesh, a, normal, ua), AddVertex(mesh, b, normal, ub),
                       AddVertex(mesh, c, normal, uc)});
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});       // +z
  AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});  // -z
  AddQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});       // +x
  AddQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});  // -x
  AddQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});       // +y
  AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});  // -y
  return m;
}

MeshData Plane() {
  MeshData m;
  AddQuad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
  return m;
}

// Full height at -z, none at +z: the top face slopes down towards +z.
MeshData Wedge() {
  MeshData m;
  const float h = 0.5f;
  const Vec3 slope = glm::normalize(Vec3(0, 1, 1));
  AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, -h}, {-h, h, -h}, slope);             // sloped top
  AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});      // -z end
  AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});      // bottom
  AddTriangle(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {0, 1}, {1, 1}, {1, 0});     // +x side
  AddTriangle(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, -h}, {0, 1}, {1, 1}, {0, 0});  // -x side
  return m;
}

MeshData Cylinder(int segments) {
  MeshData m;
  const float r = 0.5f, h = 0.5f;
  auto rim = [&](int i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
    return Vec3{r * std::sin(a), 0, r * std::cos(a)};
  };
  // Side: smooth normals, so the cylinder shades round; the seam repeats its first column for
  // the texture's u to run 0..1.
  for (int i = 0; i <= segments; ++i) {
    const Vec3 p = rim(i);
    const float u = static_cast<float>(i) / segments;
    AddVertex(m, p + Vec3(0, -h, 0), p / r, {u, 1});
    AddVertex(m, p + Vec3(0, h, 0), p / r, {u, 0});
  }
  // Caps: a fan around each centre, the top one first.
  for (const float y : {h, -h}) {
    const Vec3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
    AddVertex(m, {0, y, 0}, normal, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
      const Vec3 p = rim(i);
      AddVertex(m, p + Vec3(0, y, 0), normal, Vec2(0.5f) + Vec2(p.x, p.z));
    }
  }
  m.indices = CylinderIndices(segments, 1);
  return m;
}

}  // namespace

MeshData UnitShape(Shape shape, int cylinderSegments) {
  switch (shape) {
    case Shape::Box:
      return Box();
    case Shape::Cylinder:
      return Cylinder(cylinderSegments < 3 ? 3 : cylinderSegments);
    case Shape::Plane:
      return Plane();
    case Shape::Wedge:
      return Wedge();
  }
  return Box();
}

std::vector<std::uint32_t> CylinderIndices(int segments, int step) {
  // The vertices as Cylinder lays them out: two per side column (bottom, top) with the seam's
  // column repeated, then each cap's centre and rim.
  const auto n = static_cast<std::uint32_t>(segments);
  const auto every = static_cast<std::uint32_t>(step);
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < n; i += every) {
    const std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = 2 * (i + every), t1 = b1 + 1;
    indices.insert(indices.end(), {b0, b1, t1, b0, t1, t0});
  }
  for (const std::uint32_t centre : {2 * (n + 1), 2 * (n + 1) + 1 + n}) {
    const bool top = centre == 2 * (n + 1);
    for (std::uint32_t i = 0; i < n; i += every) {
      const std::uint32_t a = centre + 1 + i;
      const std::uint32_t b = centre + 1 + (i + every) % n;
      if (top)
        indices.insert(indices.end(), {centre, a, b});
      else
        indices.insert(indices.end(), {centre, b, a});
    }
  }
  return indices;
}

int CylinderSegmentsFor(float diameter) {
  if (diameter <= 0.6f) return 8;
  if (diameter <= 2.0f) return 12;
  if (diameter <= 4.0f) return 16;
  return kRoundCylinderSegments;
}

Mat4 ShapeMatrix(const MeshRenderer& mesh) {
  return glm::scale(glm::translate(Mat4(1.0f), mesh.center), mesh.size);
}

Mat4 ProjectionMatrix(const Camera& lens, float aspect) {
  const float top = lens.nearPlane * std::tan(glm::radians(lens.fovDegrees) * 0.5f);
  const float centre = top * lens.lensShift;
  return glm::frustum(-top * aspect, top * aspect, centre - top, centre + top, lens.nearPlane,
                      lens.farPlane);
}

glm::mat3 NormalMatrix(const Mat4& model) {
  const glm::mat3 m(model);
  const glm::mat3 cofactor(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
  // A mirroring model flips the cofactor's sign compared with the inverse transpose.
  return glm::determinant(m) < 0.0f ? -cofactor : cofactor;
}

}  // namespace engine::sdl
