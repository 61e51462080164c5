// Frustum planes from the clip matrix's rows, and the box test against them.
#include "engine/sdl/view_frustum.h"

namespace engine::sdl {

ViewFrustum::ViewFrustum(const Mat4& m) {
  const Vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]}, row1{m[0][1], m[1][1], m[2][1], m[3][1]},
      row2{m[0][2], m[1][2], m[2][2], m[3][2]}, row3{m[0][3], m[1][3], m[2][3], m[3][3]};
  planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
}

bool ViewFrustum::MayShow(const WorldBox& box) const {
  for (const Vec4& plane : planes_) {
    // The box's corner farthest along the plane's inward normal.
    const Vec3 corner{plane.x >= 0 ? box.max.x : box.min.x, plane.y >= 0 ? box.max.y : box.min.y,
                      plane.z >= 0 ? box.max.z : box.min.z};
    if (plane.x * corner.x + plane.y * corner.y + plane.z * corner.z + plane.w < 0) return false;
  }
  return true;
}

}  // namespace engine::sdl
