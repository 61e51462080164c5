// Triangle lists of the primitive shapes, with flat normals and per-face texture coordinates.
#include "engine/sdl/shape_meshes.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::sdl {

namespace {

constexpr int kCylinderSegments = 24;

// A quad a-b-c-d (counter-clockwise seen from the side `normal` points to).
void AddQuad(std::vector<MeshVertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
  const MeshVertex va{a, normal, {0, 1}}, vb{b, normal, {1, 1}}, vc{c, normal, {1, 0}},
      vd{d, normal, {0, 0}};
  out.insert(out.end(), {va, vb, vc, va, vc, vd});
}

void AddTriangle(std::vector<MeshVertex>& out, Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
  const Vec3 normal = glm::normalize(glm::cross(b - a, c - a));
  out.push_back({a, normal, ua});
  out.push_back({b, normal, ub});
  out.push_back({c, normal, uc});
}

std::vector<MeshVertex> Box() {
  std::vector<MeshVertex> v;
  const float h = 0.5f;
  AddQuad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});       // +z
  AddQuad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});  // -z
  AddQuad(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});       // +x
  AddQuad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});  // -x
  AddQuad(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});       // +y
  AddQuad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});  // -y
  return v;
}

std::vector<MeshVertex> Plane() {
  std::vector<MeshVertex> v;
  AddQuad(v, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
  return v;
}

// Full height at -z, none at +z: the top face slopes down towards +z.
std::vector<MeshVertex> Wedge() {
  std::vector<MeshVertex> v;
  const float h = 0.5f;
  const Vec3 slope = glm::normalize(Vec3(0, 1, 1));
  AddQuad(v, {-h, -h, h}, {h, -h, h}, {h, h, -h}, {-h, h, -h}, slope);             // sloped top
  AddQuad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});      // -z end
  AddQuad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});      // bottom
  AddTriangle(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {0, 1}, {1, 1}, {1, 0});     // +x side
  AddTriangle(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, -h}, {0, 1}, {1, 1}, {0, 0});  // -x side
  return v;
}

std::vector<MeshVertex> Cylinder() {
  std::vector<MeshVertex> v;
  const float r = 0.5f, h = 0.5f;
  for (int i = 0; i < kCylinderSegments; ++i) {
    const float a0 = 2.0f * 3.14159265f * i / kCylinderSegments;
    const float a1 = 2.0f * 3.14159265f * (i + 1) / kCylinderSegments;
    const Vec3 p0{r * std::sin(a0), 0, r * std::cos(a0)}, p1{r * std::sin(a1), 0, r * std::cos(a1)};
    const Vec3 n0 = p0 / r, n1 = p1 / r;
    const float u0 = static_cast<float>(i) / kCylinderSegments;
    const float u1 = static_cast<float>(i + 1) / kCylinderSegments;
    // Side: smooth normals, so the cylinder shades round.
    const MeshVertex b0{p0 + Vec3(0, -h, 0), n0, {u0, 1}}, b1{p1 + Vec3(0, -h, 0), n1, {u1, 1}};
    const MeshVertex t0{p0 + Vec3(0, h, 0), n0, {u0, 0}}, t1{p1 + Vec3(0, h, 0), n1, {u1, 0}};
    v.insert(v.end(), {b0, b1, t1, b0, t1, t0});
    const Vec2 c{0.5f, 0.5f};
    const Vec2 q0 = c + Vec2(p0.x, p0.z), q1 = c + Vec2(p1.x, p1.z);
    AddTriangle(v, {0, h, 0}, p0 + Vec3(0, h, 0), p1 + Vec3(0, h, 0), c, q0, q1);
    AddTriangle(v, {0, -h, 0}, p1 + Vec3(0, -h, 0), p0 + Vec3(0, -h, 0), c, q1, q0);
  }
  return v;
}

}  // namespace

std::vector<MeshVertex> UnitShape(Shape shape) {
  switch (shape) {
    case Shape::Box:
      return Box();
    case Shape::Cylinder:
      return Cylinder();
    case Shape::Plane:
      return Plane();
    case Shape::Wedge:
      return Wedge();
  }
  return Box();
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
