// Indexed triangle meshes of the primitive shapes (box, cylinder, plane, wedge, cone), with flat
// faces and per-face texture coordinates.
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

// A point of the unit rim (radius 0.5 round the y axis) at `step` of `segments` steps round.
Vec3 Rim(float step, int segments) {
  const float a = 2.0f * std::numbers::pi_v<float> * step / static_cast<float>(segments);
  return Vec3{0.5f * std::sin(a), 0, 0.5f * std::cos(a)};
}

// A flat disc closing a round shape at height y, facing up or down: a fan round its centre.
void AddCap(MeshData& m, int segments, float y, bool up) {
  const Vec3 normal{0, up ? 1.0f : -1.0f, 0};
  const std::uint32_t centre = AddVertex(m, {0, y, 0}, normal, {0.5f, 0.5f});
  for (int i = 0; i < segments; ++i) {
    const Vec3 p = Rim(static_cast<float>(i), segments);
    AddVertex(m, p + Vec3(0, y, 0), normal, Vec2(0.5f) + Vec2(p.x, p.z));
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    const std::uint32_t a = centre + 1 + i;
    const std::uint32_t b = centre + 1 + (i + 1) % static_cast<std::uint32_t>(segments);
    if (up)
      m.indices.insert(m.indices.end(), {centre, a, b});
    else
      m.indices.insert(m.indices.end(), {centre, b, a});
  }
}

MeshData Cylinder(int segments) {
  MeshData m;
  const float h = 0.5f;
  // Side: smooth normals, so the cylinder shades round; the seam repeats its first column for
  // the texture's u to run 0..1.
  for (int i = 0; i <= segments; ++i) {
    const Vec3 p = Rim(static_cast<float>(i), segments);
    const float u = static_cast<float>(i) / segments;
    AddVertex(m, p + Vec3(0, -h, 0), p * 2.0f, {u, 1});
    AddVertex(m, p + Vec3(0, h, 0), p * 2.0f, {u, 0});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    const std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    m.indices.insert(m.indices.end(), {b0, b1, t1, b0, t1, t0});
  }
  AddCap(m, segments, h, true);
  AddCap(m, segments, -h, false);
  return m;
}

// A cylinder's base narrowing to a point at the top: a tree's crown or tier. The apex has one
// vertex per side so each side keeps its own smooth normal there.
MeshData Cone(int segments) {
  MeshData m;
  const float h = 0.5f;
  // The side's normal leans up by the slope: a rise of 1 over a radius of 0.5.
  auto slopeNormal = [](Vec3 rimPoint) {
    return glm::normalize(Vec3(rimPoint * 2.0f) + Vec3(0, 0.5f, 0));
  };
  for (int i = 0; i <= segments; ++i) {
    const Vec3 p = Rim(static_cast<float>(i), segments);
    AddVertex(m, p + Vec3(0, -h, 0), slopeNormal(p), {static_cast<float>(i) / segments, 1});
  }
  const auto apex = static_cast<std::uint32_t>(m.vertices.size());
  for (int i = 0; i < segments; ++i) {
    const Vec3 mid = Rim(static_cast<float>(i) + 0.5f, segments);
    AddVertex(m, {0, h, 0}, slopeNormal(mid), {(i + 0.5f) / segments, 0});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    m.indices.insert(m.indices.end(), {i, i + 1, apex + i});
  }
  AddCap(m, segments, -h, false);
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
    case Shape::Cone:
      return Cone(cylinderSegments < 3 ? 3 : cylinderSegments);
  }
  return Box();
}

namespace {

// The triangles of a cap that AddCap laid out from `centre`, keeping every `step`-th rim point.
void AddCapIndices(std::uint32_t centre, std::uint32_t n, std::uint32_t every, bool up,
                   std::vector<std::uint32_t>& indices) {
  for (std::uint32_t i = 0; i < n; i += every) {
    const std::uint32_t a = centre + 1 + i;
    const std::uint32_t b = centre + 1 + (i + every) % n;
    if (up)
      indices.insert(indices.end(), {centre, a, b});
    else
      indices.insert(indices.end(), {centre, b, a});
  }
}

}  // namespace

std::vector<std::uint32_t> CylinderIndices(int segments, int step, RoundCaps caps) {
  // The vertices as Cylinder lays them out: two per side column (bottom, top) with the seam's
  // column repeated, then each cap's centre and rim.
  const auto n = static_cast<std::uint32_t>(segments);
  const auto every = static_cast<std::uint32_t>(step);
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < n; i += every) {
    const std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = 2 * (i + every), t1 = b1 + 1;
    indices.insert(indices.end(), {b0, b1, t1, b0, t1, t0});
  }
  if (caps.top) AddCapIndices(2 * (n + 1), n, every, true, indices);
  if (caps.bottom) AddCapIndices(2 * (n + 1) + 1 + n, n, every, false, indices);
  return indices;
}

std::vector<std::uint32_t> ConeIndices(int segments, int step, RoundCaps caps) {
  // The vertices as Cone lays them out: the rim with the seam's point repeated, one apex per
  // side, then the base's centre and rim. A coarse side takes the apex of its first fine side,
  // whose normal leans half a fine side off its own middle: a shade no one sees from afar.
  const auto n = static_cast<std::uint32_t>(segments);
  const auto every = static_cast<std::uint32_t>(step);
  const std::uint32_t apex = n + 1;
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < n; i += every) {
    indices.insert(indices.end(), {i, i + every, apex + i});
  }
  if (caps.bottom) AddCapIndices(apex + n, n, every, false, indices);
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
