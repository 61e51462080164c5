// Vertex data of the primitive shapes (box, cylinder, plane, wedge, cone), built in code.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/components.h"
#include "engine/math.h"

namespace engine::sdl {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

// Indexed triangles: vertices shared where position, normal and texture coordinate agree.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
};

// Segments around a cylinder seen up close (the car's wheels).
constexpr int kRoundCylinderSegments = 24;

// A shape of unit size centred on the origin: the renderer scales it by MeshRenderer::size and
// moves it by center. A plane lies at y = 0 facing +y; every other shape spans -0.5..0.5 on each
// axis. `cylinderSegments` (3 or more) is how many flat sides a cylinder or cone has around.
MeshData UnitShape(Shape shape, int cylinderSegments = kRoundCylinderSegments);

// Which flat ends of a round shape a mesh keeps.
struct RoundCaps {
  bool top = true;
  bool bottom = true;  // a cone's base
  auto operator<=>(const RoundCaps&) const = default;
};

// The triangles of UnitShape's `segments`-sided cylinder, or, with `step` above 1 (dividing
// `segments`), of a coarser one with every step-th side made over the same vertices; the caps
// left out that `caps` does not keep.
std::vector<std::uint32_t> CylinderIndices(int segments, int step, RoundCaps caps = {});
// The same for UnitShape's cone (its base is its bottom cap).
std::vector<std::uint32_t> ConeIndices(int segments, int step, RoundCaps caps = {});

// Segments enough for a cylinder of this diameter (world units) to look round from a chase
// camera: thin posts and trunks need far fewer than a wheel drawn up close.
int CylinderSegmentsFor(float diameter);

// The matrix that takes a unit shape to the object's own space: offset by center, scaled by size.
Mat4 ShapeMatrix(const MeshRenderer& mesh);

// The matrix that turns normals with the model: the cofactor matrix, which stays valid when one
// axis is scaled to zero (a plane has no thickness, so the usual inverse transpose is singular).
glm::mat3 NormalMatrix(const Mat4& model);

// The lens's projection for a view of the given width / height, with its vertical shift.
Mat4 ProjectionMatrix(const Camera& lens, float aspect);

}  // namespace engine::sdl
